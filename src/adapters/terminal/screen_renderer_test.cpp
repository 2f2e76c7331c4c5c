/*
 * Points a ScreenRenderer at a pipe and judges it by the bytes that come out, either searched as
 * text or fed to a MiniTerminal that is then asked what it shows. The fixture opens a new pipe for
 * each of its tests, and drain() empties it, so a second drain() returns only what was written
 * since the first. Where present() has to wait for a larger terminal, it runs in a std::async task
 * while the test thread calls resized() or release().
 */
#include "terminal/screen_renderer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <future>
#include <string>

#include "support/mini_terminal.h"

namespace lumavorn {
namespace {

using namespace std::chrono_literals;

// Generous: only a broken wake-up takes this long.
constexpr auto kPatience = 20s;

// The renderer writing into a pipe; what it wrote is read back as a whole.
class PipeOutput : public ::testing::Test {
  protected:
    // The read end is non-blocking so that drain() stops at an empty pipe instead of waiting. The
    // pipe is enlarged to 1 MiB because nobody reads while the renderer writes: output that did
    // not fit would block the test.
    void SetUp() override {
        ASSERT_EQ(::pipe2(fds_, O_CLOEXEC), 0);
        ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
        ::fcntl(fds_[1], F_SETPIPE_SZ, 1 << 20);
    }
    void TearDown() override {
        for (int fd : fds_) {
            if (fd >= 0) ::close(fd);
        }
    }
    // The loop ends on -1 (empty, the write end still open) as well as on 0.
    std::string drain() {
        std::string out;
        char buffer[4096];
        for (ssize_t n; (n = ::read(fds_[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
        return out;
    }
    int writeEnd() const { return fds_[1]; }
    void closeReadEnd() {
        ::close(fds_[0]);
        // Keeps TearDown() from closing the same number a second time.
        fds_[0] = -1;
    }

    int fds_[2] = {-1, -1};
};

// A blank screen with text on row 3 from column 1, so "Hello" has its H in column 1 and its o in
// column 5. Nothing here wraps, so the text must fit the row.
Screen withText(std::string_view text) {
    Screen screen;
    screen.cells.fill(Cell{' ', 0x02});
    int column = 1;
    for (char ch : text) screen.at(3, column++) = Cell{static_cast<std::uint8_t>(ch), 0x02};
    return screen;
}

TEST_F(PipeOutput, TooSmallTerminalShowsTheNoticeAndHoldsTheGameUntilEnlarged) {
    ScreenRenderer renderer(writeEnd());
    renderer.start();
    // resized() takes rows first, while the notice names columns first: (20, 60) reads "60 x 20".
    renderer.resized(20, 60);
    EXPECT_NE(drain().find("this one is 60 x 20. Please enlarge it."), std::string::npos);

    auto shown = std::async(std::launch::async, [&] { renderer.present(withText("Hello")); });
    EXPECT_EQ(shown.wait_for(100ms), std::future_status::timeout) << "present did not wait";
    renderer.resized(24, 80);  // still one row short
    EXPECT_EQ(shown.wait_for(100ms), std::future_status::timeout);
    // The notice fills row 1 exactly, with "is 80" ending in column 80. The space before "x 24"
    // falls on the line break, so the comparison puts it back.
    testing::MiniTerminal notice(24, 80);
    notice.feed(drain());
    EXPECT_EQ(notice.rowText(1) + ' ' + notice.rowText(2),
              "Luma Vorn Trivia needs a terminal of at least 80 x 25 characters; this one is 80 "
              "x 24. Please enlarge it.");

    // Exactly the smallest size that is enough. Waiting for the future before drain() makes sure
    // the drawing has been written.
    renderer.resized(25, 80);
    ASSERT_EQ(shown.wait_for(kPatience), std::future_status::ready);
    testing::MiniTerminal term(kRows, kColumns);
    term.feed(drain());
    EXPECT_TRUE(term.errors().empty());
    EXPECT_EQ(term.at(3, 1).ch, U'H');
    EXPECT_EQ(term.at(3, 5).ch, U'o');
}

TEST_F(PipeOutput, ReleaseEndsTheWaitWithoutDrawing) {
    ScreenRenderer renderer(writeEnd());
    renderer.resized(10, 40);
    drain();
    auto shown = std::async(std::launch::async, [&] { renderer.present(withText("Hidden")); });
    // This may run before or after the task starts to wait; present() has to return without
    // drawing in either order.
    renderer.release();
    ASSERT_EQ(shown.wait_for(kPatience), std::future_status::ready);
    EXPECT_EQ(drain().find("Hidden"), std::string::npos);
}

TEST_F(PipeOutput, EachPresentIsOneWriteOfOnlyTheChanges) {
    ScreenRenderer renderer(writeEnd());
    renderer.start();
    renderer.present(withText("Hello"));
    const std::string first = drain();
    renderer.present(withText("Hello"));
    EXPECT_EQ(drain(), "");
    // "Hello" and "Help!" share their first three letters, so only columns 4 and 5 differ. The
    // limit of 12 bytes leaves no room for a redrawn screen.
    renderer.present(withText("Help!"));
    const std::string change = drain();
    EXPECT_NE(change.find("p!"), std::string::npos);
    EXPECT_LT(change.size(), 12u);
    EXPECT_EQ(renderer.bytesWritten(), first.size() + change.size());
}

TEST_F(PipeOutput, BellAndFinishLeaveTheTerminalUsable) {
    ScreenRenderer renderer(writeEnd());
    renderer.start();
    Screen screen = withText("Bye");
    screen.cursorRow = 4;
    screen.cursorColumn = 1;
    renderer.present(screen);
    renderer.bell();
    renderer.finish();
    testing::MiniTerminal term(kRows, kColumns);
    // One fresh terminal replays everything from start() to finish(), so the visible cursor shows
    // that finish() undid the hiding done at the start.
    term.feed(drain());
    EXPECT_TRUE(term.errors().empty());
    EXPECT_EQ(term.bells(), 1);
    EXPECT_EQ(term.at(3, 1).ch, U'B');
    EXPECT_EQ(term.row(), 4);
    EXPECT_EQ(term.column(), 1);
    EXPECT_TRUE(term.cursorVisible());
}

// A signal ends the program from the key detector's thread while the game
// may still be drawing: once finished, nothing may undo the restored terminal.
TEST_F(PipeOutput, NothingIsDrawnAfterFinish) {
    ScreenRenderer renderer(writeEnd());
    renderer.start();
    renderer.present(withText("Last"));
    renderer.finish();
    drain();
    // Differs from the last screen in text and cursor shape, so drawing it would produce bytes.
    // The 10 x 40 size further down would bring up the notice.
    Screen later = withText("Later");
    later.cursorShape = CursorShape::Underline;
    renderer.present(later);
    renderer.bell();
    renderer.redraw();
    renderer.resized(kRows, kColumns);
    renderer.resized(10, 40);
    EXPECT_EQ(drain(), "");
}

TEST_F(PipeOutput, ALostReaderOnlyDropsOutput) {
    // By default SIGPIPE would kill the test process at the first write after the reader has gone.
    // The old handling is put back at the end.
    struct sigaction ignore {
    }, old{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old);
    ScreenRenderer renderer(writeEnd());
    renderer.start();
    // Taken after start(), whose output still had a reader; bytes of failed writes must not be
    // added to it.
    const std::uint64_t before = renderer.bytesWritten();
    closeReadEnd();
    renderer.present(withText("nobody reads this"));
    renderer.bell();
    renderer.redraw();
    renderer.finish();
    EXPECT_EQ(renderer.bytesWritten(), before);
    ::sigaction(SIGPIPE, &old, nullptr);
}

TEST(ScreenRendererFd, AClosedDescriptorOnlyDropsOutput) {
    ScreenRenderer renderer(-1);
    renderer.start();
    renderer.present(withText("x"));
    renderer.finish();
    EXPECT_EQ(renderer.bytesWritten(), 0u);
}

}  // namespace
}  // namespace lumavorn
