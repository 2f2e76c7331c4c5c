// The nine hot-key traps as the game registers them: which presses fire
// which action, what the actions do to the colours and the sound flag, and
// how presses before one step boundary add up.
#include "hotkeys/hot_keys.h"

#include <gtest/gtest.h>

#include "support/console.h"

namespace lumavorn::testing {
namespace {

struct HotKeyRig : ConsoleRig {
    HotKeyRig() {
        registerHotKeys(keyboard, console, state);
        console.setColours(2, 0, 0);
        state.foreground = 2;
        state.background = 0;
    }
    // A press, then the next step boundary of the game flow.
    void pressAndStep(const KeyPress& key) {
        keyboard.keyPressed(key);
        keyboard.runPendingTraps();
    }
    GameState state;
};

enum class Fires { Background, Foreground, Sound, Nothing };

struct Press {
    std::string name;
    KeyPress key;
    Fires fires;
};

void PrintTo(const Press& c, std::ostream* out) {
    *out << c.name;
}

class Recognition : public ::testing::TestWithParam<Press> {};

TEST_P(Recognition, ATrappedKeyRunsItsActionAndNeverReachesTheInput) {
    const Press& c = GetParam();
    HotKeyRig rig;
    rig.pressAndStep(c.key);

    EXPECT_EQ(rig.state.background, c.fires == Fires::Background ? 1 : 0);
    EXPECT_EQ(rig.state.foreground, c.fires == Fires::Foreground ? 3 : 2);
    EXPECT_EQ(rig.state.soundOn, c.fires == Fires::Sound ? 1 : 0);
    // A key that fires nothing is ordinary input; a trapped one is withheld.
    EXPECT_EQ(rig.console.pollKey().empty(), c.fires != Fires::Nothing);
}

constexpr std::uint8_t kCaps = mods::CapsLock;
constexpr std::uint8_t kNum = mods::NumLock;
constexpr std::uint8_t kScroll = 0x10;

INSTANTIATE_TEST_SUITE_P(
    Keys, Recognition,
    ::testing::Values(
        // F1-F3 fire whatever is held.
        Press{"F1", keys::function(1), Fires::Background},
        Press{"F2", keys::function(2), Fires::Foreground},
        Press{"F3", keys::function(3), Fires::Sound},
        Press{"ShiftF1", keys::function(1, mods::Shift), Fires::Background},
        Press{"CtrlF2", keys::function(2, mods::Ctrl), Fires::Foreground},
        Press{"AltF3", keys::function(3, mods::Alt), Fires::Sound},
        Press{"F1AllLocks", keys::function(1, kCaps | kNum | kScroll), Fires::Background},
        Press{"CtrlAltShiftF2", keys::function(2, mods::Ctrl | mods::Alt | mods::Shift),
              Fires::Foreground},
        Press{"F4", keys::function(4), Fires::Nothing},
        // The control keys fire with Ctrl alone, Caps Lock either way, Num Lock off.
        Press{"CtrlB", keys::ctrl('b'), Fires::Background},
        Press{"CtrlF", keys::ctrl('f'), Fires::Foreground},
        Press{"CtrlS", keys::ctrl('s'), Fires::Sound},
        Press{"CtrlBCaps", keys::ctrl('b', kCaps), Fires::Background},
        Press{"CtrlFCaps", keys::ctrl('f', kCaps), Fires::Foreground},
        Press{"CtrlSCaps", keys::ctrl('s', kCaps), Fires::Sound},
        Press{"CtrlBScrollLock", keys::ctrl('b', kScroll), Fires::Background},
        Press{"CtrlBNumLock", keys::ctrl('b', kNum), Fires::Nothing},
        Press{"CtrlFNumLock", keys::ctrl('f', kNum), Fires::Nothing},
        Press{"CtrlSNumLockCaps", keys::ctrl('s', kNum | kCaps), Fires::Nothing},
        Press{"CtrlShiftB", keys::ctrl('b', mods::LeftShift), Fires::Nothing},
        Press{"CtrlRightShiftS", keys::ctrl('s', mods::RightShift), Fires::Nothing},
        Press{"CtrlAltF", keys::ctrl('f', mods::Alt), Fires::Nothing},
        Press{"PlainB", keys::typed('b'), Fires::Nothing},
        Press{"ShiftS", keys::typed('S'), Fires::Nothing},
        Press{"CtrlC", keys::ctrl('c'), Fires::Nothing}),
    [](const auto& info) { return info.param.name; });

// Each step goes one colour on; after 15 comes 0, so sixteen presses end
// where they started. Backgrounds 8-15 show as 0-7 and the border follows.
TEST(Actions, SixteenStepsGoRoundEveryColourAndBack) {
    HotKeyRig rig;
    for (int press = 1; press <= 16; ++press) {
        SCOPED_TRACE(press);
        rig.pressAndStep(keys::function(1));
        const int background = press % 16;
        EXPECT_EQ(rig.state.background, background);
        EXPECT_EQ(rig.console.attribute(), (background % 8) * 16 + 2);
        EXPECT_EQ(rig.screen().border, background);
    }
    for (int press = 1; press <= 16; ++press) {
        SCOPED_TRACE(press);
        rig.pressAndStep(keys::function(2));
        const int foreground = (2 + press) % 16;
        EXPECT_EQ(rig.state.foreground, foreground);
        EXPECT_EQ(rig.console.attribute(), foreground);
    }
}

TEST(Actions, TheSoundKeyTurnsOnAnythingButOne) {
    struct Case {
        float before, after;
    };
    for (const Case c : {Case{0, 1}, Case{1, 0}, Case{2, 1}, Case{-1, 1}}) {
        HotKeyRig rig;
        rig.state.soundOn = c.before;
        rig.pressAndStep(keys::ctrl('s'));
        EXPECT_EQ(rig.state.soundOn, c.after) << c.before;
    }
}

// Nothing on the screen changes; the colours apply to what comes next.
TEST(Actions, AColourStepLeavesTheScreenAsItIs) {
    HotKeyRig rig;
    rig.console.writeLine("before");
    rig.pressAndStep(keys::function(1));
    rig.console.writeLine("after");
    EXPECT_EQ(rig.screen().at(1, 1).attr, 0x02);
    EXPECT_EQ(rig.screen().at(2, 1).attr, 0x12);
}

// A trap is pending or not: repeated presses before one boundary count once,
// but two traps with the same action each run.
TEST(Actions, PressesBeforeOneBoundaryCountOncePerTrap) {
    struct Case {
        std::string name;
        std::vector<KeyPress> presses;
        float background, foreground, soundOn;
    };
    const Case cases[] = {
        {"F1 five times", std::vector<KeyPress>(5, keys::function(1)), 1, 2, 0},
        {"F1 and Ctrl-B", {keys::function(1), keys::ctrl('b')}, 2, 2, 0},
        {"Ctrl-B with and without Caps Lock", {keys::ctrl('b'), keys::ctrl('b', kCaps)}, 2, 2, 0},
        {"F2 and both Ctrl-F",
         {keys::function(2), keys::ctrl('f'), keys::ctrl('f', kCaps)},
         0,
         5,
         0},
        {"F3 and Ctrl-S", {keys::function(3), keys::ctrl('s')}, 0, 2, 0},
        {"F3 three times", std::vector<KeyPress>(3, keys::function(3)), 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HotKeyRig rig;
        for (const KeyPress& key : c.presses) rig.keyboard.keyPressed(key);
        rig.keyboard.runPendingTraps();
        EXPECT_EQ(rig.state.background, c.background);
        EXPECT_EQ(rig.state.foreground, c.foreground);
        EXPECT_EQ(rig.state.soundOn, c.soundOn);
    }
}

}  // namespace
}  // namespace lumavorn::testing
