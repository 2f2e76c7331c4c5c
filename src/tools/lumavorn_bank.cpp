#include <iostream>
#include <string>
#include <vector>

#include "standard_descriptors.h"
#include "tools/bank_tool.h"

int main(int argc, char** argv) {
    lumavorn::openStandardDescriptors();
    const std::vector<std::string> args(argv + 1, argv + argc);
    return lumavorn::banktool::runBankTool(args, std::cout, std::cerr);
}
