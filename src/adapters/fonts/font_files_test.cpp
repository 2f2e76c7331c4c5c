// Console fonts in both PSF versions, gzip-compressed or not, put together
// into the code page 437 set through their Unicode tables.
#include "fonts/font_files.h"
#include "vga/glyph_font.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/bank_folder.h"

namespace lumavorn {

using ::lumavorn::testing::BankFolder;
namespace {

using Bytes = std::vector<std::uint8_t>;

// A glyph that names its code point: row i holds (code point + i) & 0xFF.
std::vector<std::uint8_t> glyphOf(char32_t codePoint, int height = 16) {
    std::vector<std::uint8_t> rows;
    for (int i = 0; i < height; ++i) rows.push_back(static_cast<std::uint8_t>(codePoint + i));
    return rows;
}

void putLe32(Bytes& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void putUtf8(Bytes& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<std::uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
        out.push_back(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
    }
}

// Each glyph shows the code points listed for it; the first one draws it.
// A glyph may also carry a combining sequence, which must not count.
struct GlyphEntry {
    std::vector<char32_t> codePoints;
    std::vector<char32_t> sequence;
};

Bytes psf1(const std::vector<GlyphEntry>& entries, int height = 16) {
    Bytes out = {0x36, 0x04, 0x06, static_cast<std::uint8_t>(height)};  // 256 glyphs, table
    for (std::size_t g = 0; g < 256; ++g) {
        const char32_t drawn = g < entries.size() ? entries[g].codePoints.front() : 0;
        for (std::uint8_t row : glyphOf(drawn, height)) out.push_back(row);
    }
    for (std::size_t g = 0; g < 256; ++g) {
        auto put = [&](char32_t v) {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        if (g < entries.size()) {
            for (char32_t c : entries[g].codePoints) put(c);
            if (!entries[g].sequence.empty()) put(0xFFFE);
            for (char32_t c : entries[g].sequence) put(c);
        }
        put(0xFFFF);
    }
    return out;
}

Bytes psf2(const std::vector<GlyphEntry>& entries, int width = 8) {
    const std::uint32_t count = static_cast<std::uint32_t>(entries.size());
    const std::uint32_t rowBytes = static_cast<std::uint32_t>(width + 7) / 8;
    Bytes out = {0x72, 0xB5, 0x4A, 0x86};
    for (std::uint32_t v :
         {0u, 32u, 1u, count, 16 * rowBytes, 16u, static_cast<std::uint32_t>(width)}) {
        putLe32(out, v);
    }
    for (const GlyphEntry& entry : entries) {
        for (std::uint8_t row : glyphOf(entry.codePoints.front())) {
            for (std::uint32_t b = 0; b < rowBytes; ++b) out.push_back(b == 0 ? row : 0);
        }
    }
    for (const GlyphEntry& entry : entries) {
        for (char32_t c : entry.codePoints) putUtf8(out, c);
        if (!entry.sequence.empty()) out.push_back(0xFE);
        for (char32_t c : entry.sequence) putUtf8(out, c);
        out.push_back(0xFF);
    }
    return out;
}

GlyphRows rowsOf(char32_t codePoint) {
    GlyphRows rows{};
    const auto glyph = glyphOf(codePoint);
    std::copy(glyph.begin(), glyph.end(), rows.begin());
    return rows;
}

TEST(PsfTest, BothVersionsMapEveryListedCodePointButNotSequences) {
    const std::vector<GlyphEntry> entries = {
        {{'A', 0x0391}, {}},     // A and Greek capital alpha share a glyph
        {{0x2502}, {}},          // box drawing light vertical
        {{'e'}, {'e', 0x0301}},  // e, and e with a combining acute as a sequence
    };
    for (const Bytes& file : {psf1(entries), psf2(entries)}) {
        std::string why;
        const auto font = parsePsf(file, why);
        ASSERT_TRUE(font.has_value()) << why;
        EXPECT_EQ(font->width, 8);
        EXPECT_EQ(font->height, 16);
        EXPECT_EQ(font->glyphOf.at('A'), 0u);
        EXPECT_EQ(font->glyphOf.at(0x0391), 0u);
        EXPECT_EQ(font->glyphOf.at(0x2502), 1u);
        EXPECT_EQ(font->glyphOf.at('e'), 2u);
        EXPECT_EQ(font->glyphOf.count(0x0301), 0u);
        EXPECT_EQ(font->glyphs[1], glyphOf(0x2502));
    }
}

// A malformed code point (here an overlong 'A') ends the table: what
// follows it cannot be trusted, so nothing past it is mapped.
TEST(PsfTest, Psf2TableStopsAtMalformedUtf8) {
    Bytes file = psf2({{{'B'}, {}}, {{'A'}, {}}, {{'C'}, {}}});
    ASSERT_EQ(file.size() - 6, 32u + 3 * 16);  // the table: B FFh A FFh C FFh
    file[file.size() - 4] = 0xC1;
    file.insert(file.end() - 3, 0x81);  // A becomes C1h 81h
    std::string why;
    const auto font = parsePsf(file, why);
    ASSERT_TRUE(font.has_value()) << why;
    EXPECT_EQ(font->glyphOf.at('B'), 0u);
    EXPECT_EQ(font->glyphOf.count('A'), 0u);
    EXPECT_EQ(font->glyphOf.count('C'), 0u);
}

TEST(PsfTest, RefusesWhatIsNotAUsablePsfFont) {
    const Bytes good1 = psf1({{{'A'}, {}}});
    const Bytes good2 = psf2({{{'A'}, {}}});
    Bytes noTable = good1;
    noTable[2] = 0x00;
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"not a font", {'h', 'e', 'l', 'l', 'o'}},
        {"truncated PSF 1 glyphs", Bytes(good1.begin(), good1.begin() + 100)},
        {"truncated PSF 2 glyphs", Bytes(good2.begin(), good2.begin() + 40)},
        {"PSF 2 header only", Bytes(good2.begin(), good2.begin() + 20)},
        {"no Unicode table", noTable},
    };
    for (const auto& [name, bytes] : cases) {
        std::string why;
        EXPECT_FALSE(parsePsf(bytes, why).has_value()) << name;
        EXPECT_FALSE(why.empty()) << name;
    }
}

TEST(Cp437FontTest, TakesEachGlyphFromTheFirstFontThatHasIt) {
    std::string why;
    // The first font has A and the box-drawing bar; the second has a glyph for
    // B (drawn for A too), the smiley, and a right-pointing triangle in place of the pointer.
    const auto first = parsePsf(psf1({{{'A'}, {}}, {{0x2502}, {}}}), why);
    const auto second = parsePsf(psf2({{{0x263A}, {}}, {{'B', 'A'}, {}}, {{0x25B6}, {}}}), why);
    const auto narrow = parsePsf(psf2({{{'C'}, {}}}, 9), why);  // not 8 x 16: passed over
    ASSERT_TRUE(first && second && narrow);
    std::vector<std::uint8_t> missing;
    const GlyphFont font = buildCp437Font({*narrow, *first, *second}, missing);
    EXPECT_EQ(font.glyphs['A'], rowsOf('A'));
    EXPECT_EQ(font.glyphs['B'], rowsOf('B'));      // the second font's B-and-A glyph
    EXPECT_EQ(font.glyphs[0xB3], rowsOf(0x2502));  // code page 437's vertical bar
    EXPECT_EQ(font.glyphs[0x01], rowsOf(0x263A));
    EXPECT_EQ(font.glyphs[0x10], rowsOf(0x25B6));  // the pointer's stand-in
    EXPECT_EQ(font.glyphs[0x00], GlyphRows{});     // byte 0: always an empty cell
    EXPECT_EQ(font.glyphs['C'], GlyphRows{});
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 'C'), 1);
    EXPECT_EQ(std::count(missing.begin(), missing.end(), 'A'), 0);
    EXPECT_EQ(missing.size(), 255u - 5u);
}

