// The real game against a hostile world: signals from outside and crashes at
// every kind of wait, floods of junk typed on the terminal, question files
// that try to take the terminal over or cannot be opened, output that goes
// nowhere, and a bank of the largest size played to its end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <regex>
#include <set>

#include "support/bank_folder.h"
#include "support/game_run.h"

namespace lumavorn::testing {
namespace {

// The kitty keyboard flags the game pushes: 1 disambiguate, 2 report event
// types, 4 report alternate keys (the key's place on the base layout), 8 all
// keys as escape codes, 16 the text they type.
constexpr int kPushedKeyboardFlags = 31;

using namespace std::chrono_literals;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

constexpr auto kPatience = 30s;  // only a failure waits this long
constexpr auto kFloodPatience = 240s;

const std::array<std::string, 3> kBankFiles = {"vorn1.dat", "vorn2.dat", "vorn3.dat"};

AssertionResult showsText(PtyProcess& game, const std::string& text) {
    if (game.waitForText(text, kPatience)) return AssertionSuccess();
    return AssertionFailure() << "\"" << text << "\" never shown; screen:\n"
                              << game.screen().text();
}

AssertionResult showsRow(PtyProcess& game, int row, const std::string& text) {
    if (game.waitUntil([&](const VtScreen& s) { return s.rowUtf8(row) == text; }, kPatience))
        return AssertionSuccess();
    return AssertionFailure() << "row " << row << " reads \"" << game.screen().rowUtf8(row)
                              << "\", not \"" << text << "\"; screen:\n"
                              << game.screen().text();
}

// Bytes the process has read through read() and its kin so far, or -1.
long long bytesRead(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/io");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("rchar:", 0) == 0) return std::stoll(line.substr(6));
    }
    return -1;
}

// The environment of a game run by hand (through a shell, say).
std::vector<std::string> gameEnvironment() {
    return {"SDL_AUDIODRIVER=dummy", "LUMAVORN_NO_PACING=1"};
}

std::string gamePath() {
    return std::filesystem::absolute(PtyProcess::buildPath("lumavorn")).string();
}

// Keys typed before the game has set up its terminal would be read in the
// shell's modes (Enter as a line feed), so blind typing waits for raw mode.
AssertionResult inRawMode(PtyProcess& game) {
    if (game.waitUntil([&](const VtScreen&) { return !(game.slaveModes().c_lflag & ICANON); },
                       kPatience))
        return AssertionSuccess();
    return AssertionFailure() << "the terminal never went into raw mode";
}

std::map<std::string, std::string> bankBytes(const BankFolder& bank) {
    std::map<std::string, std::string> files;
    for (const std::string& name : kBankFiles) files[name] = bank.readFile(name);
    return files;
}

// ==== signals and crashes ====

// Where the game is when the end comes from outside.
enum class Place { KeyWait, LineEntry, Music };

struct PlaceInfo {
    const char* name;
    int row;           // a row that shows the place and must stay on the last screen
    std::string text;  // what it reads
};

PlaceInfo infoOf(Place place) {
    switch (place) {
        case Place::KeyWait:
            return {"KeyWait", 18, kSoundQuestion};
        case Place::LineEntry:
            return {"LineEntry", 23, kNotesPrompt + " typed"};
        case Place::Music:
            return {"Music", 25, std::string(23, ' ') + kMusicWait};
    }
    return {};
}

// Brings the game to the place: the sound question, the notes' prompt with a
// few letters typed, or the credits screen while the theme plays.
AssertionResult reach(PtyProcess& game, Place place) {
    const PlaceInfo info = infoOf(place);
    if (auto shown = showsRow(game, 18, kSoundQuestion); !shown || place == Place::KeyWait)
        return shown;
    game.send(place == Place::Music ? "y" : "n");
    if (auto shown = showsRow(game, 23, kNotesPrompt); !shown) return shown;
    game.send(place == Place::Music ? "\r" : "typed");
    return showsRow(game, info.row, info.text);
}

// How the game ends on a signal.
enum class Ending {
    Status,    // exits with 128 + signal
    BySignal,  // gives the terminal back, then ends by the signal itself
    Crash,     // the crash handler gives it back; the signal itself ends the program
};

struct EndFromOutside {
    int signal;
    Ending how;
};

struct SignalCase {
    EndFromOutside end;
    Place place;
};

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, TerminalRestoredAndLastScreenKept) {
    const SignalCase c = GetParam();
    BankFolder bank(numberedQuestions(3));
    const auto before = bankBytes(bank);
    auto game = startGame(bank, {.kittyKeyboard = true});
    ASSERT_TRUE(reach(*game, c.place));
    ASSERT_EQ(game->screen().kittyFlags(), kPushedKeyboardFlags)
        << "the keyboard protocol is in force";
    ASSERT_NE(cookedModesMissing(game->slaveModes()), "") << "raw while the game runs";

    game->signal(c.end.signal);
    const auto status = game->waitForExit(kPatience);
    ASSERT_TRUE(status) << "still running after signal " << c.end.signal;
    if (c.end.how == Ending::Status) {
        EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
        EXPECT_EQ(status->code, 128 + c.end.signal);
    } else {
        EXPECT_EQ(status->signal, c.end.signal) << "exited with " << status->code;
    }
    const VtScreen& screen = game->screen();
    EXPECT_EQ(cookedModesMissing(game->slaveModes()), "");
    EXPECT_TRUE(screen.cursorVisible());
    EXPECT_EQ(screen.cursorShape(), 1) << "the terminal's default cursor shape";
    EXPECT_EQ(lastSgr(game->terminalBytes()), "\x1b[0m");
    EXPECT_EQ(screen.kittyFlags(), 0) << "keyboard flags popped";
    // The shell's prompt comes next: column 1 of an empty row, and after a
    // signal the game could catch, nothing of the game below it.
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(screen.rowUtf8(screen.cursorRow()), "") << screen.text();
    if (c.end.how != Ending::Crash) {
        for (int row = screen.cursorRow() + 1; row <= screen.rows(); ++row)
            EXPECT_EQ(screen.rowUtf8(row), "") << "text below the prompt's row:\n" << screen.text();
    }
    // A fresh row below text on the last row scrolls the screen up by one.
    const PlaceInfo info = infoOf(c.place);
    const bool scrolled = info.row == screen.rows();
    EXPECT_EQ(screen.rowUtf8(info.row - (scrolled ? 1 : 0)), info.text) << "the last screen stays";
    EXPECT_EQ(bankBytes(bank), before);
}

