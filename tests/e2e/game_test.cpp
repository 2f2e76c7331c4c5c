// The real game, played by keys in a pseudo-terminal and read back through
// libvterm; each test runs it in a bank folder of its own.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <utility>
#include <vector>

#include "support/bank_folder.h"
#include "support/game_run.h"

namespace lumavorn::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// Starts the game on a bank folder, sends keys as raw bytes and compares the emulated screen row
// by row. showsRows and showsCredits wait for a screen and return an AssertionResult, so a step
// that fails shows what was on the screen instead. In the played games a key is normally sent only
// once the screen that asks for it is up; the tests with piped input send their keys at once and
// close the input. Several tests are tables of cases run by a loop, each case with a new bank and
// a new process.
constexpr auto kPatience = 20s;  // only a failure waits this long

constexpr std::string_view kF2 = "\x1bOQ";
constexpr std::string_view kCtrlC = "\x03";
// Alt reaches a terminal program as an escape byte ahead of the key, so this is Ctrl+C with Alt
// held.
constexpr std::string_view kCtrlAltC = "\x1b\x03";

using Rows = std::vector<std::pair<int, std::string>>;

// The header of a question screen, without its trailing blank.
std::string header(int question, int correct) {
    // The gap is fixed at 41 blanks, so "Correct:" starts in column 53 for question 1 and in
    // column 54 for question 11.
    return "Question: " + std::to_string(question) + std::string(41, ' ') +
           "Correct: " + std::to_string(correct);
}

// Returns a text for the first row that differs and an empty string when all agree, so it serves
// both as the condition waited for and as the failure message.
std::string mismatch(const VtScreen& screen, const Rows& rows) {
    for (const auto& [row, text] : rows) {
        if (screen.rowUtf8(row) != text)
            return "row " + std::to_string(row) + " reads \"" + screen.rowUtf8(row) + "\", not \"" +
                   text + "\"";
    }
    return {};
}

// Waits until every row given reads exactly so (trailing blanks aside).
AssertionResult showsRows(PtyProcess& game, const Rows& rows) {
    if (game.waitUntil([&](const VtScreen& s) { return mismatch(s, rows).empty(); }, kPatience))
        return AssertionSuccess();
    return AssertionFailure() << mismatch(game.screen(), rows) << "\nscreen:\n"
                              << game.screen().text();
}

AssertionResult showsCredits(PtyProcess& game) {
    if (game.waitUntil(
            [](const VtScreen& s) {
                // The notes screen has the same prompt on row 23, so the prompt alone could still
                // be the old screen; the title on row 1 has to be there at the same moment.
                return s.rowUtf8(1).find("Luma Vorn Trivia v2.1") != std::string::npos &&
                       s.rowUtf8(23) == kNotesPrompt;
            },
            kPatience))
        return AssertionSuccess();
    return AssertionFailure() << "no credits screen:\n" << game.screen().text();
}

// Title, notes, credits and appeal answered with n, Enter, Enter, n.
AssertionResult reachFirstQuestion(PtyProcess& game) {
    // Each early return hands the failed step's own result to the caller, so the message shows the
    // screen at which the way to the question stopped.
    if (auto shown = showsRows(game, {{18, kSoundQuestion}}); !shown) return shown;
    game.send("n");
    if (auto shown = showsRows(game, {{21, kSoundNote}, {23, kNotesPrompt}}); !shown) return shown;
    game.send("\r");
    if (auto shown = showsCredits(game); !shown) return shown;
    game.send("\r");
    if (auto shown = showsRows(game, {{20, kInstructionsQuestion}}); !shown) return shown;
    game.send("n");
    // The prompt is up: the entry has begun, so a hot key now waits for its end.
    return showsRows(game, {{1, header(1, 0)}, {7, kAnswerLine}, {8, ">>"}});
}

