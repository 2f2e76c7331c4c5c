#pragma once
// lumavorn-bank: the quiz authors' tool. Builds the three record files from
// the question source, checks a bank, shows and tries its questions, and
// turns record files back into source.
#include <ostream>
#include <string>
#include <vector>

#include "tools/bank_publish.h"

namespace lumavorn::banktool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFindings = 1;  // lint errors, or a wrong answer
inline constexpr int kExitTrouble = 2;   // usage or I/O errors

// args are the command-line arguments after the program name.
int runBankTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same, with the places where publish looks for the game's page given.
int runBankTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const PageLocations& pages);

}  // namespace lumavorn::banktool
