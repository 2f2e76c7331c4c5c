/*
 * Checks where the end-of-program reports land on the screen, which colours they take, when they
 * scroll and when the end hooks run. A report on a console that is not interactive returns by
 * itself, so those tests call it directly. An interactive report blocks until a key is taken, so
 * answerTheKeyPrompt runs it on a second thread and presses keys from the test's thread.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "console/messages.h"
#include "console/text_console.h"
#include "support/console.h"

namespace lumavorn {
namespace {

namespace keys = testing::keys;
using testing::ConsoleRig;
using testing::rowTrimmed;

// 85 characters long: a report that starts in column 1 puts 80 on its first row and ":0012" on the
// next.
const std::string kFileReport =
    "Path/File access error in line No line number in module ZELMARK  at address 0201:0012";

TEST(FatalReport, StartsBelowTheCursorAndWrapsAfterColumn80) {
    ConsoleRig rig;
    int hooks = 0;
    rig.console.onProgramEnd([&] { ++hooks; });
    rig.console.writeLine("Question text");
    rig.console.write("more");
    rig.console.fatalReport({"Path/File access error", FailureModule::Bank, 0x12});
    EXPECT_EQ(rowTrimmed(rig.screen(), 2), "more");
    EXPECT_EQ(rowTrimmed(rig.screen(), 3), kFileReport.substr(0, 80));
    EXPECT_EQ(rowTrimmed(rig.screen(), 4), kFileReport.substr(80));
    // The report begins with a line end from row 2, fills row 3, wraps to row 4 and closes with
    // another line end.
    EXPECT_EQ(rig.console.cursorRow(), 5);
    EXPECT_EQ(rig.console.cursorColumn(), 1);
    EXPECT_EQ(rowTrimmed(rig.screen(), 6), "");  // no key prompt when not interactive
    EXPECT_EQ(hooks, 1);
    EXPECT_EQ(rig.sink.last.cells, rig.screen().cells);
}

TEST(FatalReport, CharactersKeepTheColoursOfTheirCells) {
    ConsoleRig rig;
    rig.console.setColours(2, 0, 0);
    rig.console.clear();
    // Changes the current colours after the clear, not the cells. The report stores characters
    // alone, so its text shows the 0x02 left by the clear.
    rig.console.setColours(14, 4, 4);
    rig.console.fatalReport({"Overflow", FailureModule::Picker, 3});
    EXPECT_EQ(rowTrimmed(rig.screen(), 2),
              "Overflow in line No line number in module ZELMARK  at address 0202:0003");
    EXPECT_EQ(rig.screen().at(2, 1), (Cell{'O', 0x02}));
}

TEST(FatalReport, OnRow25ScrollsAll25Rows) {
    ConsoleRig rig;
    testing::markRows(rig.console);
    // The opening line end scrolls once and the closing one again. Rows r1 and r2 are lost, r3
    // comes to the top and the report, written on row 25, ends on row 24.
    rig.console.moveCursor(25, 4);
    rig.console.fatalReport({"Overflow", FailureModule::Console, 0xABC});
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), "r3");
    EXPECT_EQ(rowTrimmed(rig.screen(), 23), "r25");
    EXPECT_EQ(rowTrimmed(rig.screen(), 24),
              "Overflow in line No line number in module ZELMARK  at address 0601:0ABC");
    EXPECT_EQ(rowTrimmed(rig.screen(), 25), "");
    EXPECT_EQ(rig.console.cursorRow(), 25);
    EXPECT_EQ(rig.console.cursorColumn(), 1);
}

TEST(FatalReport, UsesRow25BeforeItScrolls) {
    ConsoleRig rig;
    testing::markRows(rig.console);
    // The opening line end leads to row 24 and the closing one to row 25, so nothing has to move.
    rig.console.moveCursor(23, 4);
    rig.console.fatalReport({"Overflow", FailureModule::Game, 2});
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), "r1");
    EXPECT_EQ(rowTrimmed(rig.screen(), 24).substr(0, 8), "Overflow");
    EXPECT_EQ(rig.console.cursorRow(), 25);
}

TEST(FatalReport, AfterAFullRowStartsOnTheNextRow) {
    ConsoleRig rig;
    rig.console.write(std::string(80, '-'));  // pending wrap on row 1
    // The carriage return sets column 1 before the line feed, which cancels the pending wrap. If
    // the wrap acted as well, the report would start on row 3.
    rig.console.fatalReport({"Overflow", FailureModule::Game, 1});
    EXPECT_EQ(rowTrimmed(rig.screen(), 1), std::string(80, '-'));
    EXPECT_EQ(rowTrimmed(rig.screen(), 2).substr(0, 8), "Overflow");
}

TEST(BreakReport, WritesAtTheCursorAndThrowsTypeAheadAway) {
    ConsoleRig rig;
    int hooks = 0;
    rig.console.onProgramEnd([&] { ++hooks; });
    rig.console.writeLine("Do you want sound?");
    rig.type("abc");
    rig.console.breakReport();
    EXPECT_EQ(rowTrimmed(rig.screen(), 2), "*Break*");
    EXPECT_EQ(rig.console.cursorRow(), 2);
    // The break report has no line end before or after its seven characters.
    EXPECT_EQ(rig.console.cursorColumn(), 8);
    EXPECT_EQ(rig.console.pollKey(), "");
    EXPECT_EQ(hooks, 1);
}

// Runs a report on an interactive console and presses a key until it ends.
template <class Report>
void answerTheKeyPrompt(ConsoleRig& rig, Report report, const KeyPress& key) {
    // Without it the report would return before it shows the prompt.
    rig.console.setInteractive(true);
    auto done = std::async(std::launch::async, report);
    // Keys pressed during the report's pause are thrown away: press until one is
    // taken, for as long as a loaded machine may need.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < deadline) {
        // The wait also paces the presses, one about every 20 ms.
        if (done.wait_for(std::chrono::milliseconds(20)) == std::future_status::ready) break;
        rig.keyboard.keyPressed(key);
    }
    const bool answered = done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (!answered) {
        // Release the report so that the test ends.
        rig.keyboard.setTrapsActive(false);
        rig.keyboard.keyPressed(keys::typed('q'));
    }
    // Waits for the report's thread and rethrows an exception that ended it.
    done.get();
    EXPECT_TRUE(answered) << "the report never took the key";
}

TEST(InteractiveReports, FatalReportAsksForAKeyBelowAnEmptyRow) {
    ConsoleRig rig;
    std::vector<std::string> order;
    rig.console.onProgramEnd([&] { order.push_back("hook"); });
    answerTheKeyPrompt(
        rig,
        [&] {
            rig.console.fatalReport({"Overflow", FailureModule::Picker, 1});
        },
        keys::typed('q'));
    EXPECT_EQ(rowTrimmed(rig.screen(), 2).substr(0, 8), "Overflow");
    // The report's closing line end and the one before the prompt together leave this row empty.
    EXPECT_EQ(rowTrimmed(rig.screen(), 3), "");
    EXPECT_EQ(rowTrimmed(rig.screen(), 4), "Hit any key to return to system");
    EXPECT_EQ(rig.console.cursorRow(), 5);
    EXPECT_EQ(rig.console.cursorColumn(), 1);
    EXPECT_EQ(order, std::vector<std::string>{"hook"});
}

TEST(InteractiveReports, AHotKeyAnswersThePromptOfTheBreakReport) {
    ConsoleRig rig;
    rig.keyboard.enableTrap(1);
    int runs = 0;
    rig.keyboard.bindTrap(1, [&] { ++runs; });
    rig.console.writeLine("Do you want sound?");
    answerTheKeyPrompt(
        rig, [&] { rig.console.breakReport(); }, keys::function(1));
    EXPECT_EQ(rowTrimmed(rig.screen(), 2), "*Break*");
    EXPECT_EQ(rowTrimmed(rig.screen(), 3), "Hit any key to return to system");
    EXPECT_EQ(rig.console.cursorRow(), 4);
    // Traps are switched off before the wait, so F1 counts as an answer. Its action does not run,
    // since the report has no step boundary.
    EXPECT_EQ(runs, 0);
}

TEST(EndHooks, RunOnceEvenWhenOneFails) {
    ConsoleRig rig;
    std::vector<std::string> ran;
    rig.console.onProgramEnd([&] {
        ran.push_back("files");
        // The exception is swallowed, so the second hook still runs. The list was emptied before
        // the first hook ran, so the report below finds no hooks.
        throw FatalError{"x", FailureModule::Bank, 1};
    });
    rig.console.onProgramEnd([&] { ran.push_back("music"); });
    rig.console.runProgramEndHooks();
    rig.console.fatalReport({"Overflow", FailureModule::Game, 1});
    EXPECT_EQ(ran, (std::vector<std::string>{"files", "music"}));
}

}  // namespace
}  // namespace lumavorn