// The n of "Question n?" on the question screen.
int questionOnScreen(const VtScreen& screen) {
    std::smatch match;
    // A named string, because the smatch keeps iterators into it, and the number is read through
    // them below.
    const std::string row = screen.rowUtf8(4);
    if (!std::regex_match(row, match, std::regex(R"(Question (\d+)\?)"))) return 0;
    return std::stoi(match[1]);
}

// Everything of a normal end: status 0 and the shell's terminal back.
void expectCleanExit(PtyProcess& game, const std::optional<ExitStatus>& status) {
    ASSERT_TRUE(status) << "still running:\n" << game.screen().text();
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(cookedModesMissing(game.slaveModes()), "");
    EXPECT_TRUE(game.screen().cursorVisible());
    // The last colour sequence sent must be the reset, or the shell's prompt would appear in the
    // game's colours.
    EXPECT_EQ(lastSgr(game.terminalBytes()), "\x1b[0m");
}

// ---- a whole game ----

enum class Reply { Right, Wrong };

// One case of the table below. The bank's size, the keys and the running counts are all worked out
// from replies and endByTyping, so a new game needs no other numbers than those on its end screen.
struct WholeGame {
    const char* name;
    bool paced;
    std::vector<Reply> replies;  // one per question, in the order asked
    bool endByTyping;            // "end" after the last reply, else the bank runs out
    Rows endScreen;
};

TEST(WholeGame, PlayedByKeysToItsEndScreen) {
    const WholeGame games[] = {
        {"the player types end",
         true,
         {Reply::Right, Reply::Wrong, Reply::Right},
         true,
         {{1, " 2  right out of  3"},
          {2, ""},
          {3, "You didn't play long enough!"},
          {4, ""},
          {7, ""},
          {8, "Press Enter to end"}}},
        {"every question asked",
         false,
         {Reply::Wrong, Reply::Right, Reply::Wrong, Reply::Right, Reply::Wrong, Reply::Right,
          Reply::Wrong, Reply::Right, Reply::Wrong, Reply::Right, Reply::Wrong},
         false,
         {{1, "All questions have been exhausted."},
          {2, ""},
          {3, ""},
          {4, " 5  right out of  11"},
          {5, ""},
          {6, "You can do much better than that!"},  // 11 / 5 = 2.2
          {10, ""},
          {11, "Press Enter to end"}}},
    };
    for (const WholeGame& g : games) {
        SCOPED_TRACE(g.name);
        const int spare = g.endByTyping ? 1 : 0;  // so that typing end comes first
        // Three replies and a typed end need a bank of 4: with only 3 questions the bank would run
        // out, and end could not be the reason the game stops.
        BankFolder bank(numberedQuestions(static_cast<int>(g.replies.size()) + spare));
        auto game = startGame(bank, {.paced = g.paced});
        ASSERT_TRUE(reachFirstQuestion(*game));
        std::set<int> asked;
        int correct = 0;
        for (std::size_t i = 0; i < g.replies.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            // correct still counts only the replies before this one: the header of question 3 in
            // the first game reads 1, after a right and a wrong reply.
            ASSERT_TRUE(showsRows(*game, {{1, header(number, correct)}, {7, kAnswerLine}}));
            const int question = questionOnScreen(game->screen());
            // insert reports false for a number already in the set. The order of the questions is
            // not assumed, only that none comes twice.
            ASSERT_TRUE(asked.insert(question).second) << "asked twice: " << question;
            // Typed in lower case: the judging upper-cases the typed answer.
            const bool right = g.replies[i] == Reply::Right;
            const std::string typed = right ? "answer " + std::to_string(question) : "nope";
            game->send(typed + "\r");
            correct += right ? 1 : 0;
            ASSERT_TRUE(showsRows(*game, {{8, ">> " + typed},
                                          {11, right ? "Correct!!" : "Wrong!!"},
                                          {14, "Acceptable answers:"},
                                          {15, "ANSWER " + std::to_string(question)},
                                          {16, ""},
                                          {21, kContinuePrompt}}));
            const bool last = i + 1 == g.replies.size();
            // Each reply leads to the continue prompt. Enter there asks the next question or,
            // after the last, finds the bank used up; end typed there stops the game.
            game->send(last && g.endByTyping ? "end\r" : "\r");
        }
        ASSERT_TRUE(showsRows(*game, g.endScreen));
        game->send("\r");
        expectCleanExit(*game, game->waitForExit(kPatience));
    }
}

