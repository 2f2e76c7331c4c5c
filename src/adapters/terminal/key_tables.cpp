#include "terminal/key_tables.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/cp437.h"

namespace lumavorn::keys {
namespace {

using trait::Extended;
using trait::NumPad;

constexpr PcKey kBackspace{scan::Backspace, 0, 8, 8, 127};
constexpr PcKey kTab{scan::Tab, 0, 9, -1, -1};
constexpr PcKey kEnter{scan::Enter, 0, 13, 13, 10};
constexpr PcKey kKeypadEnter{scan::Enter, Extended, 13, 13, 10};

constexpr PcKey grey(std::uint8_t scanCode) {
    return {scanCode, Extended};
}
constexpr PcKey plain(std::uint8_t scanCode) {
    return {scanCode, 0};
}
constexpr PcKey keypad(std::uint8_t scanCode, char digit) {
    return {scanCode, NumPad, digit};
}
constexpr PcKey keypadSign(std::uint8_t scanCode, char sign, std::uint8_t traits = 0) {
    return {scanCode, traits, sign, sign, -1};
}

constexpr PcKey kUp = grey(scan::Up), kDown = grey(scan::Down), kLeft = grey(scan::Left),
                kRight = grey(scan::Right), kHome = grey(scan::Home), kEnd = grey(scan::End),
                kInsert = grey(scan::Insert), kDelete = grey(scan::Delete),
                kPageUp = grey(scan::PageUp), kPageDown = grey(scan::PageDown);
constexpr PcKey kF1 = plain(scan::F1), kF2 = plain(scan::F2), kF3 = plain(scan::F3),
                kF4 = plain(scan::F4), kF5 = plain(scan::F5), kF6 = plain(scan::F6),
                kF7 = plain(scan::F7), kF8 = plain(scan::F8), kF9 = plain(scan::F9),
                kF10 = plain(scan::F10), kF11 = plain(scan::F11), kF12 = plain(scan::F12);
constexpr PcKey kKeypad0 = keypad(scan::Keypad0, '0'), kKeypad1 = keypad(scan::Keypad1, '1'),
                kKeypad2 = keypad(scan::Keypad2, '2'), kKeypad3 = keypad(scan::Keypad3, '3'),
                kKeypad4 = keypad(scan::Keypad4, '4'), kKeypad5 = keypad(scan::Keypad5, '5'),
                kKeypad6 = keypad(scan::Keypad6, '6'), kKeypad7 = keypad(scan::Keypad7, '7'),
                kKeypad8 = keypad(scan::Keypad8, '8'), kKeypad9 = keypad(scan::Keypad9, '9'),
                kKeypadPoint = keypad(scan::KeypadPoint, '.');
constexpr PcKey kKeypadStar = keypadSign(scan::KeypadStar, '*'),
                kKeypadMinus = keypadSign(scan::KeypadMinus, '-'),
                kKeypadPlus = keypadSign(scan::KeypadPlus, '+'),
                kKeypadSlash = keypadSign(scan::KeypadSlash, '/', Extended);

constexpr std::uint8_t kShift = mods::Shift, kCtrl = mods::Ctrl;

struct FinalEntry {
    char final;
    NamedKey key;
};

// Letters that end cursor and function key sequences in both CSI and SS3.
constexpr auto kCommonFinals = std::to_array<FinalEntry>({
    {'A', {kUp}},
    {'B', {kDown}},
    {'C', {kRight}},
    {'D', {kLeft}},
    {'H', {kHome}},
    {'F', {kEnd}},
    {'E', {kKeypad5}},
    {'P', {kF1}},
    {'Q', {kF2}},
    {'R', {kF3}},
    {'S', {kF4}},
});

constexpr auto kCsiOnlyFinals = std::to_array<FinalEntry>({
    {'G', {kKeypad5}},  // Linux console
    {'Z', {kTab, kShift}},
    {'a', {kUp, kShift}},  // rxvt
    {'b', {kDown, kShift}},
    {'c', {kRight, kShift}},
    {'d', {kLeft, kShift}},
});

constexpr auto kSs3OnlyFinals = std::to_array<FinalEntry>({
    {'M', {kKeypadEnter}},  // application keypad mode
    {'j', {kKeypadStar}},
    {'k', {kKeypadPlus}},
    {'m', {kKeypadMinus}},
    {'o', {kKeypadSlash}},
    {'a', {kUp, kCtrl}},  // rxvt
    {'b', {kDown, kCtrl}},
    {'c', {kRight, kCtrl}},
    {'d', {kLeft, kCtrl}},
});

struct NumberEntry {
    int number;
    NamedKey key;
};

constexpr auto kTildeKeys = std::to_array<NumberEntry>({
    {1, {kHome}},
    {2, {kInsert}},
    {3, {kDelete}},
    {4, {kEnd}},
    {5, {kPageUp}},
    {6, {kPageDown}},
    {7, {kHome}},
    {8, {kEnd}},
    {11, {kF1}},
    {12, {kF2}},
    {13, {kF3}},
    {14, {kF4}},
    {15, {kF5}},
    {17, {kF6}},
    {18, {kF7}},
    {19, {kF8}},
    {20, {kF9}},
    {21, {kF10}},
    {23, {kF11}},
    {24, {kF12}},
    // rxvt and the Linux console: Shift+F3..F10 (Shift+F1, F2 are F11, F12)
    {25, {kF3, kShift}},
    {26, {kF4, kShift}},
    {28, {kF5, kShift}},
    {29, {kF6, kShift}},
    {31, {kF7, kShift}},
    {32, {kF8, kShift}},
    {33, {kF9, kShift}},
    {34, {kF10, kShift}},
    {57427, {kKeypad5}},  // kitty's keypad Begin
});

struct KittyEntry {
    int number;
    PcKey key;
};

// kitty's functional key numbers that have a PC key. Modifier keys, Caps
// Lock, Num Lock, F13 and up, media keys, Print Screen and Menu have none.
constexpr auto kKittyFunctional = std::to_array<KittyEntry>({
    {57359, kBreakKey},    {57362, kPauseKey},    {57399, kKeypad0},    {57400, kKeypad1},
    {57401, kKeypad2},     {57402, kKeypad3},     {57403, kKeypad4},    {57404, kKeypad5},
    {57405, kKeypad6},     {57406, kKeypad7},     {57407, kKeypad8},    {57408, kKeypad9},
    {57409, kKeypadPoint}, {57410, kKeypadSlash}, {57411, kKeypadStar}, {57412, kKeypadMinus},
    {57413, kKeypadPlus},  {57414, kKeypadEnter}, {57417, kKeypad4},    {57418, kKeypad6},
    {57419, kKeypad8},     {57420, kKeypad2},     {57421, kKeypad9},    {57422, kKeypad3},
    {57423, kKeypad7},     {57424, kKeypad1},     {57425, kKeypad0},    {57426, kKeypadPoint},
    {57427, kKeypad5},
});

struct KittyControl {
    int number;
    PcKey key;
};

constexpr auto kKittyControls = std::to_array<KittyControl>({
    {13, kEnter},
    {9, kTab},
    {127, kBackspace},
    {8, kBackspace},
    {27, kEsc},
});

template <typename Table>
std::optional<NamedKey> findFinal(const Table& table, char final) {
    const auto* found = std::find_if(table.begin(), table.end(),
                                     [&](const FinalEntry& e) { return e.final == final; });
    if (found == table.end()) return std::nullopt;
    return found->key;
}

// The PC key of a typing key of the layout.
PcKey layoutKey(const LayoutKey& typing) {
    return {typing.scan, typing.isLetter() ? trait::Letter : std::uint8_t{0}, typing.plain,
            typing.shifted, static_cast<std::int16_t>(usCtrlCode(typing.plain))};
}

}  // namespace

std::optional<NamedKey> typedKey(char c) {
    const auto hit = usLayoutKeyTyping(c);
    if (!hit) return std::nullopt;
    return NamedKey{layoutKey(hit->key), hit->shift ? kShift : std::uint8_t{0}};
}

std::optional<NamedKey> controlByteKey(std::uint8_t byte) {
    switch (byte) {
        case 8:
        case 127:
            return NamedKey{kBackspace};
        case 9:
            return NamedKey{kTab};
        case 13:
            return NamedKey{kEnter};
        default:
            break;
    }
    char typed = 0;
    if (byte >= 1 && byte <= 26) typed = static_cast<char>('a' + byte - 1);
    if (byte >= 28 && byte <= 31) typed = "\\]6-"[byte - 28];
    if (typed == 0) return std::nullopt;
    return NamedKey{typedKey(typed)->key, kCtrl};
}

std::optional<NamedKey> csiFinalKey(char final) {
    if (auto key = findFinal(kCommonFinals, final)) return key;
    return findFinal(kCsiOnlyFinals, final);
}

std::optional<NamedKey> ss3FinalKey(char final) {
    if (auto key = findFinal(kCommonFinals, final)) return key;
    return findFinal(kSs3OnlyFinals, final);
}

std::optional<NamedKey> tildeKey(int number) {
    const auto* found = std::find_if(kTildeKeys.begin(), kTildeKeys.end(),
                                     [&](const NumberEntry& e) { return e.number == number; });
    if (found == kTildeKeys.end()) return std::nullopt;
    return found->key;
}

std::optional<PcKey> kittyKey(int number) {
    for (const KittyControl& entry : kKittyControls) {
        if (entry.number == number) return entry.key;
    }
    if (number >= 32 && number < 127) return typedKey(static_cast<char>(number))->key;
    if (number >= 57344 && number <= 63743) {  // the private use area holds the functional keys
        for (const KittyEntry& entry : kKittyFunctional) {
            if (entry.number == number) return entry.key;
        }
        return std::nullopt;
    }
    if (number == 0 || (number >= 160 && number <= 0x10FFFF)) {
        // A key of another layout (or text without a key): no US scan code.
        const auto typed = static_cast<std::int16_t>(typedByte(static_cast<char32_t>(number)));
        return PcKey{0, 0, typed, typed, -1};
    }
    return std::nullopt;
}

std::uint8_t modifierByte(int parameter) {
    if (parameter < 1) return 0;
    const int bits = (parameter - 1) & 0xFF;
    std::uint8_t result = 0;
    if (bits & 1) result |= mods::Shift;
    if (bits & 2) result |= mods::Alt;
    if (bits & 4) result |= mods::Ctrl;
    if (bits & 64) result |= mods::CapsLock;
    if (bits & 128) result |= mods::NumLock;
    return result;  // Super, Hyper and Meta have no PC counterpart
}

int characterOf(const PcKey& key, std::uint8_t mods) {
    if (mods & mods::Alt) return -1;
    if (mods & mods::Ctrl) return key.ctrl;
    bool shift = (mods & mods::Shift) != 0;
    if ((key.traits & trait::Letter) && (mods & mods::CapsLock)) shift = !shift;
    if (key.traits & trait::NumPad) {
        return ((mods & mods::NumLock) != 0) != shift ? key.normal : -1;
    }
    return shift ? key.shifted : key.normal;
}

int typedByte(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
    const auto byte = cp437::fromUnicode(c);
    return byte && *byte >= 0x80 ? *byte : -1;
}

}  // namespace lumavorn::keys
