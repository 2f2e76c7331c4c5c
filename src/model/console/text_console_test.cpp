/*
 * Drives the screen operations on a fresh console and checks the cells, the cursor and the
 * colours, and also what the sink received. Most of the rules concern an item, the text of one
 * write: it moves whole to a new row when it does not fit, and text that ends in column 80 leaves
 * the cursor at 81 until more output forces the wrap. Tables cover item placement, the cursor
 * codes and the colours; the later tests cover scrolling, refusals, numbers, the bell, presenting
 * and the trap actions that run before an operation.
 */
#include "console/text_console.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "console/messages.h"
#include "support/console.h"

namespace lumavorn {
namespace {

using testing::ConsoleRig;
using testing::markRows;
using testing::rowTrimmed;

struct RowCheck {
    int row;
    std::string text;  // without trailing blanks
};

struct WriteCase {
    const char* name;
    int row;
    int column;
    // Written in order by separate calls, since the fit rule looks at one item at a time.
    std::vector<std::pair<std::string, bool>> items;  // text, with a line end
    int endRow;
    // 81 stands for the pending wrap: column 80 is filled, but the cursor has not gone to the next
    // row yet.
    int endColumn;
    // Just the listed rows are compared; an empty list checks the cursor alone.
    std::vector<RowCheck> rows;
};

class WritingRules : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WritingRules, PlacesTheTextAndTheCursor) {
    const WriteCase& c = GetParam();
    ConsoleRig rig;
    rig.console.locate(c.row, c.column);
    for (const auto& [text, endLine] : c.items) {
        endLine ? rig.console.writeLine(text) : rig.console.write(text);
    }
    EXPECT_EQ(rig.console.cursorRow(), c.endRow);
    EXPECT_EQ(rig.console.cursorColumn(), c.endColumn);
    for (const RowCheck& check : c.rows) {
        EXPECT_EQ(rowTrimmed(rig.screen(), check.row), check.text) << "row " << check.row;
    }
}

// Exactly one full row, to show that a line end after it leads to row 2 and does not leave an
// empty row as well.
const std::string k80(80, 'a');
// Different letters before and after position 80 show where the text was split.
const std::string k128 = std::string(80, 'b') + std::string(48, 'c');
// Too long for the 11 cells from column 70 to 80, so it moves whole to the next row.
const std::string k20(20, 'd');
// Just fits in the 11 cells from column 70 to 80 and ends at 81.
const std::string k11(11, 'e');

// In column 1 the fit rule does not apply, as a new row would give no more room: 128 bytes wrap
// after 80 and end in column 49. Tab stops lie 8 apart at 1, 9, 17 and so on, so a tab from column
// 9 goes to 17 and the X after it leaves the cursor at 18. A carriage return and a line feed each
// end the line, which leaves row 2 empty between A and B.
INSTANTIATE_TEST_SUITE_P(
    Items, WritingRules,
    ::testing::Values(
        WriteCase{"EightyBytesUseOneRow",
                  1,
                  1,
                  {{k80, true}, {"x", false}},
                  2,
                  2,
                  {{1, k80}, {2, "x"}, {3, ""}}},
        WriteCase{"EightyBytesLeaveThePendingWrap", 1, 1, {{k80, false}}, 1, 81, {{2, ""}}},
        WriteCase{"QuestionTextWraps",
                  1,
                  1,
                  {{k128, true}},
                  3,
                  1,
                  {{1, std::string(80, 'b')}, {2, std::string(48, 'c')}}},
        WriteCase{"ItemTooLongForTheRoomStartsANewRow",
                  1,
                  70,
                  {{k20, false}},
                  2,
                  21,
                  {{1, ""}, {2, k20}}},
        WriteCase{"ItemThatFitsStays",
                  1,
                  70,
                  {{k11, false}},
                  1,
                  81,
                  {{1, std::string(69, ' ') + k11}, {2, ""}}},
        WriteCase{"ItemAfterThePendingWrapStartsANewRow",
                  1,
                  70,
                  {{k11, false}, {"f", false}},
                  2,
                  2,
                  {{2, "f"}}},
        WriteCase{"EmptyItemNeverEndsTheLine", 1, 70, {{k11, false}, {"", false}}, 1, 81, {}},
        WriteCase{
            "FitRuleIgnoredInColumnOne", 1, 1, {{k128, false}}, 2, 49, {{2, k128.substr(80)}}},
        WriteCase{"EmptyLineIsJustALineEnd", 4, 7, {{"", true}}, 5, 1, {}},
        WriteCase{"TabFromColumnOne", 1, 1, {{"\tX", false}}, 1, 10, {{1, "        X"}}},
        WriteCase{"TabFromATabStopRunsToTheNext", 1, 9, {{"\tX", false}}, 1, 18, {}},
        WriteCase{"TabEndsAtColumn81", 1, 75, {{"\t", false}}, 1, 81, {}},
        WriteCase{"CarriageReturnAndLineFeedGiveTwoLineEnds",
                  1,
                  5,
                  {{"A\r\nB", false}},
                  3,
                  2,
                  {{1, "    A"}, {2, ""}, {3, "B"}}},
        WriteCase{"HomeCode", 9, 9, {{"\x0bZ", false}}, 1, 2, {{1, "Z"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The cursor-moving codes at the edges of the screen.
struct MoveCase {
    // 28 moves right, 29 left, 30 up and 31 down.
    std::uint8_t code;
    int row;
    int column;
    int endRow;
    int endColumn;
};

class CursorCodes : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CursorCodes, MoveOrStay) {
    const MoveCase& c = GetParam();
    ConsoleRig rig;
    rig.console.locate(c.row, c.column);
    rig.console.write(std::string(1, static_cast<char>(c.code)));
    EXPECT_EQ(rig.console.cursorRow(), c.endRow);
    EXPECT_EQ(rig.console.cursorColumn(), c.endColumn);
    // The code must act on the cursor and not be stored as a glyph.
    EXPECT_EQ(rowTrimmed(rig.screen(), c.row), "");  // no cell changed
}

// Right from column 80 goes to column 1 of the next row, and left from column 1 to column 80 of
// the row above. Row 24 is the lower limit: right from its last column and down both stay. On row
// 25 up and down do nothing, but left from column 1 still leads to row 24, column 80.
INSTANTIATE_TEST_SUITE_P(Edges, CursorCodes,
                         ::testing::Values(MoveCase{28, 5, 10, 5, 11}, MoveCase{28, 5, 80, 6, 1},
                                           MoveCase{28, 23, 80, 24, 1},
                                           MoveCase{28, 24, 80, 24, 80},
                                           MoveCase{28, 25, 80, 25, 80}, MoveCase{29, 5, 10, 5, 9},
                                           MoveCase{29, 5, 1, 4, 80}, MoveCase{29, 1, 1, 1, 1},
                                           MoveCase{29, 25, 1, 24, 80}, MoveCase{30, 2, 7, 1, 7},
                                           MoveCase{30, 1, 7, 1, 7}, MoveCase{30, 24, 7, 23, 7},
                                           MoveCase{30, 25, 7, 25, 7}, MoveCase{31, 23, 7, 24, 7},
                                           MoveCase{31, 24, 7, 24, 7}, MoveCase{31, 25, 7, 25, 7}));

TEST(LineEnd, OnTheLastTwoRowsScrollsTheWindowButNotRow25) {
    // A line end on row 25 behaves like one on row 24: rows 1 to 24 move up by one, and the cursor
    // ends on row 24 and does not stay on row 25.
    for (int row : {24, 25}) {
        ConsoleRig rig;
        markRows(rig.console);
        rig.console.locate(row, 3);
        rig.console.writeLine("");
        EXPECT_EQ(rowTrimmed(rig.screen(), 1), "r2") << "from row " << row;
        EXPECT_EQ(rowTrimmed(rig.screen(), 23), "r24");
        EXPECT_EQ(rowTrimmed(rig.screen(), 24), "");
        EXPECT_EQ(rowTrimmed(rig.screen(), 25), "r25");
        EXPECT_EQ(rig.console.cursorRow(), 24);
        EXPECT_EQ(rig.console.cursorColumn(), 1);
    }
}

TEST(LineEnd, ScrolledRowIsBlankInTheCurrentColours) {
    ConsoleRig rig;
    // Foreground 14 and background 1 make the attribute 1 * 16 + 14 = 0x1E.
    rig.console.setColours(14, 1, 0);
    rig.console.locate(24, 1);
    // The x moves up to row 23, so row 24 is entirely new and takes its colours from the current
    // setting, not from the row that was there.
    rig.console.writeLine("x");
    for (int column = 1; column <= kColumns; ++column) {
        EXPECT_EQ(rig.screen().at(24, column), (Cell{' ', 0x1E}));
    }
}

TEST(LineEnd, EachScrollIsCountedForThePresentAndThenReset) {
    ConsoleRig rig;
    rig.console.locate(23, 1);
    // The first line end goes from row 23 to row 24 without a scroll.
    rig.console.write("a\nb\nc\nd");  // three line ends, the last two scroll
    EXPECT_EQ(rig.sink.last.scrolls, 2);
    // The count belongs to one present. If it stayed, the next write would tell the sink about the
    // same scrolls again.
    EXPECT_EQ(rig.screen().scrolls, 0);
    rig.console.write("e");
    EXPECT_EQ(rig.sink.last.scrolls, 0);
}

TEST(Clear, FillsAll25RowsWithTheCurrentColoursAndGoesHome) {
    ConsoleRig rig;
    markRows(rig.console);
    rig.console.locate(24, 1);
    rig.console.writeLine("");  // a scroll waiting to be presented
    // Background 9 counts as 9 - 8 = 1, which gives the 0x12 expected below.
    rig.console.setColours(2, 9, 9);
    rig.console.locate(12, 40);
    rig.console.clear();
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            ASSERT_EQ(rig.screen().at(row, column), (Cell{' ', 0x12})) << row << "," << column;
        }
    }
    EXPECT_EQ(rig.console.cursorRow(), 1);
    EXPECT_EQ(rig.console.cursorColumn(), 1);
    // A cleared screen has nothing left to scroll, so the clear presents no scrolls.
    EXPECT_EQ(rig.sink.last.scrolls, 0);
    ASSERT_EQ(rig.sink.cleared.size(), 1U);
    // Row 25 is outside the scrolling window but not outside the clear: it is still marked in the
    // picture the sink got beforehand and blank afterwards.
    EXPECT_EQ(rowTrimmed(rig.sink.cleared[0], 25), "r25");  // the screen before the clear
}

TEST(Clear, FormFeedClearsLikeClear) {
    ConsoleRig rig;
    markRows(rig.console);
    rig.console.locate(24, 1);
    // The literal is split because a hex escape takes in the hex digits that follow: joined, the c
    // and d of the text would become part of the form feed's escape.
    rig.console.write(
        "\nab\x0c"
        "cd");  // a scroll, then the clear, in one operation
    // The line feed on row 24 scrolled, but the clear that follows in the same write drops that
    // scroll from the count.
    EXPECT_EQ(rig.sink.last.scrolls, 0);
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), "cd");
    EXPECT_EQ(rowTrimmed(rig.screen(), 25), "");
    EXPECT_EQ(rig.sink.cleared.size(), 1U);
}

struct ColourCase {
    // A value left out keeps the colour set before.
    std::optional<int> foreground;
    std::optional<int> background;
    std::optional<int> border;
    // Not read by the table of illegal colours, which fills in 0.
    std::uint8_t attribute;
};

class ValidColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(ValidColours, GiveTheAttributeOfNewCells) {
    const ColourCase& c = GetParam();
    ConsoleRig rig;
    rig.console.setColours(5, 2, 3);  // 0x25, so left-out values show
    rig.console.setColours(c.foreground, c.background, c.border);
    rig.console.write("x");
    EXPECT_EQ(rig.screen().at(1, 1).attr, c.attribute);
    EXPECT_EQ(rig.console.attribute(), c.attribute);
    // The border is no part of the attribute; it reaches the sink separately, 3 being the value
    // set first.
    EXPECT_EQ(rig.sink.last.border, c.border.value_or(3));
}

// The low four bits hold the foreground, the next three the background modulo 8, and a foreground
// of 16 or more sets the top bit. So 18 on 0 gives 0x80 + 2 = 0x82, and 15 on 15 gives 0x7F
// because the background counts as 7. With the background left out, 7 gives 0x27.
INSTANTIATE_TEST_SUITE_P(Ranges, ValidColours,
                         ::testing::Values(ColourCase{2, 0, 0, 0x02}, ColourCase{2, 9, 9, 0x12},
                                           ColourCase{15, 15, 15, 0x7F}, ColourCase{18, 0, 0, 0x82},
                                           ColourCase{31, 7, 0, 0xFF}, ColourCase{16, 8, 0, 0x80},
                                           ColourCase{0, 0, 0, 0x00},
                                           ColourCase{7, std::nullopt, std::nullopt, 0x27},
                                           ColourCase{std::nullopt, 4, std::nullopt, 0x45},
                                           ColourCase{std::nullopt, std::nullopt, 9, 0x25}));

class IllegalColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(IllegalColours, EndTheProgramAndChangeNothing) {
    const ColourCase& c = GetParam();
    ConsoleRig rig;
    // Sets a known attribute, which must still be there after the refusal.
    rig.console.setColours(2, 0, 0);
    try {
        rig.console.setColours(c.foreground, c.background, c.border);
        FAIL() << "accepted";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, messages::IllegalFunctionCall);
        EXPECT_EQ(error.module, FailureModule::Console);
    }
    EXPECT_EQ(rig.console.attribute(), 0x02);
}

