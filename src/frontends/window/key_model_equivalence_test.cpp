// The three front ends must turn the same key under the same modifiers and
// locks into the same PC key press: the window from SDL's scan code, key code
// and modifier state, the page from the browser's `code`, `key` and modifier
// flags, the terminal from the bytes a terminal sends for the key. Every key
// of the PC keyboard is pressed under all 32 sets of Shift, Ctrl, Alt, Caps
// Lock and Num Lock, through each way the terminal can name it: the kitty
// keyboard protocol (which reports every modifier and both locks), with and
// without its text field, and the legacy bytes where those can say it.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/utf8.h"
#include "hotkeys/hot_keys.h"
#include "keymap/browser_keys.h"
#include "keymap/pc_keyboard.h"
#include "state/game_state.h"
#include "support/console.h"
#include "support/key_press_printer.h"
#include "terminal/key_decoder.h"
#include "window/key_mapping.h"

namespace lumavorn {
namespace {

// ---- the US layout, as the window's and the page's events carry it ----

// The character a US layout types with the key (what the browser's `key` and
// kitty's text field hold); Ctrl and Alt leave it as it is.
std::optional<char> usTyped(const PcKey& key, const HeldKeys& held) {
    switch (key.kind) {
        case KeyKind::Letter:
            return held.shift != held.capsLock ? static_cast<char>(key.plain - 'a' + 'A')
                                               : key.plain;
        case KeyKind::Symbol:
            return held.shift ? key.shifted : key.plain;
        case KeyKind::Keypad:
            if (held.numLock == held.shift) return std::nullopt;
            return key.plain;
        case KeyKind::KeypadSign:
            if (key.usage == usb::KeypadEnter) return std::nullopt;
            return key.plain;
        default:
            return std::nullopt;
    }
}

// KeyboardEvent.code. Browsers report the UK key with # on it (the ISO key
// beside Enter) as "Backslash", the US key in its place.
std::string_view browserCodeOf(UsbUsage usage) {
    if (usage == usb::NonUsHash) return "Backslash";
    for (const BrowserCode& code : browserCodes()) {
        if (code.usage == usage) return code.code;
    }
    ADD_FAILURE() << "no browser code for usage " << usage;
    return "";
}

// KeyboardEvent.key on a US layout: the typed character, else the key's name.
std::string browserKeyOf(const PcKey& key, const HeldKeys& held) {
    if (const auto typed = usTyped(key, held)) return std::string(1, *typed);
    constexpr std::array<std::string_view, 10> kKeypadNames = {
        "Insert", "End",        "ArrowDown", "PageDown", "ArrowLeft",
        "Clear",  "ArrowRight", "Home",      "ArrowUp",  "PageUp"};
    if (const auto digit = keypadDigit(key.usage)) return std::string(kKeypadNames[*digit]);
    if (key.usage == usb::KeypadPoint) return "Delete";
    if (key.usage == usb::KeypadEnter) return "Enter";
    const std::string_view code = browserCodeOf(key.usage);
    for (const std::string_view modifier : {"Shift", "Control", "Alt", "Meta"}) {
        if (code.starts_with(modifier)) return std::string(modifier);
    }
    return std::string(code);  // Enter, Escape, F1, ArrowLeft, Pause, ... name themselves
}

std::optional<KeyPress> windowPress(const PcKey& key, const HeldKeys& held) {
    std::uint16_t mod = KMOD_NONE;
    if (held.shift) mod |= KMOD_LSHIFT;
    if (held.ctrl) mod |= KMOD_LCTRL;
    if (held.alt) mod |= KMOD_LALT;
    if (held.capsLock) mod |= KMOD_CAPS;
    if (held.numLock) mod |= KMOD_NUM;
    const auto scancode = static_cast<SDL_Scancode>(key.usage);
    const SDL_Keycode sym = key.plain != 0 ? key.plain : SDL_SCANCODE_TO_KEYCODE(scancode);
    return sdlKeyPress(SdlKeyDown{scancode, sym, mod});
}

std::optional<KeyPress> pagePress(const PcKey& key, const HeldKeys& held) {
    return browserKeyPress(browserCodeOf(key.usage), browserKeyOf(key, held), held);
}

// ---- the terminal ----

// How a terminal names a key.
enum class Form : std::uint8_t {
    Text,      // by its unshifted US character (kitty: CSI code ; m u; legacy: the byte)
    Numbered,  // kitty's CSI number ; m u
    Tilde,     // CSI number ; m ~
    Letter,    // CSI 1 ; m letter (legacy: SS3 letter for F1-F4 without modifiers)
};

// What the terminal can tell about a key.
enum class Sight : std::uint8_t {
    Whole,      // the key itself: every field of the press must agree
    Character,  // only what it types: the terminal names the US key that types the same
    None,       // a key the terminal gives no press for (the others do)
};

struct Naming {
    UsbUsage usage;
    Form form;
    int number;  // the key number, or the letter of the Letter form
    Sight sight = Sight::Whole;
};

// kitty's numbers for the keys that are not text.
constexpr int kKittyKeypad0 = 57399;

constexpr Naming kNamings[] = {
    {usb::Esc, Form::Numbered, 27},
    {usb::Enter, Form::Numbered, 13},
    {usb::Tab, Form::Numbered, 9},
    {usb::Backspace, Form::Numbered, 127},
    {usb::F1, Form::Letter, 'P'},
    {usb::F2, Form::Letter, 'Q'},
    {usb::F3, Form::Letter, 'R'},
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
    {usb::ScrollLock, Form::Numbered, 57359},
    {usb::Pause, Form::Numbered, 57362},
    {usb::CapsLock, Form::Numbered, 57358},
    {usb::NumLock, Form::Numbered, 57360},
    {usb::LeftShift, Form::Numbered, 57441},
    {usb::LeftCtrl, Form::Numbered, 57442},
    {usb::LeftAlt, Form::Numbered, 57443},
    {usb::RightShift, Form::Numbered, 57447},
    {usb::RightCtrl, Form::Numbered, 57448},
    {usb::RightAlt, Form::Numbered, 57449},
    // Keys a terminal game has no use for and no PC key to give.
    {usb::PrintScreen, Form::Numbered, 57361, Sight::None},
    {usb::Menu, Form::Numbered, 57363, Sight::None},
    {usb::LeftMeta, Form::Numbered, 57444, Sight::None},
    {usb::RightMeta, Form::Numbered, 57450, Sight::None},
};

// How the terminal names the key: a text key by the unshifted US character
// it types (the two ISO keys by the backslash they type), the others by the
// table above. A key added to the PC table without a naming here fails.
Naming namingOf(const PcKey& key) {
    if (key.kind == KeyKind::Letter || key.kind == KeyKind::Symbol) {
        const Sight sight = key.usage == usb::NonUsBackslash ? Sight::Character : Sight::Whole;
        return {key.usage, Form::Text, static_cast<unsigned char>(key.plain), sight};
    }
    for (const Naming& naming : kNamings) {
        if (naming.usage == key.usage) return naming;
    }
    ADD_FAILURE() << "no terminal naming for usage " << key.usage;
    return {key.usage, Form::Numbered, 0, Sight::None};
}

// kitty's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Caps Lock 64, Num Lock 128.
int kittyModifiers(const HeldKeys& held) {
    return 1 + (held.shift ? 1 : 0) + (held.alt ? 2 : 0) + (held.ctrl ? 4 : 0) +
           (held.capsLock ? 64 : 0) + (held.numLock ? 128 : 0);
}

const std::string kCsi = "\x1b[", kSs3 = "\x1bO";

// What a kitty-protocol terminal sends for the key (flags 1+2+8, and with
// `withText` flag 16 too: the character of the key's text, sent here even with
// Ctrl or Alt, where the PC's own rules must still decide).
std::string kittyBytes(const PcKey& key, const Naming& naming, const HeldKeys& held,
                       bool withText) {
    const std::string m = std::to_string(kittyModifiers(held));
    const std::string number = std::to_string(naming.number);
    switch (naming.form) {
        case Form::Text:
        case Form::Numbered:
            break;
        case Form::Tilde:
            return kCsi + number + ";" + m + "~";
        case Form::Letter:
            return kCsi + "1;" + m + static_cast<char>(naming.number);
    }
    const std::optional<char> typed = usTyped(key, held);
    if (withText && typed) {
        return kCsi + number + ";" + m + ";" + std::to_string(int{*typed}) + "u";
    }
    return kCsi + number + ";" + m + "u";
}

// What a legacy terminal (xterm, tmux) sends for the key, where its bytes can
// say the key with these modifiers: none can say a lock (the decoder takes
// them as off), nor most keys with Ctrl and Shift together.
std::optional<std::string> legacyBytes(const PcKey& key, const Naming& naming,
                                       const HeldKeys& held) {
    if (held.capsLock || held.numLock) return std::nullopt;
    const int m = kittyModifiers(held);
    const std::string alt = held.alt ? "\x1b" : "";
    const bool bare = !held.shift && !held.ctrl;
    switch (naming.form) {
        case Form::Text: {
            if (held.shift && key.shifted == key.plain) return std::nullopt;  // Shift+Space
            if (!held.ctrl) return alt + (held.shift ? key.shifted : key.plain);
            const int code = usCtrlCode(key.plain);
            // Ctrl+H, I, M and [ send Backspace's, Tab's, Enter's and Esc's bytes.
            const bool own =
                code >= 1 && code <= 31 && code != 8 && code != 9 && code != 13 && code != 27;
            if (held.shift || !own) return std::nullopt;
            return alt + static_cast<char>(code);
        }
        case Form::Tilde:
            return kCsi + std::to_string(naming.number) + (m > 1 ? ";" + std::to_string(m) : "") +
                   "~";
        case Form::Letter: {
            const bool functionKey = naming.number >= 'P' && naming.number <= 'S';
            const std::string start = m > 1         ? kCsi + "1;" + std::to_string(m)
                                      : functionKey ? kSs3
                                                    : kCsi;
            return start + static_cast<char>(naming.number);
        }
        case Form::Numbered:
            break;
    }
    struct Legacy {
        UsbUsage usage;
        std::string bytes;  // the key alone; Alt puts ESC before it
        bool altToo;
    };
    const Legacy legacy[] = {
        {usb::Enter, "\r", true},
        {usb::Tab, "\t", true},
        {usb::Backspace, "\x7f", true},
        {usb::Esc, "\x1b", false},
        {usb::KeypadEnter, kSs3 + "M", false},
        {usb::KeypadStar, kSs3 + "j", false},
        {usb::KeypadPlus, kSs3 + "k", false},
        {usb::KeypadMinus, kSs3 + "m", false},
        {usb::KeypadSlash, kSs3 + "o", false},
    };
    if (key.usage == usb::Tab && held.shift && !held.ctrl && !held.alt) return kCsi + "Z";
    for (const Legacy& entry : legacy) {
        if (entry.usage != key.usage || !bare || (held.alt && !entry.altToo)) continue;
        return alt + entry.bytes;
    }
    return std::nullopt;
}

std::optional<KeyPress> terminalPress(const std::string& bytes) {
    KeyDecoder decoder;
    TerminalEvents events = decoder.feed(bytes);
    for (TerminalEvent& event : decoder.flushPending()) events.push_back(event);
    std::optional<KeyPress> press;
    for (const TerminalEvent& event : events) {
        const auto* key = std::get_if<KeyPress>(&event);
        EXPECT_TRUE(key != nullptr && !press) << "more than one event for one key";
        if (key != nullptr) press = *key;
    }
    return press;
}

void expectSameAs(const std::optional<KeyPress>& terminal, const std::optional<KeyPress>& window,
                  Sight sight) {
    switch (sight) {
        case Sight::Whole:
            EXPECT_EQ(terminal, window);
            break;
        case Sight::Character:
            ASSERT_EQ(terminal.has_value(), window.has_value());
            if (!terminal) break;
            EXPECT_EQ(terminal->charCode, window->charCode);
            EXPECT_EQ(terminal->modifiers, window->modifiers);
            break;
        case Sight::None:
            EXPECT_EQ(terminal, std::nullopt);
            break;
    }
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

std::string describe(const PcKey& key, const HeldKeys& held) {
    std::string text = std::string(browserCodeOf(key.usage)) + " with";
    if (held.shift) text += " Shift";
    if (held.ctrl) text += " Ctrl";
    if (held.alt) text += " Alt";
    if (held.capsLock) text += " CapsLock";
    if (held.numLock) text += " NumLock";
    return text;
}

TEST(KeyModelEquivalenceTest, EveryKeyUnderEveryModifierSetGivesTheSamePressInAllThree) {
    for (const PcKey& key : pcKeys()) {
        const Naming naming = namingOf(key);
        for (const HeldKeys& held : everyModifierSet()) {
            SCOPED_TRACE(describe(key, held));
            const std::optional<KeyPress> window = windowPress(key, held);
            EXPECT_EQ(pagePress(key, held), window) << "the page";
            for (const bool withText : {false, true}) {
                const std::string bytes = kittyBytes(key, naming, held, withText);
                SCOPED_TRACE("kitty " + ::testing::PrintToString(bytes));
                expectSameAs(terminalPress(bytes), window, naming.sight);
            }
            if (const auto bytes = legacyBytes(key, naming, held)) {
                SCOPED_TRACE("legacy " + ::testing::PrintToString(*bytes));
                expectSameAs(terminalPress(*bytes), window, naming.sight);
            }
        }
    }
}

// ---- other layouts: keys by their place ----

// What a layout prints on a key: unshifted and with Shift (or Caps Lock).
struct PlacedKey {
    UsbUsage usage;
    char32_t plain;
    char32_t shifted;
};

struct Layout {
    const char* name;
    std::array<PlacedKey, 4> keys;  // the keys in B's, C's, F's and S's places
};

// The letters these layouts put where the US layout has B, C, F and S.
constexpr Layout kLayouts[] = {
    {"Russian",
     {{{usb::B, U'и', U'И'}, {usb::C, U'с', U'С'}, {usb::F, U'а', U'А'}, {usb::S, U'ы', U'Ы'}}}},
    {"Greek",
     {{{usb::B, U'β', U'Β'}, {usb::C, U'ψ', U'Ψ'}, {usb::F, U'φ', U'Φ'}, {usb::S, U'σ', U'Σ'}}}},
    {"Hebrew",
     {{{usb::B, U'נ', U'נ'}, {usb::C, U'ב', U'ב'}, {usb::F, U'כ', U'כ'}, {usb::S, U'ד', U'ד'}}}},
    {"Arabic",
     {{{usb::B, U'ﻻ', U'ﻻ'}, {usb::C, U'ؤ', U'ؤ'}, {usb::F, U'ب', U'ب'}, {usb::S, U'س', U'س'}}}},
    {"Dvorak",
     {{{usb::B, U'x', U'X'}, {usb::C, U'j', U'J'}, {usb::F, U'u', U'U'}, {usb::S, U'o', U'O'}}}},
};

std::string utf8Of(char32_t c) {
    std::string text;
    utf8::append(text, c);
    return text;
}

char32_t typedOn(const PlacedKey& key, const HeldKeys& held) {
    return held.shift != held.capsLock ? key.shifted : key.plain;
}

// SDL's key-down (the key code is the layout's unshifted character), then
// the layout's text, which the window weighs against the modifiers itself.
std::optional<KeyPress> windowPressOn(const PlacedKey& key, const HeldKeys& held) {
    std::uint16_t mod = 0;
    if (held.shift) mod |= KMOD_LSHIFT;
    if (held.ctrl) mod |= KMOD_LCTRL;
    if (held.alt) mod |= KMOD_LALT;
    if (held.capsLock) mod |= KMOD_CAPS;
    if (held.numLock) mod |= KMOD_NUM;
    KeyEventJoiner joiner;
    joiner.keyDown({key.usage, static_cast<std::int32_t>(key.plain), mod});
    joiner.text(utf8Of(typedOn(key, held)), mod);
    const std::vector<WindowKey> keys = joiner.take();
    if (keys.empty()) return std::nullopt;
    EXPECT_EQ(keys.size(), 1U);
    return keys.front().press;
}

std::optional<KeyPress> pagePressOn(const PlacedKey& key, const HeldKeys& held) {
    return browserKeyPress(browserCodeOf(key.usage), utf8Of(typedOn(key, held)), held);
}

// kitty with the game's flags: CSI code:shifted:base ; m ; text u, the
// shifted key with Shift only, the text where the key types some (kitty
// 0.26.5 sends none for a letter outside ASCII).
std::string kittyBytesOn(const PlacedKey& key, const HeldKeys& held, bool withText = true) {
    const PcKey& us = *findPcKey(key.usage);
    std::string bytes = kCsi + std::to_string(key.plain) + ":";
    if (held.shift) bytes += std::to_string(key.shifted);
    bytes += ":" + std::to_string(int{us.plain}) + ";" + std::to_string(kittyModifiers(held));
    if (withText && !held.ctrl && !held.alt) bytes += ";" + std::to_string(typedOn(key, held));
    return bytes + "u";
}

// Ctrl and the break go by the key's place: the PC key there, as the PC's own
// keyboard reports it, whatever the layout prints on it.
std::optional<KeyPress> pcPressInPlace(const PlacedKey& key, const HeldKeys& held) {
    const PcKey& us = *findPcKey(key.usage);
    if (held.ctrl && held.alt && key.usage == usb::C) return breakPress(held);
    return KeyPress{us.makeCode, held.alt ? -1 : usCtrlCode(us.plain), modifierByte(held, false)};
}

TEST(KeyModelEquivalenceTest, OtherLayoutsGiveTheSamePressInAllThreeAndCtrlGoesByPlace) {
    for (const Layout& layout : kLayouts) {
        for (const PlacedKey& key : layout.keys) {
            for (const HeldKeys& held : everyModifierSet()) {
                SCOPED_TRACE(std::string(layout.name) + " " +
                             describe(*findPcKey(key.usage), held));
                const std::optional<KeyPress> window = windowPressOn(key, held);
                EXPECT_EQ(pagePressOn(key, held), window) << "the page";
                // Without its text kitty cannot say what Caps Lock makes of the letter.
                for (const bool withText : {true, false}) {
                    if (!withText && held.capsLock) continue;
                    const std::string bytes = kittyBytesOn(key, held, withText);
                    EXPECT_EQ(terminalPress(bytes), window)
                        << "kitty " << ::testing::PrintToString(bytes);
                }
                if (held.ctrl) {
                    EXPECT_EQ(window, pcPressInPlace(key, held)) << "Ctrl by the key's place";
                }
            }
        }
    }
}

// What the game makes of Ctrl on the keys in B's, F's and S's places: its
// hot keys, from each front end, with Caps Lock too.
TEST(KeyModelEquivalenceTest, OtherLayoutsReachTheHotKeysByPlace) {
    for (const Layout& layout : kLayouts) {
        for (const bool caps : {false, true}) {
            const HeldKeys held{.ctrl = true, .capsLock = caps};
            using Press = std::optional<KeyPress> (*)(const PlacedKey&, const HeldKeys&);
            const Press kitty = [](const PlacedKey& k, const HeldKeys& h) {
                return terminalPress(kittyBytesOn(k, h));
            };
            for (const Press front : {Press{windowPressOn}, Press{pagePressOn}, kitty}) {
                SCOPED_TRACE(std::string(layout.name) + (caps ? " with Caps Lock" : ""));
                testing::ConsoleRig rig;
                GameState state;
                registerHotKeys(rig.keyboard, rig.console, state);
                for (const PlacedKey& key : layout.keys) {
                    if (key.usage == usb::C) continue;  // Ctrl+C is typed: the answer's break
                    const std::optional<KeyPress> press = front(key, held);
                    ASSERT_TRUE(press.has_value());
                    rig.keyboard.keyPressed(*press);
                }
                rig.keyboard.runPendingTraps();
                EXPECT_EQ(state.background, 1.0f) << "B's place";
                EXPECT_EQ(state.foreground, 1.0f) << "F's place";
                EXPECT_EQ(state.soundOn, 1.0f) << "S's place";
                KeyPress left;
                EXPECT_EQ(rig.keyboard.takeKey(left), Keyboard::Next::Empty) << "all withheld";
            }
        }
    }
}

}  // namespace
}  // namespace lumavorn
