#include "console/utf8.h"

#include <cstdint>

namespace lumavorn::utf8 {

namespace {

// A lead byte: how long its character is and which values its second byte
// may take. The narrowed second bytes are what rule out overlong forms
// (E0h, F0h), surrogates (EDh) and code points past 10FFFFh (F4h) before
// the rest of the character has to arrive.
struct Lead {
    std::size_t length = 0;  // 0: no character starts with this byte
    std::uint8_t low = 0x80, high = 0xBF;
};

Lead leadOf(std::uint8_t b) {
    if (b < 0x80) return {1};
    if (b >= 0xC2 && b <= 0xDF) return {2};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xE1 && b <= 0xEF) return {3};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    if (b >= 0xF1 && b <= 0xF3) return {4};
    return {};
}

}  // namespace

Decoded decode(std::string_view text) {
    if (text.empty()) return {};
    const auto lead = static_cast<std::uint8_t>(text[0]);
    const Lead form = leadOf(lead);
    if (form.length == 0) return {Decoded::Kind::Malformed, 0, 1};
    char32_t codePoint = lead & (0xFF >> (form.length == 1 ? 1 : form.length + 1));
    for (std::size_t i = 1; i < form.length; ++i) {
        if (i >= text.size()) return {};
        const auto b = static_cast<std::uint8_t>(text[i]);
        const std::uint8_t low = i == 1 ? form.low : 0x80;
        const std::uint8_t high = i == 1 ? form.high : 0xBF;
        if (b < low || b > high) return {Decoded::Kind::Malformed, 0, i};
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    return {Decoded::Kind::Character, codePoint, form.length};
}

std::optional<char32_t> single(std::string_view text) {
    const Decoded first = decode(text);
    if (first.kind != Decoded::Kind::Character || first.length != text.size()) return std::nullopt;
    return first.codePoint;
}

}  // namespace lumavorn::utf8
