/*
 * Drives Keyboard from both sides, mostly on one thread: a test presses keys or streams bytes,
 * then calls runPendingTraps as a step boundary and compares the actions that ran with the keys
 * left in the buffer. The fixture sets up nine traps whose actions log their numbers, while the
 * plain tests build a bare Keyboard and enable just what they need. Later tests cover the waits,
 * using a second thread or a sleeper that stands in for a single-threaded front end.
 */
#include "console/keyboard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "console/messages.h"
#include "support/console.h"

namespace lumavorn {
namespace {

namespace keys = testing::keys;
using namespace std::chrono_literals;

constexpr std::uint8_t kNumLock = mods::NumLock;
constexpr std::uint8_t kCapsLock = mods::CapsLock;

// The game's nine traps, registered the way the hot keys are; every action
// records its trap number.
class HotKeyTraps : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each definition is a modifier byte followed by a make code: 0x44 is Ctrl 0x04 plus
        // CapsLock 0x40, so 15 and 17 share make code 0x30 and differ in CapsLock only. Traps 1, 2
        // and 3 are built in and need no definition.
        const std::vector<std::pair<int, std::string>> definitions = {
            {15, "\x04\x30"}, {16, "\x04\x21"}, {17, "\x44\x30"},
            {18, "\x44\x21"}, {19, "\x04\x1F"}, {20, "\x44\x1F"}};
        for (const auto& [number, definition] : definitions) {
            keyboard.defineTrapKey(number, definition);
        }
        for (int number : {15, 16, 17, 18, 1, 2, 3, 19, 20}) keyboard.enableTrap(number);
        for (int number : {15, 16, 17, 18, 19, 20, 1, 2, 3}) {
            keyboard.bindTrap(number, [this, number] { ran.push_back(number); });
        }
    }

    std::vector<KeyPress> buffered() {
        std::vector<KeyPress> keys;
        KeyPress key;
        while (keyboard.takeKey(key) == Keyboard::Next::Key) keys.push_back(key);
        return keys;
    }

    Keyboard keyboard;
    std::vector<int> ran;
};

struct Recognition {
    const char* name;
    KeyPress key;
    int trap;  // 0: ordinary input
};

class TrapRecognition : public HotKeyTraps, public ::testing::WithParamInterface<Recognition> {};

TEST_P(TrapRecognition, FiresTheTrapOrPassesTheKeyOn) {
    const Recognition& c = GetParam();
    keyboard.keyPressed(c.key);
    keyboard.runPendingTraps();
    if (c.trap == 0) {
        EXPECT_TRUE(ran.empty());
        EXPECT_EQ(buffered(), std::vector<KeyPress>{c.key});
    } else {
        EXPECT_EQ(ran, std::vector<int>{c.trap});
        EXPECT_TRUE(buffered().empty()) << "a trapped key must be withheld";
    }
}