// Foreground may be 0 to 31, background and border 0 to 15; the cases lie just outside either end.
// The last one leaves out all three values, which is refused too.
INSTANTIATE_TEST_SUITE_P(
    Ranges, IllegalColours,
    ::testing::Values(ColourCase{32, 0, 0, 0}, ColourCase{2, 16, 0, 0}, ColourCase{2, 0, 16, 0},
                      ColourCase{-1, 0, 0, 0}, ColourCase{2, -1, 0, 0}, ColourCase{2, 0, -1, 0},
                      ColourCase{std::nullopt, std::nullopt, std::nullopt, 0}));

TEST(Colours, TextAlreadyOnTheScreenKeepsItsColours) {
    ConsoleRig rig;
    rig.console.setColours(2, 0, 0);
    rig.console.write("A");
    rig.console.setColours(4, 1, 1);
    rig.console.write("B");
    // The attribute is stored in the cell with the character, so later colours do not reach it; B
    // gets 1 * 16 + 4 = 0x14.
    EXPECT_EQ(rig.screen().at(1, 1), (Cell{'A', 0x02}));
    EXPECT_EQ(rig.screen().at(1, 2), (Cell{'B', 0x14}));
}

TEST(Locate, AcceptsRow25AndRefusesOutsideTheScreen) {
    ConsoleRig rig;
    rig.console.locate(25, 24);
    EXPECT_EQ(rig.console.cursorRow(), 25);
    EXPECT_EQ(rig.console.cursorColumn(), 24);
    rig.console.locate(1, 80);
    // Column 81 is refused although the cursor gets there by itself after a full row: the pending
    // wrap cannot be asked for.
    const std::vector<std::pair<int, int>> refused = {{24, 81}, {0, 1}, {26, 1}, {1, 0}};
    for (const auto& [row, column] : refused) {
        EXPECT_THROW(rig.console.locate(row, column), FatalError) << row << "," << column;
        // A refused call must leave the cursor where the last accepted one put it.
        EXPECT_EQ(rig.console.cursorColumn(), 80);
    }
}