TEST(WholeGame, CursorShowsOnlyWhileALineIsTyped) {
    BankFolder bank(numberedQuestions(2));
    auto game = startGame(bank);
    ASSERT_TRUE(showsRows(*game, {{18, kSoundQuestion}}));
    EXPECT_FALSE(game->screen().cursorVisible()) << "a key wait shows no cursor";
    game->send("n");
    ASSERT_TRUE(showsRows(*game, {{23, kNotesPrompt}}));
    game->send("ab");
    ASSERT_TRUE(showsRows(*game, {{23, kNotesPrompt + " ab"}}));
    EXPECT_TRUE(game->screen().cursorVisible());
    EXPECT_EQ(game->screen().cursorRow(), 23);
    // The prompt is followed by a blank and the two letters, and the cursor stands one further:
    // size + 1 + 2 + 1.
    EXPECT_EQ(game->screen().cursorColumn(), static_cast<int>(kNotesPrompt.size()) + 4);
}

// ---- hot keys and the line editor ----

TEST(HotKeysInTheGame, F2WhileTypingIsNotTypedAndRecoloursOnlyAfterEnter) {
    BankFolder bank(numberedQuestions(2));
    auto game = startGame(bank);
    ASSERT_TRUE(reachFirstQuestion(*game));
    const std::string answer = "answer " + std::to_string(questionOnScreen(game->screen()));
    game->send(answer.substr(0, 3));
    // Waits until the first three letters are in the line, so that F2 arrives in the middle of the
    // entry and not before it.
    ASSERT_TRUE(showsRows(*game, {{8, ">> " + answer.substr(0, 3)}}));
    game->send(kF2);
    game->send(answer.substr(3));
    // F2 is three bytes, and none of them may show up between the letters.
    ASSERT_TRUE(showsRows(*game, {{8, ">> " + answer}}));
    // The 3 is for ">> " ahead of the answer: for "answer 2" columns 1 to 11 are checked.
    const int length = static_cast<int>(answer.size()) + 3;
    for (int column = 1; column <= length; ++column) {
        EXPECT_TRUE(showsPcColour(game->screen().cell(8, column).fg, 3))
            << "column " << column << " is not cyan while the line is typed";
    }
    game->send("\r");
    ASSERT_TRUE(showsRows(*game, {{11, "Correct!!"}, {21, kContinuePrompt}}));
    // The action ran after Enter: the verdict and all after it are in the next colour.
    EXPECT_TRUE(showsPcColour(game->screen().cell(11, 1).fg, 4));
    EXPECT_TRUE(showsPcColour(game->screen().cell(14, 1).fg, 4));
    EXPECT_TRUE(showsPcColour(game->screen().cell(8, 4).fg, 3)) << "the typed answer keeps cyan";
}

// Both functions are steps with a result of their own: reachPrompt brings a new game to the
// prompt, next checks the screen after an accepted reply. unchanged uses the row numbers as they
// are after any scrolling.
struct RedoCase {
    const char* name;
    std::function<AssertionResult(PtyProcess&)> reachPrompt;
    std::string prompt;
    Rows unchanged;  // rows above the entry after the re-prompt
    std::function<AssertionResult(PtyProcess&)> next;
};

