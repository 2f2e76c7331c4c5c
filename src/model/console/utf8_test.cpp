/*
 * Checks the strict UTF-8 decoder against a table of byte sequences and against one mixed text.
 * The table drives two tests: one decodes each row whole, the other decodes every non-empty prefix
 * of it, so a row must state both its result and the byte that settles it. A separate walk keeps a
 * buffer, takes decoded pieces off its front and compares the findings for every split point with
 * those for the unsplit text. The last test covers the stricter question of whether a text is
 * exactly one character.
 */
#include "console/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavorn::utf8 {
namespace {

using Kind = Decoded::Kind;
using namespace std::string_literals;

struct Case {
    const char* name;
    // A std::string rather than a C string, so that a row can hold a zero byte; the NUL row relies
    // on its s suffix to keep one byte instead of none.
    std::string bytes;
    Kind kind;
    // Compared only in rows that expect a character; the other rows put 0 here.
    char32_t codePoint;
    std::size_t length;
    // How many bytes the decoder needs before it can tell: fewer are
    // incomplete (an incomplete case never decides).
    std::size_t decidedAfter;
};

std::string describe(const Decoded& d) {
    // Indexed by the enum's numeric value, so the order must match the declaration of
    // Decoded::Kind. The number printed after U+ is decimal: 20ACh shows as 8364.
    const char* kinds[] = {"character", "malformed", "incomplete"};
    return std::string(kinds[static_cast<int>(d.kind)]) + " U+" +
           std::to_string(static_cast<unsigned long>(d.codePoint)) + " length " +
           std::to_string(d.length);
}

const std::vector<Case>& cases() {
    // The columns are name, bytes, kind, code point, length and deciding byte. For E2 82 followed
    // by x, the first two bytes could still become a character and the third rules that out, so
    // the row reads length 2, decided after 3.
    static const std::vector<Case> table = {
        // well formed, at the edges of each length
        {"NUL", "\0"s, Kind::Character, 0, 1, 1},
        {"ASCII", "A", Kind::Character, 'A', 1, 1},
        {"DEL", "\x7f", Kind::Character, 0x7F, 1, 1},
        {"first of two bytes", "\xc2\x80", Kind::Character, 0x80, 2, 2},
        {"e acute", "\xc3\xa9", Kind::Character, 0xE9, 2, 2},
        {"last of two bytes", "\xdf\xbf", Kind::Character, 0x7FF, 2, 2},
        {"first of three bytes", "\xe0\xa0\x80", Kind::Character, 0x800, 3, 3},
        {"just below the surrogates", "\xed\x9f\xbf", Kind::Character, 0xD7FF, 3, 3},
        {"just above the surrogates", "\xee\x80\x80", Kind::Character, 0xE000, 3, 3},
        {"last of three bytes", "\xef\xbf\xbf", Kind::Character, 0xFFFF, 3, 3},
        {"first of four bytes", "\xf0\x90\x80\x80", Kind::Character, 0x10000, 4, 4},
        {"emoji", "\xf0\x9f\x98\x80", Kind::Character, 0x1F600, 4, 4},
        {"last code point", "\xf4\x8f\xbf\xbf", Kind::Character, 0x10FFFF, 4, 4},
        {"only the first character", "ab", Kind::Character, 'a', 1, 1},
        // overlong forms
        {"overlong NUL", "\xc0\x80", Kind::Malformed, 0, 1, 1},
        {"overlong slash", "\xc0\xaf", Kind::Malformed, 0, 1, 1},
        {"overlong two bytes", "\xc1\xbf", Kind::Malformed, 0, 1, 1},
        {"overlong three bytes", "\xe0\x80\xaf", Kind::Malformed, 0, 1, 2},
        {"longest overlong three bytes", "\xe0\x9f\xbf", Kind::Malformed, 0, 1, 2},
        {"overlong four bytes", "\xf0\x80\x80\xaf", Kind::Malformed, 0, 1, 2},
        {"longest overlong four bytes", "\xf0\x8f\xbf\xbf", Kind::Malformed, 0, 1, 2},
        // surrogates
        {"first surrogate", "\xed\xa0\x80", Kind::Malformed, 0, 1, 2},
        {"last surrogate", "\xed\xbf\xbf", Kind::Malformed, 0, 1, 2},
        {"surrogate pair (CESU-8)", "\xed\xa0\xbd\xed\xb8\x80", Kind::Malformed, 0, 1, 2},
        // out of range
        {"past the last code point", "\xf4\x90\x80\x80", Kind::Malformed, 0, 1, 2},
        {"lead F5h", "\xf5\x80\x80\x80", Kind::Malformed, 0, 1, 1},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", Kind::Malformed, 0, 1, 1},
        {"byte FEh", "\xfe", Kind::Malformed, 0, 1, 1},
        {"byte FFh", "\xff", Kind::Malformed, 0, 1, 1},
        // stray and missing continuation bytes
        {"lone continuation", "\x80", Kind::Malformed, 0, 1, 1},
        {"last continuation", "\xbf\x80", Kind::Malformed, 0, 1, 1},
        {"second byte missing", "\xc3x", Kind::Malformed, 0, 1, 2},
        {"third byte missing", "\xe2\x82x", Kind::Malformed, 0, 2, 3},
        {"fourth byte missing", "\xf0\x9f\x98x", Kind::Malformed, 0, 3, 4},
        {"a lead where a continuation belongs", "\xe2\xc3\xa9", Kind::Malformed, 0, 1, 2},
        // truncated: the rest may still come
        {"empty", "", Kind::Incomplete, 0, 0, 0},
        {"two bytes cut", "\xc3", Kind::Incomplete, 0, 0, 0},
        {"three bytes cut", "\xe2\x82", Kind::Incomplete, 0, 0, 0},
        {"four bytes cut after one", "\xf0", Kind::Incomplete, 0, 0, 0},
        {"four bytes cut after three", "\xf4\x8f\xbf", Kind::Incomplete, 0, 0, 0},
    };
    return table;
}

TEST(Utf8Decode, TellsCharactersMalformedAndIncompleteText) {
    for (const Case& c : cases()) {
        const Decoded d = decode(c.bytes);
        EXPECT_EQ(d.kind, c.kind) << c.name << ": " << describe(d);
        EXPECT_EQ(d.length, c.length) << c.name << ": " << describe(d);
        if (c.kind == Kind::Character) {
            EXPECT_EQ(d.codePoint, c.codePoint) << c.name;
        }
    }
}

// Fed a byte at a time (as a terminal's input arrives), each start of the
// text is incomplete until the byte that decides it, then gives what the
// whole text gives: no waiting for bytes that cannot help.
TEST(Utf8Decode, DecidesAtTheFirstByteThatCan) {
    for (const Case& c : cases()) {
        // Starts at one byte, so the empty row is checked only by the whole-text test above.
        for (std::size_t cut = 1; cut <= c.bytes.size(); ++cut) {
            const Decoded d = decode(std::string_view(c.bytes).substr(0, cut));
            const std::string where = std::string(c.name) + ", first " + std::to_string(cut);
            // The kind is tested first because incomplete rows carry 0 as their deciding count,
            // which no cut is below.
            if (c.kind == Kind::Incomplete || cut < c.decidedAfter) {
                EXPECT_EQ(d.kind, Kind::Incomplete) << where << ": " << describe(d);
                EXPECT_EQ(d.length, 0U) << where;
            } else {
                EXPECT_EQ(d.kind, c.kind) << where << ": " << describe(d);
                EXPECT_EQ(d.length, c.length) << where << ": " << describe(d);
                if (c.kind == Kind::Character) {
                    EXPECT_EQ(d.codePoint, c.codePoint) << where;
                }
            }
        }
    }
}

// Text walked whole and text split at every byte read alike.
std::vector<std::string> walk(std::string_view text, std::size_t cut) {
    std::vector<std::string> found;
    std::string buffered;
    // Stops at an incomplete result, which an empty buffer also gives. Every other result takes at
    // least one byte, so the loop ends.
    const auto drain = [&] {
        for (;;) {
            const Decoded d = decode(buffered);
            if (d.kind == Kind::Incomplete) return;
            found.push_back(describe(d));
            // Removes only the bytes taken: after E2 82 x the x stays in the buffer and is found
            // next as a character of its own.
            buffered.erase(0, d.length);
        }
    };
    buffered.append(text.substr(0, cut));
    // Leaves an unfinished character in the buffer, so the second part is joined to it before
    // decoding goes on.
    drain();
    buffered.append(text.substr(cut));
    drain();
    // Records leftover bytes, so a tail that never completes still shows up in the comparison.
    if (!buffered.empty()) found.push_back("cut off: " + buffered);
    return found;
}

TEST(Utf8Decode, ReadsTheSameSplitAtEveryByte) {
    const std::string text =
        "a\xc3\xa9\xe0\x80\xaf\xed\xa0\x80z\xf0\x9f\x98\x80\xe2\x82x\xff\xf4\x90\x80\x80\xe2\x82"
        "\xac";
    const std::vector<std::string> whole = walk(text, text.size());
    // Each malformed piece counts separately: E0 80 AF gives three, E2 82 one, and F4 90 80 80
    // four. With the six well-formed characters and the other malformed bytes that makes 18. The
    // assertion also guards front() and back() below against an empty list.
    ASSERT_EQ(whole.size(), 18U);
    EXPECT_EQ(whole.front(), describe({Kind::Character, 'a', 1}));
    EXPECT_EQ(whole.back(), describe({Kind::Character, 0x20AC, 3}));
    // Cut 0 makes the first drain run on an empty buffer; the full length is left out because it
    // is the reference itself.
    for (std::size_t cut = 0; cut < text.size(); ++cut) {
        EXPECT_EQ(walk(text, cut), whole) << "split after " << cut << " bytes";
    }
}

TEST(Utf8Single, TakesTextThatIsExactlyOneCharacter) {
    EXPECT_EQ(single("a"), U'a');
    EXPECT_EQ(single("\xc3\xa9"), U'\u00e9');
    EXPECT_EQ(single("\xf0\x9f\x98\x80"), U'\U0001F600');
    // Covers the different ways to fail: no text, a valid first character with more behind it, a
    // truncated character, and malformed bytes.
    for (const char* text : {"", "ab", "\xc3\xa9x", "\xc3", "\xc0\xaf", "\xed\xa0\x80", "\x80",
                             "\xf4\x90\x80\x80", "Enter"}) {
        EXPECT_EQ(single(text), std::nullopt) << '"' << text << '"';
    }
}

}  // namespace
}  // namespace lumavorn::utf8
