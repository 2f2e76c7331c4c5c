// Browser key-downs to PC key presses, which keys the page takes from the
// browser, and the code names against the window's key table.
#include "keymap/browser_keys.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>

#include "support/key_press_printer.h"

namespace lumavorn {
namespace {

// The modifier bytes expected below follow from these held states: Shift adds 0x03, Ctrl 0x04, Alt
// or AltGr 0x08, Num Lock 0x20 and Caps Lock 0x40, while an extended key adds 0x80. Ctrl with Num
// Lock on the extended Pause key is thus 0x04 + 0x20 + 0x80 = 0xA4.
constexpr HeldKeys kNone{};
constexpr HeldKeys kShift{.shift = true};
constexpr HeldKeys kCaps{.capsLock = true};
// Caps Lock and Shift cancel out for a letter, so KeyS is expected as 's', yet both still show in
// the modifier byte: 0x40 + 0x03 = 0x43.
constexpr HeldKeys kCapsShift{.shift = true, .capsLock = true};
constexpr HeldKeys kCtrl{.ctrl = true};
// Shift makes a difference to who gets a Ctrl key: Ctrl+C is taken by the page, Ctrl+Shift+C is
// left to the browser. The control code does not change with it, so Ctrl+Shift+B is still 2.
constexpr HeldKeys kCtrlShift{.shift = true, .ctrl = true};
// Num Lock must not disturb a Ctrl key. Ctrl+B stays code 2 and only the modifier byte grows, from
// 0x04 to 0x24.
constexpr HeldKeys kCtrlNum{.ctrl = true, .numLock = true};
constexpr HeldKeys kAlt{.alt = true};
// On KeyC this is the break, on the other keys an ordinary press without a character and with 0x04
// + 0x08 = 0x0C as its modifiers.
constexpr HeldKeys kCtrlAlt{.ctrl = true, .alt = true};
// Both locks held during Ctrl+Alt+C show that the break drops Alt but keeps the locks: 0x04 + 0x20
// + 0x40 = 0x64.
constexpr HeldKeys kCtrlAltLocks{.ctrl = true, .alt = true, .capsLock = true, .numLock = true};
// AltGr reported by itself. It must lead to the same press as the Windows form below: '@' on KeyQ
// with 0x08, and no Ctrl bit in either case.
constexpr HeldKeys kAltGr{.altGr = true};
// Windows reports AltGr with ctrlKey and altKey set as well.
constexpr HeldKeys kWindowsAltGr{.ctrl = true, .alt = true, .altGr = true};
// Num Lock chooses between digit and cursor key on the keypad, but it also appears in the modifier
// byte of keys it has no effect on, such as Escape with 0x20.
constexpr HeldKeys kNum{.numLock = true};
// Meta with another key gives no press, but the Meta key pressed by itself does: make code 0x5B,
// extended. The browser keeps that key all the same, so a press and browserKeepsKey being true do
// not exclude each other.
constexpr HeldKeys kMeta{.meta = true};

// Builds an expected press. A `ch` of -1 means no character, which has to stay distinct from 0,
// the NUL that Ctrl+2 types. As an int it also holds code page bytes above 0x7F, such as 0x82, as
// positive values.
KeyPress press(std::uint8_t make, int ch, std::uint8_t modifiers) {
    return {make, ch, modifiers};
}

// One row of the key press table. The rows fill the fields by position, so a new field belongs at
// the end, or every row has to change with it.
struct BrowserCase {
    // Becomes the last part of the test's name, so GoogleTest needs it to be unique within the
    // suite and made of letters, digits and underscores only.
    const char* name;
    // GoogleTest finds this friend by argument-dependent lookup and prints the row's name for a
    // failed case. Without it the row would be shown as raw bytes.
    friend void PrintTo(const BrowserCase& c, std::ostream* os) { *os << c.name; }
    // The physical key. It decides the make code, and with Ctrl the character too: KeyQ with Ctrl
    // is 17 even when the layout prints 'a' there.
    const char* code;
    // The layout's text in UTF-8, or a key name. On the keypad a name outweighs Num Lock: Numpad4
    // reported as "ArrowLeft" with Num Lock on has no character, and no Shift is visible in the
    // held keys to explain it.
    const char* key;
    HeldKeys held;
    // nullopt means that no press reaches the game at all. That differs from a press whose
    // character is -1, which still carries a make code and modifiers.
    std::optional<KeyPress> expected;
};

// The fixture holds no state; each row is a test of its own and can run alone or in any order.
class BrowserKeyPressTest : public ::testing::TestWithParam<BrowserCase> {};

TEST_P(BrowserKeyPressTest, GivesThePcKeyPress) {
    const BrowserCase& c = GetParam();
    // Comparing the optionals as a whole checks in one step that a press exists or not, and that
    // make code, character and modifiers all agree.
    EXPECT_EQ(browserKeyPress(c.code, c.key, c.held), c.expected);
}

// Characters outside ASCII are spelled as UTF-8 bytes and expected as code page 437 bytes: C3 A9
// is é, byte 0x82. The note ♪ is drawn by the code page at byte 13, the code of Enter, so it must
// give -1 and not 13. The overlong pair C1 A9 would decode to 1 * 64 + 0x29 = 0x69, an 'i', if the
// decoder did not insist on the shortest form.
INSTANTIATE_TEST_SUITE_P(
    Keys, BrowserKeyPressTest,
    ::testing::Values(
        // Letters: the character the layout typed, on the key's own make code.
        BrowserCase{"Letter", "KeyB", "b", kNone, press(0x30, 'b', 0x00)},
        BrowserCase{"ShiftLetter", "KeyB", "B", kShift, press(0x30, 'B', 0x03)},
        BrowserCase{"CapsLockLetter", "KeyS", "S", kCaps, press(0x1F, 'S', 0x40)},
        BrowserCase{"CapsLockAndShift", "KeyS", "s", kCapsShift, press(0x1F, 's', 0x43)},
        BrowserCase{"AzertyAOnTheQKey", "KeyQ", "a", kNone, press(0x10, 'a', 0x00)},
        BrowserCase{"FrenchEAcuteOnDigit2", "Digit2", "\xC3\xA9", kNone, press(0x03, 0x82, 0x00)},
        BrowserCase{"ShiftedDigit", "Digit1", "!", kShift, press(0x02, '!', 0x03)},
        BrowserCase{"CyrillicLetterNotInCp437", "KeyF", "\xD0\xB0", kNone, press(0x21, -1, 0x00)},
        BrowserCase{"NoteGlyphIsNotEnter", "KeyM", "\xE2\x99\xAA", kNone, press(0x32, -1, 0x00)},
        BrowserCase{"ExtraKeyOf102KeyBoards", "IntlBackslash", "<", kNone, press(0x56, '<', 0x00)},
        BrowserCase{"UnidentifiedTypesTheUsCharacter", "Minus", "Unidentified", kShift,
                    press(0x0C, '_', 0x03)},
        BrowserCase{"Space", "Space", " ", kNone, press(0x39, ' ', 0x00)},
        // AltGr types the layout's third character; Alt alone types none.
        BrowserCase{"AltGrAt", "KeyQ", "@", kAltGr, press(0x10, '@', 0x08)},
        BrowserCase{"WindowsAltGrAt", "KeyQ", "@", kWindowsAltGr, press(0x10, '@', 0x08)},
        BrowserCase{"AltGrEuroNotInCp437", "KeyE", "\xE2\x82\xAC", kAltGr, press(0x12, -1, 0x08)},
        BrowserCase{"AltLetter", "KeyB", "b", kAlt, press(0x30, -1, 0x08)},
        BrowserCase{"DeadKey", "BracketLeft", "Dead", kNone, press(0x1A, -1, 0x00)},
        BrowserCase{"ShiftedDeadKey", "Digit6", "Dead", kShift, press(0x07, -1, 0x03)},
        // Ctrl: the control code of the PC key in the code's place, whatever
        // the layout prints on it and whatever the locks.
        BrowserCase{"CtrlB", "KeyB", "b", kCtrl, press(0x30, 2, 0x04)},
        BrowserCase{"CtrlBNumLock", "KeyB", "b", kCtrlNum, press(0x30, 2, 0x24)},
        BrowserCase{"CtrlShiftB", "KeyB", "B", kCtrlShift, press(0x30, 2, 0x07)},
        BrowserCase{"AzertyCtrlOnQsPlace", "KeyQ", "a", kCtrl, press(0x10, 17, 0x04)},
        BrowserCase{"DvorakCtrlOnCsPlace", "KeyC", "j", kCtrl, press(0x2E, 3, 0x04)},
        BrowserCase{"CyrillicCtrlF", "KeyF", "\xD0\xB0", kCtrl, press(0x21, 6, 0x04)},
        BrowserCase{"CtrlDigit2IsNul", "Digit2", "\xC3\xA9", kCtrl, press(0x03, 0, 0x04)},
        BrowserCase{"CtrlEnter", "Enter", "Enter", kCtrl, press(0x1C, 10, 0x04)},
        // The keypad: digits with Num Lock, the cursor keys without.
        BrowserCase{"KeypadDigitNumLock", "Numpad4", "4", kNum, press(0x4B, '4', 0x20)},
        BrowserCase{"KeypadArrow", "Numpad4", "ArrowLeft", kNone, press(0x4B, -1, 0x00)},
        BrowserCase{"KeypadArrowShiftHidden", "Numpad4", "ArrowLeft", kNum, press(0x4B, -1, 0x20)},
        BrowserCase{"KeypadDecimalComma", "NumpadDecimal", ",", kNum, press(0x53, ',', 0x20)},
        BrowserCase{"NumpadEnter", "NumpadEnter", "Enter", kNone, press(0x1C, 13, 0x80)},
        BrowserCase{"NumpadDivide", "NumpadDivide", "/", kNum, press(0x35, '/', 0xA0)},
        // Keys without a character.
        BrowserCase{"Enter", "Enter", "Enter", kNone, press(0x1C, 13, 0x00)},
        BrowserCase{"Escape", "Escape", "Escape", kNum, press(0x01, 27, 0x20)},
        BrowserCase{"ShiftTab", "Tab", "Tab", kShift, press(0x0F, -1, 0x03)},
        BrowserCase{"F2", "F2", "F2", kNone, press(0x3C, -1, 0x00)},
        BrowserCase{"CtrlAltF1", "F1", "F1", kCtrlAlt, press(0x3B, -1, 0x0C)},
        BrowserCase{"GreyLeft", "ArrowLeft", "ArrowLeft", kNone, press(0x4B, -1, 0x80)},
        BrowserCase{"MetaKeyAlone", "MetaLeft", "Meta", kMeta, press(0x5B, -1, 0x80)},
        // The break.
        BrowserCase{"CtrlPause", "Pause", "Pause", kCtrl, press(0x46, -1, 0x84)},
        BrowserCase{"CtrlPauseAsCancel", "Pause", "Cancel", kCtrlNum, press(0x46, -1, 0xA4)},
        BrowserCase{"CancelWithoutCode", "", "Cancel", kCtrl, press(0x46, -1, 0x84)},
        BrowserCase{"PauseAlone", "Pause", "Pause", kNone, press(0x45, -1, 0x80)},
        BrowserCase{"CtrlScrollLock", "ScrollLock", "ScrollLock", kCtrlNum, press(0x46, -1, 0x24)},
        BrowserCase{"CtrlAltC", "KeyC", "c", kCtrlAlt, press(0x46, -1, 0x04)},
        BrowserCase{"CtrlAltCKeepsTheLocks", "KeyC", "C", kCtrlAltLocks, press(0x46, -1, 0x64)},
        BrowserCase{"AltGrCharacterOnC", "KeyC", "\xC2\xA2", kWindowsAltGr,
                    press(0x2E, 0x9B, 0x08)},
        BrowserCase{"CyrillicCtrlAltOnCsPlace", "KeyC", "\xD1\x81", kCtrlAlt,
                    press(0x46, -1, 0x04)},
        BrowserCase{"DvorakCtrlAltOnCsPlace", "KeyC", "j", kCtrlAlt, press(0x46, -1, 0x04)},
        BrowserCase{"DvorakCtrlAltOnTheCKey", "KeyI", "c", kCtrlAlt, press(0x17, -1, 0x0C)},
        BrowserCase{"CtrlAltOtherLetter", "KeyB", "b", kCtrlAlt, press(0x30, -1, 0x0C)},
        // No key press at all.
        BrowserCase{"ScrollLockAlone", "ScrollLock", "ScrollLock", kNone, std::nullopt},
        BrowserCase{"ShiftAlone", "ShiftLeft", "Shift", kShift, std::nullopt},
        BrowserCase{"RightCtrlAlone", "ControlRight", "Control", kCtrl, std::nullopt},
        BrowserCase{"AltGrAlone", "AltRight", "AltGraph", kAltGr, std::nullopt},
        BrowserCase{"CapsLockKey", "CapsLock", "CapsLock", kCaps, std::nullopt},
        BrowserCase{"NumLockKey", "NumLock", "NumLock", kNum, std::nullopt},
        BrowserCase{"UnknownCode", "AudioVolumeUp", "AudioVolumeUp", kNone, std::nullopt},
        BrowserCase{"F13", "F13", "F13", kNone, std::nullopt},
        BrowserCase{"MetaShortcut", "KeyC", "c", kMeta, std::nullopt},
        // Text without a key (a virtual keyboard, an input method).
        BrowserCase{"KeylessCharacter", "", "\xC3\xA9", kNone, press(0x00, 0x82, 0x00)},
        BrowserCase{"KeylessNotInCp437", "", "\xE2\x82\xAC", kNone, std::nullopt},
        BrowserCase{"KeylessName", "", "Process", kNone, std::nullopt},
        // Malformed text is not a character: an overlong 'i'.
        BrowserCase{"KeylessOverlong", "", "\xC1\xA9", kNone, std::nullopt},
        BrowserCase{"UnidentifiedCharacter", "Unidentified", "\xC3\xAA", kNone,
                    press(0x00, 0x88, 0x00)},
        BrowserCase{"UnknownCodeCharacter", "Lang1", "'", kNone, press(0x00, '\'', 0x00)},
        BrowserCase{"KeylessWithMeta", "", "a", kMeta, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- what the page leaves to the browser ----

struct KeepCase {
    const char* name;
    // Serves the same end as the printer of BrowserCase; GoogleTest looks it up by the row's type,
    // so each row type needs its own.
    friend void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }
    const char* code;
    // The same key can change sides with these: KeyF is taken with Ctrl and left with Alt, and Tab
    // is taken with Shift and left with Ctrl.
    HeldKeys held;
    // True when the page must not call preventDefault, false when the key is the game's.
    bool browserKeeps;
    // Stands last, with a default, so that rows for keys the PC has can leave it out.
    const char* key = "";  // counts only where the PC lacks the code
};

// Ctrl keys are decided one by one and not as a group: B, F, S, C, E, K and U are the game's,
// while W, T, R, L, N and V stay with the browser. A change to either set needs its rows changed
// here as well.
class BrowserKeepsKeyTest : public ::testing::TestWithParam<KeepCase> {};

TEST_P(BrowserKeepsKeyTest, TakesOnlyTheKeysTheGameNeeds) {
    const KeepCase& c = GetParam();
    // The call takes the key text before the held keys, while a row lists the held keys first and
    // the text last.
    EXPECT_EQ(browserKeepsKey(c.code, c.key, c.held), c.browserKeeps);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Keys, BrowserKeepsKeyTest,
    ::testing::Values(
        // Typing and editing keys: the game's.
        KeepCase{"Letter", "KeyA", kNone, false},
        KeepCase{"ShiftLetter", "KeyA", kShift, false},
        KeepCase{"Space", "Space", kNone, false},
        KeepCase{"ArrowUp", "ArrowUp", kNone, false},
        KeepCase{"PageDown", "PageDown", kNone, false},
        KeepCase{"Tab", "Tab", kNone, false},
        KeepCase{"ShiftTab", "Tab", kShift, false},
        KeepCase{"Backspace", "Backspace", kNone, false},
        KeepCase{"Enter", "Enter", kNone, false},
        KeepCase{"Escape", "Escape", kNone, false},
        KeepCase{"Pause", "Pause", kNone, false},
        KeepCase{"KeypadDigit", "Numpad4", kNum, false},
        KeepCase{"AltGrCharacter", "KeyQ", kAltGr, false},
        KeepCase{"WindowsAltGrCharacter", "KeyQ", kWindowsAltGr, false},
        // The hot keys with any modifier, and the line editor's Ctrl keys.
        KeepCase{"F1", "F1", kNone, false},
        KeepCase{"CtrlF2", "F2", kCtrl, false},
        KeepCase{"AltF3", "F3", kAlt, false},
        KeepCase{"CtrlB", "KeyB", kCtrl, false},
        KeepCase{"CtrlBNumLock", "KeyB", kCtrlNum, false},
        KeepCase{"CtrlF", "KeyF", kCtrl, false},
        KeepCase{"CtrlS", "KeyS", kCtrl, false},
        KeepCase{"CtrlC", "KeyC", kCtrl, false},
        KeepCase{"CtrlE", "KeyE", kCtrl, false},
        KeepCase{"CtrlK", "KeyK", kCtrl, false},
        KeepCase{"CtrlU", "KeyU", kCtrl, false},
        KeepCase{"CtrlLeft", "ArrowLeft", kCtrl, false},
        KeepCase{"CtrlEnd", "End", kCtrl, false},
        // The break.
        KeepCase{"CtrlPause", "Pause", kCtrl, false},
        KeepCase{"CtrlScrollLock", "ScrollLock", kCtrl, false},
        KeepCase{"CtrlAltC", "KeyC", kCtrlAlt, false},
        // The browser's own keys.
        KeepCase{"F4", "F4", kNone, true},
        KeepCase{"F5", "F5", kNone, true},
        KeepCase{"ShiftF5", "F5", kShift, true},
        KeepCase{"F11", "F11", kNone, true},
        KeepCase{"F12", "F12", kNone, true},
        KeepCase{"CtrlW", "KeyW", kCtrl, true},
        KeepCase{"CtrlT", "KeyT", kCtrl, true},
        KeepCase{"CtrlR", "KeyR", kCtrl, true},
        KeepCase{"CtrlL", "KeyL", kCtrl, true},
        KeepCase{"CtrlN", "KeyN", kCtrl, true},
        KeepCase{"CtrlV", "KeyV", kCtrl, true},
        KeepCase{"CtrlShiftI", "KeyI", kCtrlShift, true},
        KeepCase{"CtrlShiftC", "KeyC", kCtrlShift, true},
        KeepCase{"CtrlTab", "Tab", kCtrl, true},
        KeepCase{"CtrlPageDown", "PageDown", kCtrl, true},
        KeepCase{"CtrlNumpadAdd", "NumpadAdd", kCtrl, true},
        KeepCase{"AltLetter", "KeyF", kAlt, true},
        KeepCase{"CtrlAltB", "KeyB", kCtrlAlt, true},
        KeepCase{"MetaLetter", "KeyB", kMeta, true},
        KeepCase{"MetaF1", "F1", kMeta, true},
        KeepCase{"MetaAlone", "MetaLeft", kMeta, true},
        KeepCase{"ScrollLockAlone", "ScrollLock", kNone, true},
        KeepCase{"ShiftAlone", "ShiftLeft", kShift, true},
        KeepCase{"ControlAlone", "ControlLeft", kCtrl, true},
        KeepCase{"CapsLock", "CapsLock", kNone, true},
        KeepCase{"UnknownKey", "AudioVolumeUp", kNone, true, "AudioVolumeUp"},
        // Text without a PC key is the game's, but for a character the code page lacks.
        KeepCase{"KeylessCharacter", "", kNone, false, "\xC3\xA9"},
        KeepCase{"UnidentifiedCharacter", "Unidentified", kShift, false, "A"},
        KeepCase{"KeylessNotInCp437", "", kNone, true, "\xE2\x82\xAC"},
        KeepCase{"KeylessName", "", kNone, true, "Process"},
        KeepCase{"KeylessWithMeta", "", kMeta, true, "a"},
        KeepCase{"CtrlCancelWithoutCode", "", kCtrl, false, "Cancel"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// ---- the code names and the PC key table ----

TEST(BrowserCodesTest, EachNameIsOneKeyOfThePcKeyboardAndEachKeyHasOneName) {
    // Collects the first name seen for each key, so that a second name for the same key can be
    // reported together with it.
    std::map<UsbUsage, std::string> nameOf;
    for (const BrowserCode& entry : browserCodes()) {
        // A usage missing from the PC table would make the code name useless: pcKeyPress answers
        // nullopt for a key it cannot find.
        EXPECT_NE(findPcKey(entry.usage), nullptr) << entry.code << " is no PC key";
        // emplace leaves an existing entry alone and returns an iterator to it. On a duplicate,
        // `it->second` is therefore the earlier name and the message shows both.
        const auto [it, added] = nameOf.emplace(entry.usage, std::string(entry.code));
        EXPECT_TRUE(added) << entry.code << " and " << it->second << " name one key";
        // The round trip ties the lookup to the list: a listed name must resolve to the very usage
        // it is listed with.
        EXPECT_EQ(usageOfCode(entry.code), entry.usage) << entry.code;
    }
}

// A key without a name of its own (the UK # key is reported as "Backslash")
// must behave exactly like a key that has one.
TEST(BrowserCodesTest, EveryKeyOfTheWindowsTableCanBeReachedFromTheBrowser) {
    // Gathers the keys with a code name first, because the loop below asks for each unnamed key
    // whether some named one can stand in for it.
    std::set<UsbUsage> named;
    for (const BrowserCode& entry : browserCodes()) named.insert(entry.usage);
    for (const PcKey& key : pcKeys()) {
        if (named.contains(key.usage)) continue;
        bool twin = false;
        for (const PcKey& other : pcKeys()) {
            // Compares all that the table holds about a key except its usage. NonUsHash passes
            // through Backslash: both are built from scan::Backslash and so share make code, kind
            // and characters. NonUsBackslash types the same characters but has a make code of its
            // own, so it needs its own code name.
            twin = twin || (named.contains(other.usage) && other.makeCode == key.makeCode &&
                            other.extended == key.extended && other.kind == key.kind &&
                            other.plain == key.plain && other.shifted == key.shifted);
        }
        // Fails for a table row that has neither a code name nor such a twin, for instance after a
        // key was added to the PC table alone.
        EXPECT_TRUE(twin) << "usage " << key.usage << " has no code name";
    }
}

// The older spellings are accepted by the lookup only. Listing them in browserCodes() beside the
// Meta names would give one key two names and fail the test above.
TEST(BrowserCodesTest, OldFirefoxNamesOfTheWindowsKeys) {
    EXPECT_EQ(usageOfCode("OSLeft"), usageOfCode("MetaLeft"));
    EXPECT_EQ(usageOfCode("OSRight"), usageOfCode("MetaRight"));
    EXPECT_EQ(usageOfCode("keya"), std::nullopt);  // names are case-sensitive
}

// Text the PC cannot type gets the bell on the page; text it types, keys
// without text and chords are not text the bell answers.
TEST(BrowserTextUntypableTest, OnlyOneCharacterTheCodePageCannotType) {
    // A local row type is enough here, as the loop needs neither test names nor a printer.
    struct Case {
        const char* key;
        // Ctrl or Alt alone turns the text into a chord, but with AltGr set the same two flags do
        // not: € is untypable with kWindowsAltGr and no text at all with kAlt.
        HeldKeys held;
        bool untypable;
    };
    const Case cases[] = {
        {"\u00A7", kShift, true},         // § shares its byte with a control code
        {"\u00B6", kAltGr, true},         // ¶ likewise, typed with AltGr
        {"\u20AC", kWindowsAltGr, true},  // € is not in the code page
        {"\u00C1", kCapsShift, true},     // Á neither
        {"\u00E9", kNone, false},         // é is
        {"a", kNone, false},
        {"\u00A7", kCtrl, false},  // a chord, not text
        {"\u20AC", kAlt, false},
        {"\u20AC", HeldKeys{.meta = true}, false},
        {"Enter", kNone, false},
        {"Dead", kNone, false},
        {"", kNone, false},
    };
    for (const Case& c : cases) {
        // The key text goes into the message because all rows share this one line.
        EXPECT_EQ(browserTextUntypable(c.key, c.held), c.untypable) << c.key;
    }
}

}  // namespace
}  // namespace lumavorn
