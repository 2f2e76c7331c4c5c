/*
 * Turns the bytes of a PSF console font into bitmaps plus a map from code point to glyph number,
 * then picks 8 x 16 bitmaps for the bytes of code page 437. The leading magic bytes choose the
 * reader. Each reader checks the header, copies the glyphs and only then reads the Unicode table,
 * because the table loops stop at the number of glyphs already copied. The lookup asks the fonts
 * in the order given, so an earlier font wins over a later one that has the same code point.
 */
#include "vga/glyph_font.h"

#include <algorithm>
#include <memory>
#include <string_view>

#include "console/cp437.h"
#include "console/utf8.h"

namespace lumavorn {
namespace {

constexpr std::uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr std::uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr std::uint8_t kPsf1Has512 = 0x01;
constexpr std::uint8_t kPsf1HasTable = 0x02;
constexpr std::uint8_t kPsf1HasSequences = 0x04;
constexpr std::uint32_t kPsf2HasTable = 0x01;
constexpr std::size_t kPsf2HeaderBytes = 32;

// Shapes a font may keep under a neighbouring code point.
struct StandIn {
    char32_t wanted;
    char32_t shown;
};
constexpr StandIn kStandIns[] = {
    {0x25BA, 0x25B6},  // black right-pointing pointer: triangle
    {0x25C4, 0x25C0},  // black left-pointing pointer: triangle
    {0x00A0, 0x0020},  // no-break space: blank
};

// Little-endian, with no bounds check: the caller makes sure that at + 4 bytes exist. The top byte
// is widened to unsigned first so that shifting it into bit 31 does not touch the sign of an int.
std::uint32_t readLe32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// Lets a parser set the reason and give up in one return statement.
std::optional<PsfFont> refuse(std::string& why, const char* reason) {
    why = reason;
    return std::nullopt;
}

bool startsWith(std::span<const std::uint8_t> bytes, std::span<const std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

// Copies count glyphs of glyphBytes each starting at offset; false when short.
bool readGlyphs(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count,
                std::size_t glyphBytes, PsfFont& font) {
    // Tested before the first copy, so a short file leaves font.glyphs as it was. A glyph size of
    // zero counts as short too.
    if (glyphBytes == 0 || offset + count * glyphBytes > bytes.size()) return false;
    for (std::size_t g = 0; g < count; ++g) {
        const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset + g * glyphBytes);
        font.glyphs.emplace_back(first, first + static_cast<std::ptrdiff_t>(glyphBytes));
    }
    return true;
}

// PSF 1 table: per glyph, 16-bit code points up to FFFFh; FFFEh starts
// combining sequences, which we do not draw.
void readPsf1Table(std::span<const std::uint8_t> table, PsfFont& font) {
    std::size_t glyph = 0;
    bool inSequence = false;
    for (std::size_t at = 0; at + 1 < table.size() && glyph < font.glyphs.size(); at += 2) {
        // Low byte first: 41 00 FF FF maps U+0041 to glyph 0, then moves on to glyph 1. An odd
        // byte at the end of the table is ignored.
        const char32_t value = table[at] | (table[at + 1] << 8);
        if (value == 0xFFFF) {
            ++glyph;
            inSequence = false;
        } else if (value == 0xFFFE) {
            inSequence = true;
        } else if (!inSequence) {
            // try_emplace keeps the first entry, so a code point listed under two glyphs stays
            // with the lower-numbered one.
            font.glyphOf.try_emplace(value, glyph);
        }
    }
}

// The UTF-8 character at table[at]; its length in used, 0 when malformed
// or cut off by the end of the table.
char32_t decodeUtf8(std::span<const std::uint8_t> table, std::size_t at, std::size_t& used) {
    const utf8::Decoded d = utf8::decode(
        std::string_view(reinterpret_cast<const char*>(table.data()) + at, table.size() - at));
    // The length is the only sign of failure; callers must look at it before they use the returned
    // code point.
    used = d.kind == utf8::Decoded::Kind::Character ? d.length : 0;
    return d.codePoint;
}

// PSF 2 table: per glyph, UTF-8 code points up to FFh; FEh starts sequences.
void readPsf2Table(std::span<const std::uint8_t> table, PsfFont& font) {
    std::size_t glyph = 0;
    bool inSequence = false;
    for (std::size_t at = 0; at < table.size() && glyph < font.glyphs.size();) {
        // Neither FEh nor FFh can occur in UTF-8, so they are tested as raw bytes before anything
        // is decoded.
        if (table[at] == 0xFF || table[at] == 0xFE) {
            if (table[at] == 0xFF) ++glyph;
            inSequence = table[at] == 0xFE;
            ++at;
            continue;
        }
        std::size_t used = 0;
        const char32_t value = decodeUtf8(table, at, used);
        // Entries read so far stay in the map and the font is still accepted; this also keeps the
        // loop from standing still on a length of zero.
        if (used == 0) return;  // the rest cannot be trusted
        if (!inSequence) font.glyphOf.try_emplace(value, glyph);
        at += used;
    }
}

std::optional<PsfFont> parsePsf1(std::span<const std::uint8_t> bytes, std::string& why) {
    if (bytes.size() < 4) return refuse(why, "truncated header");
    const std::uint8_t mode = bytes[2];
    PsfFont font;
    font.width = 8;
    font.height = bytes[3];
    // A PSF 1 header holds no glyph count, only this choice of two. Glyphs are 8 pixels wide, so
    // the height is also the number of bytes per glyph.
    const std::size_t count = (mode & kPsf1Has512) ? 512 : 256;
    if (!readGlyphs(bytes, 4, count, static_cast<std::size_t>(font.height), font)) {
        return refuse(why, "truncated glyphs");
    }
    // Either bit announces a table: one with sequences also lists single code points.
    if (!(mode & (kPsf1HasTable | kPsf1HasSequences))) return refuse(why, "no Unicode table");
    readPsf1Table(bytes.subspan(4 + count * static_cast<std::size_t>(font.height)), font);
    return font;
}

std::optional<PsfFont> parsePsf2(std::span<const std::uint8_t> bytes, std::string& why) {
    if (bytes.size() < kPsf2HeaderBytes) return refuse(why, "truncated header");
    const std::uint32_t headerBytes = readLe32(bytes, 8);
    const std::uint32_t flags = readLe32(bytes, 12);
    const std::uint32_t count = readLe32(bytes, 16);
    const std::uint32_t glyphBytes = readLe32(bytes, 20);
    PsfFont font;
    font.height = static_cast<int>(readLe32(bytes, 24));
    font.width = static_cast<int>(readLe32(bytes, 28));
    // Rows are padded to whole bytes: a width of 8 gives 1 byte per row and 16 bytes for 16 rows,
    // a width of 9 gives 2 and 32.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(font.width) + 7) / 8;
    // The order matters: count is capped and the glyph size matched to width and height before
    // readGlyphs multiplies and copies by them.
    if (count > 0x10000 || glyphBytes != rowBytes * static_cast<std::uint64_t>(font.height) ||
        !readGlyphs(bytes, headerBytes, count, glyphBytes, font)) {
        return refuse(why, "truncated or inconsistent glyphs");
    }
    if (!(flags & kPsf2HasTable)) return refuse(why, "no Unicode table");
    readPsf2Table(bytes.subspan(headerBytes + std::size_t{count} * glyphBytes), font);
    return font;
}

// Copies 16 bytes unchecked, so the font must be 8 x 16; findGlyph passes over the others before
// it calls this.
std::optional<GlyphRows> glyphFor(const PsfFont& font, char32_t codePoint) {
    const auto found = font.glyphOf.find(codePoint);
    if (found == font.glyphOf.end()) return std::nullopt;
    GlyphRows rows{};
    std::copy_n(font.glyphs[found->second].begin(), kGlyphHeight, rows.begin());
    return rows;
}

std::optional<GlyphRows> findGlyph(const std::vector<PsfFont>& fonts, char32_t codePoint) {
    for (const PsfFont& font : fonts) {
        if (font.width != 8 || font.height != kGlyphHeight) continue;
        if (auto rows = glyphFor(font, codePoint)) return rows;
    }
    for (const StandIn& standIn : kStandIns) {
        if (standIn.wanted == codePoint) return findGlyph(fonts, standIn.shown);
    }
    return std::nullopt;
}

}  // namespace

// On success why keeps whatever it held before; only a refusal writes to it.
std::optional<PsfFont> parsePsf(std::span<const std::uint8_t> bytes, std::string& why) {
    if (startsWith(bytes, kPsf1Magic)) return parsePsf1(bytes, why);
    if (startsWith(bytes, kPsf2Magic)) return parsePsf2(bytes, why);
    why = "not a PSF font";
    return std::nullopt;
}

GlyphFont buildCp437Font(const std::vector<PsfFont>& fonts, std::vector<std::uint8_t>& missing) {
    GlyphFont font;
    missing.clear();
    // Byte 0 shows as an empty cell, whatever the font keeps for U+0020.
    for (int byte = 1; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        if (auto rows = findGlyph(fonts, cp437::glyph(b))) {
            font.glyphs[b] = *rows;
        } else {
            // The glyph stays all zero bits, which is how a missing byte comes to be drawn blank.
            missing.push_back(b);
        }
    }
    return font;
}

}  // namespace lumavorn