TEST(Locate, CancelsThePendingWrap) {
    ConsoleRig rig;
    rig.console.write(k80);
    // Moves from the pending wrap at column 81 back to the last cell. Z then replaces the
    // character there; with the wrap still pending it would land on row 2.
    rig.console.locate(1, 80);
    rig.console.write("Z");
    EXPECT_EQ(rig.screen().at(1, 80).ch, 'Z');
    EXPECT_EQ(rowTrimmed(rig.screen(), 2), "");
}

TEST(Failures, EachRefusalHasItsOwnAddress) {
    ConsoleRig rig;
    const std::vector<std::function<void()>> refusals = {
        [&] { rig.console.locate(0, 1); },
        [&] { rig.console.locate(1, 0); },
        [&] { rig.console.setColours(std::nullopt, std::nullopt, std::nullopt); },
        [&] { rig.console.setColours(32, 0, 0); },
        [&] { rig.console.setColours(0, 16, 0); },
        [&] { rig.console.setColours(0, 0, 16); },
    };
    std::set<std::uint16_t> sites;
    for (const auto& refuse : refusals) {
        try {
            refuse();
        } catch (const FatalError& error) {
            sites.insert(error.site);
        }
    }
    // A set drops duplicates, so a site shared by two refusals, or a call that did not throw,
    // makes the count too small.
    EXPECT_EQ(sites.size(), refusals.size());
}