TEST(LineEntry, RejectedReplyIsAskedAgainBelowRedoFromStart) {
    const RedoCase cases[] = {
        {"notes prompt on row 23: the screen scrolls twice",
         [](PtyProcess& game) {
             if (auto shown = showsRows(game, {{18, kSoundQuestion}}); !shown) return shown;
             game.send("n");
             return showsRows(game, {{23, kNotesPrompt}});
         },
         kNotesPrompt,
         {{16, kSoundQuestion}, {19, kSoundNote}},
         showsCredits},
        {"continue prompt on row 21",
         [](PtyProcess& game) {
             if (auto reached = reachFirstQuestion(game); !reached) return reached;
             game.send("x\r");
             return showsRows(game, {{11, "Wrong!!"}, {21, kContinuePrompt}});
         },
         kContinuePrompt,
         {{1, header(1, 0)}, {11, "Wrong!!"}},
         [](PtyProcess& game) {
             return showsRows(game, {{1, header(2, 0)}});
         }},
    };
    for (const RedoCase& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder bank(numberedQuestions(3));
        auto game = startGame(bank);
        ASSERT_TRUE(c.reachPrompt(*game));
        game->send("a,b\r");
        // Both cases end in the same rows. A prompt on row 21 leaves room for the new prompt on
        // row 24; from row 23 the screen moves up two, taking the prompt to 21, the sound question
        // from 18 to 16 and the sound note from 21 to 19.
        Rows rows = {{21, c.prompt + " a,b"}, {22, ""}, {23, "Redo from start"}, {24, c.prompt}};
        rows.insert(rows.end(), c.unchanged.begin(), c.unchanged.end());
        ASSERT_TRUE(showsRows(*game, rows));
        EXPECT_EQ(game->screen().cursorRow(), 24) << "a new, empty entry after the prompt";
        // The prompt and one blank come before the entry, so the empty entry begins at size + 2.
        EXPECT_EQ(game->screen().cursorColumn(), static_cast<int>(c.prompt.size()) + 2);
        game->send("\r");
        EXPECT_TRUE(c.next(*game));
    }
}

// ---- the break ----

struct BreakCase {
    const char* name;
    std::function<AssertionResult(PtyProcess&)> reach;
    std::string_view key;
    Rows report;
};

TEST(BreakKey, ReportThenOneKeyEndsTheGame) {
    // Inside a line entry the report follows the typed text on the same row; at a key wait nothing
    // has been typed and it starts on the next row, 19 after the question on 18.
    const BreakCase cases[] = {
        {"Ctrl+C typed into the answer",
         [](PtyProcess& game) {
             if (auto reached = reachFirstQuestion(game); !reached) return reached;
             game.send("abc");
             return showsRows(game, {{8, ">> abc"}});
         },
         kCtrlC,
         {{8, ">> abc*Break*"}, {9, kHitAnyKey}}},
        {"Ctrl+Alt+C at the sound question",
         [](PtyProcess& game) {
             return showsRows(game, {{18, kSoundQuestion}});
         },
         kCtrlAltC,
         {{18, kSoundQuestion}, {19, "*Break*"}, {20, kHitAnyKey}}},
    };
    for (const BreakCase& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder bank(numberedQuestions(2));
        auto game = startGame(bank);
        ASSERT_TRUE(c.reach(*game));
        game->send(c.key);
        ASSERT_TRUE(showsRows(*game, c.report));
        expectCleanExit(*game, pressUntilExit(*game, "k", kPatience));
    }
}

TEST(BreakKey, CtrlCAtAKeyWaitIsAnOrdinaryKey) {
    BankFolder bank(numberedQuestions(2));
    auto game = startGame(bank);
    ASSERT_TRUE(showsRows(*game, {{18, kSoundQuestion}}));
    game->send(kCtrlC);
    // It answers the sound question (no), like any key other than Y.
    ASSERT_TRUE(showsRows(*game, {{19, ""}, {20, ""}, {21, kSoundNote}, {23, kNotesPrompt}}));
}

// ---- redirected input and output ----

