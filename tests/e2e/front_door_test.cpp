// The programs' front door as a player meets it: the options answered before
// the terminal is touched, and the folder the game is played in.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/bank_folder.h"
#include "support/game_run.h"

namespace lumavorn::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Runs the built programs as child processes and judges them by exit status, output and what they
// leave in folders. knock starts a program with options only, its standard output on a pipe and
// its standard error on the pseudo-terminal, so the two can be told apart. playOneQuestion pipes a
// whole game's keys into lumavorn in a given working folder and returns the transcript. The bank
// tests look in that transcript for question text that shows which bank was played, then check the
// folders' contents.
constexpr auto kPatience = 20s;  // only a failure waits this long

struct Door {
    std::optional<ExitStatus> status;
    std::string out;     // standard output (a pipe)
    std::string screen;  // the terminal: standard error and anything drawn
};

Door knock(std::string_view program, std::vector<std::string> args) {
    ProcessOptions options;
    options.argv = {fs::absolute(PtyProcess::buildPath(program)).string()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.stdoutPipe = true;
    options.env = {"SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=dummy"};
    PtyProcess process(options);
    Door door;
    door.status = process.waitForExit(kPatience);
    process.pump();
    door.out = process.pipeBytes();
    door.screen = process.terminalBytes();
    return door;
}

TEST(FrontDoor, EveryProgramAnswersHelpAndVersionAndRefusesUnknownOptions) {
    for (const char* program : {"lumavorn", "lumavorn-window", "lumavorn-bank"}) {
        SCOPED_TRACE(program);
        const Door version = knock(program, {"--version"});
        ASSERT_TRUE(version.status);
        EXPECT_EQ(version.status->code, 0);
        // rfind with position 0 can match only at the start, so this is a prefix test: lumavorn
        // has to print "lumavorn 2.1." first.
        EXPECT_EQ(version.out.rfind(std::string(program) + " 2.1.", 0), 0u) << version.out;

        const Door help = knock(program, {"--help"});
        ASSERT_TRUE(help.status);
        EXPECT_EQ(help.status->code, 0);
        EXPECT_EQ(help.out.rfind("usage: " + std::string(program), 0), 0u) << help.out;

        const Door wrong = knock(program, {"--no-such-option"});
        ASSERT_TRUE(wrong.status);
        EXPECT_EQ(wrong.status->code, 2);
        EXPECT_EQ(wrong.out, "") << "the usage goes to standard error";
        EXPECT_NE(wrong.screen.find("usage: " + std::string(program)), std::string::npos)
            << wrong.screen;
        EXPECT_EQ(wrong.screen.find('\x1b'), std::string::npos) << "the terminal was touched";
    }
    EXPECT_NE(knock("lumavorn", {"--help"}).out.find("vorn1.dat"), std::string::npos)
        << "the help tells where the bank is looked for";
}

// The first rows of the questions of the bank in data/ (the tests run in
// the source tree).
std::vector<std::string> shippedQuestionStarts() {
    std::ifstream in("data/vorn1.dat", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::string> starts;
    // A short question's record is blank-filled; the transcript ends its row
    // at the last character.
    for (std::size_t at = 0; at + 128 <= bytes.size(); at += 128) {
        // Records are 128 bytes and a rest shorter than that is left out: 300 bytes give the
        // starts at 0 and 128.
        std::string start = bytes.substr(at, 40);
        start.erase(start.find_last_not_of(' ') + 1);
        starts.push_back(start);
    }
    return starts;
}

// Sound no, notes, credits, no instructions, one wrong answer, end, the end
// prompt: a game to its end screen, as a plain transcript.
std::string playOneQuestion(const fs::path& folder, std::vector<std::string> args) {
    ProcessOptions options;
    // Absolute, because the child works in another folder, where a path relative to this one would
    // not lead to the program.
    options.argv = {fs::absolute(PtyProcess::buildPath("lumavorn")).string()};
    options.argv.insert(options.argv.end(), args.begin(), args.end());
    options.workDir = folder.string();
    options.env = {"SDL_AUDIODRIVER=dummy", "LUMAVORN_NO_PACING=1"};
    options.stdinPipe = true;
    options.stdoutPipe = true;
    PtyProcess game(options);
    // Read in order: n, Enter, Enter, n, then nope and Enter, end and Enter, and a last Enter. The
    // two n's in a row belong to different prompts.
    game.send("n\r\rnnope\rend\r\r");
    game.closeInput();
    const auto status = game.waitForExit(kPatience);
    // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function returning a
    // string cannot do.
    EXPECT_TRUE(status && status->exited && status->code == 0) << game.pipeBytes();
    game.pump();
    EXPECT_NE(game.pipeBytes().find(" 0  right out of  1"), std::string::npos) << game.pipeBytes();
    return game.pipeBytes();
}

bool showsOneOf(const std::string& transcript, const std::vector<std::string>& starts) {
    for (const std::string& start : starts) {
        if (transcript.find(start) != std::string::npos) return true;
    }
    return false;
}

TEST(FrontDoor, AnEmptyFolderPlaysTheShippedBankAndStaysEmpty) {
    const std::vector<std::string> shipped = shippedQuestionStarts();
    // A data file that could not be opened gives no starts at all; this stops the test here with a
    // clear count instead of failing later at the transcript.
    ASSERT_GE(shipped.size(), 200u);
    BankFolder empty;
    const std::string transcript = playOneQuestion(empty.path(), {});
    EXPECT_TRUE(showsOneOf(transcript, shipped)) << transcript;
    EXPECT_TRUE(fs::is_empty(empty.path())) << "a file was created in the folder";
}

TEST(FrontDoor, TheBankOptionAndABankHereArePlayed) {
    BankFolder mine({{"Which bank is this?", {"MINE", "", "", ""}}});
    BankFolder empty;
    // The first game is told of the bank by option from an empty folder, the second finds it in
    // its working folder with no option given.
    EXPECT_NE(
        playOneQuestion(empty.path(), {"--bank", mine.path().string()}).find("Which bank is this?"),
        std::string::npos);
    EXPECT_TRUE(fs::is_empty(empty.path()));
    EXPECT_NE(playOneQuestion(mine.path(), {}).find("Which bank is this?"), std::string::npos);
}

TEST(FrontDoor, AReadOnlyBankIsPlayedAsItIs) {
    BankFolder bank({{"Read only?", {"YES", "", "", ""}}});
    const std::string before =
        bank.readFile("vorn1.dat") + bank.readFile("vorn2.dat") + bank.readFile("vorn3.dat");
    for (const char* name : {"vorn1.dat", "vorn2.dat", "vorn3.dat"})
        fs::permissions(bank / name, fs::perms::owner_read | fs::perms::group_read);
    // Without write permission on the folder no file can be added or replaced in it; execute
    // stays, as the files could not be opened without it.
    fs::permissions(bank.path(), fs::perms::owner_read | fs::perms::owner_exec);
    BankFolder elsewhere;
    const std::string transcript =
        playOneQuestion(elsewhere.path(), {"--bank", bank.path().string()});
    // Given back before the checks, and so also before bank goes out of scope: files cannot be
    // removed from a folder without write permission.
    fs::permissions(bank.path(), fs::perms::owner_all);
    EXPECT_NE(transcript.find("Read only?"), std::string::npos) << transcript;
    EXPECT_EQ(bank.readFile("vorn1.dat") + bank.readFile("vorn2.dat") + bank.readFile("vorn3.dat"),
              before);
    EXPECT_EQ(std::distance(fs::directory_iterator(bank.path()), fs::directory_iterator()), 3);
}

}  // namespace
}  // namespace lumavorn::testing