// Game traps compare the modifiers exactly. Ctrl with NumLock is 0x24 and matches neither 0x04 nor
// 0x44; with both locks it is 0x64, with Shift 0x07. Bit 0x10 is masked out first, so 0x14 still
// equals 0x04. Function keys skip this comparison and fire under a mix of modifiers, but the
// extended prefix makes builtInTrap return 0 for F1.
INSTANTIATE_TEST_SUITE_P(
    GameTraps, TrapRecognition,
    ::testing::Values(
        Recognition{"CtrlB", keys::ctrl('b'), 15},
        Recognition{"CtrlBCapsLock", keys::ctrl('b', kCapsLock), 17},
        Recognition{"CtrlBNumLock", keys::ctrl('b', kNumLock), 0},
        Recognition{"CtrlBNumAndCapsLock", keys::ctrl('b', kNumLock | kCapsLock), 0},
        Recognition{"CtrlShiftB", keys::ctrl('b', mods::Shift), 0},
        Recognition{"CtrlAltB", keys::ctrl('b', mods::Alt), 0},
        Recognition{"CtrlBScrollLockBitIgnored", keys::ctrl('b', 0x10), 15},
        Recognition{"CtrlBExtendedPrefix", keys::ctrl('b', mods::Extended), 0},
        Recognition{"CtrlF", keys::ctrl('f'), 16},
        Recognition{"CtrlFCapsLock", keys::ctrl('f', kCapsLock), 18},
        Recognition{"CtrlFNumLock", keys::ctrl('f', kNumLock), 0},
        Recognition{"CtrlFShift", keys::ctrl('f', mods::Shift), 0},
        Recognition{"CtrlS", keys::ctrl('s'), 19},
        Recognition{"CtrlSCapsLock", keys::ctrl('s', kCapsLock), 20},
        Recognition{"CtrlSNumLock", keys::ctrl('s', kNumLock), 0},
        Recognition{"CtrlSAlt", keys::ctrl('s', mods::Alt), 0},
        Recognition{"LetterB", keys::typed('b'), 0}, Recognition{"F1", keys::function(1), 1},
        Recognition{"F1EveryModifier",
                    keys::function(1, mods::Shift | mods::Ctrl | mods::Alt | kNumLock | kCapsLock),
                    1},
        Recognition{"F2Alt", keys::function(2, mods::Alt), 2},
        Recognition{"F2CapsLock", keys::function(2, kCapsLock), 2},
        Recognition{"F3Ctrl", keys::function(3, mods::Ctrl), 3},
        Recognition{"F3ShiftNumLock", keys::function(3, mods::Shift | kNumLock), 3},
        Recognition{"F1WithExtendedPrefixIsNoFunctionKey", keys::extended(scan::F1), 0},
        Recognition{"F4NotSwitchedOn", keys::function(4), 0},
        Recognition{"KeypadUpNotSwitchedOn", keys::plain(scan::Up), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A pending mark is a flag, not a count, so five presses collapse into one run and the second
// boundary has nothing to do.
TEST_F(HotKeyTraps, FivePressesBeforeABoundaryRunTheActionOnce) {
    for (int i = 0; i < 5; ++i) keyboard.keyPressed(keys::function(1));
    keyboard.runPendingTraps();
    keyboard.runPendingTraps();
    EXPECT_EQ(ran, std::vector<int>{1});
}

TEST_F(HotKeyTraps, FivePressesWithBoundariesBetweenRunItFiveTimes) {
    for (int i = 0; i < 5; ++i) {
        keyboard.keyPressed(keys::function(1));
        keyboard.runPendingTraps();
    }
    EXPECT_EQ(ran, std::vector<int>(5, 1));
}

// Ctrl+B comes first, yet trap 1 runs before 15, since the table is walked from slot 1 upwards.
TEST_F(HotKeyTraps, TwoTrapsAtOneBoundaryRunInNumberOrder) {
    keyboard.keyPressed(keys::ctrl('b'));
    keyboard.keyPressed(keys::function(1));
    keyboard.runPendingTraps();
    EXPECT_EQ(ran, (std::vector<int>{1, 15}));
}

// The mark is cleared before the action runs, so the two presses made inside it set it once more.
// The walk has already passed slot 1, which leaves that mark for the second boundary; the third
// finds none, so the count stays at 2.
TEST_F(HotKeyTraps, PressDuringItsOwnActionRunsItOnceMoreAtTheNextBoundary) {
    int runs = 0;
    keyboard.bindTrap(1, [&] {
        ++runs;
        if (runs == 1) {
            keyboard.keyPressed(keys::function(1));
            keyboard.keyPressed(keys::function(1));
        }
    });
    keyboard.keyPressed(keys::function(1));
    keyboard.runPendingTraps();
    EXPECT_EQ(runs, 1);
    keyboard.runPendingTraps();
    EXPECT_EQ(runs, 2);
    keyboard.runPendingTraps();
    EXPECT_EQ(runs, 2);
}

// F2 is already pending when the first action calls runPendingTraps, but the running flag makes
// that inner call return at once. F2 runs only when the outer walk gets to slot 2, after the first
// action has ended.
TEST_F(HotKeyTraps, NestedBoundaryInsideAnActionRunsNothing) {
    std::vector<std::string> log;
    keyboard.bindTrap(1, [&] {
        log.push_back("F1 start");
        keyboard.runPendingTraps();
        log.push_back("F1 end");
    });
    keyboard.bindTrap(2, [&] { log.push_back("F2"); });
    keyboard.keyPressed(keys::function(1));
    keyboard.keyPressed(keys::function(2));
    keyboard.runPendingTraps();
    EXPECT_EQ(log, (std::vector<std::string>{"F1 start", "F1 end", "F2"}));
}

// The exception passes through both guards in keyboard.cpp: one clears the held mark, the other
// the running flag. Were either left set, the second press would not run its action.
TEST_F(HotKeyTraps, ActionThatFailsLeavesTheTrapUsable) {
    keyboard.bindTrap(1, [] {
        throw FatalError{"Illegal function call", FailureModule::Music, 1};
    });
    keyboard.keyPressed(keys::function(1));
    EXPECT_THROW(keyboard.runPendingTraps(), FatalError);
    keyboard.bindTrap(1, [this] { ran.push_back(1); });
    keyboard.keyPressed(keys::function(1));
    keyboard.runPendingTraps();
    EXPECT_EQ(ran, std::vector<int>{1});
}

// The due action runs before the exception, so the break does not cost the F2 press its turn.
TEST_F(HotKeyTraps, BreakIsWithheldAndHonouredAfterTheDueActions) {
    keyboard.keyPressed(keys::function(2));
    keyboard.keyPressed(keys::CtrlBreak);
    EXPECT_TRUE(keyboard.breakNoted());
    EXPECT_THROW(keyboard.runPendingTraps(), BreakRequested);
    EXPECT_EQ(ran, std::vector<int>{2});
    EXPECT_TRUE(buffered().empty());
}

TEST_F(HotKeyTraps, BreakKeyNeedsCtrlWithoutAlt) {
    const std::vector<KeyPress> notBreaks = {
        keys::plain(scan::ScrollLockBreak),
        keys::plain(scan::ScrollLockBreak, mods::Ctrl | mods::Alt)};
    for (const KeyPress& key : notBreaks) keyboard.keyPressed(key);
    EXPECT_FALSE(keyboard.breakNoted());
    EXPECT_NO_THROW(keyboard.runPendingTraps());
    EXPECT_EQ(buffered(), notBreaks);
}

// The first boundary finds a mark with no action, leaves it in place and keeps the attention flag
// set; bindTrap raises the flag as well, and the next boundary runs the action.
TEST(Traps, PressBeforeTheBindingIsDueAtTheNextBoundary) {
    Keyboard keyboard;
    keyboard.enableTrap(5);
    keyboard.keyPressed(keys::function(5));
    keyboard.runPendingTraps();  // nothing bound yet: stays pending
    int runs = 0;
    keyboard.bindTrap(5, [&] { ++runs; });
    keyboard.runPendingTraps();
    EXPECT_EQ(runs, 1);
}

TEST(Traps, ShiftInADefinitionStandsForEitherShift) {
    Keyboard keyboard;
    keyboard.defineTrapKey(21, "\x01\x1E");  // right Shift + A
    keyboard.enableTrap(21);
    int runs = 0;
    keyboard.bindTrap(21, [&] { ++runs; });
    keyboard.keyPressed({0x1E, 'A', mods::Shift});
    keyboard.runPendingTraps();
    EXPECT_EQ(runs, 1);
}

// The numbers do not run on from F10: F11 and F12 have 30 and 31, and the cursor keys take 11 to
// 14 in the order Up, Left, Right, Down. A new Keyboard per case keeps the other traps disabled.
TEST(Traps, BuiltInKeysFireTheirOwnNumbers) {
    const std::vector<std::pair<KeyPress, int>> cases = {
        {keys::function(10), 10},     {keys::function(11), 30},      {keys::function(12), 31},
        {keys::plain(scan::Up), 11},  {keys::plain(scan::Left), 12}, {keys::plain(scan::Right), 13},
        {keys::plain(scan::Down), 14}};
    for (const auto& [key, number] : cases) {
        Keyboard keyboard;
        keyboard.enableTrap(number);
        int runs = 0;
        keyboard.bindTrap(number, [&] { ++runs; });
        keyboard.keyPressed(key);
        keyboard.runPendingTraps();
        EXPECT_EQ(runs, 1) << "trap " << number;
    }
}

TEST(Traps, GreyCursorKeysAreNotTheKeypadTraps) {
    Keyboard keyboard;
    keyboard.enableTrap(12);
    keyboard.bindTrap(12, [] { FAIL() << "grey Left fired the keypad trap"; });
    keyboard.keyPressed(keys::Left);
    keyboard.runPendingTraps();
    KeyPress key;
    ASSERT_EQ(keyboard.takeKey(key), Keyboard::Next::Key);
    EXPECT_EQ(key, keys::Left);
}

TEST(Traps, OutOfRangeCallsAreIllegalFunctionCalls) {
    Keyboard keyboard;
    // The numbers sit outside the accepted ranges: 14 and 26 around the definable 15 to 25, and 0,
    // 26, 27, 29 and 32 around 1 to 25 and 30 to 31. The three-byte definition gives its length,
    // because a plain literal would stop at the zero byte and pass as two.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"define 14", [&] { keyboard.defineTrapKey(14, "\x04\x30"); }},
        {"define 26", [&] { keyboard.defineTrapKey(26, "\x04\x30"); }},
        {"define one byte", [&] { keyboard.defineTrapKey(15, "\x04"); }},
        {"define three bytes", [&] { keyboard.defineTrapKey(15, std::string("\x04\x30\x00", 3)); }},
        {"enable 0", [&] { keyboard.enableTrap(0); }},
        {"enable 26", [&] { keyboard.enableTrap(26); }},
        {"enable 29", [&] { keyboard.enableTrap(29); }},
        {"enable 32", [&] { keyboard.enableTrap(32); }},
        {"bind 0", [&] { keyboard.bindTrap(0, [] {}); }},
        {"bind 27", [&] { keyboard.bindTrap(27, [] {}); }},
    };
    for (const auto& [name, call] : calls) {
        try {
            call();
            ADD_FAILURE() << name << " accepted";
        } catch (const FatalError& error) {
            EXPECT_EQ(error.message, messages::IllegalFunctionCall) << name;
            EXPECT_EQ(error.module, FailureModule::Keyboard) << name;
        }
    }
    EXPECT_NO_THROW(keyboard.enableTrap(30));
    EXPECT_NO_THROW(keyboard.bindTrap(31, [] {}));
    // Modifier byte 0 is a valid definition, a key with no modifier held; the explicit length
    // keeps the leading zero from making the string empty.
    EXPECT_NO_THROW(keyboard.defineTrapKey(25, std::string("\x00\x10", 2)));
}

TEST(KeyBuffer, KeepsTypeAheadInOrderAndDropsBeyondItsSize) {
    Keyboard keyboard;
    // Codes count up from 0 and wrap at 256. The first key out must carry 0; had the oldest ten
    // been dropped instead of the newest, it would carry 10.
    for (std::size_t i = 0; i < Keyboard::kTypeAhead + 10; ++i) {
        keyboard.keyPressed({0x1E, static_cast<int>(i % 256), 0});
    }
    KeyPress key;
    for (std::size_t i = 0; i < Keyboard::kTypeAhead; ++i) {
        ASSERT_EQ(keyboard.takeKey(key), Keyboard::Next::Key);
        ASSERT_EQ(key.charCode, static_cast<int>(i % 256));
    }
    EXPECT_EQ(keyboard.takeKey(key), Keyboard::Next::Empty);
}

TEST(KeyBuffer, DiscardTypeAheadEmptiesIt) {
    Keyboard keyboard;
    keyboard.keyPressed(keys::typed('a'));
    keyboard.discardTypeAhead();
    KeyPress key;
    EXPECT_EQ(keyboard.takeKey(key), Keyboard::Next::Empty);
}

TEST(KeyBuffer, WithTrapsOffEveryKeyIsBufferedAsItIs) {
    Keyboard keyboard;
    keyboard.enableTrap(1);
    keyboard.setTrapsActive(false);
    keyboard.keyPressed(keys::function(1));
    keyboard.keyPressed(keys::CtrlBreak);
    EXPECT_FALSE(keyboard.breakNoted());
    KeyPress key;
    ASSERT_EQ(keyboard.takeKey(key), Keyboard::Next::Key);
    EXPECT_EQ(key, keys::function(1));
    ASSERT_EQ(keyboard.takeKey(key), Keyboard::Next::Key);
    EXPECT_EQ(key, keys::CtrlBreak);
}

TEST(StreamInput, BytesBecomeKeysAndTheKeyboardOnlySuppliesTraps) {
    Keyboard keyboard;
    keyboard.enableTrap(1);
    keyboard.setStreamInput(true);
    keyboard.keyPressed(keys::typed('k'));  // typed on the keyboard: not input
    keyboard.keyPressed(keys::function(1));
    // Byte 13 becomes Enter and byte 2 becomes Ctrl+B, the second letter. Streamed bytes go
    // straight to the buffer, so a control code among them cannot fire a trap.
    for (char c : std::string("aZ\r\x02")) keyboard.streamByte(static_cast<std::uint8_t>(c));
    keyboard.streamEnded();
    const std::vector<KeyPress> expected = {
        {0x1E, 'a', 0}, {0x2C, 'Z', mods::Shift}, {scan::Enter, 13, 0}, {scan::B, 2, mods::Ctrl}};
    for (const KeyPress& want : expected) {
        KeyPress key;
        ASSERT_EQ(keyboard.takeKey(key), Keyboard::Next::Key);
        EXPECT_EQ(key, want);
    }
    KeyPress key;
    // Ended appears only after the four keys are out. The F1 press made before them is still
    // pending and runs once bound.
    EXPECT_EQ(keyboard.takeKey(key), Keyboard::Next::Ended);
    int runs = 0;
    keyboard.bindTrap(1, [&] { ++runs; });
    keyboard.runPendingTraps();
    EXPECT_EQ(runs, 1);
}

TEST(StreamInput, StreamedBytesAreNeverLostWhileTheFlowIsSlow) {
    Keyboard keyboard;
    // Three times 4096 is 12288 bytes, far more than the backlog of 256 holds at once. Codes
    // repeat after 251, which does not divide 256, so losing a whole backlog would shift the next
    // code by 5 and show.
    constexpr int kBytes = 3 * static_cast<int>(Keyboard::kTypeAhead);
    std::thread reader([&] {
        for (int i = 0; i < kBytes; ++i) keyboard.streamByte(static_cast<std::uint8_t>(i % 251));
        keyboard.streamEnded();
    });
    int received = 0;
    KeyPress key;
    for (;;) {
        // Read before the take: a byte that arrives after an Empty result has then already moved
        // the serial, and the wait returns at once.
        const std::uint64_t seen = keyboard.activity();
        const Keyboard::Next next = keyboard.takeKey(key);
        if (next == Keyboard::Next::Ended) break;
        if (next == Keyboard::Next::Empty) {
            keyboard.waitForActivity(seen, 1s);
            continue;
        }
        ASSERT_EQ(key.charCode, received % 251);
        ++received;
    }
    reader.join();
    EXPECT_EQ(received, kBytes);
}

TEST(StreamInput, ShutDownReleasesABlockedReader) {
    Keyboard keyboard;
    auto reader = std::async(std::launch::async, [&] {
        // The bound is inclusive, so 257 bytes are sent: 256 fill the backlog and the last one
        // blocks.
        for (std::size_t i = 0; i <= Keyboard::kStreamBacklog; ++i) keyboard.streamByte('x');
    });
    // Each buffered byte moves the serial by one, so 256 means the backlog is full. The short
    // timeout covers a serial that reaches 256 between the loop test and the wait.
    while (keyboard.activity() < Keyboard::kStreamBacklog) {
        keyboard.waitForActivity(keyboard.activity(), 100ms);
    }
    keyboard.shutDown();
    ASSERT_EQ(reader.wait_for(10s), std::future_status::ready);
    keyboard.keyPressed(keys::typed('k'));  // too late: not taken any more
    std::size_t taken = 0;
    KeyPress key;
    while (keyboard.takeKey(key) == Keyboard::Next::Key) {
        EXPECT_EQ(key.charCode, 'x');
        ++taken;
    }
    // The blocked byte is dropped on shutdown and the late key refused, which leaves exactly the
    // backlog.
    EXPECT_EQ(taken, Keyboard::kStreamBacklog);
}

TEST(Activity, ChangesWithEveryEventAndHasNewsSaysWhy) {
    Keyboard keyboard;
    keyboard.enableTrap(1);
    EXPECT_FALSE(keyboard.hasNews());
    std::uint64_t seen = keyboard.activity();
    keyboard.keyPressed(keys::function(1));  // pending, but no action bound: nothing due
    // The serial moves for a mark that cannot run yet, while hasNews stays false until there is an
    // action to run.
    EXPECT_NE(keyboard.activity(), seen);
    EXPECT_FALSE(keyboard.hasNews());
    keyboard.bindTrap(1, [] {});
    EXPECT_TRUE(keyboard.hasNews());
    keyboard.runPendingTraps();
    EXPECT_FALSE(keyboard.hasNews());
    seen = keyboard.activity();
    keyboard.wake();
    EXPECT_NE(keyboard.activity(), seen);
    keyboard.keyPressed(keys::typed('a'));
    EXPECT_TRUE(keyboard.hasNews());
}

// One thread (a browser page): the flow gives way through the sleeper, the
// keys come in while it sleeps, and the wait ends at the first of them.
TEST(Activity, OneThreadWaitsThroughTheSleeperUntilAKeyComes) {
    Keyboard keyboard;
    std::vector<std::chrono::milliseconds> asked;
    // This sleeper returns twice with nothing new, so the wait has to call it again with the time
    // left. The third call presses a key from inside, which works because the keyboard's mutex is
    // not held during the sleep.
    keyboard.setSleeper([&](std::chrono::milliseconds upTo) {
        asked.push_back(upTo);
        if (asked.size() == 3) keyboard.keyPressed(keys::typed('w'));
    });
    keyboard.waitForActivity(keyboard.activity(), 10s);
    ASSERT_EQ(asked.size(), 3u);
    for (auto upTo : asked) {
        EXPECT_GT(upTo.count(), 0);
        EXPECT_LE(upTo, 10s);
    }
    KeyPress key;
    ASSERT_EQ(keyboard.takeKey(key), Keyboard::Next::Key);
    EXPECT_EQ(key.charCode, 'w');
}

TEST(Activity, OneThreadWaitEndsAtItsTimeoutWhenNothingComes) {
    Keyboard keyboard;
    std::chrono::milliseconds slept{0};
    keyboard.setSleeper([&](std::chrono::milliseconds upTo) {
        EXPECT_LE(upTo, 40ms);
        std::this_thread::sleep_for(upTo);
        slept += upTo;
    });
    keyboard.waitForActivity(keyboard.activity(), 40ms);
    EXPECT_GE(slept, 40ms);
}

// The time left is read from the front end's clock, which here moves only
// while the flow sleeps, a tenth of a second at a time.
TEST(Activity, OneThreadWaitKeepsTimeByTheGivenClock) {
    Keyboard keyboard;
    // Time starts at a fixed point and advances 100 ms per sleep, so the remainders are 300, 200
    // and 100 ms; at 0 the wait returns without another sleep.
    std::chrono::steady_clock::time_point now{};
    std::vector<std::chrono::milliseconds> asked;
    keyboard.setSleeper(
        [&](std::chrono::milliseconds upTo) {
            asked.push_back(upTo);
            now += 100ms;
        },
        [&] { return now; });
    keyboard.waitForActivity(keyboard.activity(), 300ms);
    EXPECT_EQ(asked, (std::vector<std::chrono::milliseconds>{300ms, 200ms, 100ms}));
}

TEST(Activity, AWaiterWakesOnAKeyFromAnotherThread) {
    Keyboard keyboard;
    const std::uint64_t seen = keyboard.activity();
    std::thread detector([&] { keyboard.keyPressed(keys::typed('q')); });
    while (keyboard.activity() == seen) keyboard.waitForActivity(seen, 10s);
    detector.join();
    KeyPress key;
    ASSERT_EQ(keyboard.takeKey(key), Keyboard::Next::Key);
    EXPECT_EQ(key.charCode, 'q');
}

// The detector and the flow at once: every ordinary key arrives, trapped keys
// never enter the buffer, and each action runs in the flow.
TEST_F(HotKeyTraps, DetectorAndFlowRunTogether) {
    // 2000 ordinary keys stay below the type-ahead limit of 4096, so none can be dropped however
    // far the flow falls behind.
    constexpr int kPresses = 2000;
    std::atomic<bool> done{false};
    std::thread detector([&] {
        for (int i = 0; i < kPresses; ++i) {
            keyboard.keyPressed(keys::typed('a'));
            keyboard.keyPressed(keys::function(1));
        }
        done = true;
        keyboard.wake();
    });
    int received = 0;
    KeyPress key;
    while (!done || received < kPresses) {
        const std::uint64_t seen = keyboard.activity();
        keyboard.runPendingTraps();
        if (keyboard.takeKey(key) == Keyboard::Next::Key) {
            ASSERT_EQ(key.charCode, 'a');
            ++received;
        } else if (!done) {
            keyboard.waitForActivity(seen, 1s);
        }
    }
    detector.join();
    // Picks up an F1 mark left after the last boundary in the loop. Presses between two boundaries
    // merge, hence a range of 1 to 2000 runs and not a fixed count.
    keyboard.runPendingTraps();
    EXPECT_EQ(received, kPresses);
    EXPECT_GE(ran.size(), 1U);
    EXPECT_LE(ran.size(), static_cast<std::size_t>(kPresses));
}

}  // namespace
}  // namespace lumavorn
