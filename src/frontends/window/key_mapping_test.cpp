// SDL key events to PC key presses: make codes, characters, the status byte,
// and what the console's key detector then makes of them.
#include "window/key_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_codes.h"
#include "hotkeys/hot_keys.h"
#include "keymap/browser_keys.h"
#include "state/game_state.h"
#include "support/console.h"
#include "support/key_press_printer.h"

namespace lumavorn {
namespace {

constexpr std::uint16_t kNum = KMOD_NUM, kCaps = KMOD_CAPS, kLShift = KMOD_LSHIFT,
                        kRShift = KMOD_RSHIFT, kLCtrl = KMOD_LCTRL, kRCtrl = KMOD_RCTRL,
                        kLAlt = KMOD_LALT, kRAlt = KMOD_RALT;

// What a US layout puts on the keys these tests press.
SDL_Keycode usSym(SDL_Scancode scancode) {
    // SDL numbers the letter keys in a row from A to Z, so B is one past A and gives 'b'.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) {
        return 'a' + (scancode - SDL_SCANCODE_A);
    }
    // The digit keys run 1 to 9 with 0 after 9, so 0 cannot come from this sum ('1' + 9 is ':')
    // and has its own case below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) {
        return '1' + (scancode - SDL_SCANCODE_1);
    }
    switch (scancode) {
        case SDL_SCANCODE_0:
            return '0';
        case SDL_SCANCODE_APOSTROPHE:
            return '\'';
        case SDL_SCANCODE_LEFTBRACKET:
            return '[';
        case SDL_SCANCODE_BACKSLASH:
            return '\\';
        default:
            // The macro sets a high bit over the scancode, so the result is no character. Enter,
            // Tab, Escape and Backspace get here too, though SDL's own keycodes for them are 13,
            // 9, 27 and 8. Their cases in the table therefore expect characters that the sym does
            // not supply.
            return SDL_SCANCODE_TO_KEYCODE(scancode);
    }
}

// Builds the key-down from the unshifted sym even when mod holds Shift, as SDL does: Shift+B
// arrives as 'b' with the Shift bit, and the mapping has to make the 'B'.
SdlKeyDown us(SDL_Scancode scancode, std::uint16_t mod = 0) {
    return {scancode, usSym(scancode), mod};
}

// One key-down and the press it must give; expected is empty for keys that must give none, such as
// Shift alone.
struct MappingCase {
    const char* name;
    // GoogleTest finds this by argument lookup and prints the name in a failure instead of the
    // struct's raw bytes.
    friend void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }
    SdlKeyDown down;
    std::optional<KeyPress> expected;
};

// The character is an int so that -1 can mean none while 0 stays a real one: Ctrl+2 types NUL,
// Alt+B types nothing.
KeyPress press(std::uint8_t make, int ch, std::uint8_t modifiers) {
    return {make, ch, modifiers};
}

class PcKeyPressTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PcKeyPressTest, GivesTheMakeCodeCharacterAndStatusByte) {
    EXPECT_EQ(sdlKeyPress(GetParam().down), GetParam().expected);
}