constexpr EndFromOutside kEnds[] = {
    {SIGTERM, Ending::Status},   {SIGHUP, Ending::Status},    {SIGINT, Ending::Status},
    {SIGQUIT, Ending::Status},   {SIGSEGV, Ending::Crash},    {SIGABRT, Ending::Crash},
    {SIGUSR1, Ending::BySignal}, {SIGXFSZ, Ending::BySignal},
};

// Every other signal whose default action ends a program, at the title.
std::vector<int> otherEndingSignals() {
    return {SIGUSR2, SIGALRM,   SIGVTALRM, SIGPROF,  SIGXCPU,
            SIGPOLL, SIGSTKFLT, SIGPWR,    SIGRTMIN, SIGRTMAX};
}

std::vector<SignalCase> signalCases() {
    std::vector<SignalCase> cases;
    for (const EndFromOutside& end : kEnds) {
        for (Place place : {Place::KeyWait, Place::LineEntry, Place::Music})
            cases.push_back({end, place});
    }
    for (int signal : otherEndingSignals())
        cases.push_back({{signal, Ending::BySignal}, Place::KeyWait});
    return cases;
}

std::string signalName(int signal) {
    if (signal == SIGRTMIN) return "RTMIN";
    if (signal == SIGRTMAX) return "RTMAX";
    const char* name = sigabbrev_np(signal);
    return name != nullptr ? name : std::to_string(signal);
}

INSTANTIATE_TEST_SUITE_P(EveryEndAtEveryWait, Signals, ::testing::ValuesIn(signalCases()),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             return signalName(info.param.end.signal) + "At" +
                                    infoOf(info.param.place).name;
                         });

// ==== output that goes nowhere ====

class HungUpTerminal : public ::testing::TestWithParam<Place> {};

TEST_P(HungUpTerminal, EndsWithoutCrashOrHang) {
    BankFolder bank(numberedQuestions(3));
    auto game = startGame(bank);
    ASSERT_TRUE(reach(*game, GetParam()));
    game->hangUp();
    const auto status = game->waitForExit(kPatience);
    ASSERT_TRUE(status) << "still running with nobody at the terminal";
    EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
    EXPECT_EQ(status->code, 128 + SIGHUP);
}

INSTANTIATE_TEST_SUITE_P(AtEveryWait, HungUpTerminal,
                         ::testing::Values(Place::KeyWait, Place::LineEntry, Place::Music),
                         [](const ::testing::TestParamInfo<Place>& info) {
                             return std::string(infoOf(info.param).name);
                         });

// ==== job control ====

// The child processes of pid (the game started by a shell), from /proc.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; in >> child;) children.push_back(child);
    return children;
}

// The state letter of /proc/<pid>/stat ('T' while stopped), or 0 once the
// process is gone (reaped between the open and the read, the read fails with
// ESRCH, which the stream buffer reports by throwing).
char processState(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    try {
        stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return '\0';
    }
    const auto end = stat.rfind(')');
    return end != std::string::npos && end + 2 < stat.size() ? stat[end + 2] : '\0';
}

std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A shell with job control runs a command line and shows that it has: the
// mark appears only when the shell has run it, not as the line is echoed.
AssertionResult shellRuns(PtyProcess& shell, const std::string& command, int mark) {
    shell.send(command + "; echo done-$((" + std::to_string(mark) + "+1000))\r");
    return showsText(shell, "done-" + std::to_string(mark + 1000));
}

class JobControl : public ::testing::TestWithParam<std::vector<std::string>> {};

// Stopped from outside as a shell's job: the shell gets its terminal back
// exactly as before the game (modes, cursor, colours, keyboard flags), and
// fg brings the same screen back with the game as it was.
TEST_P(JobControl, SuspendGivesTheTerminalBackAndFgRedrawsTheSameScreen) {
    BankFolder bank(numberedQuestions(3));
    ProcessOptions options;
    options.argv = GetParam();
    options.workDir = bank.path().string();
    options.env = gameEnvironment();
    options.env.insert(options.env.end(), {"PS1=$ ", "ENV=/dev/null", "HISTFILE=/dev/null"});
    options.kittyKeyboard = true;
    PtyProcess shell(options);
    ASSERT_TRUE(shellRuns(shell, "stty -a >stty-before", 1));
    shell.send(gamePath() + "\r");
    ASSERT_TRUE(showsRow(shell, 18, kSoundQuestion));
    ASSERT_EQ(shell.screen().kittyFlags(), kPushedKeyboardFlags);
    const std::string gameScreen = shell.screen().text();
    const std::vector<pid_t> children = childrenOf(shell.pid());
    ASSERT_EQ(children.size(), 1u);
    const pid_t game = children[0];

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("suspend " + std::to_string(round));
        ::kill(game, SIGTSTP);
        ASSERT_TRUE(
            shell.waitUntil([&](const VtScreen&) { return processState(game) == 'T'; }, kPatience));
        ASSERT_TRUE(shellRuns(shell, "stty -a >stty-after", 2 * round));
        EXPECT_EQ(fileText(bank.path() / "stty-after"), fileText(bank.path() / "stty-before"));
        const VtScreen& screen = shell.screen();
        EXPECT_TRUE(screen.cursorVisible());
        EXPECT_EQ(screen.cursorShape(), 1) << "the terminal's default cursor shape";
        EXPECT_EQ(screen.kittyFlags(), 0) << "keyboard flags popped";
        EXPECT_EQ(lastSgr(shell.terminalBytes()), "\x1b[0m");
        EXPECT_EQ(screen.rowUtf8(18), kSoundQuestion) << "the game's text stays above";

        shell.send("fg\r");
        ASSERT_TRUE(
            shell.waitUntil([&](const VtScreen& s) { return s.text() == gameScreen; }, kPatience))
            << shell.screen().text();
        EXPECT_TRUE(inRawMode(shell));
        EXPECT_EQ(shell.screen().kittyFlags(), kPushedKeyboardFlags)
            << "keyboard flags pushed again";
    }
    shell.send("n");  // the game goes on where it was
    EXPECT_TRUE(showsRow(shell, 23, kNotesPrompt));
    ::kill(game, SIGTERM);
    // Keys typed before the game has gone would still be the game's.
    ASSERT_TRUE(shell.waitUntil(
        [&](const VtScreen&) { return processState(game) == 'Z' || processState(game) == 0; },
        kPatience));
    EXPECT_TRUE(shellRuns(shell, "echo ended", 9));
}

