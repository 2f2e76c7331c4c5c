#pragma once
// The 256 glyphs of code page 437 as 8 x 16 bitmaps, put together at run time
// from console fonts (PSF 1 or 2, gzip-compressed or not) through their
// Unicode tables, so any font that covers the code points will do.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace lumavorn {

inline constexpr int kGlyphHeight = 16;

// One glyph: 16 rows of 8 pixels, bit 7 the leftmost.
using GlyphRows = std::array<std::uint8_t, kGlyphHeight>;

struct GlyphFont {
    std::array<GlyphRows, 256> glyphs{};
};

// A console font file: its bitmaps and the glyph that shows each code point.
struct PsfFont {
    int width = 0;
    int height = 0;
    std::vector<std::vector<std::uint8_t>> glyphs;  // height rows of (width + 7) / 8 bytes
    std::unordered_map<char32_t, std::size_t> glyphOf;
};

// An uncompressed PSF 1 or PSF 2 font with a Unicode table; nullopt, and
// why, for anything else.
std::optional<PsfFont> parsePsf(std::span<const std::uint8_t> bytes, std::string& why);

// Every byte's glyph from the first font that shows its code point (or an
// accepted stand-in for it). Fonts that are not 8 x 16 are passed over.
// Bytes no font can show are listed in missing and drawn blank.
GlyphFont buildCp437Font(const std::vector<PsfFont>& fonts, std::vector<std::uint8_t>& missing);

}  // namespace lumavorn