// The status bytes are sums of bits: 0x03 for either Shift, 0x04 Ctrl, 0x08 Alt, 0x20 Num Lock,
// 0x40 Caps Lock and 0x80 for an extended key. F3WithEverything is thus 0x03 + 0x04 + 0x08 + 0x20
// + 0x40 = 0x6F, and the grey Delete with Num Lock is 0x80 + 0x20 = 0xA0. Ctrl with a letter gives
// its place in the alphabet, so B is 2 and S is 19. Case names become test names through the last
// argument, so they must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, PcKeyPressTest,
    ::testing::Values(
        MappingCase{"Letter", us(SDL_SCANCODE_B), press(0x30, 'b', 0x00)},
        MappingCase{"LeftShiftLetter", us(SDL_SCANCODE_B, kLShift), press(0x30, 'B', 0x03)},
        MappingCase{"RightShiftSetsBothBits", us(SDL_SCANCODE_Q, kRShift), press(0x10, 'Q', 0x03)},
        MappingCase{"CapsLockLetter", us(SDL_SCANCODE_S, kCaps), press(0x1F, 'S', 0x40)},
        MappingCase{"CapsLockAndShift", us(SDL_SCANCODE_S, kCaps | kLShift),
                    press(0x1F, 's', 0x43)},
        MappingCase{"ShiftedDigit", us(SDL_SCANCODE_1, kLShift), press(0x02, '!', 0x03)},
        MappingCase{"CapsLockLeavesDigits", us(SDL_SCANCODE_1, kCaps), press(0x02, '1', 0x40)},
        MappingCase{"ShiftedPunctuation", us(SDL_SCANCODE_APOSTROPHE, kRShift),
                    press(0x28, '"', 0x03)},
        MappingCase{"CtrlB", us(SDL_SCANCODE_B, kLCtrl), press(0x30, 2, 0x04)},
        MappingCase{"RightCtrlB", us(SDL_SCANCODE_B, kRCtrl), press(0x30, 2, 0x04)},
        MappingCase{"CtrlBNumLock", us(SDL_SCANCODE_B, kLCtrl | kNum), press(0x30, 2, 0x24)},
        MappingCase{"CtrlFCapsLock", us(SDL_SCANCODE_F, kLCtrl | kCaps), press(0x21, 6, 0x44)},
        MappingCase{"CtrlShiftS", us(SDL_SCANCODE_S, kLCtrl | kLShift), press(0x1F, 19, 0x07)},
        MappingCase{"AltLetterHasNoCharacter", us(SDL_SCANCODE_B, kLAlt), press(0x30, -1, 0x08)},
        MappingCase{"CtrlAltLetter", us(SDL_SCANCODE_B, kLCtrl | kRAlt), press(0x30, -1, 0x0C)},
        MappingCase{"CtrlLeftBracket", us(SDL_SCANCODE_LEFTBRACKET, kLCtrl), press(0x1A, 27, 0x04)},
        MappingCase{"CtrlBackslash", us(SDL_SCANCODE_BACKSLASH, kLCtrl), press(0x2B, 28, 0x04)},
        MappingCase{"CtrlTwoIsNul", us(SDL_SCANCODE_2, kLCtrl), press(0x03, 0, 0x04)},
        MappingCase{"CtrlEnter", us(SDL_SCANCODE_RETURN, kLCtrl), press(0x1C, 10, 0x04)},
        MappingCase{"CtrlBackspace", us(SDL_SCANCODE_BACKSPACE, kLCtrl), press(0x0E, 127, 0x04)},
        MappingCase{"Enter", us(SDL_SCANCODE_RETURN), press(0x1C, 13, 0x00)},
        MappingCase{"Escape", us(SDL_SCANCODE_ESCAPE, kNum), press(0x01, 27, 0x20)},
        MappingCase{"Tab", us(SDL_SCANCODE_TAB), press(0x0F, 9, 0x00)},
        MappingCase{"ShiftTab", us(SDL_SCANCODE_TAB, kLShift), press(0x0F, -1, 0x03)},
        MappingCase{"F1", us(SDL_SCANCODE_F1), press(0x3B, -1, 0x00)},
        MappingCase{"F3WithEverything",
                    us(SDL_SCANCODE_F3, kLShift | kLCtrl | kLAlt | kNum | kCaps),
                    press(0x3D, -1, 0x6F)},
        MappingCase{"F11", us(SDL_SCANCODE_F11), press(0x57, -1, 0x00)},
        MappingCase{"GreyLeftIsExtended", us(SDL_SCANCODE_LEFT), press(0x4B, -1, 0x80)},
        MappingCase{"GreyDeleteWithNumLock", us(SDL_SCANCODE_DELETE, kNum), press(0x53, -1, 0xA0)},
        MappingCase{"KeypadDigitWithNumLock", us(SDL_SCANCODE_KP_4, kNum), press(0x4B, '4', 0x20)},
        MappingCase{"KeypadArrowWithoutNumLock", us(SDL_SCANCODE_KP_4), press(0x4B, -1, 0x00)},
        MappingCase{"ShiftUndoesNumLock", us(SDL_SCANCODE_KP_4, kNum | kLShift),
                    press(0x4B, -1, 0x23)},
        MappingCase{"KeypadPointIsDelete", us(SDL_SCANCODE_KP_PERIOD), press(0x53, -1, 0x00)},
        MappingCase{"KeypadPlus", us(SDL_SCANCODE_KP_PLUS), press(0x4E, '+', 0x00)},
        MappingCase{"KeypadEnterIsExtended", us(SDL_SCANCODE_KP_ENTER), press(0x1C, 13, 0x80)},
        MappingCase{"KeypadSlashIsExtended", us(SDL_SCANCODE_KP_DIVIDE), press(0x35, '/', 0x80)},
        MappingCase{"CtrlPauseIsBreak", us(SDL_SCANCODE_PAUSE, kLCtrl), press(0x46, -1, 0x84)},
        MappingCase{"PauseAlone", us(SDL_SCANCODE_PAUSE), press(0x45, -1, 0x80)},
        MappingCase{"CtrlScrollLockIsBreak", us(SDL_SCANCODE_SCROLLLOCK, kLCtrl),
                    press(0x46, -1, 0x04)},
        MappingCase{"ScrollLockAlone", us(SDL_SCANCODE_SCROLLLOCK), std::nullopt},
        MappingCase{"ShiftAlone", us(SDL_SCANCODE_LSHIFT, kLShift), std::nullopt},
        MappingCase{"RightCtrlAlone", us(SDL_SCANCODE_RCTRL, kRCtrl), std::nullopt},
        MappingCase{"AltAlone", us(SDL_SCANCODE_LALT, kLAlt), std::nullopt},
        MappingCase{"CapsLockKey", us(SDL_SCANCODE_CAPSLOCK, kCaps), std::nullopt},
        MappingCase{"NumLockKey", us(SDL_SCANCODE_NUMLOCKCLEAR, kNum), std::nullopt},
        MappingCase{"UnknownKey", us(SDL_SCANCODE_VOLUMEUP), std::nullopt},
        // Layouts: the letter the layout puts on the key, on the key's own make
        // code; Ctrl and the break by the key's place.
        MappingCase{"AzertyLetterOnQKey", {SDL_SCANCODE_Q, 'a', 0}, press(0x10, 'a', 0x00)},
        MappingCase{"AzertyCtrlOnQsPlace", {SDL_SCANCODE_Q, 'a', kLCtrl}, press(0x10, 17, 0x04)},
        MappingCase{"DvorakCtrlOnCsPlace", {SDL_SCANCODE_C, 'j', kLCtrl}, press(0x2E, 3, 0x04)},
        MappingCase{"CyrillicCtrlAltOnCsPlace",
                    {SDL_SCANCODE_C, 0x0441, kLCtrl | kLAlt},
                    press(0x46, -1, 0x04)},
        MappingCase{
            "DvorakCtrlAltOnTheCKey", {SDL_SCANCODE_I, 'c', kLCtrl | kLAlt}, press(0x17, -1, 0x0C)},
        MappingCase{"SymbolTheLayoutMoved", {SDL_SCANCODE_1, '&', kLShift}, press(0x02, -1, 0x03)},
        MappingCase{"NonLatinLetter", {SDL_SCANCODE_F, 0x0430, 0}, press(0x21, -1, 0x00)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModifierByteTest, TakesEachModifierAndLockButNotScrollLockOrWindowsKeys) {
    // Neither Scroll Lock nor the GUI keys have a bit in the status byte, so holding them must
    // leave it at zero.
    EXPECT_EQ(sdlModifierByte(KMOD_SCROLL | KMOD_LGUI | KMOD_RGUI, false), 0x00);
    EXPECT_EQ(sdlModifierByte(KMOD_MODE, false), 0x08);  // AltGr
    // The second argument adds the extended bit: 0x03 + 0x04 + 0x08 + 0x20 + 0x40 is 0x6F, and
    // 0x80 more makes 0xEF.
    EXPECT_EQ(sdlModifierByte(kRShift | kRCtrl | kRAlt | kNum | kCaps, true), 0xEF);
}

// ---- the joining of key-down and text events ----

std::vector<KeyPress> pressesOf(KeyEventJoiner& joiner) {
    // The flush stands for the end of a batch; without it the last key-down would still be waiting
    // and be missing from the list. The joiner is left with no finished keys, so a test can call
    // this between steps and see only what is new.
    joiner.flush();
    std::vector<KeyPress> presses;
    for (const WindowKey& key : joiner.take()) {
        EXPECT_EQ(key.command, WindowCommand::None);
        presses.push_back(key.press);
    }
    return presses;
}

TEST(KeyEventJoinerTest, TheLayoutsTextGivesTheCharacter) {
    KeyEventJoiner joiner;
    // The text settles this key at once, so the next key-down finds nothing waiting.
    joiner.keyDown({SDL_SCANCODE_2, 0xE9, 0});  // French layout: é on the 2 key
    // The two UTF-8 bytes are one character, U+00E9, which is byte 0x82 in code page 437: the
    // value expected below.
    joiner.text("\xC3\xA9", 0);
    joiner.keyDown({SDL_SCANCODE_Q, 'q', kRAlt});  // AltGr+Q on a German layout
    // By its sym alone, Q with Alt has no character. The layout's text supplies the @, while the
    // make code stays that of Q and the Alt bit stays set.
    joiner.text("@", kRAlt);
    EXPECT_EQ(pressesOf(joiner),
              (std::vector<KeyPress>{press(0x03, 0x82, 0x00), press(0x10, '@', 0x08)}));
}

// Here the text is only the key's own plain character, unlike the @ above, so the presses keep -1
// and the game sees Ctrl+1 and Alt+A. The dropped text must not turn into keyless presses either:
// three keys give exactly three presses.
TEST(KeyEventJoinerTest, TextThatCtrlOrAltWouldNotTypeIsDropped) {
    KeyEventJoiner joiner;
    joiner.keyDown(us(SDL_SCANCODE_1, kLCtrl));
    joiner.text("1", kLCtrl);
    joiner.keyDown(us(SDL_SCANCODE_A, kRAlt));  // right Alt as plain Alt: Alt+A
    joiner.text("a", kRAlt);
    joiner.keyDown(us(SDL_SCANCODE_A, kLAlt));
    joiner.text("a", kLAlt);
    EXPECT_EQ(pressesOf(joiner),
              (std::vector<KeyPress>{press(0x02, -1, 0x04), press(0x1E, -1, 0x08),
                                     press(0x1E, -1, 0x08)}));
}

TEST(KeyEventJoinerTest, AKeyWithoutTextGoesOnAtTheNextKeyOrTheEndOfTheBatch) {
    KeyEventJoiner joiner;
    joiner.keyDown(us(SDL_SCANCODE_A));
    joiner.keyDown(us(SDL_SCANCODE_A));  // auto-repeat: a further press
    // Calls take directly, since pressesOf would flush both keys. The second key-down has pushed
    // the first one out and is itself still waiting, so just one key is ready.
    EXPECT_EQ(joiner.take(), (std::vector<WindowKey>{{WindowCommand::None, press(0x1E, 'a', 0)}}));
    // The end of the batch releases the second press, with the character worked out from its sym.
    joiner.flush();
    EXPECT_EQ(joiner.take(), (std::vector<WindowKey>{{WindowCommand::None, press(0x1E, 'a', 0)}}));
}

TEST(KeyEventJoinerTest, ComposedTextIsTypedWithoutAKey) {
    KeyEventJoiner joiner;
    // With no character in its sym and no text of its own, the dead key goes out with -1 when the
    // next key-down arrives.
    joiner.keyDown({SDL_SCANCODE_LEFTBRACKET, SDLK_UNKNOWN, 0});  // a dead key: no character
    joiner.keyDown(us(SDL_SCANCODE_E));
    // Replaces the 'e' of the waiting key with byte 0x88, so the accent and the letter give one
    // character on the key of E.
    joiner.text("\xC3\xAA", 0);              // ê
    // No key is waiting any more, so the ü becomes a press with make code 0 and byte 0x81. The
    // euro sign yields nothing, not even a press without a character.
    joiner.text("\xC3\xBC\xE2\x82\xAC", 0);  // ü, then €, which code page 437 lacks
    // Passing byte 13 on would act as Enter in the game, so the glyph must be dropped.
    joiner.text("\xE2\x99\xAA", 0);          // the note glyph: byte 13, which is Enter
    EXPECT_EQ(pressesOf(joiner),
              (std::vector<KeyPress>{press(0x1A, -1, 0), press(0x12, 0x88, 0), press(0, 0x81, 0)}));
}

TEST(KeyEventJoinerTest, MalformedTextTypesNothing) {
    KeyEventJoiner joiner;
    // The bits decode to 0x69, but UTF-8 allows only the shortest form, so the pair counts as
    // malformed.
    joiner.text("\xC1\xA9", 0);           // an overlong 'i'
    // Only the x survives: a bad sequence must not take its good neighbours with it.
    joiner.text("\xE0\x81\x81x\xC3", 0);  // an overlong 'A', then x, then a cut-off character
    // Each text event is decoded by itself, so the lone 0xC3 that ended the last one must not
    // spoil the start of this one.
    joiner.text("\xC3\xA9", 0);           // what follows still types
    EXPECT_EQ(pressesOf(joiner), (std::vector<KeyPress>{press(0, 'x', 0), press(0, 0x82, 0)}));
}

TEST(KeyEventJoinerTest, AltWithKeypadDigitsTypesThatCodeWhenAltGoesUp) {
    KeyEventJoiner joiner;
    // Alt alone gives no press; it only shows up in the modifier state of the digits that follow.
    joiner.keyDown(us(SDL_SCANCODE_LALT, kLAlt));
    for (SDL_Scancode digit : {SDL_SCANCODE_KP_2, SDL_SCANCODE_KP_5, SDL_SCANCODE_KP_1}) {
        // Each digit is added to the number instead of becoming a press: 2, then 25, then 251.
        joiner.keyDown(us(digit, kLAlt | kNum));
    }
    // Even a flush must not let the number out early; it waits for Alt to go up.
    EXPECT_TRUE(pressesOf(joiner).empty());
    // Num Lock is still on at the release, which puts 0x20 in the status byte of the press
    // expected below. The Alt bit is not there, and make code 0 shows that no one key typed the
    // character.
    joiner.keyUp(SDL_SCANCODE_LALT, kNum);
    joiner.keyDown(us(SDL_SCANCODE_LALT, kLAlt));
    // The first release has cleared the number. If it were kept, this one would type 251 again.
    joiner.keyUp(SDL_SCANCODE_LALT, 0);  // Alt alone types nothing
    EXPECT_EQ(pressesOf(joiner), (std::vector<KeyPress>{press(0, 251, 0x20)}));
}

TEST(KeyEventJoinerTest, AltEnterTogglesFullscreenInsteadOfReachingTheGame) {
    KeyEventJoiner joiner;
    // Becomes a finished command at once, without waiting for text.
    joiner.keyDown(us(SDL_SCANCODE_RETURN, kLAlt));
    // Ctrl makes the difference: this one is an ordinary press of Enter, with no character and a
    // status byte of 0x04 + 0x08 = 0x0C.
    joiner.keyDown(us(SDL_SCANCODE_RETURN, kLCtrl | kLAlt));
    joiner.flush();
    EXPECT_EQ(joiner.take(),
              (std::vector<WindowKey>{{WindowCommand::ToggleFullscreen, {}},
                                      {WindowCommand::None, press(0x1C, -1, 0x0C)}}));
}

// ---- through the console's key detector with the game's nine traps ----

struct TrapCase {
    // The counts are how far the single key must move each colour; all zero and no sound change
    // means no trap fired, and then buffered names the key that the game must read.
    const char* name;
    friend void PrintTo(const TrapCase& c, std::ostream* os) { *os << c.name; }
    SdlKeyDown down;
    int backgroundSteps;
    int foregroundSteps;
    bool soundToggled;
    std::optional<KeyCode> buffered;  // what the game reads instead, if not trapped
};

// GoogleTest builds a new fixture for each case, so the rig and the state start fresh and the
// counts come from one key alone.
class HotKeyRecognitionTest : public ::testing::TestWithParam<TrapCase> {
  protected:
    testing::ConsoleRig rig;
    GameState state;
    // The traps write into state, which is how the test sees which of them fired.
    void SetUp() override { registerHotKeys(rig.keyboard, rig.console, state); }
};

// Follows one key through the whole chain: SDL event, PC press, key detector, trap, game state. A
// key must end in just one of two places, a trap's effect or the buffer.
TEST_P(HotKeyRecognitionTest, FiresExactlyTheTrapsOfTheTable) {
    const TrapCase& c = GetParam();
    auto key = sdlKeyPress(c.down);
    // Stops here if the mapping gave no press, since the optional is dereferenced next.
    ASSERT_TRUE(key.has_value());
    rig.keyboard.keyPressed(*key);
    // keyPressed need not run a trap by itself, so the pending ones are run before the state is
    // looked at.
    rig.keyboard.runPendingTraps();
    // The game state holds its numbers as floats, so the counts are converted before they are
    // compared.
    EXPECT_EQ(state.background, static_cast<float>(c.backgroundSteps));
    EXPECT_EQ(state.foreground, static_cast<float>(c.foregroundSteps));
    EXPECT_EQ(state.soundOn, c.soundToggled ? 1.0f : 0.0f);
    KeyPress taken;
    // A trapped key must not be left for the game to read as well, or Ctrl+B would change the
    // colour and also arrive as input.
    const bool waiting = rig.keyboard.takeKey(taken) == Keyboard::Next::Key;
    EXPECT_EQ(waiting, c.buffered.has_value());
    // Compared only when a key is there and one was expected; a mismatch between the two has been
    // reported just above.
    if (waiting && c.buffered) {
        EXPECT_EQ(keyCode(taken), c.buffered);
    }
}

// A key that types something: the flag is false and the code is the character, such as 2 for
// Ctrl+B.
constexpr KeyCode character(std::uint8_t code) {
    return {false, code};
}
// A key without a character: the flag is true and the code tells which key it was. For Ctrl+Alt+B
// that is the make code 0x30, but Shift+F4 has a code of its own, 0x57, instead of its make code.
constexpr KeyCode extendedCode(std::uint8_t code) {
    return {true, code};
}

// The function keys fire whatever modifiers and locks are held, but the Ctrl letters are strict:
// Caps Lock is accepted, while Num Lock, Shift or Alt turns them back into ordinary keys. F1 and
// Ctrl+B step the background, F2 and Ctrl+F the foreground, and F3 and Ctrl+S switch the sound.
// Keep a case on both sides of each limit when the traps change.
INSTANTIATE_TEST_SUITE_P(
    NineTraps, HotKeyRecognitionTest,
    ::testing::Values(
        TrapCase{"F1", us(SDL_SCANCODE_F1), 1, 0, false, {}},
        TrapCase{"ShiftF1", us(SDL_SCANCODE_F1, kRShift), 1, 0, false, {}},
        TrapCase{"CtrlAltF1", us(SDL_SCANCODE_F1, kLCtrl | kLAlt), 1, 0, false, {}},
        TrapCase{"F1NumLockCapsLock", us(SDL_SCANCODE_F1, kNum | kCaps), 1, 0, false, {}},
        TrapCase{"F2", us(SDL_SCANCODE_F2), 0, 1, false, {}},
        TrapCase{"AltF2NumLock", us(SDL_SCANCODE_F2, kLAlt | kNum), 0, 1, false, {}},
        TrapCase{"F3", us(SDL_SCANCODE_F3), 0, 0, true, {}},
        TrapCase{
            "ShiftCtrlF3CapsLock", us(SDL_SCANCODE_F3, kLShift | kRCtrl | kCaps), 0, 0, true, {}},
        TrapCase{"CtrlB", us(SDL_SCANCODE_B, kLCtrl), 1, 0, false, {}},
        TrapCase{"RightCtrlB", us(SDL_SCANCODE_B, kRCtrl), 1, 0, false, {}},
        TrapCase{"CtrlBCapsLock", us(SDL_SCANCODE_B, kLCtrl | kCaps), 1, 0, false, {}},
        TrapCase{"CtrlF", us(SDL_SCANCODE_F, kLCtrl), 0, 1, false, {}},
        TrapCase{"CtrlFCapsLock", us(SDL_SCANCODE_F, kRCtrl | kCaps), 0, 1, false, {}},
        TrapCase{"CtrlS", us(SDL_SCANCODE_S, kLCtrl), 0, 0, true, {}},
        TrapCase{"CtrlSCapsLock", us(SDL_SCANCODE_S, kLCtrl | kCaps), 0, 0, true, {}},
        // Not hot keys: they reach the game as ordinary keys.
        TrapCase{"CtrlBNumLock", us(SDL_SCANCODE_B, kLCtrl | kNum), 0, 0, false, character(2)},
        TrapCase{"CtrlBCapsNumLock", us(SDL_SCANCODE_B, kLCtrl | kCaps | kNum), 0, 0, false,
                 character(2)},
        TrapCase{"CtrlShiftB", us(SDL_SCANCODE_B, kLCtrl | kLShift), 0, 0, false, character(2)},
        TrapCase{"CtrlAltB", us(SDL_SCANCODE_B, kLCtrl | kLAlt), 0, 0, false, extendedCode(0x30)},
        TrapCase{"CtrlFNumLock", us(SDL_SCANCODE_F, kLCtrl | kNum), 0, 0, false, character(6)},
        TrapCase{"CtrlShiftF", us(SDL_SCANCODE_F, kRCtrl | kRShift), 0, 0, false, character(6)},
        TrapCase{"CtrlSNumLock", us(SDL_SCANCODE_S, kLCtrl | kNum), 0, 0, false, character(19)},
        TrapCase{"CtrlAltS", us(SDL_SCANCODE_S, kRCtrl | kRAlt), 0, 0, false, extendedCode(0x1F)},
        TrapCase{"PlainB", us(SDL_SCANCODE_B), 0, 0, false, character('b')},
        TrapCase{"F4", us(SDL_SCANCODE_F4, kLShift), 0, 0, false, extendedCode(0x57)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BreakKeyTest, CtrlPauseNotesTheBreakAndIsWithheld) {
    testing::ConsoleRig rig;
    // registerHotKeys is not called in this test, so the break does not depend on the game's
    // traps. Num Lock is held to show that a lock does not hide the break.
    rig.keyboard.keyPressed(*sdlKeyPress(us(SDL_SCANCODE_PAUSE, kLCtrl | kNum)));
    EXPECT_TRUE(rig.keyboard.breakNoted());
    KeyPress taken;
    // Empty shows that the key was kept from the game and did not also land in the buffer.
    EXPECT_EQ(rig.keyboard.takeKey(taken), Keyboard::Next::Empty);
}

// Ctrl+Alt+C is the break where the keyboard has no Pause, as in the
// terminal and the page; Alt is dropped, the locks kept.
TEST(BreakKeyTest, CtrlAltCNotesTheBreakAndIsWithheld) {
    // Left and right keys, Num Lock, and AltGr in place of Alt must all count as the same
    // combination.
    for (const std::uint16_t mod : {kLCtrl | kLAlt, kRCtrl | kRAlt | kNum, kLCtrl | KMOD_MODE}) {
        // A new rig in each round, since a break noted earlier could hide a failure in a later
        // one.
        testing::ConsoleRig rig;
        KeyEventJoiner joiner;
        joiner.keyDown(us(SDL_SCANCODE_C, mod));
        const std::vector<KeyPress> presses = pressesOf(joiner);
        // Must stop here if the list is empty, because presses[0] is read next.
        ASSERT_EQ(presses.size(), 1U) << mod;
        // The make code is 0x46, the same as for Ctrl+Pause, in place of the 0x2E of C. The status
        // byte has Ctrl's 0x04 but not Alt's 0x08, and Num Lock adds 0x20 to give 0x24.
        EXPECT_EQ(presses[0], press(0x46, -1, (mod & kNum) ? 0x24 : 0x04)) << mod;
        rig.keyboard.keyPressed(presses[0]);
        EXPECT_TRUE(rig.keyboard.breakNoted()) << mod;
        KeyPress taken;
        EXPECT_EQ(rig.keyboard.takeKey(taken), Keyboard::Next::Empty);
    }
}

// The same key-down as in the test above would be the break if nothing followed it. The layout's
// text shows that a symbol was meant, so the waiting press goes back to C's own make code 0x2E,
// with Ctrl and Alt both in the status byte: 0x04 + 0x08 = 0x0C. This is why the joiner keeps the
// original key-down beside the press.
TEST(BreakKeyTest, CtrlAltGrCThatTypesASymbolIsThatSymbol) {
    KeyEventJoiner joiner;
    joiner.keyDown(us(SDL_SCANCODE_C, kLCtrl | KMOD_MODE));
    joiner.text("\xC2\xA2", kLCtrl | KMOD_MODE);  // ¢, byte 155
    EXPECT_EQ(pressesOf(joiner), std::vector<KeyPress>{press(0x2E, 155, 0x0C)});
}

// ---- the same keys from the browser ----

// The window and the web page share one key table; with the same modifiers
// and locks, and no layout text to go by, every key gives the same press.
TEST(WindowAndBrowserTest, EveryKeyGivesTheSamePressWithTheSameModifiers) {
    // The same held keys told in two ways: SDL's modifier bits and the browser's flags. Both
    // halves of an entry must agree, or the test compares different keys.
    struct Held {
        std::uint16_t mod;
        HeldKeys held;
    };
    // The flags do not tell left from right, so entries with right-hand keys also check that SDL's
    // side makes no difference.
    const Held combinations[] = {
        {0, {}},
        {kLShift, {.shift = true}},
        {kRShift | kCaps, {.shift = true, .capsLock = true}},
        {kCaps, {.capsLock = true}},
        {kNum, {.numLock = true}},
        {kNum | kLShift, {.shift = true, .numLock = true}},
        {kLCtrl, {.ctrl = true}},
        {kRCtrl | kNum, {.ctrl = true, .numLock = true}},
        {kLCtrl | kLShift | kCaps, {.shift = true, .ctrl = true, .capsLock = true}},
        {kLAlt, {.alt = true}},
        {kRAlt | kNum, {.alt = true, .numLock = true}},
        {KMOD_MODE, {.altGr = true}},
        {kLCtrl | kLAlt, {.ctrl = true, .alt = true}},
        {kRCtrl | kRAlt | kNum | kCaps,
         {.ctrl = true, .alt = true, .capsLock = true, .numLock = true}},
    };
    for (const BrowserCode& code : browserCodes()) {
        // SDL numbers its scancodes by the USB keyboard usages, so one number finds the key in the
        // shared table and also serves as the scancode.
        const PcKey* key = findPcKey(code.usage);
        ASSERT_NE(key, nullptr) << code.code;
        const auto scancode = static_cast<SDL_Scancode>(code.usage);
        // Gives SDL's side the key's plain character where it has one, or else the keycode form of
        // the scancode, as usSym does for the US layout.
        const SDL_Keycode sym = key->plain != 0 ? key->plain : SDL_SCANCODE_TO_KEYCODE(scancode);
        for (const Held& c : combinations) {
            // "Unidentified" is what a browser reports when it cannot name the key's value, so its
            // side has no layout character and must rely on the table too.
            EXPECT_EQ(sdlKeyPress({scancode, sym, c.mod}),
                      browserKeyPress(code.code, "Unidentified", c.held))
                << code.code << " with modifiers " << c.mod;
        }
    }
}

}  // namespace
}  // namespace lumavorn