INSTANTIATE_TEST_SUITE_P(Shells, JobControl,
                         ::testing::Values(std::vector<std::string>{"/bin/sh", "-i"},
                                           std::vector<std::string>{"/bin/bash", "--norc",
                                                                    "--noprofile", "-i"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& info) {
                             return info.param[0] == "/bin/sh" ? std::string("Sh")
                                                               : std::string("Bash");
                         });

// ==== terminals and locales that cannot show everything ====

bool anyNonAscii(const std::string& bytes) {
    return std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; });
}

// A question in code page 437 glyphs: UTF-8 where the locale has it, one
// ASCII character per cell where it has not, on the terminal and in the
// transcript alike.
TEST(Capabilities, GlyphsFollowTheLocalesCharacterSet) {
    struct Case {
        const char* locale;
        bool stdoutPipe;
        bool utf8;
    };
    const Case cases[] = {
        {"LC_ALL=C.UTF-8", false, true}, {"LC_ALL=C", false, false},
        {"LC_ALL=POSIX", false, false},  {"LC_ALL=C", true, false},
        {"LC_ALL=C.UTF-8", true, true},
    };
    const std::string question = "Caf\x82 \xC9\xCD\xBB \xB0\xB1\xB2\xDB?";
    const std::string asAscii = "Cafe +-+ ####?";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.stdoutPipe ? ", transcript" : ", terminal"));
        BankFolder bank({{question, {"ANSWER"}}});
        auto game = startGame(bank, {.stdoutPipe = c.stdoutPipe, .env = {c.locale}});
        ASSERT_TRUE(inRawMode(*game));
        game->send("n\r\rn");
        if (c.stdoutPipe) {
            game->send("x\r\r");  // past the question: its screen is kept when cleared
            ASSERT_TRUE(game->waitUntil(
                [&](const VtScreen&) {
                    return game->pipeBytes().find("Question: 1") != std::string::npos;
                },
                kPatience));
            game->signal(SIGTERM);
            ASSERT_TRUE(game->waitForExit(kPatience));
            EXPECT_EQ(anyNonAscii(game->pipeBytes()), c.utf8);
            EXPECT_EQ(game->pipeBytes().find(asAscii) != std::string::npos, !c.utf8);
        } else {
            ASSERT_TRUE(showsText(*game, kAnswerLine));
            EXPECT_EQ(anyNonAscii(game->terminalBytes()), c.utf8);
            EXPECT_EQ(game->screen().contains(asAscii), !c.utf8) << game->screen().text();
            EXPECT_EQ(game->screen().contains("Caf\u00E9 \u2554\u2550\u2557"), c.utf8);
        }
    }
}

TEST(Capabilities, DumbTerminalIsToldAndLeftAlone) {
    BankFolder bank(numberedQuestions(3));
    auto game = startGame(bank, {.env = {"TERM=dumb"}});
    const auto status = game->waitForExit(kPatience);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 1);
    EXPECT_TRUE(game->screen().contains("TERM=dumb")) << game->terminalBytes();
    EXPECT_EQ(game->terminalBytes().find('\x1b'), std::string::npos) << "nothing drawn";
    EXPECT_EQ(cookedModesMissing(game->slaveModes()), "");
}

// GNU screen passes COLORTERM on but shows no 24-bit colour.
TEST(Capabilities, TwentyFourBitColourOnlyWhereTheTerminalCanShowIt) {
    struct Case {
        const char* term;
        const char* colorterm;
        bool truecolor;
    };
    const Case cases[] = {
        {"TERM=xterm-256color", "COLORTERM=truecolor", true},
        {"TERM=screen", "COLORTERM=truecolor", false},
        {"TERM=screen.xterm-256color", "COLORTERM=24bit", false},
        {"TERM=xterm-256color", "COLORTERM=", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " " + c.colorterm);
        BankFolder bank(numberedQuestions(3));
        auto game = startGame(bank, {.env = {c.term, c.colorterm}});
        ASSERT_TRUE(showsRow(*game, 18, kSoundQuestion));
        const std::string& bytes = game->terminalBytes();
        EXPECT_EQ(bytes.find(";2;") != std::string::npos, c.truecolor);
        const VtCell cell = game->screen().cell(18, 1);
        EXPECT_EQ(!cell.fg.isDefault && !cell.fg.indexed, c.truecolor);
    }
}

