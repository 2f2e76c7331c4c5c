// --result FILE: after each game that reached its final score, its result
// and code are added to the file; a file that cannot be written is reported
// once the terminal is back, with status 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "support/bank_folder.h"
#include "support/game_run.h"

namespace lumavorn::testing {
namespace {

using namespace std::chrono_literals;

constexpr auto kPatience = 20s;  // only a failure waits this long

// Sound no, notes, credits, no instructions, then the replies and the end prompt.
std::string keysFor(std::string_view replies) {
    return "n\r\rn" + std::string(replies) + "\r";
}

std::optional<ExitStatus> playPiped(const BankFolder& bank, std::vector<std::string> args,
                                    std::string_view replies, std::string* terminal = nullptr) {
    auto game = startGame(
        bank, {.stdinPipe = true, .stdoutPipe = terminal == nullptr, .args = std::move(args)});
    game->send(keysFor(replies));
    game->closeInput();
    auto status = game->waitForExit(kPatience);
    if (terminal) *terminal = game->terminalBytes();
    return status;
}

std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

TEST(ResultOption, EachGameAddsItsResultAndCode) {
    BankFolder bank(numberedQuestions(3));
    for (const std::string_view replies : {"nope\rend\r", "nope\r\rnope\rend\r"}) {
        const auto status = playPiped(bank, {"--result", "results.txt"}, replies);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited);
        EXPECT_EQ(status->code, 0);
    }
    const std::string file = bank.readFile("results.txt");
    EXPECT_EQ(occurrences(file, "Quiz: LUMA VORN Trivia\n"), 2u) << file;
    EXPECT_EQ(occurrences(file, "Name:"), 0u) << file;
    EXPECT_LT(file.find("Score: 0  right out of  1\n"), file.find("Score: 0  right out of  2\n"))
        << file;
    EXPECT_EQ(occurrences(file, "   Your answer: nope\n"), 3u) << file;
    EXPECT_EQ(occurrences(file, "Missed questions: "), 2u) << file;
    const std::regex entryEnd(R"(\nCode: LV1-[A-Za-z0-9_-]+\n\n)");
    EXPECT_EQ(std::distance(std::sregex_iterator(file.begin(), file.end(), entryEnd),
                            std::sregex_iterator()),
              2)
        << file;
    EXPECT_TRUE(std::regex_search(file, std::regex(R"(\nDate: \d{4}-\d\d-\d\d\n)"))) << file;
}

TEST(ResultOption, NothingIsWrittenWithoutTheOptionOrAFinalScore) {
    BankFolder bank(numberedQuestions(3));
    ASSERT_TRUE(playPiped(bank, {}, "nope\rend\r"));
    // The input ends inside the first answer: no final score.
    ASSERT_TRUE(playPiped(bank, {"--result", "results.txt"}, "no"));
    EXPECT_FALSE(std::filesystem::exists(bank / "results.txt"));
}

TEST(ResultOption, AFolderAsTheFileIsReportedAfterTheTerminalIsBack) {
    BankFolder bank(numberedQuestions(3));
    std::filesystem::create_directory(bank / "results");
    std::string terminal;
    const auto status = playPiped(bank, {"--result=results"}, "nope\rend\r", &terminal);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 2);
    const std::string message =
        "lumavorn: cannot add the result to " + (bank / "results").string() + ": Is a directory";
    const auto said = terminal.find(message);
    ASSERT_NE(said, std::string::npos) << terminal;
    // Nothing of the game's drawing comes after it: the terminal was given back first.
    EXPECT_LT(terminal.rfind('\x1b'), said);
    EXPECT_TRUE(std::filesystem::is_empty(bank / "results"));
}

}  // namespace
}  // namespace lumavorn::testing
