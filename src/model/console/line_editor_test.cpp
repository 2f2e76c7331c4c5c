/*
 * Drives LineEditor from queued key presses or stream bytes and checks the returned text, the
 * editing position, the beeps and the screen left behind. Apart from one test that sends the break
 * key to an entry on another thread, the input is queued first and run() then consumes it on the
 * test's own thread, so a sequence has to finish with Enter, a break or the end of the stream. A
 * table of short one-row entries covers the key bindings, and separate tests cover the length
 * limit, wrapping and scrolling, the cursor shape, breaks, traps and redirected input.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "console/messages.h"
#include "support/console.h"

namespace lumavorn {
namespace {

namespace keys = testing::keys;
using testing::ConsoleRig;
using testing::rowTrimmed;

// A key for each character of a text.
std::vector<KeyPress> typing(std::string_view text) {
    std::vector<KeyPress> presses;
    for (char c : text) presses.push_back(keys::typed(c));
    return presses;
}

// Lets a table row chain typed text with special keys. A braced list cannot be an operand of +,
// which is why the rows spell out std::vector{...} around their keys. The left side is taken by
// value so that it can be extended and returned.
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

KeyPress code(int c) {
    return {0, c, mods::Ctrl};
}  // a control code as typed

// The numbers follow the same rule as ctrl() in the key table: the letter's distance from 'A' plus
// one, so K gives 10 + 1 = 11. 28 and 29 are the table's kCtrlBackslash and kCtrlBracket.
const KeyPress kCtrlK = code(11), kCtrlN = code(14), kCtrlRightBracket = code(29),
               kCtrlBackslash = code(28), kCtrlE = code(5), kCtrlU = code(21), kCtrlR = code(18),
               kCtrlT = code(20), kCtrlJ = code(10), kCtrlC = code(3);
// Ctrl+B and Ctrl+F reach the entry when Num Lock keeps them from the traps.
const KeyPress kCtrlB = keys::ctrl('b', mods::NumLock), kCtrlF = keys::ctrl('f', mods::NumLock);

// Far enough from the bottom that the one-row entries of the table never scroll, so the row can be
// checked by the same number afterwards.
constexpr int kRow = 3;

// One row of the key table test. The name becomes part of the test's name, so it must be unique
// and use only letters and digits.
struct EditCase {
    const char* name;
    std::vector<KeyPress> keys;  // Enter follows
    std::string text;
    // Counted from 0, so it equals the text's length when the cursor is behind the last character.
    std::size_t cursor;  // editing position when Enter came
    // Rows that leave this out demand silence: an unexpected beep fails them too.
    int bells = 0;
};

class Editing : public ::testing::TestWithParam<EditCase> {};

TEST_P(Editing, GivesTheTextTheCursorAndTheScreen) {
    const EditCase& c = GetParam();
    ConsoleRig rig;
    // Must come before the editor is built, because the constructor takes the start of the text
    // from the console's cursor.
    rig.console.moveCursor(kRow, 1);
    rig.press(c.keys);
    rig.press({keys::Enter});
    LineEditor editor(rig.console);
    EXPECT_EQ(editor.run(), c.text);
    EXPECT_EQ(editor.position(), c.cursor);
    EXPECT_EQ(rig.sink.bells, c.bells);
    std::string shown = c.text;
    // The expected text loses its trailing blanks to match the trimmed screen row. For an empty or
    // all-blank text the search gives npos, and npos + 1 wraps to 0, so the whole string is
    // erased.
    shown.erase(shown.find_last_not_of(' ') + 1);
    EXPECT_EQ(rowTrimmed(rig.screen(), kRow), shown);
    EXPECT_EQ(rig.console.cursorRow(), kRow);
    // Columns count from 1 and the entry starts in column 1, so position 2 in "aXc" is column 3.
    EXPECT_EQ(rig.console.cursorColumn(), static_cast<int>(c.cursor) + 1);
    EXPECT_EQ(rig.screen().cursorShape, CursorShape::Hidden);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    ::testing::Values(
        EditCase{"Typing", typing("abc"), "abc", 3}, EditCase{"EmptyEntry", {}, "", 0},
        EditCase{"OverwriteInTheMiddle",
                 typing("abc") + std::vector{keys::Left, keys::Left} + typing("X"), "aXc", 2},
        EditCase{"InsertMode", typing("abc") + std::vector{keys::Home, keys::Ins} + typing("X"),
                 "Xabc", 1},
        EditCase{"InsTogglesBack",
                 typing("abc") + std::vector{keys::Home, keys::Ins, keys::Ins} + typing("X"), "Xbc",
                 1},
        EditCase{"CtrlRTogglesInsert",
                 typing("abc") + std::vector{keys::Home, kCtrlR} + typing("X"), "Xabc", 1},
        EditCase{"LeftSwitchesInsertOff",
                 typing("abc") + std::vector{keys::Ins, keys::Left} + typing("X"), "abX", 3},
        EditCase{"BackspaceDeletesBefore", typing("abc") + std::vector{keys::Backspace}, "ab", 2},
        EditCase{"BackspaceAtStartDeletesUnder",
                 typing("abc") + std::vector{keys::Home, keys::Backspace}, "bc", 0},
        EditCase{"BackspaceOnEmpty", {keys::Backspace}, "", 0},
        EditCase{"DelDeletesUnder", typing("abc") + std::vector{keys::Home, keys::Del}, "bc", 0},
        EditCase{"DelAtTheEnd", typing("abc") + std::vector{keys::Del}, "abc", 3},
        EditCase{"RightAtTheEndAppendsABlank", {keys::Right, keys::Right}, "  ", 2},
        EditCase{"RightInsideMoves",
                 typing("abc") + std::vector{keys::Home, keys::Right} + typing("X"), "aXc", 2},
        EditCase{"LeftAtTheStart", std::vector{keys::Left} + typing("X"), "X", 1},
        EditCase{"HomeAndEnd", typing("abc") + std::vector{keys::Home, keys::End} + typing("d"),
                 "abcd", 4},
        EditCase{"ControlCodeMoves",
                 typing("abc") + std::vector{kCtrlK, kCtrlBackslash} + typing("X") +
                     std::vector{kCtrlN, kCtrlRightBracket} + typing("Y"),
                 "aXY", 3},
        EditCase{
            "CtrlLeftToWordStarts",
            typing("one two  three") + std::vector{keys::CtrlLeft, keys::CtrlLeft} + typing("X"),
            "one Xwo  three", 5},
        EditCase{"CtrlBLikeCtrlLeft",
                 typing("one two  three") + std::vector{kCtrlB, kCtrlB, kCtrlB} + typing("X"),
                 "Xne two  three", 1},
        EditCase{"CtrlRightToNextWord",
                 typing("one two  three") +
                     std::vector{keys::Home, keys::CtrlRight, keys::CtrlRight} + typing("X"),
                 "one two  Xhree", 10},
        EditCase{"CtrlFFromTheLastWordToTheEnd",
                 typing("ab cd") + std::vector{keys::Home, kCtrlF, kCtrlF} + typing("X"), "ab cdX",
                 6},
        EditCase{"WordsAreLettersAndDigitsOnly",
                 typing("a-b") + std::vector{keys::Home, keys::CtrlRight} + typing("X"), "a-X", 3},
        EditCase{"CtrlEndCutsAtTheCursor",
                 typing("abcdef") + std::vector{keys::Left, keys::Left, keys::Left, keys::CtrlEnd},
                 "abc", 3},
        EditCase{"CtrlECutsAtTheCursor",
                 typing("abcdef") + std::vector{keys::Home, keys::Right, kCtrlE}, "a", 1},
        EditCase{"EscErases", typing("abc") + std::vector{keys::Esc}, "", 0},
        EditCase{"EscThenTyping", typing("abc") + std::vector{keys::Esc} + typing("d"), "d", 1},
        EditCase{"CtrlUErases", typing("abc") + std::vector{kCtrlU}, "", 0},
        EditCase{"TabToAMultipleOfEight", typing("ab") + std::vector{keys::Tab}, "ab      ", 8},
        EditCase{"TabAtAStopWritesEight", typing("12345678") + std::vector{keys::Tab},
                 "12345678        ", 16},
        EditCase{"TabOverwrites", typing("abcdefghij") + std::vector{keys::Home, keys::Tab},
                 "        ij", 8},
        EditCase{"CtrlTDoesNothing",
                 typing("ab") + std::vector{keys::Home, keys::Ins, kCtrlT} + typing("X"), "Xab", 1},
        EditCase{"CtrlJSwitchesInsertOff",
                 typing("ab") + std::vector{keys::Home, keys::Ins, kCtrlJ} + typing("X"), "Xb", 1},
        EditCase{"ControlLettersAreTyped", std::vector{code(1), code(19), code(26)}, "\x01\x13\x1a",
                 3},
        EditCase{"BeepingKeys",
                 typing("ab") +
                     std::vector{keys::Up, keys::plain(scan::Down), keys::extended(scan::PageUp),
                                 keys::CtrlHome, keys::extended(scan::PageDown, mods::Ctrl),
                                 keys::ShiftTab, keys::plain(0x1E, mods::Alt),
                                 keys::plain(0x02, mods::Alt), keys::function(1, mods::Shift),
                                 keys::function(12, mods::Ctrl), code(7), code(12), code(30),
                                 code(31)},
                 "ab", 2, 14},
        EditCase{
            "IgnoredKeys",
            typing("ab") + std::vector{keys::function(1), keys::function(4), keys::function(11),
                                       keys::plain(0x4C), keys::extended(scan::Up, mods::Ctrl),
                                       keys::plain(0x4C, mods::Alt)},
            "ab", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EditingLimit, The256thCharacterIsRefusedWithABeep) {
    ConsoleRig rig;
    // 255 characters are stored and the last one beeps.
    rig.type(std::string(256, 'x'));
    // Right at the end tries to append a blank and beeps. Home and y replace a character without
    // changing the length. Tab at 255 needs one blank, since 255 % 8 is 7, and 256 is over the
    // limit, so it beeps as well.
    rig.press({keys::Right, keys::Home, keys::typed('y'), keys::End, keys::Tab, keys::Enter});
    const std::string text = LineEditor(rig.console).run();
    EXPECT_EQ(text, "y" + std::string(254, 'x'));  // overwriting at the limit is fine
    EXPECT_EQ(rig.sink.bells, 3);                  // the 256th key, Right and Tab
}

// Tab types its blanks all at once: when they do not all fit, none is typed.
TEST(EditingLimit, TabThatWouldPassTheLimitChangesNothing) {
    struct Case {
        const char* name;
        std::size_t length;
        std::vector<KeyPress> before;  // keys after typing, before Tab
        std::size_t expectedLength;
        int bells;
    };
    // A Tab writes 8 - position % 8 blanks. At 247 that is one, reaching 248; at 252 it is four,
    // reaching 256, which is refused. From 251 it is five, again ending at 256. At the start it is
    // eight: overwriting leaves 255 as it was, inserting into 250 would give 258, and inserting
    // into 247 gives exactly 255.
    const std::vector<Case> cases = {
        {"one blank up to 248", 247, {}, 248, 0},
        {"four blanks, one past the limit", 252, {}, 252, 1},
        {"five from 251, four of them appended", 252, {keys::Left}, 252, 1},
        {"a full text", 255, {}, 255, 1},
        {"overwriting inside the text", 255, {keys::Home}, 255, 0},
        {"inserting inside the text", 250, {keys::Home, keys::Ins}, 250, 1},
        {"inserting that fits", 247, {keys::Home, keys::Ins}, 255, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleRig rig;
        rig.type(std::string(c.length, 'x'));
        rig.press(c.before);
        rig.press({keys::Tab, keys::Enter});
        const std::string text = LineEditor(rig.console).run();
        EXPECT_EQ(text.size(), c.expectedLength);
        EXPECT_EQ(rig.sink.bells, c.bells);
        // Only a refused Tab must leave no blank. The length alone would not reveal characters
        // that had been overwritten before the refusal.
        if (c.bells != 0) {
            EXPECT_EQ(text.find(' '), std::string::npos) << "half applied";
        }
    }
}

TEST(EditingLimit, InsertingIntoAFullTextIsRefused) {
    ConsoleRig rig;
    rig.type(std::string(255, 'x'));
    // Ins has to follow Home, because Home switches insert off and y would then simply overwrite.
    rig.press({keys::Home, keys::Ins, keys::typed('y'), keys::Enter});
    EXPECT_EQ(LineEditor(rig.console).run(), std::string(255, 'x'));
    EXPECT_EQ(rig.sink.bells, 1);
}

TEST(EditorScreen, ControlCodesShowAsGlyphs) {
    ConsoleRig rig;
    rig.console.moveCursor(2, 1);
    // Codes 1 and 26 are bound to typing and take one cell each. The last character may be
    // negative as a char; the editor's cast to an unsigned byte keeps it 0xDB on the screen.
    rig.press({code(1), code(26), keys::typed('\xdb'), keys::Enter});
    LineEditor(rig.console).run();
    EXPECT_EQ(rig.screen().at(2, 1).ch, 1);
    EXPECT_EQ(rig.screen().at(2, 2).ch, 26);
    EXPECT_EQ(rig.screen().at(2, 3).ch, 0xDB);
    EXPECT_EQ(rig.screen().at(2, 4).ch, ' ');
}

TEST(EditorScreen, TextInTheCurrentColoursAfterThePrompt) {
    ConsoleRig rig;
    rig.console.setColours(14, 1, 0);
    rig.console.write(">> ");
    rig.type("ok");
    rig.press({keys::Enter});
    LineEditor(rig.console).run();
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), ">> ok");
    // The prompt fills columns 1 to 3, so the text starts in column 4. The attribute holds
    // background 1 in the high four bits and foreground 14 in the low four: 0x1E.
    EXPECT_EQ(rig.screen().at(1, 4), (Cell{'o', 0x1E}));
}

// A long entry that reaches the bottom scrolls the window; the text keeps
// its start, one row higher.
TEST(EditorScreen, WrapsAndScrollsAtTheBottom) {
    ConsoleRig rig;
    testing::markRows(rig.console);
    // Ten characters fit in columns 71 to 80, so the eleventh needs a new row and scrolls the
    // window, moving the start to row 23.
    rig.console.moveCursor(24, 71);
    rig.type("0123456789abcdefghij");
    // These keys redraw the text after the scroll. They find the wrong row if the stored start did
    // not move up with the window, and scroll again if the second row is reached by another line
    // end.
    rig.press({keys::Home, keys::typed('X'), keys::Enter});
    LineEditor(rig.console).run();
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), "r2");
    EXPECT_EQ(rowTrimmed(rig.screen(), 23), "r24" + std::string(67, ' ') + "X123456789");
    EXPECT_EQ(rowTrimmed(rig.screen(), 24), "abcdefghij");
    EXPECT_EQ(rowTrimmed(rig.screen(), 25), "r25");
    EXPECT_EQ(rig.console.cursorRow(), 23);  // Enter leaves it at the editing cursor
    EXPECT_EQ(rig.console.cursorColumn(), 72);
}

// Each row of a long entry is found once: keys typed after the text has
// wrapped redraw it where it stands, wherever it started, and the window
// scrolls only when the text needs a new row at the bottom.
TEST(EditorScreen, ALongEntryScrollsOnlyForTheRowsItAdds) {
    struct Case {
        int startRow;
        std::vector<int> textRows;  // the rows of its three parts, top part first
        int firstRowMark;           // the row mark that ends up on row 1
    };
    // The text needs three rows. From 22 they fit without scrolling; from 23 the third row scrolls
    // once; from 24 the second and third scroll once each. From 25 both further rows scroll the
    // window, but the first part stays put. The mark on row 1 is therefore one more than the
    // number of scrolls.
    const std::vector<Case> cases = {
        {22, {22, 23, 24}, 1},
        {23, {22, 23, 24}, 2},
        {24, {22, 23, 24}, 3},
        {25, {25, 23, 24}, 3},  // row 25 stays; the rest continues in the window
    };
    // The lengths fit the layout: 10 fill columns 71 to 80 of the start row, 80 fill a whole row
    // and 30 end inside the last. The X replaces the first a typed.
    const std::string parts[] = {"X" + std::string(9, 'a'), std::string(80, 'b'),
                                 std::string(30, 'c')};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startRow);
        ConsoleRig rig;
        testing::markRows(rig.console);
        rig.console.moveCursor(c.startRow, 71);
        rig.type(std::string(10, 'a') + parts[1] + parts[2]);
        // End puts the cursor in column 31, behind the last c, and Left brings it back onto that
        // character in column 30.
        rig.press({keys::Home, keys::typed('X'), keys::End, keys::Left, keys::Enter});
        LineEditor(rig.console).run();
        // The start row keeps its mark before the text.
        EXPECT_EQ(rowTrimmed(rig.screen(), c.textRows[0]),
                  "r" + std::to_string(c.startRow) + std::string(67, ' ') + parts[0]);
        EXPECT_EQ(rowTrimmed(rig.screen(), c.textRows[1]), parts[1]);
        EXPECT_EQ(rowTrimmed(rig.screen(), c.textRows[2]), parts[2]);
        EXPECT_EQ(rowTrimmed(rig.screen(), 1), "r" + std::to_string(c.firstRowMark));
        // The rows above the text hold the marks that scrolled there, nothing else.
        const int top = *std::min_element(c.textRows.begin(), c.textRows.end());
        for (int row = 1; row < top; ++row) {
            // For a start on row 25 the top text row is 23, so rows 1 to 22 must hold r3 to r24.
            // One scroll too many would shift all of these marks.
            EXPECT_EQ(rowTrimmed(rig.screen(), row), "r" + std::to_string(row + c.firstRowMark - 1))
                << row;
        }
        EXPECT_EQ(rig.console.cursorRow(), c.textRows[2]);
        EXPECT_EQ(rig.console.cursorColumn(), 30);
    }
}

TEST(EditorScreen, ShorterTextBlanksTheRowsItLeft) {
    ConsoleRig rig;
    rig.console.moveCursor(5, 75);
    rig.type("0123456789");
    // Six digits stand on row 5 and four on row 6. Esc empties the text, but the redraw still
    // covers the ten characters shown before and so blanks both rows.
    rig.press({keys::Esc, keys::typed('z'), keys::Enter});
    LineEditor(rig.console).run();
    EXPECT_EQ(rowTrimmed(rig.screen(), 5), std::string(74, ' ') + "z");
    EXPECT_EQ(rowTrimmed(rig.screen(), 6), "");
}

TEST(EditorScreen, TextEndingInColumn80LeavesThePendingWrap) {
    ConsoleRig rig;
    rig.console.moveCursor(5, 71);
    rig.type("0123456789");
    rig.press({keys::Enter});
    LineEditor(rig.console).run();
    EXPECT_EQ(rig.console.cursorRow(), 5);
    // Column 81 means that the row is full and the wrap is still pending. The editor moves to the
    // next row only when another character has to be drawn, so row 6 is untouched.
    EXPECT_EQ(rig.console.cursorColumn(), 81);
    EXPECT_EQ(rowTrimmed(rig.screen(), 6), "");
}

TEST(EditorCursor, ShownOnlyWhileWaitingAndShapedByTheMode) {
    ConsoleRig rig;
    rig.console.moveCursor(2, 5);
    rig.press({keys::typed('a'), keys::Ins, keys::typed('b'), keys::Left, keys::Enter});
    // Cursors recorded before the entry starts are left out of the comparison below.
    const int before = rig.sink.presents;
    LineEditor(rig.console).run();
    using testing::ShownCursor;
    const std::vector<ShownCursor> waits(rig.sink.cursors.begin() + before, rig.sink.cursors.end());
    // One record for each of the five keys waited for, showing the state before that key acts. Ins
    // changes the shape without moving, b is inserted under the half block, and Left moves back
    // and returns to the underline. Enter ends the loop, so no sixth wait follows.
    EXPECT_EQ(waits, (std::vector<ShownCursor>{{CursorShape::Underline, 2, 5},
                                               {CursorShape::Underline, 2, 6},
                                               {CursorShape::HalfBlock, 2, 6},
                                               {CursorShape::HalfBlock, 2, 7},
                                               {CursorShape::Underline, 2, 6}}));
    EXPECT_EQ(rig.screen().cursorShape, CursorShape::Hidden);
}

TEST(EditorBreak, CtrlCMovesToTheEndAndBreaks) {
    ConsoleRig rig;
    rig.console.moveCursor(4, 10);
    rig.type("abc");
    // Home moves the cursor away first, so that ending in column 10 + 3 = 13 proves the break
    // moved it to the end of the text. The Enter is not reached.
    rig.press({keys::Home, kCtrlC, keys::Enter});
    EXPECT_THROW(LineEditor(rig.console).run(), BreakRequested);
    EXPECT_EQ(rig.console.cursorRow(), 4);
    EXPECT_EQ(rig.console.cursorColumn(), 13);
    EXPECT_EQ(rig.screen().cursorShape, CursorShape::Hidden);
}

TEST(EditorBreak, TheBreakKeyActsWhileWaiting) {
    ConsoleRig rig;
    // Unlike Ctrl+C, this key does not go through the key table: the break is raised inside
    // nextKey while the cursor is shown, and the cursor is hidden as the exception leaves that
    // function.
    rig.keyboard.keyPressed(keys::CtrlBreak);
    EXPECT_THROW(LineEditor(rig.console).run(), BreakRequested);
    EXPECT_EQ(rig.screen().cursorShape, CursorShape::Hidden);
}

TEST(EditorBreak, TheBreakKeyFromAnotherThreadEndsAWaitingEntry) {
    ConsoleRig rig;
    auto entry = std::async(std::launch::async, [&] { return LineEditor(rig.console).run(); });
    // May arrive before the entry starts or while it already waits; it must end the entry in both
    // cases.
    rig.keyboard.keyPressed(keys::CtrlBreak);
    ASSERT_EQ(entry.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // An exception thrown on the other thread is kept in the future and thrown again here.
    EXPECT_THROW(entry.get(), BreakRequested);
}

TEST(EditorTraps, ActionsWaitUntilTheEntryHasEnded) {
    ConsoleRig rig;
    rig.keyboard.enableTrap(2);
    int runs = 0;
    rig.keyboard.bindTrap(2, [&] { ++runs; });
    // F2 comes between two typed letters to show that the pending trap neither adds to the text
    // nor interrupts the entry.
    rig.press({keys::typed('a'), keys::function(2), keys::typed('b'), keys::Enter});
    EXPECT_EQ(LineEditor(rig.console).run(), "ab");
    EXPECT_EQ(runs, 0);
    // Writes no characters, but gives the waiting action its chance to run.
    rig.console.write("");
    EXPECT_EQ(runs, 1);
}

TEST(EditorStream, InputEndingBeforeEnterIsFatal) {
    ConsoleRig rig;
    rig.keyboard.setStreamInput(true);
    for (char c : std::string("ab")) rig.keyboard.streamByte(static_cast<std::uint8_t>(c));
    // The two bytes before the end are still taken as keys; the error comes when the entry asks
    // for a third.
    rig.keyboard.streamEnded();
    try {
        LineEditor(rig.console).run();
        FAIL() << "returned";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, messages::InputPastEndOfFile);
    }
}

TEST(EditorStream, BytesActAsTypedKeys) {
    ConsoleRig rig;
    rig.keyboard.setStreamInput(true);
    // The literal is split because a hex escape takes in all the hex digits that follow, and the a
    // would become part of \x1b. Esc erases "xy", the line feed is Ctrl+J and adds nothing, 0x7F
    // lies within the typed range 32 to 255, and the carriage return is Enter.
    for (char c : std::string("xy\x1b"
                              "a\nb\x7f\r"))
        rig.keyboard.streamByte(static_cast<std::uint8_t>(c));
    EXPECT_EQ(LineEditor(rig.console).run(), "ab\x7f");
}

}  // namespace
}  // namespace lumavorn
