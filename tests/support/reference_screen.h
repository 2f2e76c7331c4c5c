#pragma once
// Saved whole screens: what a screen of the game must look like, kept as a
// plain text file that a person can read and diff and that every front end
// (the console model, a terminal, a window) can be compared with.
//
// A file has 50 lines, each ended by '\n', in UTF-8:
//   lines 1-25   the 80 cells of rows 1-25, each as its code page 437 glyph;
//   lines 26-50  the attribute bytes of rows 1-25, two upper-case hex digits
//                per cell (160 digits): blink bit, background, foreground.
// Header-only, so any test can include it. Only referenceOf(Screen) needs the
// console library (for the glyph table); the rest needs nothing but gtest.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/screen.h"
#include "support/reference_format.h"
#include "support/utf8.h"

namespace lumavorn::testing {

namespace reference_detail {

// The code points of a UTF-8 line, or nothing when it is malformed.
inline std::optional<std::u32string> decodeUtf8(std::string_view text) {
    std::u32string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80    ? 0
                          : lead >= 0xF0 ? 3
                          : lead >= 0xE0 ? 2
                          : lead >= 0xC0 ? 1
                                         : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
        char32_t c = extra == 0 ? lead : (lead & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        out += c;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

inline int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

inline std::optional<std::array<std::uint8_t, kColumns>> parseAttributes(std::string_view line) {
    if (line.size() != 2 * kColumns) return std::nullopt;
    std::array<std::uint8_t, kColumns> row{};
    for (int column = 0; column < kColumns; ++column) {
        const int high = hexValue(line[2 * column]);
        const int low = hexValue(line[2 * column + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        row[column] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return row;
}

}  // namespace reference_detail

// The screen of a file's text; on a malformed text, nothing and a reason.
inline std::optional<ReferenceScreen> parseReference(std::string_view text, std::string& why) {
    ReferenceScreen screen;
    std::istringstream lines{std::string(text)};
    std::string line;
    for (int row = 0; row < 2 * kRows; ++row) {
        if (!std::getline(lines, line)) {
            why = "only " + std::to_string(row) + " lines";
            return std::nullopt;
        }
        const std::string where = "line " + std::to_string(row + 1);
        if (row < kRows) {
            auto glyphs = reference_detail::decodeUtf8(line);
            if (!glyphs || glyphs->size() != kColumns) {
                why = where + ": not 80 UTF-8 characters";
                return std::nullopt;
            }
            screen.glyphs[row] = *glyphs;
        } else {
            auto attributes = reference_detail::parseAttributes(line);
            if (!attributes) {
                why = where + ": not 160 hex digits";
                return std::nullopt;
            }
            screen.attributes[row - kRows] = *attributes;
        }
    }
    return screen;
}

// tests/reference in the source tree (beside this header where the build does
// not say where the tree is); LUMAVORN_REFERENCE_DIR overrides it.
inline std::filesystem::path referenceFolder() {
    if (const char* dir = std::getenv("LUMAVORN_REFERENCE_DIR"); dir && *dir) return dir;
#ifdef LUMAVORN_SOURCE_DIR
    return std::filesystem::path(LUMAVORN_SOURCE_DIR) / "tests" / "reference";
#else
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "reference";
#endif
}

inline std::filesystem::path referencePath(std::string_view name) {
    return referenceFolder() / (std::string(name) + ".txt");
}

// LUMAVORN_UPDATE_REFERENCE=1: the tests write what they see instead of comparing.
inline bool referenceUpdateRequested() {
    const char* update = std::getenv("LUMAVORN_UPDATE_REFERENCE");
    return update && std::string_view(update) == "1";
}

inline std::optional<ReferenceScreen> loadReference(std::string_view name, std::string& why) {
    std::ifstream in(referencePath(name), std::ios::binary);
    if (!in) {
        why = "cannot read " + referencePath(name).string();
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parseReference(text, why);
}

inline bool saveReference(std::string_view name, const ReferenceScreen& screen) {
    std::ofstream out(referencePath(name), std::ios::binary | std::ios::trunc);
    out << formatReference(screen);
    return static_cast<bool>(out);
}

// The rows that differ, as "row N text/attributes: want | got" lines.
inline std::string referenceDifferences(const ReferenceScreen& want, const ReferenceScreen& got) {
    std::string out;
    for (int row = 0; row < kRows; ++row) {
        const std::string label = "row " + std::to_string(row + 1);
        if (want.glyphs[row] != got.glyphs[row]) {
            std::string w, g;
            for (char32_t c : want.glyphs[row]) appendUtf8(w, c);
            for (char32_t c : got.glyphs[row]) appendUtf8(g, c);
            out += label + " text\n  want |" + w + "|\n  got  |" + g + "|\n";
        }
        for (int column = 0; column < kColumns; ++column) {
            if (want.attributes[row][column] == got.attributes[row][column]) continue;
            std::ostringstream line;
            line << label << " column " << column + 1 << " attribute: want " << std::hex
                 << int{want.attributes[row][column]} << ", got "
                 << int{got.attributes[row][column]} << " (first difference in the row)\n";
            out += line.str();
            break;
        }
    }
    return out;
}

// Compares a screen with the saved one of that name, or saves it when
// LUMAVORN_UPDATE_REFERENCE=1.
inline ::testing::AssertionResult matchesReference(const ReferenceScreen& got,
                                                   std::string_view name) {
    if (referenceUpdateRequested()) {
        if (!saveReference(name, got))
            return ::testing::AssertionFailure() << "cannot write " << referencePath(name);
        return ::testing::AssertionSuccess() << "rewrote " << referencePath(name);
    }
    std::string why;
    const std::optional<ReferenceScreen> want = loadReference(name, why);
    if (!want) {
        return ::testing::AssertionFailure()
               << name << ": " << why << " (LUMAVORN_UPDATE_REFERENCE=1 writes it)";
    }
    if (*want == got) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "screen differs from " << referencePath(name) << "\n"
                                         << referenceDifferences(*want, got);
}

inline ::testing::AssertionResult matchesReference(const Screen& got, std::string_view name) {
    return matchesReference(referenceOf(got), name);
}

}  // namespace lumavorn::testing