// The game played blind from the terminal's keys while its standard output
// is closed (it is opened on /dev/null at start): it must still reach its
// end, with status 0.
TEST(BrokenOutput, ClosedStandardOutputStillPlaysToTheEnd) {
    BankFolder bank(numberedQuestions(2));
    const auto before = bankBytes(bank);
    ProcessOptions options;
    options.argv = {"/bin/sh", "-c", "exec \"$0\" >&-", gamePath()};
    options.workDir = bank.path().string();
    options.env = gameEnvironment();
    PtyProcess game(options);
    ASSERT_TRUE(inRawMode(game));
    // Sound no, notes, credits, no instructions, one answer, "end"; then the
    // game waits at its last prompt, unseen, until Enter.
    game.send("n\r\rnanswer\rend\r");
    EXPECT_FALSE(game.waitForExit(500ms)) << "ended before its last prompt";
    game.send("\r");
    const auto status = game.waitForExit(kPatience);
    ASSERT_TRUE(status) << "hangs";
    EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(cookedModesMissing(game.slaveModes()), "");
    EXPECT_EQ(bankBytes(bank), before);
}

// A transcript that cannot be written is lost, not played on blind: the game
// ends at its first page, says why once on standard error and exits with 2,
// the terminal given back and the bank untouched.
TEST(BrokenOutput, FullStandardOutputEndsTheGameWithTheReason) {
    BankFolder bank(numberedQuestions(2));
    const auto before = bankBytes(bank);
    ProcessOptions options;
    options.argv = {"/bin/sh", "-c", "exec \"$0\" >/dev/full", gamePath()};
    options.workDir = bank.path().string();
    options.env = gameEnvironment();
    PtyProcess game(options);
    ASSERT_TRUE(inRawMode(game));
    // Sound no, then Enter at the notes: the screen is cleared, its page written.
    game.send("n\r");
    const auto status = game.waitForExit(kPatience);
    ASSERT_TRUE(status) << "plays on blind";
    EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
    EXPECT_EQ(status->code, 2);
    const std::string reason = "lumavorn: standard output: No space left on device";
    const std::string& shown = game.terminalBytes();
    EXPECT_NE(shown.find(reason), std::string::npos) << shown;
    EXPECT_EQ(shown.find(reason), shown.rfind(reason)) << "said more than once";
    EXPECT_EQ(cookedModesMissing(game.slaveModes()), "");
    EXPECT_EQ(bankBytes(bank), before);
}

// ==== output to a pipe ====

// `lumavorn | head -3` as a shell runs it: the keys come from the terminal,
// the screen goes to head. Once head has its lines and has gone, the game
// ends at once by SIGPIPE, as any program writing into a pipe does, with the
// terminal as the shell had it; while it ran it left the terminal's output
// settings alone, so head's lines start at the left edge.
TEST(PipedOutput, ReaderGoneEndsTheGameAtOnceAndTheTerminalsOutputIsLeftAlone) {
    BankFolder bank(numberedQuestions(3));
    ProcessOptions options;
    options.argv = {"/bin/bash", "-c",
                    "\"$0\" | head -3; echo \"game ${PIPESTATUS[0]} head ${PIPESTATUS[1]}\"",
                    gamePath()};
    options.workDir = bank.path().string();
    options.env = gameEnvironment();
    PtyProcess shell(options);
    ASSERT_TRUE(inRawMode(shell));
    const termios modes = shell.slaveModes();
    EXPECT_EQ(modes.c_oflag & (OPOST | ONLCR), tcflag_t{OPOST | ONLCR}) << "output settings kept";
    // Sound no and the notes' prompt: the title's page goes to head, which
    // shows its first three lines and ends.
    shell.send("n\r");
    ASSERT_TRUE(showsText(shell, "game " + std::to_string(128 + SIGPIPE) + " head 0"));
    const auto status = shell.waitForExit(kPatience);
    ASSERT_TRUE(status);
    EXPECT_EQ(shell.screen().rowUtf8(1), std::string(36, ' ') + "Dorian") << shell.screen().text();
    EXPECT_EQ(shell.screen().rowUtf8(2), std::string(37, ' ') + "Vlask");
    EXPECT_EQ(shell.screen().rowUtf8(3), "");
    EXPECT_EQ(cookedModesMissing(shell.slaveModes()), "");
    EXPECT_EQ(shell.terminalBytes().find('\x1b'), std::string::npos) << "nothing drawn on it";
}

// With the screen on a pipe and the keys from the terminal, Ctrl+C is what it
// is for the game anywhere: the break inside a line entry, and an ordinary
// key elsewhere (here the answer to the sound question).
TEST(PipedOutput, CtrlCIsTheBreakOnlyInsideALineEntry) {
    BankFolder bank(numberedQuestions(3));
    auto game = startGame(bank, {.stdoutPipe = true});
    ASSERT_TRUE(inRawMode(*game));
    game->send("\x03");
    game->send("typed\x03");
    const auto status = game->waitForExit(kPatience);
    ASSERT_TRUE(status) << "the break never came";
    EXPECT_TRUE(status->exited) << "killed by signal " << status->signal;
    EXPECT_EQ(status->code, 0);
    const std::string& out = game->pipeBytes();
    const auto prompt = out.find(kNotesPrompt + " typed");
    ASSERT_NE(prompt, std::string::npos) << "Ctrl+C at the sound question ended the game:\n" << out;
    EXPECT_NE(out.find("*Break*", prompt), std::string::npos) << out;
    EXPECT_EQ(cookedModesMissing(game->slaveModes()), "");
}

// ==== hostile terminal input ====

// A lone ESC, or a sequence cut off, counts as complete when no byte follows
// within 40 ms, and what follows is then read afresh: a junk sequence split by
// a stall of the writer can always turn into keys. So only bytes that can
// never start or end a key are typed where a key would be taken.

