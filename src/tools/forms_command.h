#pragma once
// lumavorn-bank forms: the assistant for an answer's fair forms. For each
// question of a source (or question N), the forms of its answers that a
// player would fairly type and the question does not accept yet, which of
// them fit in its free answer slots, and with --write those added to the
// source as "A:" lines after the question's last answer, every other line
// (comments, review notes) kept.
#include <array>
#include <ostream>
#include <vector>

#include "tools/command_line.h"

namespace lumavorn::banktool {

inline constexpr std::array<OptionRule, 1> kFormsOptions = {{{"--write"}}};

int runForms(const std::vector<Argument>& args, std::ostream& out, std::ostream& err);

}  // namespace lumavorn::banktool
