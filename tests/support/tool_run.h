#pragma once
// lumavorn-bank run inside a tools test: its exit status and what it wrote.
#include <sstream>
#include <string>
#include <vector>

#include "tools/bank_publish.h"
#include "tools/bank_tool.h"

namespace lumavorn::banktool {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

inline ToolRun run(const std::vector<std::string>& args, const PageLocations& pages = {}) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = runBankTool(args, out, err, pages);
    return {status, out.str(), err.str()};
}

}  // namespace lumavorn::banktool