// Bytes no terminal key is made of, however they are split: lone UTF-8
// continuation bytes, lead bytes without their continuation, and bytes that
// are never part of UTF-8.
std::string keylessBytes(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) {
        return static_cast<char>(std::uniform_int_distribution<int>(low, high)(random));
    };
    std::string junk;
    while (junk.size() < bytes) {
        switch (random() % 3) {
            case 0:
                junk += pick(0x80, 0xBF);
                break;
            case 1:  // a three-byte character without its last byte, cut by a lead byte
                junk += pick(0xE0, 0xEF);
                junk += pick(0x80, 0xBF);
                junk += pick(0xC0, 0xC1);
                break;
            default:
                junk += pick(0xF5, 0xFF);
                break;
        }
    }
    return junk;
}

// Escape sequences cut short by the next one, replies nobody asked for, and
// one CSI sequence that never ends. What a stall turns them into are digits,
// punctuation, Esc and Alt keys: no letter.
std::string escapeJunk(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) {
        return static_cast<char>(std::uniform_int_distribution<int>(low, high)(random));
    };
    std::string junk;
    while (junk.size() < bytes / 2) {
        junk += random() % 2 ? "\x1b[" : "\x1b[?";
        for (int n = static_cast<int>(random() % 12); n > 0; --n) junk += pick(0x30, 0x3F);
    }
    junk += "\x1b[";
    while (junk.size() < bytes) junk += "1;2:3;";
    return junk;
}

// Random bytes without the keys that would end the entry or the game, or
// switch the sound on (Enter, Ctrl+C, Ctrl+S, and the letters that end the
// escape sequences of Enter, F3 and the kitty keys).
std::string randomKeys(std::size_t bytes, unsigned seed) {
    const std::set<char> unwanted = {'\x03', '\r', '\x13', 'M', 'R', 'u', '~'};
    std::mt19937 random(seed);
    std::string keys;
    while (keys.size() < bytes) {
        const auto byte = static_cast<char>(random() & 0xFF);
        if (!unwanted.contains(byte)) keys += byte;
    }
    return keys;
}

// The game's memory figures are taken under AddressSanitizer too: keep its
// quarantine of freed blocks small, as the growth would otherwise be its.
std::vector<std::string> measuredEnvironment() {
    const char* inherited = std::getenv("ASAN_OPTIONS");
    std::string asan = inherited ? std::string(inherited) + ":" : std::string();
    return {"ASAN_OPTIONS=" + asan + "quarantine_size_mb=1:thread_local_quarantine_size_kb=64"};
}

// One part of a flood, the bytes made from a seed.
using FloodPart = std::function<std::string(std::size_t bytes, unsigned seed)>;

// Sends a flood in three parts, each once the game has read the one before:
// n bytes to warm up, n bytes, then 2n bytes. A game that kept the bytes, or
// the keys made of them, would grow by about n more over the last part than
// over the one before it; what the sanitizers' caches and quarantine add
// does not follow the length of the input.
class Flood {
  public:
    static constexpr std::size_t kPart = 2 << 20;

    Flood(PtyProcess& game, FloodPart part) : game_(game), part_(std::move(part)) {}

    ::testing::AssertionResult send() {
        if (auto read = sendPart(kPart, 1); !read) return read;
        const long warm = peak();
        if (auto read = sendPart(kPart, 2); !read) return read;
        afterOnce_ = peak();
        once_ = afterOnce_ - warm;
        return sendPart(2 * kPart, 3);
    }
    // Once the game has shown it took everything.
    void expectBoundedMemory(const char* what) const {
        const long twice = peak() - afterOnce_;
        const long limitKb = static_cast<long>(kPart / 2 / 1024);
        EXPECT_LT(twice - once_, limitKb) << "peak memory grew " << once_ << " kB over " << kPart
                                          << " bytes and " << twice << " kB over twice as many";
        std::cout << what << ": peak memory grew " << once_ << " kB over " << kPart << " bytes, "
                  << twice << " kB over " << 2 * kPart << " bytes\n";
    }

  private:
    long peak() const { return statusKilobytes(game_.pid(), "VmHWM"); }
    // Waits for the game to read what was sent: by its own count of bytes read.
    ::testing::AssertionResult sendPart(std::size_t bytes, unsigned seed) {
        const long long before = bytesRead(game_.pid());
        const std::string flood = part_(bytes, seed);
        game_.send(flood);
        const long long wanted = before + static_cast<long long>(flood.size());
        if (game_.waitUntil([&](const VtScreen&) { return bytesRead(game_.pid()) >= wanted; },
                            kFloodPatience))
            return AssertionSuccess();
        return AssertionFailure() << "the game read " << bytesRead(game_.pid()) - before << " of "
                                  << flood.size() << " bytes";
    }

    PtyProcess& game_;
    FloodPart part_;
    long afterOnce_ = 0;
    long once_ = 0;
};

TEST(HostileInput, KeylessBytesAtAKeyWaitLeaveItWaitingForARealKey) {
    BankFolder bank(numberedQuestions(2));
    auto game = startGame(bank, {.env = measuredEnvironment()});
    ASSERT_TRUE(reach(*game, Place::KeyWait));
    Flood flood(*game, keylessBytes);
    ASSERT_TRUE(flood.send());
    game->send("nx");
    ASSERT_TRUE(showsRow(*game, 21, kSoundNote));
    // Had the junk answered the question, the n would stand in the entry too.
    EXPECT_TRUE(showsRow(*game, 23, kNotesPrompt + " x"));
    EXPECT_EQ(game->screen().rowUtf8(20), "") << "sound was switched on";
    flood.expectBoundedMemory("keyless bytes at the sound question");
}

TEST(HostileInput, EscapeJunkAtAKeyWaitForYOrNIsPassedOver) {
    BankFolder bank(numberedQuestions(2));
    auto game = startGame(bank, {.env = measuredEnvironment()});
    ASSERT_TRUE(reach(*game, Place::KeyWait));
    game->send("n\r\r");
    ASSERT_TRUE(showsText(*game, kInstructionsQuestion));
    Flood flood(*game, escapeJunk);
    ASSERT_TRUE(flood.send());
    // A byte that ends the endless sequence and is no key; a letter would be
    // taken as its final byte.
    game->send("\xff");
    game->send("n");
    ASSERT_TRUE(game->waitForText(kAnswerLine, kFloodPatience)) << game->screen().text();
    EXPECT_TRUE(showsText(*game, "Question: 1 "));
    flood.expectBoundedMemory("escape junk at the instructions question");
}

