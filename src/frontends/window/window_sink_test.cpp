// The hand-over of screens from the game flow's thread to the window's.
#include "window/window_sink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace lumavorn {
namespace {

using namespace std::chrono_literals;

Screen screenWith(std::uint8_t ch) {
    Screen screen;
    screen.at(1, 1).ch = ch;
    return screen;
}

// wakes stands before sink so that the counter exists for as long as the callback that raises it.
struct SinkRig {
    std::atomic<int> wakes{0};
    WindowSink sink{[this] { ++wakes; }};
};

TEST(WindowSinkTest, WakesTheWindowOncePerCollectionAndHandsOverTheLatestScreen) {
    SinkRig rig;
    EXPECT_FALSE(rig.sink.take().has_value());
    rig.sink.present(screenWith('a'));
    rig.sink.present(screenWith('b'));
    EXPECT_EQ(rig.wakes, 1);  // the window has not collected the first one yet
    const auto taken = rig.sink.take();
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->at(1, 1).ch, 'b');
    EXPECT_FALSE(rig.sink.take().has_value());
    rig.sink.present(screenWith('c'));
    EXPECT_EQ(rig.wakes, 2);
}

// The take() before closing clears the pending wake, so a count still at 1 shows that close()
// stopped the second present, not an uncollected first one.
TEST(WindowSinkTest, AfterClosingNothingIsPassedOn) {
    SinkRig rig;
    rig.sink.present(screenWith('a'));
    rig.sink.take();
    rig.sink.close();
    rig.sink.present(screenWith('b'));
    rig.sink.bell();
    EXPECT_EQ(rig.wakes, 1);
    EXPECT_EQ(rig.sink.bellsRung(), 0);
    EXPECT_FALSE(rig.sink.take().has_value());
    EXPECT_EQ(rig.sink.latest().at(1, 1).ch, 'a');
}

TEST(WindowSinkTest, TheBellIsCounted) {
    SinkRig rig;
    rig.sink.bell();
    rig.sink.bell();
    EXPECT_EQ(rig.sink.bellsRung(), 2);
}

// Screens may be overwritten before the waiting thread sees them. 'z' is presented last and stays
// in place, so the wait succeeds whether it starts before or after the flow has finished.
TEST(WindowSinkTest, WaitingForAScreenReturnsWhenAnotherThreadPresentsIt) {
    SinkRig rig;
    std::thread flow([&] {
        for (std::uint8_t ch = 'a'; ch <= 'z'; ++ch) rig.sink.present(screenWith(ch));
    });
    const auto seen =
        rig.sink.waitFor([](const Screen& screen) { return screen.at(1, 1).ch == 'z'; }, 60s);
    // Joined before the assertion, which may return early: destroying a thread that is still
    // joinable terminates the program.
    flow.join();
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->at(1, 1).ch, 'z');
    // The latest screen stays at 'z', so this wait runs into its timeout.
    EXPECT_FALSE(rig.sink.waitFor([](const Screen& s) { return s.at(1, 1).ch == '!'; }, 1ms));
}

}  // namespace
}  // namespace lumavorn