TEST(Numbers, AreItemsWithTheirBlanks) {
    ConsoleRig rig;
    rig.console.writeNumber(7);
    rig.console.write(" right out of ");
    rig.console.writeNumber(20);
    rig.console.writeLine("");
    rig.console.writeNumber(-3);
    rig.console.writeNumberLine(200.78125F);
    // A number has a blank or a minus sign in front and a blank behind, so the blank after 7 and
    // the one that begins the text make two.
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), " 7  right out of  20");
    // 200.78125 is shown with seven significant digits, rounded up in the last one.
    EXPECT_EQ(rowTrimmed(rig.screen(), 2), "-3  200.7813");
    EXPECT_EQ(rig.console.cursorRow(), 3);
    EXPECT_EQ(rig.console.cursorColumn(), 1);
}

TEST(Numbers, FitRuleCountsTheWholeNumberText) {
    ConsoleRig rig;
    rig.console.locate(1, 72);
    // The blank behind the number counts although it shows nothing; without it the nine characters
    // would fit.
    rig.console.writeNumber(200.78125F);  // 10 characters, 9 columns left
    EXPECT_EQ(rowTrimmed(rig.screen(), 2), " 200.7813");
    rig.console.locate(3, 71);
    rig.console.writeNumber(200.78125F);  // exactly fits
    EXPECT_EQ(rig.console.cursorRow(), 3);
    EXPECT_EQ(rig.console.cursorColumn(), 81);
}

