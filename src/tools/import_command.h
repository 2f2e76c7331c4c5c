#pragma once
// lumavorn-bank import: a spreadsheet table written as question source.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tools/command_line.h"

namespace lumavorn::banktool {

inline constexpr std::array<OptionRule, 7> kImportOptions = {{
    {"--csv"},
    {"--tsv"},
    {"--separator", {}, true, true},
    {"--header"},
    {"--no-header"},
    {"--verbose"},
    {"--texts", {}, true, true},  // the quiz's texts, folded and written beside SOURCE
}};

// The import command: args are [--csv|--tsv] [--separator C]
// [--header|--no-header] [--verbose] [--texts QUIZ.TXT] FILE [SOURCE]. Writes the source to
// SOURCE, or to `out` without one, and the texts folded as quiz.txt beside SOURCE. Returns
// the exit status.
int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same, with the arguments parsed by kImportOptions.
int runImport(const std::vector<Argument>& args, std::ostream& out, std::ostream& err);

}  // namespace lumavorn::banktool