class FontFileTest : public ::testing::Test {
  protected:
    BankFolder folder;

    void writeGzip(const std::string& name, const Bytes& bytes) {
        gzFile file = gzopen((folder / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        gzwrite(file, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(file);
    }
    void writePlain(const std::string& name, const Bytes& bytes) {
        folder.writeFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // A font with every glyph of code page 437.
    static std::vector<GlyphEntry> fullSet() {
        std::vector<GlyphEntry> entries;
        for (int b = 1; b < 256; ++b)
            entries.push_back({{cp437::glyph(static_cast<std::uint8_t>(b))}, {}});
        return entries;
    }
};

TEST_F(FontFileTest, ReadsCompressedAndPlainFiles) {
    writeGzip("half.psf.gz", psf2({{{'A'}, {}}}));
    writePlain("full.psf", psf1(fullSet()));
    const FontLoad load = loadCp437Font({folder / "half.psf.gz", folder / "full.psf"});
    ASSERT_TRUE(load.font.has_value()) << load.error;
    EXPECT_EQ(load.font->glyphs['A'], rowsOf('A'));
    EXPECT_EQ(load.font->glyphs[0xDB], rowsOf(0x2588));
}

TEST_F(FontFileTest, SaysWhichFileIsMissingOrUnusable) {
    writePlain("junk.psf", {1, 2, 3, 4, 5});
    writePlain("letters.psf", psf2({{{'A'}, {}}, {{'B'}, {}}}));
    const std::pair<std::filesystem::path, std::string> cases[] = {
        {folder / "absent.psf.gz",
         "cannot read the console font " + (folder / "absent.psf.gz").string()},
        {folder / "junk.psf",
         "unusable console font " + (folder / "junk.psf").string() + ": not a PSF font"},
        {folder / "letters.psf", "the console fonts are not 8 x 16 fonts"},
    };
    for (const auto& [path, message] : cases) {
        const FontLoad load = loadCp437Font({path});
        EXPECT_FALSE(load.font.has_value());
        EXPECT_EQ(load.error, message);
    }
}

// The fonts the program loads by default, where their package is installed.
TEST(InstalledFontTest, ShowsEveryGlyphOfCodePage437) {
    const auto files = defaultFontFiles();
    for (const auto& path : files) {
        if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not installed";
    }
    std::vector<PsfFont> fonts;
    for (const auto& path : files) {
        gzFile file = gzopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        Bytes bytes(1 << 20);
        const int got = gzread(file, bytes.data(), static_cast<unsigned>(bytes.size()));
        gzclose(file);
        bytes.resize(static_cast<std::size_t>(got));
        std::string why;
        auto font = parsePsf(bytes, why);
        ASSERT_TRUE(font.has_value()) << path << ": " << why;
        fonts.push_back(std::move(*font));
    }
    std::vector<std::uint8_t> missing;
    const GlyphFont font = buildCp437Font(fonts, missing);
    EXPECT_TRUE(missing.empty()) << missing.size() << " missing, the first "
                                 << int(missing.front());
    GlyphRows fullBlock;
    fullBlock.fill(0xFF);
    EXPECT_EQ(font.glyphs[0xDB], fullBlock);
    EXPECT_NE(font.glyphs['A'], font.glyphs['B']);
    EXPECT_NE(font.glyphs[0x01], GlyphRows{});  // the smiley
    EXPECT_EQ(font.glyphs[' '], GlyphRows{});
}

}  // namespace
}  // namespace lumavorn
