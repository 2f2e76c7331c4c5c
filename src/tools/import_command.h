#pragma once
// lumavorn-bank import: a spreadsheet table written as question source.
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "tools/command_line.h"

namespace lumavorn::banktool {

inline constexpr std::array<OptionRule, 6> kImportOptions = {{
    {"--csv"},
    {"--tsv"},
    {"--separator", {}, true, true},
    {"--header"},
    {"--no-header"},
    {"--verbose"},
}};

// The import command: args are [--csv|--tsv] [--separator C]
// [--header|--no-header] [--verbose] FILE [SOURCE]. Writes the source to SOURCE, or to
// `out` without one. Returns the exit status.
int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same, with the arguments parsed by kImportOptions.
int runImport(const std::vector<Argument>& args, std::ostream& out, std::ostream& err);

}  // namespace lumavorn::banktool