TEST(HostileInput, RandomKeysAndJunkAtALineEntryThenItStillAnswers) {
    BankFolder bank(numberedQuestions(2));
    auto game = startGame(bank, {.env = measuredEnvironment()});
    ASSERT_TRUE(reach(*game, Place::KeyWait));
    game->send("n");
    ASSERT_TRUE(showsRow(*game, 23, kNotesPrompt));
    Flood flood(*game, [](std::size_t bytes, unsigned seed) {
        return randomKeys(bytes / 2, seed) + escapeJunk(bytes / 2, seed + 10);
    });
    ASSERT_TRUE(flood.send());
    // The type-ahead may still be full of the flood's keys, and a key typed
    // into a full buffer is lost: erase the entry and type a mark until the
    // entry shows that mark alone. Then every key before it has been taken.
    bool marked = false;
    for (int attempt = 0; attempt < 200 && !marked; ++attempt) {
        const std::string mark = "zq" + std::to_string(attempt);
        game->send("\x15" + mark);
        // The flood may have scrolled the screen: the entry's row can move.
        marked = game->waitUntil(
            [&](const VtScreen& screen) {
                for (int row = 1; row <= screen.rows(); ++row) {
                    if (screen.rowUtf8(row) == kNotesPrompt + " " + mark) return true;
                }
                return false;
            },
            1s);
    }
    ASSERT_TRUE(marked) << "the entry no longer answers; screen:\n" << game->screen().text();
    game->send("\r");
    ASSERT_TRUE(game->waitUntil(
        [](const VtScreen& s) {
            return s.rowUtf8(1).find("Luma Vorn Trivia v2.1") != std::string::npos;
        },
        kFloodPatience))
        << "the entry no longer answers; screen:\n"
        << game->screen().text();
    flood.expectBoundedMemory("random keys and escape junk at the notes' prompt");
    EXPECT_TRUE(game->screen().title().empty()) << "typed bytes never reach the terminal";
}

// ==== hostile question files ====

// Code page 437 glyphs of some bytes a terminal would take for controls.
const std::map<int, char32_t> kSomeGlyphs = {
    {0x00, U' '},      {0x01, U'\u263A'}, {0x08, U'\u25D8'}, {0x0E, U'\u266B'}, {0x1A, U'\u2192'},
    {0x1B, U'\u2190'}, {0x7F, U'\u2302'}, {0x80, U'\u00C7'}, {0x8D, U'\u00EC'}, {0x90, U'\u00C9'},
    {0x9B, U'\u00A2'}, {0x9F, U'\u0192'}, {0xB0, U'\u2591'}, {0xFF, U'\u00A0'},
};

// The bytes the console shows as glyphs; the others act (bell, tab, line
// end, home, clear, cursor moves).
bool storedAsGlyph(int byte) {
    constexpr int kActing[] = {7, 9, 10, 11, 12, 13, 28, 29, 30, 31};
    return std::find(std::begin(kActing), std::end(kActing), byte) == std::end(kActing);
}

// Every escape sequence the game sends is one the screen renderer and the
// start-up use (CSI with a known final, or the reverse index; no OSC, DCS or
// other string), and no C1 control arrives as a UTF-8 character.
std::string unexpectedOutput(const std::string& bytes) {
    const std::regex csi(R"(^\x1b\[[<=>?]?[0-9;:]*[ $]?[@ABCDGHJKLPSXchlmqrpu])");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == 'M') {
            ++i;
        } else if (byte == 0x1B) {
            std::smatch match;
            const std::string rest = bytes.substr(i, 24);
            if (!std::regex_search(rest, match, csi))
                return "escape sequence " + rest.substr(0, 8) + " at " + std::to_string(i);
            i += match.length() - 1;
        } else if (byte == 0xC2 && i + 1 < bytes.size() &&
                   static_cast<unsigned char>(bytes[i + 1]) < 0xA0) {
            return "C1 control at " + std::to_string(i);
        } else if (byte < 0x20 && byte != '\r' && byte != '\n' && byte != '\a' && byte != '\b') {
            return "control byte " + std::to_string(byte) + " at " + std::to_string(i);
        }
    }
    return {};
}

// The question text on rows 4 and 5 of a question screen: each byte as its
// glyph, never as a control, and no two bytes alike (`seen` spans questions).
void expectGlyphs(const VtScreen& screen, const std::string& text, std::set<char32_t>& seen) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int row = 4 + static_cast<int>(i) / 80;
        const char32_t ch = screen.cell(row, 1 + static_cast<int>(i) % 80).ch;
        const int byte = static_cast<unsigned char>(text[i]);
        EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) << "byte " << byte << " as a control";
        if (kSomeGlyphs.contains(byte)) {
            EXPECT_EQ(ch, kSomeGlyphs.at(byte)) << "byte " << byte;
        }
        if (byte != 0 && byte != ' ') {
            EXPECT_TRUE(seen.insert(ch).second) << "byte " << byte << " looks like another";
        }
    }
}

