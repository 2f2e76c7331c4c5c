// The manual page of lumavorn-bank against the program: its options are the
// ones the program's help lists. (Its example, the authors' path, is run on
// the installed programs by tests/docs/authors_path_test.py.)
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tools/bank_tool.h"

namespace lumavorn::banktool {

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kManual = fs::path(LUMAVORN_SOURCE_DIR) / "docs/man/lumavorn-bank.6";

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Every option the page describes is one the program's help lists.
TEST(Manual, TheHelpListsEveryOptionOfThePage) {
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runBankTool({"--help"}, out, err), 0);
    std::vector<std::string> options;
    for (const std::string& line : linesOf(slurp(kManual))) {
        if (!line.starts_with(".It Fl ")) continue;
        std::istringstream words(line.substr(4));
        for (std::string word; words >> word;) {
            if (word.starts_with("-")) options.push_back("-" + word);
        }
    }
    ASSERT_THAT(options, ::testing::Contains("--separator"));
    for (const std::string& option : options) EXPECT_THAT(out.str(), HasSubstr(option));
}

}  // namespace
}  // namespace lumavorn::banktool