TEST(Redirected, WholeGameFromPipedKeysToAPlainTranscript) {
    // SAME is an answer to each question, in a different one of the four places, so the same keys
    // are right whatever the order of asking, even where the places before it are blank.
    BankFolder bank({{"First?", {"SAME", "", "", ""}},
                     {"Second?", {"OTHER", "SAME", "", ""}},
                     {"Third?", {"", "", "", "SAME"}}});
    auto game = startGame(bank, {.stdinPipe = true, .stdoutPipe = true});
    // Sound no, notes, credits, no instructions, three answers, the end prompt.
    game->send(
        "n\r\rn"
        "same\r\r"
        "same\r\r"
        "same\r\r"
        "\r");
    game->closeInput();
    const auto status = game->waitForExit(kPatience);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->exited);
    EXPECT_EQ(status->code, 0);
    const std::string& out = game->pipeBytes();
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
    for (const char* text :
         {"Do you want sound?", "Question: 3 ", "All questions have been exhausted.",
          " 3  right out of  3\n", "You didn't play long enough!", "Press Enter to end"}) {
        EXPECT_NE(out.find(text), std::string::npos) << text << " not in:\n" << out;
    }
    EXPECT_EQ(out.find("Wrong!!"), std::string::npos);
}

struct InputEnd {
    const char* name;
    std::string input;
    bool stdoutPipe;
    std::string lastShown;  // on the last screen
    bool report;            // "Input past end of file"
};

// The sound and instructions questions wait for one key, and there the end of input just ends the
// game. The notes prompt and the answer are line entries and give the report, with or without
// letters typed so far. The exit status is 0 either way.
TEST(Redirected, InputThatEndsInALineGivesTheReportAtAKeyWaitNothing) {
    const InputEnd cases[] = {
        {"inside the answer, transcript", "n\r\rnpartial", true, kAnswerLine, true},
        {"inside the answer, on the terminal", "n\r\rnpartial", false, kAnswerLine, true},
        {"at the notes prompt", "n", true, kSoundNote, true},
        {"at the instructions question", "n\r\r", true, kInstructionsQuestion, false},
        {"at the sound question", "", false, kSoundQuestion, false},
    };
    for (const InputEnd& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder bank(numberedQuestions(2));
        auto game = startGame(bank, {.stdinPipe = true, .stdoutPipe = c.stdoutPipe});
        game->send(c.input);
        game->closeInput();
        const auto status = game->waitForExit(kPatience);
        ASSERT_TRUE(status) << "waits for more input";
        EXPECT_TRUE(status->exited);
        EXPECT_EQ(status->code, 0);
        const std::string out = c.stdoutPipe ? game->pipeBytes() : game->screen().text();
        EXPECT_NE(out.find(c.lastShown), std::string::npos) << out;
        const std::string report = "Input past end of file" + kReportTail;
        const bool reported =
            c.stdoutPipe ? out.find(report) != std::string::npos : game->screen().contains(report);
        EXPECT_EQ(reported, c.report) << out;
        // The word has to be there exactly when the report is, so a report with a different
        // message is caught as well.
        EXPECT_EQ(out.find("ZELMARK") != std::string::npos, c.report) << "no other report";
        EXPECT_EQ(out.find(kHitAnyKey), std::string::npos) << "no key prompt without a console";
    }
}

// ---- the banks that end the game early ----

TEST(EarlyEnds, EmptyBankEndsAfterTheNotesWithoutWaiting) {
    struct Case {
        const char* name;
        bool writeEmptyQuestionFile;
    };
    for (const Case& c : {Case{"no files at all", false}, Case{"empty question file", true}}) {
        SCOPED_TRACE(c.name);
        BankFolder bank;
        if (c.writeEmptyQuestionFile) bank.writeFile("vorn1.dat", "");
        // Named, so that a folder without a question file is played all the same.
        auto game = startGame(bank, {.args = {"--bank", bank.path().string()}});
        ASSERT_TRUE(showsRows(*game, {{18, kSoundQuestion}}));
        game->send("n");
        ASSERT_TRUE(showsRows(*game, {{23, kNotesPrompt}}));
        game->send("\r");
        expectCleanExit(*game, game->waitForExit(kPatience));
        EXPECT_EQ(game->screen().rowUtf8(1), "Data file is empty");
        for (int row = 2; row <= 25; ++row) EXPECT_EQ(game->screen().rowUtf8(row), "") << row;
        for (const char* name : {"vorn1.dat", "vorn2.dat", "vorn3.dat"}) {
            // The error_code form does not throw for a missing file but returns a value other than
            // 0, so the test goes on and names the file.
            std::error_code error;
            EXPECT_EQ(std::filesystem::file_size(bank / name, error), 0u) << name;
            EXPECT_FALSE(error) << name << " was not created";
        }
    }
}

