/*
 * Checks single wait passes: a break, already noted or sent by a second thread, comes out of the
 * pass as an exception, while a bound hot key is only left pending until its traps are run.
 */
#include "pc/keyboard_wait_host.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console/program_end.h"

namespace lumavorn {
namespace {

using namespace std::chrono_literals;

const KeyPress kCtrlBreak{scan::ScrollLockBreak, -1, mods::Ctrl};

TEST(KeyboardWaitHost, ABreakNotedBeforeOrDuringTheWaitEndsIt) {
    Keyboard keyboard;
    KeyboardWaitHost host(keyboard);
    keyboard.keyPressed(kCtrlBreak);
    EXPECT_THROW(host.waitPass(1ms), BreakRequested);

    // Noted while asleep: the wait ends long before its minute is up.
    std::thread presser([&] {
        std::this_thread::sleep_for(20ms);
        keyboard.keyPressed(kCtrlBreak);
    });
    const auto began = std::chrono::steady_clock::now();
    EXPECT_THROW(host.waitPass(60s), BreakRequested);
    // The thread is joined before the time is checked, as destroying a joinable std::thread ends
    // the program. The 30 s bound leaves slack for a slow machine.
    presser.join();
    EXPECT_LT(std::chrono::steady_clock::now() - began, 30s);
}

TEST(KeyboardWaitHost, HotKeyActionsWaitUntilTheMusicCallReturns) {
    Keyboard keyboard;
    KeyboardWaitHost host(keyboard);
    int ran = 0;
    keyboard.bindTrap(1, [&] { ++ran; });
    keyboard.enableTrap(1);
    keyboard.keyPressed(KeyPress{scan::F1, -1, 0});
    host.waitPass(1ms);
    EXPECT_EQ(ran, 0);
    keyboard.runPendingTraps();
    EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace lumavorn