TEST(Glyphs, EveryOtherByteIsStoredAsItIs) {
    ConsoleRig rig;
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        // These ten codes act on the cursor, the screen or the bell. The other 246 bytes, zero, 8
        // and 27 among them, must appear as glyphs.
        const bool control =
            b == 7 || b == 9 || b == 10 || b == 11 || b == 12 || b == 13 || (b >= 28 && b <= 31);
        if (!control) bytes += static_cast<char>(b);
    }
    rig.console.write(bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The text starts in column 1, where the fit rule does not apply, so it fills rows without
        // a gap: byte 80 is at row 2, column 1.
        const auto row = static_cast<int>(i / kColumns) + 1;
        const auto column = static_cast<int>(i % kColumns) + 1;
        ASSERT_EQ(rig.screen().at(row, column).ch, static_cast<std::uint8_t>(bytes[i])) << i;
    }
}

TEST(Bell, WaitsForTheGateThenBeepsWithoutMoving) {
    ConsoleRig rig;
    std::vector<std::string> events;
    // The gate notes the number of bells so far: 0 shows that it was called before the sink's
    // bell.
    rig.console.setBellGate(
        [&] { events.push_back("gate bells=" + std::to_string(rig.sink.bells)); });
    rig.console.locate(3, 5);
    rig.console.write("\a");
    EXPECT_EQ(events, std::vector<std::string>{"gate bells=0"});
    EXPECT_EQ(rig.sink.bells, 1);
    EXPECT_EQ(rig.console.cursorColumn(), 5);
    EXPECT_EQ(rowTrimmed(rig.screen(), 3), "");
}

// Every operation hands its result to the sink once, so nothing is held back.
TEST(Present, EachOperationPresentsItsResultOnce) {
    ConsoleRig rig;
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"selectTextMode", [&] { rig.console.selectTextMode(); }},
        {"hideSoftKeys", [&] { rig.console.hideSoftKeys(); }},
        {"setColours", [&] { rig.console.setColours(3, 1, 1); }},
        {"clear", [&] { rig.console.clear(); }},
        {"locate", [&] { rig.console.locate(5, 5); }},
        {"write", [&] { rig.console.write("w"); }},
        {"writeLine", [&] { rig.console.writeLine("l"); }},
        {"writeNumber", [&] { rig.console.writeNumber(1); }},
        {"writeNumberLine", [&] { rig.console.writeNumberLine(2); }},
    };
    for (const auto& [name, operation] : operations) {
        const int before = rig.sink.presents;
        operation();
        // Exactly one: an operation built from others, such as a number with its line end, must
        // not present the steps between.
        EXPECT_EQ(rig.sink.presents, before + 1) << name;
        EXPECT_EQ(rig.sink.last.cells, rig.screen().cells) << name;
        EXPECT_EQ(rig.sink.last.cursorColumn, rig.console.cursorColumn()) << name;
        // The cursor is shown during a line entry; the screen operations present it hidden.
        EXPECT_EQ(rig.sink.last.cursorShape, CursorShape::Hidden) << name;
    }
}

// A hot key pressed between two operations acts before the second one, and
// the console operation inside its action does not run the traps again.
TEST(StepBoundary, DueActionsRunBeforeTheOperation) {
    ConsoleRig rig;
    rig.keyboard.enableTrap(1);
    rig.keyboard.enableTrap(2);
    std::vector<std::string> log;
    rig.keyboard.bindTrap(1, [&] {
        log.push_back("F1 start");
        // Has a step boundary of its own while F2 is already due. If that boundary ran the traps,
        // F2 would be logged between the start and the end of F1.
        rig.console.setColours(4, 0, 0);
        log.push_back("F1 end");
    });
    rig.keyboard.bindTrap(2, [&] { log.push_back("F2"); });
    rig.console.write("a");
    // The presses alone run nothing; both actions wait for the write of b.
    rig.press({testing::keys::function(1), testing::keys::function(2)});
    rig.console.write("b");
    EXPECT_EQ(rig.screen().at(1, 1).attr, 0x07);
    // F1's action changed the colour before b was stored, while the a written earlier keeps 0x07.
    EXPECT_EQ(rig.screen().at(1, 2).attr, 0x04);
    EXPECT_EQ(log, (std::vector<std::string>{"F1 start", "F1 end", "F2"}));
}

}  // namespace
}  // namespace lumavorn
