// The manual page of lumavorn-bank against the program: its worked example,
// run verbatim, prints what the page shows, and its options are the ones the
// program's help lists.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/bank_folder.h"
#include "tools/bank_tool.h"

namespace lumavorn::banktool {

using ::lumavorn::testing::BankFolder;
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kManual = fs::path(LUMAVORN_SOURCE_DIR) / "docs/man/lumavorn-bank.6";
constexpr std::string_view kInstalledBank = "/usr/share/games/lumavorn";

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

// The lines of the first literal display of the EXAMPLES section, as a
// reader sees them (roff's \& and \e undone).
std::vector<std::string> exampleLines() {
    const std::vector<std::string> page = linesOf(slurp(kManual));
    std::vector<std::string> lines;
    bool inSection = false;
    bool inDisplay = false;
    for (std::string line : page) {
        if (line.starts_with(".Sh ")) inSection = line == ".Sh EXAMPLES";
        if (!inSection) continue;
        if (line.starts_with(".Bd -literal")) {
            inDisplay = true;
            continue;
        }
        if (inDisplay && line == ".Ed") break;
        if (!inDisplay) continue;
        for (std::size_t at; (at = line.find("\\&")) != std::string::npos;) line.erase(at, 2);
        for (std::size_t at; (at = line.find("\\e")) != std::string::npos;)
            line.replace(at, 2, "\\");
        lines.push_back(line);
    }
    return lines;
}

std::string shellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the example's commands in a fresh home with the built tool first on
// PATH and the source tree's bank standing in for the installed one, and
// writes the transcript a terminal would show. The files the example shows
// with `cat` before anything makes them are the author's own: written first.
TEST(Manual, TheWorkedExampleRunVerbatimPrintsWhatThePageShows) {
    const char* buildDir = std::getenv("LUMAVORN_BUILD_DIR");
    if (buildDir == nullptr) GTEST_SKIP() << "LUMAVORN_BUILD_DIR unset";
    const std::vector<std::string> example = exampleLines();
    ASSERT_GT(example.size(), 10u);
    BankFolder home;
    fs::create_directory(home / "authors");
    std::string authorsFile;
    for (const std::string& line : example) {
        const bool shown = line.starts_with("$ cat ") && line.find(' ', 6) == std::string::npos;
        if (line.starts_with("$ ")) authorsFile = shown ? line.substr(6) : "";
        if (shown) home.writeFile("authors/" + authorsFile, "");
        if (!line.starts_with("$ ") && !authorsFile.empty())
            home.writeFile("authors/" + authorsFile,
                           home.readFile("authors/" + authorsFile) + line + "\n");
    }
    std::string script = "export HOME=" + shellQuoted(home.path().string()) +
                         " PATH=" + shellQuoted(fs::absolute(buildDir).string()) + ":\"$PATH\"\n" +
                         "cd \"$HOME\"\n";
    std::string expected;
    for (const std::string& line : example) {
        expected += line + "\n";
        if (!line.starts_with("$ ")) continue;
        std::string command = line.substr(2);
        if (command.starts_with("cat ") && fs::exists(home / "authors" / command.substr(4)))
            script += "cp \"$HOME/authors/" + command.substr(4) + "\" .\n";
        script += "printf '%s\\n' " + shellQuoted(line) + "\n";
        if (command == "lumavorn") continue;  // the game itself: played, not printed
        if (const std::size_t at = command.find(kInstalledBank); at != std::string::npos)
            command.replace(at, kInstalledBank.size(),
                            (fs::path(LUMAVORN_SOURCE_DIR) / "data").string());
        script += command + " 2>&1\n";
    }
    home.writeFile("run.sh", script);
    const std::string transcript = (home / "transcript").string();
    std::system(
        ("sh " + shellQuoted((home / "run.sh").string()) + " >" + shellQuoted(transcript) + " 2>&1")
            .c_str());
    EXPECT_EQ(slurp(transcript), expected);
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
