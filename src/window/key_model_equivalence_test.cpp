// The terminal and the graphical front ends must turn the same key under the
// same modifiers and locks into the same PC key press. The terminal learns
// keys from its decoder (here fed what a kitty-protocol terminal sends, the
// form that reports every modifier and both locks); the window and the page
// from the shared PC key table. Every key of that table is checked under all
// 32 sets of Shift, Ctrl, Alt, Caps Lock and Num Lock.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "keymap/pc_keyboard.h"
#include "support/key_press_printer.h"
#include "terminal/key_decoder.h"

namespace lumavorn {
namespace {

// How a kitty-protocol terminal reports a key (flags 1+2+8, without the
// text field, so the character comes from the decoder's own rules).
enum class Form : std::uint8_t {
    Numbered,  // CSI number ; m u
    Tilde,     // CSI number ; m ~
    Letter,    // CSI 1 ; m letter
};

// What the terminal can tell about a key.
enum class Sight : std::uint8_t {
    Whole,      // the key itself: every field of the press must agree
    Character,  // only what it types: the terminal names the US key that types the same
    None,       // a key the terminal gives no press for (the table does)
};

struct Report {
    UsbUsage usage;
    Form form;
    int number;  // the key number, or the letter of the Letter form
    Sight sight = Sight::Whole;
};

// kitty's numbers for the keys that are not text.
constexpr int kKittyScrollLock = 57359, kKittyPrintScreen = 57361, kKittyPause = 57362,
              kKittyMenu = 57363, kKittyKeypad0 = 57399, kKittyLeftSuper = 57444,
              kKittyRightSuper = 57450;

std::vector<Report> reports() {
    std::vector<Report> all;
    for (const PcKey& key : pcKeys()) {
        if (key.kind == KeyKind::Letter || key.kind == KeyKind::Symbol) {
            // A text key is reported by its unshifted US character; the two
            // ISO keys by the backslash they type.
            const Sight sight = key.usage == usb::NonUsBackslash ? Sight::Character : Sight::Whole;
            all.push_back(
                {key.usage, Form::Numbered, static_cast<unsigned char>(key.plain), sight});
        }
    }
    const Report others[] = {
        {usb::Esc, Form::Numbered, 27},
        {usb::Enter, Form::Numbered, 13},
        {usb::Tab, Form::Numbered, 9},
        {usb::Backspace, Form::Numbered, 127},
        {usb::F1, Form::Letter, 'P'},
        {usb::F2, Form::Letter, 'Q'},
        {usb::F3, Form::Tilde, 13},
        {usb::F4, Form::Letter, 'S'},
        {usb::F5, Form::Tilde, 15},
        {usb::F6, Form::Tilde, 17},
        {usb::F7, Form::Tilde, 18},
        {usb::F8, Form::Tilde, 19},
        {usb::F9, Form::Tilde, 20},
        {usb::F10, Form::Tilde, 21},
        {usb::F11, Form::Tilde, 23},
        {usb::F12, Form::Tilde, 24},
        {usb::Insert, Form::Tilde, 2},
        {usb::Delete, Form::Tilde, 3},
        {usb::PageUp, Form::Tilde, 5},
        {usb::PageDown, Form::Tilde, 6},
        {usb::Home, Form::Letter, 'H'},
        {usb::End, Form::Letter, 'F'},
        {usb::Up, Form::Letter, 'A'},
        {usb::Down, Form::Letter, 'B'},
        {usb::Right, Form::Letter, 'C'},
        {usb::Left, Form::Letter, 'D'},
        {usb::Keypad0, Form::Numbered, kKittyKeypad0},
        {usb::Keypad1, Form::Numbered, kKittyKeypad0 + 1},
        {usb::Keypad2, Form::Numbered, kKittyKeypad0 + 2},
        {usb::Keypad3, Form::Numbered, kKittyKeypad0 + 3},
        {usb::Keypad4, Form::Numbered, kKittyKeypad0 + 4},
        {usb::Keypad5, Form::Numbered, kKittyKeypad0 + 5},
        {usb::Keypad6, Form::Numbered, kKittyKeypad0 + 6},
        {usb::Keypad7, Form::Numbered, kKittyKeypad0 + 7},
        {usb::Keypad8, Form::Numbered, kKittyKeypad0 + 8},
        {usb::Keypad9, Form::Numbered, kKittyKeypad0 + 9},
        {usb::KeypadPoint, Form::Numbered, kKittyKeypad0 + 10},
        {usb::KeypadSlash, Form::Numbered, kKittyKeypad0 + 11},
        {usb::KeypadStar, Form::Numbered, kKittyKeypad0 + 12},
        {usb::KeypadMinus, Form::Numbered, kKittyKeypad0 + 13},
        {usb::KeypadPlus, Form::Numbered, kKittyKeypad0 + 14},
        {usb::KeypadEnter, Form::Numbered, kKittyKeypad0 + 15},
        {usb::ScrollLock, Form::Numbered, kKittyScrollLock},
        {usb::Pause, Form::Numbered, kKittyPause},
        {usb::CapsLock, Form::Numbered, 57358},
        {usb::NumLock, Form::Numbered, 57360},
        {usb::LeftShift, Form::Numbered, 57441},
        {usb::LeftCtrl, Form::Numbered, 57442},
        {usb::LeftAlt, Form::Numbered, 57443},
        {usb::RightShift, Form::Numbered, 57447},
        {usb::RightCtrl, Form::Numbered, 57448},
        {usb::RightAlt, Form::Numbered, 57449},
        // Keys a terminal game has no use for and no PC key to give.
        {usb::PrintScreen, Form::Numbered, kKittyPrintScreen, Sight::None},
        {usb::Menu, Form::Numbered, kKittyMenu, Sight::None},
        {usb::LeftMeta, Form::Numbered, kKittyLeftSuper, Sight::None},
        {usb::RightMeta, Form::Numbered, kKittyRightSuper, Sight::None},
    };
    all.insert(all.end(), std::begin(others), std::end(others));
    return all;
}

// The bytes the terminal sends for the key with kitty's modifier parameter.
std::string bytesOf(const Report& report, int parameter) {
    const std::string m = std::to_string(parameter);
    switch (report.form) {
        case Form::Numbered:
            return "\x1b[" + std::to_string(report.number) + ";" + m + "u";
        case Form::Tilde:
            return "\x1b[" + std::to_string(report.number) + ";" + m + "~";
        case Form::Letter:
            break;
    }
    return "\x1b[1;" + m + static_cast<char>(report.number);
}

std::optional<KeyPress> terminalPress(const Report& report, int parameter) {
    KeyDecoder decoder;
    TerminalEvents events = decoder.feed(bytesOf(report, parameter));
    for (TerminalEvent& event : decoder.flushPending()) events.push_back(event);
    std::optional<KeyPress> press;
    for (const TerminalEvent& event : events) {
        const auto* key = std::get_if<KeyPress>(&event);
        EXPECT_TRUE(key != nullptr && !press) << "more than one event for one key";
        if (key != nullptr) press = *key;
    }
    return press;
}

// kitty's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Caps Lock 64, Num Lock 128.
int parameterOf(const HeldKeys& held) {
    return 1 + (held.shift ? 1 : 0) + (held.alt ? 2 : 0) + (held.ctrl ? 4 : 0) +
           (held.capsLock ? 64 : 0) + (held.numLock ? 128 : 0);
}

std::vector<HeldKeys> everyModifierSet() {
    std::vector<HeldKeys> sets;
    for (int bits = 0; bits < 32; ++bits) {
        sets.push_back({.shift = (bits & 1) != 0,
                        .ctrl = (bits & 2) != 0,
                        .alt = (bits & 4) != 0,
                        .capsLock = (bits & 8) != 0,
                        .numLock = (bits & 16) != 0});
    }
    return sets;
}

std::string describe(const Report& report, const HeldKeys& held) {
    std::string text = "usage " + std::to_string(report.usage) + " with";
    if (held.shift) text += " Shift";
    if (held.ctrl) text += " Ctrl";
    if (held.alt) text += " Alt";
    if (held.capsLock) text += " CapsLock";
    if (held.numLock) text += " NumLock";
    return text;
}

TEST(KeyModelEquivalenceTest, EveryKeyUnderEveryModifierSetGivesTheSamePress) {
    int compared = 0;
    for (const Report& report : reports()) {
        const PcKey* key = findPcKey(report.usage);
        ASSERT_NE(key, nullptr) << report.usage;
        for (const HeldKeys& held : everyModifierSet()) {
            SCOPED_TRACE(describe(report, held));
            const std::optional<KeyPress> terminal = terminalPress(report, parameterOf(held));
            const std::optional<KeyPress> table =
                pcKeyPress(report.usage, static_cast<unsigned char>(key->plain), held);
            ++compared;
            switch (report.sight) {
                case Sight::Whole:
                    EXPECT_EQ(terminal, table);
                    break;
                case Sight::Character:
                    ASSERT_EQ(terminal.has_value(), table.has_value());
                    if (!terminal) break;
                    EXPECT_EQ(terminal->charCode, table->charCode);
                    EXPECT_EQ(terminal->modifiers, table->modifiers);
                    break;
                case Sight::None:
                    EXPECT_EQ(terminal, std::nullopt);
                    break;
            }
        }
    }
    // Every key of the table, so a key added to it is compared too.
    EXPECT_EQ(compared, static_cast<int>(pcKeys().size()) * 32);
}

}  // namespace
}  // namespace lumavorn