TEST(EarlyEnds, UnreadableQuestionFileGivesTheFatalReport) {
    BankFolder bank(numberedQuestions(2));
    std::filesystem::remove(bank / "vorn1.dat");
    // A directory under the file's name exists but cannot be read as a file, which leads to the
    // access error rather than to an empty bank.
    std::filesystem::create_directory(bank / "vorn1.dat");
    auto game = startGame(bank);
    ASSERT_TRUE(showsRows(*game, {{18, kSoundQuestion}}));
    game->send("n");
    ASSERT_TRUE(showsRows(*game, {{23, kNotesPrompt}}));
    game->send("\r");
    // The key prompt stands below the report, so once it is up the whole report can be read above
    // it.
    ASSERT_TRUE(game->waitForText(kHitAnyKey, kPatience)) << game->screen().text();
    const VtScreen& screen = game->screen();
    // The report makes the screen scroll by an amount not assumed here, so the rows below are
    // counted from where the notes prompt ended up. 0 is no row and means it was not found.
    int prompt = 0;
    for (int row = 1; row <= 25; ++row) {
        if (screen.rowUtf8(row) == kNotesPrompt) prompt = row;
    }
    ASSERT_NE(prompt, 0) << screen.text();
    // The report starts in column 1 of the row below the cursor, which the
    // entry's line end left on the row below the prompt.
    EXPECT_EQ(screen.rowUtf8(prompt + 1), "");
    const std::string report = toUtf8(screen.rowText(prompt + 2)) + screen.rowUtf8(prompt + 3);
    // The two groups of four hexadecimal digits may take any value, such as 12AB:00F0, but nothing
    // may follow them.
    EXPECT_TRUE(std::regex_match(
        report, std::regex("Path/File access error" + kReportTail + "[0-9A-F]{4}:[0-9A-F]{4}")))
        << report;
    EXPECT_EQ(screen.rowUtf8(prompt + 4), "");
    EXPECT_EQ(screen.rowUtf8(prompt + 5), kHitAnyKey);
    expectCleanExit(*game, pressUntilExit(*game, "k", kPatience));
}

// ---- ended from outside ----

TEST(EndedFromOutside, SigtermAtALineEntryRestoresTheTerminal) {
    for (const bool kitty : {false, true}) {
        SCOPED_TRACE(kitty ? "kitty keyboard" : "legacy keyboard");
        BankFolder bank(numberedQuestions(2));
        auto game = startGame(bank, {.kittyKeyboard = kitty});
        ASSERT_TRUE(showsRows(*game, {{18, kSoundQuestion}}));
        game->send("n");
        ASSERT_TRUE(showsRows(*game, {{23, kNotesPrompt}}));
        // Shows that the modes were really changed; without this the check after the exit would
        // also pass for a game that never touched them.
        EXPECT_NE(cookedModesMissing(game->slaveModes()), "") << "raw while the game runs";
        game->signal(SIGTERM);
        const auto status = game->waitForExit(kPatience);
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->exited);
        // SIGTERM is 15, so the status is 143. Together with exited this means the game caught the
        // signal and left by itself; a process killed by it would not count as exited.
        EXPECT_EQ(status->code, 128 + SIGTERM);
        EXPECT_EQ(cookedModesMissing(game->slaveModes()), "");
        EXPECT_TRUE(game->screen().cursorVisible());
        EXPECT_EQ(lastSgr(game->terminalBytes()), "\x1b[0m");
        EXPECT_EQ(game->screen().kittyFlags(), 0);
        EXPECT_EQ(game->screen().rowUtf8(23), kNotesPrompt) << "the last screen stays";
    }
}

