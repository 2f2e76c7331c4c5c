// The PC key table itself: one entry per key, the status byte, the keypad's
// digits. The rules for each key are shown through both front ends' tests.
#include "keymap/pc_keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>

namespace lumavorn {
namespace {

TEST(PcKeyTableTest, EachKeyIsListedOnce) {
    std::set<UsbUsage> seen;
    for (const PcKey& key : pcKeys()) {
        EXPECT_TRUE(seen.insert(key.usage).second) << "usage " << key.usage << " twice";
        EXPECT_EQ(findPcKey(key.usage), &key);
    }
    EXPECT_EQ(findPcKey(0x68), nullptr);  // F13: the PC keyboard has none
}

struct ByteCase {
    HeldKeys held;
    bool extended;
    std::uint8_t expected;
};

TEST(ModifierByteTest, TakesEachModifierAndLockButNotMeta) {
    const ByteCase cases[] = {
        {{}, false, 0x00},
        {{.shift = true}, false, 0x03},
        {{.ctrl = true}, true, 0x84},
        {{.altGr = true}, false, 0x08},
        {{.alt = true, .altGr = true}, false, 0x08},
        {{.meta = true}, false, 0x00},
        {{.numLock = true}, false, 0x20},
        {{.capsLock = true}, false, 0x40},
        {{true, true, true, false, true, true, true}, true, 0xEF},
    };
    for (const ByteCase& c : cases) {
        EXPECT_EQ(modifierByte(c.held, c.extended), c.expected) << int{c.expected};
    }
}

TEST(KeypadDigitTest, OnlyTheKeypadsDigitKeys) {
    EXPECT_EQ(keypadDigit(usb::Keypad0), 0);
    EXPECT_EQ(keypadDigit(usb::Keypad7), 7);
    EXPECT_EQ(keypadDigit(usb::Keypad9), 9);
    EXPECT_EQ(keypadDigit(usb::KeypadPoint), std::nullopt);
    EXPECT_EQ(keypadDigit(usb::KeypadPlus), std::nullopt);
    EXPECT_EQ(keypadDigit(usb::Key7), std::nullopt);
}

struct TypingCase {
    char c;
    std::optional<UsbUsage> usage;
    bool shift;
};

// Space types a blank with Shift too, so no Shift for it; the backslash is
// the US key's, not one of the two ISO keys that type it as well.
TEST(UsKeyTypingTest, TheUsKeyAndItsShiftForEachCharacter) {
    const TypingCase cases[] = {
        {'a', usb::A, false},          {'A', usb::A, true},         {'1', usb::Key1, false},
        {'!', usb::Key1, true},        {' ', usb::Space, false},    {'~', usb::Grave, true},
        {'\\', usb::Backslash, false}, {'|', usb::Backslash, true}, {'\x7f', std::nullopt, false},
        {'\t', std::nullopt, false},
    };
    for (const TypingCase& c : cases) {
        const auto hit = usKeyTyping(c.c);
        ASSERT_EQ(hit.has_value(), c.usage.has_value()) << int{c.c};
        if (!hit) continue;
        EXPECT_EQ(hit->usage, *c.usage) << c.c;
        EXPECT_EQ(hit->shift, c.shift) << c.c;
    }
}

}  // namespace
}  // namespace lumavorn
