/*
 * Runs the bank tool as a program: it readies the standard descriptors and the signal handling,
 * gives the arguments to runBankTool, and passes the resulting status with the checked output to
 * finishOutput for the exit code.
 */
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "launch/checked_output.h"
#include "launch/front_door.h"
#include "launch/standard_descriptors.h"
#include "tools/bank_tool.h"
#include "tools/interrupted_writes.h"

int main(int argc, char** argv) {
    lumavorn::openStandardDescriptors();
    lumavorn::banktool::removeTemporariesOnSignals();
    // The program name is skipped, so args[0] is the first real argument.
    const std::vector<std::string> args(argv + 1, argv + argc);
    lumavorn::launch::CheckedOutput out(STDOUT_FILENO);
    int status = 0;
    if (args.size() == 1 && args[0] == "--version") {
        out.stream() << lumavorn::launch::versionText({"lumavorn-bank", ""});
    } else {
        status = lumavorn::banktool::runBankTool(args, out.stream(), std::cerr);
    }
    return lumavorn::launch::finishOutput(out, "lumavorn-bank", status, std::cerr);
}