// ---- the kitty keyboard protocol ----

// Key events as kitty sends them with flags 1+2+8+16: presses and releases,
// the modifier keys on their own included.
constexpr std::string_view kKittyCtrlB = "\x1b[57442;5u\x1b[98;5u\x1b[98;5:3u\x1b[57442;5:3u";
// 133 is 1 + 4 + 128: Ctrl as in the 5 above, plus Num Lock.
constexpr std::string_view kKittyCtrlBNumLock =
    "\x1b[57442;133u\x1b[98;133u\x1b[98;133:3u\x1b[57442;133:3u";
constexpr std::string_view kKittyEnter = "\x1b[13u\x1b[13;1:3u";
constexpr std::string_view kKittyA = "\x1b[97;;97u\x1b[97;1:3u";
// Ctrl on the key in C's place of a Russian layout (с), named by its place.
constexpr std::string_view kKittyCtrlC = "\x1b[57442;5u\x1b[1089::99;5u";

TEST(KittyKeyboard, PushedWhenAnsweredKeyEventsWorkPoppedAtTheEnd) {
    BankFolder bank(numberedQuestions(2));
    auto game = startGame(bank, {.kittyKeyboard = true});
    ASSERT_TRUE(showsRows(*game, {{18, kSoundQuestion}}));
    const std::string& bytes = game->terminalBytes();
    const auto query = bytes.find("\x1b[?u");
    const auto push = bytes.find("\x1b[>31u");
    ASSERT_NE(query, std::string::npos);
    ASSERT_NE(push, std::string::npos);
    EXPECT_LT(query, push);
    // 31 is 1 + 2 + 4 + 8 + 16. The 4 asks for alternate keys, which is where the 99 in
    // kKittyCtrlC comes from.
    EXPECT_EQ(game->screen().kittyFlags(), 31);

    // Ctrl+B steps the background and does not answer; with Num Lock on it is
    // an ordinary key and answers the question.
    game->send(kKittyCtrlB);
    game->send(kKittyCtrlBNumLock);
    ASSERT_TRUE(showsRows(*game, {{20, ""}, {21, kSoundNote}, {23, kNotesPrompt}}));
    // Had the second Ctrl+B stepped as well, the background would be past 1.
    EXPECT_TRUE(showsPcColour(game->screen().cell(21, 1).bg, 1)) << "one step: blue";

    game->send(kKittyEnter);
    ASSERT_TRUE(showsCredits(*game));
    game->send(kKittyA);
    ASSERT_TRUE(showsRows(*game, {{23, kNotesPrompt + " a"}}));
    game->send(kKittyCtrlC);
    ASSERT_TRUE(showsRows(*game, {{23, kNotesPrompt + " a*Break*"}, {24, kHitAnyKey}}));
    expectCleanExit(*game, pressUntilExit(*game, "\x1b[120;;120u", kPatience));
    // Searched from the push onwards, so the pop found is one that came after it.
    EXPECT_NE(game->terminalBytes().find("\x1b[<u", push), std::string::npos);
    EXPECT_EQ(game->screen().kittyFlags(), 0);
}

TEST(KittyKeyboard, NotPushedWhereTheQueryGetsNoAnswer) {
    BankFolder bank(numberedQuestions(2));
    auto game = startGame(bank);
    ASSERT_TRUE(showsRows(*game, {{18, kSoundQuestion}}));
    EXPECT_EQ(game->terminalBytes().find("\x1b[>"), std::string::npos);  // no flags pushed
    game->send("\x02");  // Ctrl+B as tmux sends it: a hot key, no answer
    game->send("n");
    ASSERT_TRUE(showsRows(*game, {{21, kSoundNote}}));
    // The byte stepped the background once, and the n sent straight after it answered the
    // question.
    EXPECT_TRUE(showsPcColour(game->screen().cell(21, 1).bg, 1));
}

}  // namespace
}  // namespace lumavorn::testing
