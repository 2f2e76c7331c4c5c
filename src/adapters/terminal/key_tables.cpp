#include "terminal/key_tables.h"

#include <algorithm>
#include <array>
#include <span>

namespace lumavorn::keys {
namespace {

// The ways terminals name keys, as xterm's control sequences document them
// (CSI and SS3 finals, the "~" numbers, modifier parameter 1 + bits), rxvt's
// and the Linux console's variants, and the kitty keyboard protocol's key
// numbers (CSI u, its functional keys 57344 and up). docs/keys.md lists the
// bytes real terminals were seen to send.
constexpr std::uint32_t kShift = held::Shift, kCtrl = held::Ctrl;

struct FinalEntry {
    char final;
    NamedKey key;
};

// Letters that end cursor and function key sequences in both CSI and SS3.
constexpr auto kCommonFinals = std::to_array<FinalEntry>({
    {'A', {usb::Up}},
    {'B', {usb::Down}},
    {'C', {usb::Right}},
    {'D', {usb::Left}},
    {'H', {usb::Home}},
    {'F', {usb::End}},
    {'E', {usb::Keypad5}},
    {'P', {usb::F1}},
    {'Q', {usb::F2}},
    {'R', {usb::F3}},
    {'S', {usb::F4}},
});

constexpr auto kCsiOnlyFinals = std::to_array<FinalEntry>({
    {'G', {usb::Keypad5}},  // Linux console
    {'Z', {usb::Tab, kShift}},
    {'a', {usb::Up, kShift}},  // rxvt
    {'b', {usb::Down, kShift}},
    {'c', {usb::Right, kShift}},
    {'d', {usb::Left, kShift}},
});

constexpr auto kSs3OnlyFinals = std::to_array<FinalEntry>({
    {'M', {usb::KeypadEnter}},  // application keypad mode
    {'j', {usb::KeypadStar}},
    {'k', {usb::KeypadPlus}},
    {'m', {usb::KeypadMinus}},
    {'o', {usb::KeypadSlash}},
    {'a', {usb::Up, kCtrl}},  // rxvt
    {'b', {usb::Down, kCtrl}},
    {'c', {usb::Right, kCtrl}},
    {'d', {usb::Left, kCtrl}},
});

struct NumberEntry {
    int number;
    NamedKey key;
};

constexpr auto kTildeKeys = std::to_array<NumberEntry>({
    {1, {usb::Home}},
    {2, {usb::Insert}},
    {3, {usb::Delete}},
    {4, {usb::End}},
    {5, {usb::PageUp}},
    {6, {usb::PageDown}},
    {7, {usb::Home}},
    {8, {usb::End}},
    {11, {usb::F1}},
    {12, {usb::F2}},
    {13, {usb::F3}},
    {14, {usb::F4}},
    {15, {usb::F5}},
    {17, {usb::F6}},
    {18, {usb::F7}},
    {19, {usb::F8}},
    {20, {usb::F9}},
    {21, {usb::F10}},
    {23, {usb::F11}},
    {24, {usb::F12}},
    // rxvt and the Linux console: Shift+F3..F10 (Shift+F1, F2 are F11, F12)
    {25, {usb::F3, kShift}},
    {26, {usb::F4, kShift}},
    {28, {usb::F5, kShift}},
    {29, {usb::F6, kShift}},
    {31, {usb::F7, kShift}},
    {32, {usb::F8, kShift}},
    {33, {usb::F9, kShift}},
    {34, {usb::F10, kShift}},
    {57427, {usb::Keypad5}},  // kitty's keypad Begin
});

struct KittyEntry {
    int number;
    UsbUsage usage;
};

// kitty's functional key numbers that have a PC key: the keypad (its cursor
// forms are the digit keys without Num Lock), Scroll Lock and Pause.
// Modifier keys, Caps Lock, Num Lock, F13 and up, media keys, Print Screen
// and Menu have none.
constexpr auto kKittyFunctional = std::to_array<KittyEntry>({
    {57359, usb::ScrollLock},  {57362, usb::Pause},       {57399, usb::Keypad0},
    {57400, usb::Keypad1},     {57401, usb::Keypad2},     {57402, usb::Keypad3},
    {57403, usb::Keypad4},     {57404, usb::Keypad5},     {57405, usb::Keypad6},
    {57406, usb::Keypad7},     {57407, usb::Keypad8},     {57408, usb::Keypad9},
    {57409, usb::KeypadPoint}, {57410, usb::KeypadSlash}, {57411, usb::KeypadStar},
    {57412, usb::KeypadMinus}, {57413, usb::KeypadPlus},  {57414, usb::KeypadEnter},
    {57417, usb::Keypad4},     {57418, usb::Keypad6},     {57419, usb::Keypad8},
    {57420, usb::Keypad2},     {57421, usb::Keypad9},     {57422, usb::Keypad3},
    {57423, usb::Keypad7},     {57424, usb::Keypad1},     {57425, usb::Keypad0},
    {57426, usb::KeypadPoint}, {57427, usb::Keypad5},
});

// The control keys kitty reports by their legacy byte.
constexpr auto kKittyControls = std::to_array<KittyEntry>({
    {13, usb::Enter},
    {9, usb::Tab},
    {127, usb::Backspace},
    {8, usb::Backspace},
    {27, usb::Esc},
});

template <typename Table>
std::optional<NamedKey> findFinal(const Table& table, char final) {
    const auto* found = std::find_if(table.begin(), table.end(),
                                     [&](const FinalEntry& e) { return e.final == final; });
    if (found == table.end()) return std::nullopt;
    return found->key;
}

std::optional<UsbUsage> findKitty(std::span<const KittyEntry> table, int number) {
    for (const KittyEntry& entry : table) {
        if (entry.number == number) return entry.usage;
    }
    return std::nullopt;
}

}  // namespace

std::optional<NamedKey> typedKey(char c) {
    const auto hit = usKeyTyping(c);
    if (!hit) return std::nullopt;
    return NamedKey{hit->usage, hit->shift ? kShift : 0};
}

std::optional<NamedKey> controlByteKey(std::uint8_t byte) {
    switch (byte) {
        case 8:
        case 127:
            return NamedKey{usb::Backspace};
        case 9:
            return NamedKey{usb::Tab};
        case 13:
            return NamedKey{usb::Enter};
        default:
            break;
    }
    char typed = 0;
    if (byte >= 1 && byte <= 26) typed = static_cast<char>('a' + byte - 1);
    if (byte >= 28 && byte <= 31) typed = "\\]6-"[byte - 28];
    if (typed == 0) return std::nullopt;
    return NamedKey{typedKey(typed)->usage, kCtrl};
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

std::optional<UsbUsage> kittyKey(int number) {
    if (auto usage = findKitty(kKittyControls, number)) return usage;
    if (number >= 32 && number < 127) return typedKey(static_cast<char>(number))->usage;
    return findKitty(kKittyFunctional, number);
}

bool isKittyCharacter(int number) {
    const bool functional = number >= 57344 && number <= 63743;  // in the private use area
    return number == 0 || (number >= 160 && number <= 0x10FFFF && !functional);
}

std::uint32_t modifierBits(int parameter) {
    return parameter < 1 ? 0 : static_cast<std::uint32_t>(parameter - 1) & 0xFF;
}

HeldKeys heldKeys(std::uint32_t bits) {
    constexpr HeldKeyMasks kMasks{.shift = held::Shift,
                                  .ctrl = held::Ctrl,
                                  .alt = held::Alt,
                                  .altGr = 0,
                                  .capsLock = held::CapsLock,
                                  .numLock = held::NumLock,
                                  .meta = 0};
    return heldKeysFrom(bits, kMasks);
}

}  // namespace lumavorn::keys
