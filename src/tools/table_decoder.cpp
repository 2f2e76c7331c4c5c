/*
 * Turns table bytes of unknown encoding into UTF-8 by trying the surest signs first: a byte order
 * mark, then the zero-byte pattern of UTF-16, then whether the bytes are valid UTF-8, and
 * Windows-1252 when they are not. Only UTF-32 is refused through `error`. Damaged UTF-16 still
 * yields text, with replacement characters and a note, and a fallback or a guess is told in the
 * notes as well. Nothing is kept between calls.
 */
#include "tools/table_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "console/utf8.h"
#include "tools/bank_source.h"
#include "tools/import_text.h"

namespace lumavorn::banktool {
namespace {

using namespace std::string_view_literals;

// Expects the byte order mark to be cut off already. Never fails: what cannot be decoded becomes
// U+FFFD and is counted for a single note.
DecodedText decodeUtf16(std::string_view bytes, bool littleEndian) {
    DecodedText decoded;
    decoded.encoding = littleEndian ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
    const auto unitAt = [&](std::size_t i) -> char32_t {
        // Through unsigned char, since a signed byte of 0x80 or more would spread its sign into
        // the high bits. Bytes 41 00 give 0x0041 as little endian and 0x4100 as big endian.
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return littleEndian ? first | (second << 8) : (first << 8) | second;
    };
    const std::size_t units = bytes.size() / 2;
    // An odd last byte is half a unit: it counts as one invalid piece and gets its U+FFFD after
    // the loop.
    std::size_t invalid = bytes.size() % 2;
    decoded.utf8.reserve(bytes.size());
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t unit = unitAt(i);
        char32_t c = unit;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 &&
            unitAt(i + 1) <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i also steps over the low
            // half, so the loop does not read it again as a lone surrogate.
            c = 0x10000 + ((unit - 0xD800) << 10) + (unitAt(++i) - 0xDC00);
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // Only this unit is replaced; the one after it is decoded on its own.
            c = kReplacementCharacter;
            ++invalid;
        }
        utf8::append(decoded.utf8, c);
    }
    if (bytes.size() % 2 != 0) utf8::append(decoded.utf8, kReplacementCharacter);
    if (invalid > 0) {
        decoded.notes.push_back(std::to_string(invalid) +
                                (invalid == 1 ? " piece that is" : " pieces that are") +
                                " not valid UTF-16 read as U+FFFD (rows holding it are refused)");
    }
    return decoded;
}

// A byte order mark is the usual sign of UTF-16; without one, text that is
// mostly ASCII has a zero in every other byte.
std::optional<bool> utf16WithoutMark(std::string_view bytes) {
    if (bytes.size() < 2 || bytes.size() % 2 != 0) return std::nullopt;
    std::array<std::size_t, 2> zeros{};
    // Counts zeros at even and odd offsets apart. "A,B" as little endian is 41 00 2C 00 42 00,
    // which gives {0, 3}.
    for (std::size_t i = 0; i < bytes.size(); ++i) zeros[i % 2] += bytes[i] == '\0';
    const std::size_t units = bytes.size() / 2;
    // One side must have no zeros and the other a zero in at least half the units. A single zero
    // on both sides, as from a NUL character, leaves the question open.
    if (zeros[0] == 0 && zeros[1] * 2 >= units) return true;
    if (zeros[1] == 0 && zeros[0] * 2 >= units) return false;
    return std::nullopt;
}

// Windows-1252: Latin-1 with printable characters in 0x80..0x9F; its five
// undefined bytes are read as the control characters Windows reads them as.
constexpr std::array<char32_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Each byte has a character here, so this cannot fail, which is why it can be the last resort.
// Outside 0x80..0x9F the byte is its own code point.
std::string fromWindows1252(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 2);
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        utf8::append(text, b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : char32_t{b});
    }
    return text;
}

// Where the text stops being UTF-8, if it does.
std::optional<std::size_t> firstNonUtf8(std::string_view text) {
    // The loop ends only because decodeCodePoint moves `rest` past what it decoded; the offset is
    // what has been consumed so far, 3 for "caf\xE9".
    std::string_view rest = text;
    while (!rest.empty()) {
        if (static_cast<unsigned char>(rest[0]) < 0x80) {
            rest.remove_prefix(1);
        } else if (!decodeCodePoint(rest)) {
            return text.size() - rest.size();
        }
    }
    return std::nullopt;
}

}  // namespace

// UTF-32 comes first because its little endian mark begins with the UTF-16 one, FF FE. The sv
// suffix matters: it keeps the zeros inside the literals, where a C string would end.
DecodedText decodeTable(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv))
        return {"",
                TextEncoding::Utf8,
                {},
                "the text is UTF-32, which is not read: save the table "
                "as UTF-8 or UTF-16"};
    if (bytes.starts_with("\xFF\xFE"sv)) return decodeUtf16(bytes.substr(2), true);
    if (bytes.starts_with("\xFE\xFF"sv)) return decodeUtf16(bytes.substr(2), false);
    const bool marked = bytes.starts_with("\xEF\xBB\xBF"sv);
    if (marked) bytes.remove_prefix(3);
    // A UTF-8 mark settles that the text is not UTF-16, so the zeros are not looked at.
    if (!marked) {
        if (const std::optional<bool> little = utf16WithoutMark(bytes)) {
            DecodedText decoded = decodeUtf16(bytes, *little);
            // Put in front, so the reader learns which encoding was assumed before hearing of
            // invalid pieces.
            decoded.notes.insert(decoded.notes.begin(),
                                 std::string("no byte order mark, but every other byte is zero: "
                                             "read as UTF-16 ") +
                                     (*little ? "LE" : "BE"));
            return decoded;
        }
    }
    const std::optional<std::size_t> bad = firstNonUtf8(bytes);
    if (!bad) return {std::string(bytes), TextEncoding::Utf8, {}, ""};
    // One bad byte switches the whole text, not just that byte, so valid multibyte UTF-8 elsewhere
    // is read as Windows-1252 too.
    DecodedText decoded{fromWindows1252(bytes), TextEncoding::Windows1252, {}, ""};
    const auto line =
        std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(*bad), '\n') + 1;
    decoded.notes.push_back("line " + std::to_string(line) + ": byte " +
                            byteName(static_cast<unsigned char>(bytes[*bad])) +
                            " is not UTF-8: the file is read as Windows-1252");
    return decoded;
}

}  // namespace lumavorn::banktool
