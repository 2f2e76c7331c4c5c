#include <iostream>
#include <string>
#include <vector>

#include "launch/front_door.h"
#include "launch/standard_descriptors.h"
#include "tools/bank_tool.h"

int main(int argc, char** argv) {
    lumavorn::openStandardDescriptors();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::cout << lumavorn::launch::versionText({"lumavorn-bank", ""});
        return 0;
    }
    return lumavorn::banktool::runBankTool(args, std::cout, std::cerr);
}
