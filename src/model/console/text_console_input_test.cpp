/*
 * Runs the two line entries, the item parser and the key poll against a console with a simulated
 * keyboard, and compares the returned text, the screen rows and the cursor. Keys or stream bytes
 * are queued before the call under test, because the entry and the poll run on the test's own
 * thread and nothing could press a key while they wait. Two tables drive the parser and the key
 * codes; the other tests build a fresh rig for one behaviour, such as a rejected reply, a break,
 * trapped keys or the end of redirected input.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/input_item.h"
#include "console/messages.h"
#include "console/text_console.h"
#include "support/console.h"

namespace lumavorn {
namespace {

namespace keys = testing::keys;
using testing::ConsoleRig;
using testing::rowTrimmed;

// An empty item is a valid answer and differs from no item: inputLine returns the first and asks
// again on the second.
struct ItemCase {
    const char* reply;
    std::optional<std::string> item;  // nothing: "Redo from start"
};

class InputItem : public ::testing::TestWithParam<ItemCase> {};

TEST_P(InputItem, ParsesOneItem) {
    // The quotes in the failure message make leading and trailing blanks of the reply visible.
    EXPECT_EQ(parseInputItem(GetParam().reply), GetParam().item) << "'" << GetParam().reply << "'";
}

// Blanks around an item are dropped, blanks inside quotes stay. A comma outside quotes, or
// anything but blanks after the closing quote, rejects the whole reply. A quote left open runs to
// the end of the reply, so its last blank is kept. A quote that is not the first character is
// ordinary text: a"b" keeps both quotes.
INSTANTIATE_TEST_SUITE_P(
    Replies, InputItem,
    ::testing::Values(ItemCase{"", ""}, ItemCase{"   ", ""}, ItemCase{"  end  ", "end"},
                      ItemCase{"\"end\"", "end"}, ItemCase{"\"a, b\"", "a, b"},
                      ItemCase{"End", "End"}, ItemCase{"a,b", std::nullopt},
                      ItemCase{"a, b", std::nullopt}, ItemCase{",", std::nullopt},
                      ItemCase{"\"end\" x", std::nullopt}, ItemCase{"\"end\"x", std::nullopt},
                      ItemCase{"\"end\",", std::nullopt}, ItemCase{"  \"end\"   ", "end"},
                      ItemCase{"\"open to the end ", "open to the end "},
                      ItemCase{"a\"b\" ", "a\"b\""}, ItemCase{"\"\"", ""},
                      ItemCase{"one two", "one two"}));

TEST(InputLine, ReturnsTheItemAndEndsTheLine) {
    ConsoleRig rig;
    rig.console.locate(10, 1);
    rig.type("  end  \r");
    EXPECT_EQ(rig.console.inputLine("Press enter to continue", true), "end");
    // Three blanks stand before the item: one from the "? " after the prompt and two typed. The
    // screen keeps the reply as typed; only the returned item is trimmed.
    EXPECT_EQ(rowTrimmed(rig.screen(), 10), "Press enter to continue?   end");
    EXPECT_EQ(rig.console.cursorRow(), 11);
    EXPECT_EQ(rig.console.cursorColumn(), 1);
    // The sink must hold the picture after the line end, which inputLine presents just before it
    // returns.
    EXPECT_EQ(rig.sink.last.cells, rig.screen().cells);
}

TEST(InputLine, WithoutQuestionMarkTheCursorWaitsAfterThePrompt) {
    ConsoleRig rig;
    rig.type("\r");
    EXPECT_EQ(rig.console.inputLine("Press Enter to end", false), "");
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), "Press Enter to end");
    // The prompt has 18 characters, so the entry starts in column 19, without the two columns that
    // "? " would take.
    EXPECT_EQ(rig.sink.cursors.front(), (testing::ShownCursor{CursorShape::Underline, 1, 19}));
}

TEST(InputLine, RejectedReplyIsAskedAgainBelowAnEmptyRow) {
    ConsoleRig rig;
    rig.console.locate(10, 1);
    // The three replies are typed ahead together: asking again must not throw away keys that are
    // already waiting.
    rig.type("a,b\r\"x\" y\rok\r");
    EXPECT_EQ(rig.console.inputLine("Press enter to continue", true), "ok");
    const std::vector<std::string> rows = {
        "Press enter to continue? a,b",     "", "Redo from start",
        "Press enter to continue? \"x\" y", "", "Redo from start",
        "Press enter to continue? ok"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rowTrimmed(rig.screen(), 10 + static_cast<int>(i)), rows[i]) << "row " << 10 + i;
    }
    // Each rejected try takes three rows (reply, empty row, message), so the third prompt is on
    // row 10 + 6 = 16 and its line end leads to row 17.
    EXPECT_EQ(rig.console.cursorRow(), 17);
}

TEST(InputLine, ThePromptIgnoresTheFitRule) {
    ConsoleRig rig;
    // Six columns are left from here, too few for the 11 characters of the prompt. An item would
    // move whole to row 2; the prompt is written byte by byte, so "Press " fills columns 75 to 80
    // and "enter? " follows on row 2.
    rig.console.locate(1, 75);
    rig.type("\r");
    rig.console.inputLine("Press enter", true);
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), std::string(74, ' ') + "Press");
    EXPECT_EQ(rowTrimmed(rig.screen(), 2), "enter?");
}

TEST(RawLine, ReturnsTheTextUnchanged) {
    // The second case types no character at all: moving right over empty cells makes them part of
    // the text, as blanks. The third shows that quotes, commas and trailing blanks mean nothing
    // special here.
    const std::vector<std::pair<std::vector<KeyPress>, std::string>> cases = {
        {{keys::typed(' '), keys::typed(' '), keys::typed(' ')}, "   "},
        {{keys::Right, keys::Right}, "  "},
        {{keys::typed('"'), keys::typed('a'), keys::typed(','), keys::typed(' ')}, "\"a, "},
    };
    for (const auto& [presses, text] : cases) {
        ConsoleRig rig;
        rig.press(presses);
        rig.press({keys::Enter});
        EXPECT_EQ(rig.console.rawLine(">> "), text);
        EXPECT_EQ(rig.console.cursorRow(), 2);
        EXPECT_EQ(rig.console.cursorColumn(), 1);
    }
}

// Enter with the editing cursor moved back to an earlier row: the next
// output starts inside the rows of the entry.
TEST(RawLine, LineEndFollowsTheEditingCursor) {
    ConsoleRig rig;
    rig.console.locate(5, 70);
    rig.type(std::string(20, 'x'));
    // Home takes the editing cursor back to row 5, so the line end goes to row 6, not to row 7
    // below the text.
    rig.press({keys::Home, keys::Enter});
    rig.console.rawLine(">> ");
    // Covers the first 4 of the 12 characters on row 6 and leaves 8.
    rig.console.write("next");
    EXPECT_EQ(rig.console.cursorRow(), 6);
    // The entry ran from column 73: 8 characters on row 5, 12 on row 6.
    EXPECT_EQ(rowTrimmed(rig.screen(), 6), "next" + std::string(8, 'x'));
}

TEST(RawLine, CtrlCBreaksWithTheReportAfterTheText) {
    ConsoleRig rig;
    rig.type("abc");
    // The report writes at the cursor. Finding it after "abc", although Home came first, shows
    // that the break moves the cursor to the end of the text before it throws.
    rig.press({keys::Home, {scan::C, 3, mods::Ctrl}});
    EXPECT_THROW(rig.console.rawLine(">> "), BreakRequested);
    rig.console.breakReport();
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), ">> abc*Break*");
}

struct PollCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters and
    // digits.
    const char* name;
    KeyPress key;
    std::string polled;
};

class PollKey : public ::testing::TestWithParam<PollCase> {};

TEST_P(PollKey, ReturnsTheCodeOfTheKey) {
    ConsoleRig rig;
    rig.keyboard.keyPressed(GetParam().key);
    EXPECT_EQ(rig.console.pollKey(), GetParam().polled);
    // One press gives one result: a two-byte code is returned whole, and nothing of it is left for
    // the next poll.
    EXPECT_EQ(rig.console.pollKey(), "");
}

using std::string_literals::operator""s;

// The s suffix keeps the leading zero byte; a plain literal would turn into an empty string at
// that byte. F1 has a separate code with Shift, Ctrl and Alt. With Ctrl and Alt together Alt
// decides: Alt+F1 is 0x68, and F10 lies nine further at 0x71.
INSTANTIATE_TEST_SUITE_P(
    Keys, PollKey,
    ::testing::Values(PollCase{"F4", keys::function(4), "\0\x3E"s},
                      PollCase{"Enter", keys::Enter, "\r"},
                      PollCase{"CtrlC", {scan::C, 3, mods::Ctrl}, "\x03"},
                      PollCase{"LetterY", keys::typed('Y'), "Y"},
                      PollCase{"Esc", keys::Esc, "\x1b"},
                      PollCase{"Backspace", keys::Backspace, "\b"},
                      PollCase{"HighCharacter", keys::typed('\x82'), "\x82"},
                      PollCase{"ShiftF1", keys::function(1, mods::Shift), "\0\x54"s},
                      PollCase{"CtrlF1", keys::function(1, mods::Ctrl), "\0\x5E"s},
                      PollCase{"AltF1", keys::function(1, mods::Alt), "\0\x68"s},
                      PollCase{"CtrlAltF10", keys::function(10, mods::Ctrl | mods::Alt), "\0\x71"s},
                      PollCase{"F11", keys::function(11), "\0\x85"s},
                      PollCase{"F12", keys::function(12), "\0\x86"s},
                      PollCase{"ShiftF12", keys::function(12, mods::Shift), "\0\x88"s},
                      PollCase{"Left", keys::Left, "\0\x4B"s},
                      PollCase{"KeypadLeft", keys::plain(scan::Left), "\0\x4B"s},
                      PollCase{"Del", keys::Del, "\0\x53"s}, PollCase{"Ins", keys::Ins, "\0\x52"s},
                      PollCase{"CtrlLeft", keys::CtrlLeft, "\0\x73"s},
                      PollCase{"CtrlRight", keys::CtrlRight, "\0\x74"s},
                      PollCase{"CtrlHome", keys::CtrlHome, "\0\x77"s},
                      PollCase{"CtrlEnd", keys::CtrlEnd, "\0\x75"s},
                      PollCase{"CtrlPgUp", keys::extended(scan::PageUp, mods::Ctrl), "\0\x84"s},
                      PollCase{"CtrlPgDn", keys::extended(scan::PageDown, mods::Ctrl), "\0\x76"s},
                      PollCase{"ShiftTab", keys::ShiftTab, "\0\x0F"s},
                      PollCase{"AltQ", keys::plain(0x10, mods::Alt), "\0\x10"s},
                      PollCase{"AltM", keys::plain(0x32, mods::Alt), "\0\x32"s},
                      PollCase{"Alt1", keys::plain(0x02, mods::Alt), "\0\x78"s},
                      PollCase{"Alt0", keys::plain(0x0B, mods::Alt), "\0\x81"s},
                      PollCase{"AltEquals", keys::plain(0x0D, mods::Alt), "\0\x83"s},
                      PollCase{"CtrlTwoGivesNul", {0x03, 0, mods::Ctrl}, "\0\x03"s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PollKeyBuffer, EmptyBufferGivesTheEmptyText) {
    ConsoleRig rig;
    EXPECT_EQ(rig.console.pollKey(), "");
}

TEST(PollKeyBuffer, UnknownKeysArePassedOver) {
    ConsoleRig rig;
    // The first three presses have no code. One poll drops them and goes on to the fourth, so the
    // empty text keeps its meaning that no key is waiting.
    rig.press({keys::plain(0x4C), keys::extended(scan::Up, mods::Ctrl),
               keys::plain(0x4B, mods::Alt), keys::typed('n')});
    EXPECT_EQ(rig.console.pollKey(), "n");
}

TEST(PollKeyBuffer, TrappedKeysNeverArriveAndCtrlCIsNoBreak) {
    ConsoleRig rig;
    // The two bytes make Ctrl+B trap key 15, the second press below.
    rig.keyboard.defineTrapKey(15, "\x04\x30");
    for (int number : {1, 15}) {
        rig.keyboard.enableTrap(number);
        rig.keyboard.bindTrap(number, [] {});
    }
    // F1 and Ctrl+B go to their traps. Ctrl+C, which breaks a line entry, reaches the poll as
    // character 3.
    rig.press({keys::function(1), keys::ctrl('b'), {scan::C, 3, mods::Ctrl}, keys::function(4)});
    EXPECT_EQ(rig.console.pollKey(), "\x03");
    EXPECT_EQ(rig.console.pollKey(), "\0\x3E"s);
    EXPECT_EQ(rig.console.pollKey(), "");
}

TEST(PollKeyBuffer, RunsDueActionsFirst) {
    ConsoleRig rig;
    rig.keyboard.enableTrap(3);
    int runs = 0;
    rig.keyboard.bindTrap(3, [&] { ++runs; });
    rig.press({keys::function(3)});
    // The step boundary at the start of the poll runs the action; the key itself went to the trap,
    // so the poll still finds nothing.
    EXPECT_EQ(rig.console.pollKey(), "");
    EXPECT_EQ(runs, 1);
}

// A read error is not the end of the input: the keys read before it count,
// then the failure is reported, by the key poll and the line entry alike.
TEST(PollKeyBuffer, RedirectedInputThatFailsToReadIsAFatalError) {
    struct Case {
        const char* name;
        std::function<std::string(TextConsole&)> read;
        std::string input;  // read before the failure
        std::string first;  // what the first read gives
    };
    const std::vector<Case> cases = {
        {"key poll", [](TextConsole& c) { return c.pollKey(); }, "y", "y"},
        {"line entry", [](TextConsole& c) { return c.rawLine(">"); }, "yes\r", "yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleRig rig;
        rig.keyboard.setStreamInput(true);
        for (char byte : c.input) rig.keyboard.streamByte(static_cast<std::uint8_t>(byte));
        // The failure queues up behind the bytes: the first read still gets its text and the
        // second one meets the error.
        rig.keyboard.streamFailed();
        EXPECT_EQ(c.read(rig.console), c.first);
        try {
            c.read(rig.console);
            ADD_FAILURE() << "no failure";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, messages::DeviceIoError);
        }
    }
}

TEST(PollKeyBuffer, EndOfRedirectedInputEndsQuietly) {
    ConsoleRig rig;
    rig.keyboard.setStreamInput(true);
    rig.keyboard.streamByte('y');
    rig.keyboard.streamEnded();
    EXPECT_EQ(rig.console.pollKey(), "y");
    // The end has to throw: an empty text would look like "no key yet" and keep a polling loop
    // going for ever.
    EXPECT_THROW(rig.console.pollKey(), InputExhausted);
}

}  // namespace
}  // namespace lumavorn
