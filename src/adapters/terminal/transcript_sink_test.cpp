#include "terminal/transcript_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "console/keyboard.h"
#include "console/program_end.h"
#include "console/text_console.h"

namespace lumavorn {
namespace {

Screen screenWith(std::initializer_list<std::pair<int, std::string_view>> rows) {
    Screen screen;
    screen.cells.fill(Cell{' ', 0x1F});
    for (const auto& [row, text] : rows) {
        int column = 1;
        for (char ch : text) screen.at(row, column++) = Cell{static_cast<std::uint8_t>(ch), 0x1F};
    }
    return screen;
}

TEST(TranscriptText, RowsAsGlyphTextWithoutTrailingBlanks) {
    struct Case {
        const char* what;
        Screen screen;
        std::string expected;
        bool ascii = false;  // a locale without UTF-8
    };
    const Case cases[] = {
        {"empty screen", screenWith({}), ""},
        {"trailing blanks and rows go", screenWith({{1, "Question: 1   "}, {3, "  x"}}),
         "Question: 1\n\n  x\n"},
        {"glyphs, byte 0 blank inside a row",
         screenWith({{2, std::string_view("\x01\x00\xB0\xFF!", 5)}}),
         "\n\xE2\x98\xBA \xE2\x96\x91\xC2\xA0!\n"},
        {"a full last row", screenWith({{25, std::string(80, '-')}}),
         std::string(24, '\n') + std::string(80, '-') + "\n"},
        {"ASCII stand-ins, one character per cell",
         screenWith({{1, "\xC9\xCD\xBB caf\x82 \xB3\xDB\xB1\xDF\x01"}}), "+-+ cafe |###o\n", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranscriptSink::screenText(c.screen, c.ascii), c.expected) << c.what;
}

// The report goes to standard output as one line: in the transcript it is
// not cut where it ran on to the next row, wherever it started.
TEST(TranscriptText, AReportLongerThanARowIsOneLine) {
    struct Case {
        const char* message;
        int row;  // of the cursor before the report
    };
    const Case cases[] = {
        {"Path/File access error", 5},
        {"Input past end of file", 25},      // each line feed scrolls all 25 rows
        {"A message of 26 characters", 24},  // a blank of the report lands in column 80
        {"Seventeen letters", 10},           // a line of 80 characters and an address
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Keyboard keyboard;
        TranscriptSink sink(-1);
        TextConsole console(sink, keyboard);
        console.moveCursor(c.row, 1);
        console.write("before the report");
        console.fatalReport(FatalError{c.message, FailureModule::Bank, 3});
        const std::string line = std::string(c.message) +
                                 " in line No line number in module ZELMARK  at address 0201:0003";
        const std::string text = TranscriptSink::screenText(console.screen());
        EXPECT_TRUE(text.ends_with("before the report\n" + line + "\n")) << text;
    }
}

class TranscriptPipe : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(fds_), 0);
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    }
    void TearDown() override {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    std::string drain() {
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
        return out;
    }
    int fds_[2];
};

TEST_F(TranscriptPipe, KeepsEachScreenBeforeItsClearAndTheLastAtTheEnd) {
    TranscriptSink sink(fds_[1]);
    sink.beforeClear(screenWith({}));  // the start-up clear: nothing shown yet
    sink.present(screenWith({{1, "Title"}}));
    sink.beforeClear(screenWith({{1, "Title"}, {2, "more"}}));
    sink.present(screenWith({}));
    sink.present(screenWith({{5, "Last words"}}));
    sink.finish();
    const std::string out = drain();
    EXPECT_EQ(out, "Title\nmore\n\f\n\n\n\n\nLast words\n");
    EXPECT_EQ(out.find('\x1b'), std::string::npos);
}

TEST_F(TranscriptPipe, FinishRightAfterAClearAddsNothing) {
    TranscriptSink sink(fds_[1]);
    sink.present(screenWith({{1, "Only"}}));
    sink.beforeClear(screenWith({{1, "Only"}}));
    sink.finish();
    EXPECT_EQ(drain(), "Only\n");
}

// A signal ends the program from another thread while the game goes on for
// a moment: the last screen written is the one it finished with.
TEST_F(TranscriptPipe, NothingIsWrittenAfterFinish) {
    TranscriptSink sink(fds_[1]);
    sink.present(screenWith({{1, "Last"}}));
    sink.finish();
    sink.present(screenWith({{1, "Later"}}));
    sink.beforeClear(screenWith({{1, "Later"}}));
    sink.finish();
    EXPECT_EQ(drain(), "Last\n");
}

}  // namespace
}  // namespace lumavorn
