#pragma once
// The text of a saved whole screen (see reference_screen.h for the format),
// written from the console model's screen. Needs neither gtest nor iostreams,
// so the web page's test hooks write the screen they show the same way.
#include <array>
#include <cstdint>
#include <string>

#include "console/cp437.h"
#include "console/screen.h"
#include "support/utf8.h"

namespace lumavorn::testing {

struct ReferenceScreen {
    std::array<std::u32string, kRows> glyphs;  // 80 code points per row
    std::array<std::array<std::uint8_t, kColumns>, kRows> attributes{};
    bool operator==(const ReferenceScreen&) const = default;
};

// What the console model shows: each byte as its glyph, and its attribute.
inline ReferenceScreen referenceOf(const Screen& screen) {
    ReferenceScreen out;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column) {
            const Cell& cell = screen.at(row, column);
            out.glyphs[row - 1] += cp437::glyph(cell.ch);
            out.attributes[row - 1][column - 1] = cell.attr;
        }
    }
    return out;
}

// The file text of a screen.
inline std::string formatReference(const ReferenceScreen& screen) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const std::u32string& row : screen.glyphs) {
        for (char32_t c : row) appendUtf8(out, c);
        out += '\n';
    }
    for (const auto& row : screen.attributes) {
        for (std::uint8_t a : row) {
            out += kHex[a >> 4];
            out += kHex[a & 15];
        }
        out += '\n';
    }
    return out;
}

}  // namespace lumavorn::testing