TEST(HostileBank, EveryByteOfQuestionsAndAnswersShowsAsAGlyphOrActsNeverReachingTheTerminal) {
    // Two questions hold the 246 bytes the console shows as glyphs; the
    // answers hold every byte 0..255, the acting ones included.
    std::string glyphs;
    for (int b = 0; b < 256; ++b) {
        if (storedAsGlyph(b)) glyphs += static_cast<char>(b);
    }
    ASSERT_EQ(glyphs.size(), 246u);
    std::array<std::string, 4> everyByte;
    for (int b = 0; b < 256; ++b) everyByte[b / 64] += static_cast<char>(b);
    const std::array<std::string, 2> texts = {glyphs.substr(0, 128), glyphs.substr(128)};
    BankFolder bank({{texts[0], everyByte}, {texts[1], everyByte}});
    const auto before = bankBytes(bank);
    auto game = startGame(bank);
    ASSERT_TRUE(reach(*game, Place::KeyWait));
    game->send("n\r\rn");

    std::set<char32_t> seen;
    for (int q = 1; q <= 2; ++q) {
        SCOPED_TRACE("question " + std::to_string(q));
        ASSERT_TRUE(showsText(*game, "Question: " + std::to_string(q) + " "));
        ASSERT_TRUE(showsText(*game, kAnswerLine));
        // Asked in random order: the first text starts with bytes 0 and 1.
        const bool firstText = game->screen().cell(4, 2).ch == kSomeGlyphs.at(0x01);
        expectGlyphs(game->screen(), texts[firstText ? 0 : 1], seen);
        // A wrong answer; the four answer fields are listed after the verdict.
        game->send("x\r");
        ASSERT_TRUE(showsText(*game, "Press enter to continue, or enter 'end' to end?"));
        game->send("\r");
    }
    EXPECT_EQ(seen.size(), 244u) << "every glyph byte but 0 and the blank, each its own";
    ASSERT_TRUE(showsText(*game, "Press Enter to end"));
    const auto status = pressUntilExit(*game, "\r", kPatience);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    const VtScreen& screen = game->screen();
    EXPECT_EQ(unexpectedOutput(game->terminalBytes()), "");
    EXPECT_EQ(screen.title(), "");
    EXPECT_FALSE(screen.altScreen());
    EXPECT_EQ(bankBytes(bank), before) << "the game never writes to its files";
}

TEST(HostileBank, ControlBytesActByTheConsoleRulesAndReachNoTerminal) {
    // Bell, tab, line ends, home, clear and cursor moves, between text.
    const std::string acting = "A\aB\tC\nD\vE\fF\rG\x1cH\x1dI\x1eJ\x1fK";
    BankFolder bank({{acting + " question",
                      {acting, "\x1b]0;owned\a",
                       "\x9b"
                       "2J",
                       "\x1b[?1049h"}}});
    const auto before = bankBytes(bank);
    auto game = startGame(bank);
    ASSERT_TRUE(reach(*game, Place::KeyWait));
    game->send("n\r\rn");
    ASSERT_TRUE(showsText(*game, kAnswerLine));
    game->send("x\r");
    ASSERT_TRUE(showsText(*game, "Press enter to continue, or enter 'end' to end?"));
    game->send("\r");
    ASSERT_TRUE(showsText(*game, "Press Enter to end"));
    const auto status = pressUntilExit(*game, "\r", kPatience);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->code, 0);
    const VtScreen& screen = game->screen();
    EXPECT_EQ(unexpectedOutput(game->terminalBytes()), "");
    EXPECT_EQ(screen.title(), "");
    EXPECT_FALSE(screen.altScreen());
    EXPECT_EQ(bankBytes(bank), before);
}

// A fatal report the game ends with, and nothing else shown after it.
AssertionResult endsWithReport(PtyProcess& game, const std::string& message) {
    if (!game.waitForText(kHitAnyKey, kPatience))
        return AssertionFailure() << "no report; screen:\n" << game.screen().text();
    const std::regex report(message + kReportTail + "[0-9A-F]{4}:[0-9A-F]{4}");
    std::string text = game.screen().text();
    text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());  // reports may wrap
    if (!std::regex_search(text, report))
        return AssertionFailure() << "no \"" << message << "\" report; screen:\n"
                                  << game.screen().text();
    return AssertionSuccess();
}

TEST(HostileBank, HugeSparseQuestionFileIsRefusedWithoutBeingRead) {
    struct Case {
        std::uintmax_t size;
        std::string message;
    };
    const Case cases[] = {
        {std::uintmax_t{5} << 30, "Overflow"},  // 5 GiB: 41,943,040 records
        {2'097'088, "Subscript out of range"},  // the first size past the limit
        {4'194'239, "Subscript out of range"},  // the last before the count overflows
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " bytes");
        BankFolder bank(numberedQuestions(2));
        std::filesystem::resize_file(bank / "vorn1.dat", c.size);  // sparse: no blocks written
        auto game = startGame(bank);
        ASSERT_TRUE(reach(*game, Place::KeyWait));
        game->send("n\r");
        ASSERT_TRUE(endsWithReport(*game, c.message));
        const long long read = bytesRead(game->pid());
        EXPECT_LT(read, 1LL << 20) << "read " << read << " bytes";
        const auto status = pressUntilExit(*game, "k", kPatience);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, 0);
        EXPECT_EQ(std::filesystem::file_size(bank / "vorn1.dat"), c.size);
    }
}

struct BadFile {
    const char* name;
    std::function<void(const BankFolder&)> spoil;
    std::string message;
};

TEST(HostileBank, FilesThatCannotBeOpenedOrReadGiveTheirReport) {
    const BadFile cases[] = {
        {"answer file is a folder",
         [](const BankFolder& b) {
             std::filesystem::remove(b / "vorn2.dat");
             std::filesystem::create_directory(b / "vorn2.dat");
         },
         "Path/File access error"},
        {"answer file is a pipe",
         [](const BankFolder& b) {
             std::filesystem::remove(b / "vorn3.dat");
             ASSERT_EQ(::mkfifo((b / "vorn3.dat").c_str(), 0600), 0);
         },
         "Path/File access error"},
        {"question file is a device",
         [](const BankFolder& b) {
             std::filesystem::remove(b / "vorn1.dat");
             std::filesystem::create_symlink("/dev/zero", b / "vorn1.dat");
         },
         "Path/File access error"},
        {"missing file in a folder that does not exist",
         [](const BankFolder& b) {
             std::filesystem::remove(b / "vorn3.dat");
             std::filesystem::create_symlink("no-such-folder/vorn3.dat", b / "vorn3.dat");
         },
         "Path/File access error"},
        {"question file is a loop of links",
         [](const BankFolder& b) {
             std::filesystem::remove(b / "vorn1.dat");
             std::filesystem::create_symlink("vorn1.dat", b / "vorn1.dat");
         },
         "Path/File access error"},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder bank(numberedQuestions(2));
        c.spoil(bank);
        auto game = startGame(bank);
        ASSERT_TRUE(reach(*game, Place::KeyWait));
        game->send("n\r");
        ASSERT_TRUE(endsWithReport(*game, c.message));
        const auto status = pressUntilExit(*game, "k", kPatience);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->code, 0);
        EXPECT_EQ(cookedModesMissing(game->slaveModes()), "");
    }
}

// A missing file is created only as a new file of the bank's folder: a link
// to a missing file elsewhere is a file the game cannot create, and what it
// points to is never made.
TEST(HostileBank, LinkToAMissingFileIsNotFollowedToCreateIt) {
    BankFolder bank(numberedQuestions(2));
    BankFolder elsewhere;
    std::filesystem::remove(bank / "vorn2.dat");
    std::filesystem::create_symlink(elsewhere / "missing", bank / "vorn2.dat");
    auto game = startGame(bank);
    ASSERT_TRUE(reach(*game, Place::KeyWait));
    game->send("n\r");
    ASSERT_TRUE(endsWithReport(*game, "Path/File access error"));
    EXPECT_TRUE(pressUntilExit(*game, "k", kPatience));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "missing")) << "created through the link";
    EXPECT_TRUE(std::filesystem::is_symlink(bank / "vorn2.dat"));
}

TEST(HostileBank, UnreadableFileGivesItsReportWhereRightsCount) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    BankFolder bank(numberedQuestions(2));
    std::filesystem::permissions(bank / "vorn2.dat", std::filesystem::perms::none);
    auto game = startGame(bank);
    ASSERT_TRUE(reach(*game, Place::KeyWait));
    game->send("n\r");
    ASSERT_TRUE(endsWithReport(*game, "Path/File access error"));
    EXPECT_TRUE(pressUntilExit(*game, "k", kPatience));
}

// ==== soak: the largest bank played to its end ====

TEST(Soak, LargestBankAnsweredToTheEndFromPipedInput) {
    constexpr int kParts = 4;
    BankFolder bank(soakQuestions());
    const auto before = bankBytes(bank);

    ProcessOptions options;
    options.argv = {gamePath()};
    options.workDir = bank.path().string();
    options.env = gameEnvironment();
    for (auto& setting : measuredEnvironment()) options.env.push_back(setting);
    options.stdinPipe = true;
    options.stdoutPipe = true;
    PtyProcess game(options);
    // Waits until the transcript holds `text` past what was seen before. A
    // page reaches the transcript when the next one begins.
    std::size_t seen = 0;
    const auto reaches = [&](const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto at = game.pipeBytes().find(text, seen);
            if (at != std::string::npos) {
                seen = at + text.size();
                return true;
            }
            game.pump(50ms);
        }
        return false;
    };

    // Sound no, notes, credits, no instructions; then the questions answered
    // right a part at a time, the memory's peak taken at the start of each
    // part and at the end.
    game.send("n\r\rn");
    ASSERT_TRUE(reaches(kInstructionsQuestion));
    std::vector<long> peaks{statusKilobytes(game.pid(), "VmHWM")};
    for (int part = 1; part <= kParts; ++part) {
        const int last = part == kParts ? kSoakRecords : part * kSoakRecords / kParts;
        std::string keys;
        for (int n = (part - 1) * kSoakRecords / kParts; n < last; ++n) keys += kSoakAnswerKeys;
        game.send(keys);
        const std::string next = "Question: " + std::to_string(last) + " ";
        ASSERT_TRUE(reaches(next)) << "not reached: " << next;
        peaks.push_back(statusKilobytes(game.pid(), "VmHWM"));
    }
    game.send("\r");
    const auto status = game.waitForExit(std::chrono::minutes(1));
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    const std::string& out = game.pipeBytes();
    const std::string lastPage = out.substr(out.rfind('\f') + 1);
    EXPECT_NE(lastPage.find("All questions have been exhausted."), std::string::npos) << lastPage;
    EXPECT_NE(lastPage.find(" 16383  right out of  16383\n"), std::string::npos) << lastPage;
    EXPECT_EQ(out.find("Wrong!!"), std::string::npos);
    EXPECT_EQ(bankBytes(bank), before);

    // Flat: nothing grows with the questions asked. A few hundred bytes kept
    // per question would add megabytes over the run.
    std::cout << "soak: " << kSoakRecords << " questions, transcript " << out.size()
              << " bytes; peak memory at question 1: " << peaks[0] << " kB";
    for (int part = 1; part < kParts; ++part)
        std::cout << ", " << part * kSoakRecords / kParts + 1 << ": "
                  << peaks[static_cast<std::size_t>(part)] << " kB";
    std::cout << ", end: " << peaks.back() << " kB\n";
    // Something kept per question grows the peak in every part alike; a
    // one-time cost (pages first touched at some moment of the run, later on
    // a busy machine) raises it in one part only. So at most one part may
    // grow it by half a megabyte: 128 bytes a question would grow all four.
    int grownParts = 0;
    for (std::size_t part = 1; part < peaks.size(); ++part) {
        if (peaks[part] - peaks[part - 1] >= 512) ++grownParts;
    }
    EXPECT_LE(grownParts, 1) << "the peak grew in " << grownParts << " of " << kParts
                             << " parts, from " << peaks[0] << " to " << peaks.back() << " kB";
    RecordProperty("peak_memory_kb", static_cast<int>(peaks.back()));
}

}  // namespace
}  // namespace lumavorn::testing
