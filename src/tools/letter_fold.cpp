#include "tools/letter_fold.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uscript.h>

#include <algorithm>
#include <map>
#include <optional>

#include "console/cp437.h"

namespace lumavorn::banktool {

// The forms particular to code page 437 (ICU's rules would write the first
// ones without their accent, though the code page has a near one).
const std::vector<FoldEntry> kFoldTable = {
    {U'\u0150', "\x99"},  // O with double acute -> O with diaeresis
    {U'\u0151', "\x94"},  // o with double acute -> o with diaeresis
    {U'\u0170', "\x9A"},  // U with double acute -> U with diaeresis
    {U'\u0171', "\x81"},  // u with double acute -> u with diaeresis
    {U'\u20AC', "EUR"},
    {U'\u2122', "TM"},
    {U'\u00A9', "(C)"},
    {U'\u00AE', "(R)"},
    {U'\u00D7', "x"},
    {U'\u2018', "'"},
    {U'\u2019', "'"},
    {U'\u201A', "'"},
    {U'\u201B', "'"},
    {U'\u2032', "'"},
    {U'\u00B4', "'"},
    {U'\u201C', "\""},
    {U'\u201D', "\""},
    {U'\u201E', "\""},
    {U'\u2033', "\""},
    {U'\u2010', "-"},
    {U'\u2011', "-"},
    {U'\u2012', "-"},
    {U'\u2013', "-"},
    {U'\u2014', "-"},
    {U'\u2015', "-"},
    {U'\u2212', "-"},
    {U'\u2026', "..."},
    // Blanks: code page 437 has the no-break space, but no player can type it.
    {U'\u00A0', " "},
    {U'\u2002', " "},
    {U'\u2003', " "},
    {U'\u2004', " "},
    {U'\u2005', " "},
    {U'\u2006', " "},
    {U'\u2007', " "},
    {U'\u2008', " "},
    {U'\u2009', " "},
    {U'\u200A', " "},
    {U'\u202F', " "},
    {U'\u205F', " "},
    {U'\u3000', " "},
    // Invisible marks: nothing to type.
    {U'\u00AD', ""},
    {U'\u200B', ""},
    {U'\u200C', ""},
    {U'\u200D', ""},
    {U'\u2060', ""},
    {U'\uFEFF', ""},
};

namespace {

// The rules a word of each script is written by; then plain ASCII letters.
std::string rulesFor(UScriptCode script) {
    switch (script) {
        case USCRIPT_CYRILLIC:
            return "Russian-Latin/BGN; Latin-ASCII";
        case USCRIPT_GREEK:
            return "Greek-Latin/UNGEGN; Latin-ASCII";
        default:
            return "Any-Latin; Latin-ASCII";
    }
}

std::optional<std::string_view> tableForm(UChar32 c) {
    const auto entry = std::find_if(kFoldTable.begin(), kFoldTable.end(),
                                    [c](const FoldEntry& e) { return e.from == char32_t(c); });
    if (entry == kFoldTable.end()) return std::nullopt;
    return entry->to;
}

// A character a record can hold: code page 437 has it, and not as a control byte.
std::optional<std::uint8_t> byteOf(UChar32 c) {
    const std::optional<std::uint8_t> byte = cp437::fromUnicode(static_cast<char32_t>(c));
    if (!byte || *byte < 32) return std::nullopt;
    return byte;
}

bool inCodePage(UChar32 c) {
    return byteOf(c).has_value();
}

UScriptCode scriptOf(UChar32 c) {
    UErrorCode status = U_ZERO_ERROR;
    const UScriptCode script = uscript_getScript(c, &status);
    return U_FAILURE(status) ? USCRIPT_COMMON : script;
}

bool foreignLetter(UChar32 c) {
    const UScriptCode script = scriptOf(c);
    return script != USCRIPT_LATIN && script != USCRIPT_COMMON && script != USCRIPT_INHERITED;
}

std::string utf8Of(const icu::UnicodeString& text) {
    std::string bytes;
    text.toUTF8String(bytes);
    return bytes;
}

}  // namespace

struct LetterFolder::Transliterators {
    std::map<std::string, std::unique_ptr<icu::Transliterator>> byRules;

    // The piece written by the rules, in code page 437 bytes; what the code
    // page still lacks after them is dropped.
    std::string write(const icu::UnicodeString& piece, const std::string& rules) {
        auto& made = byRules[rules];
        if (!made) {
            UErrorCode status = U_ZERO_ERROR;
            made.reset(icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(rules),
                                                           UTRANS_FORWARD, status));
            if (U_FAILURE(status)) made.reset();
        }
        icu::UnicodeString text = piece;
        if (made) made->transliterate(text);
        std::string bytes;
        for (int32_t k = 0; k < text.length(); k = text.moveIndex32(k, 1)) {
            if (const auto byte = byteOf(text.char32At(k))) bytes += static_cast<char>(*byte);
        }
        return bytes;
    }
};

LetterFolder::LetterFolder() : transliterators_(std::make_unique<Transliterators>()) {}
LetterFolder::~LetterFolder() = default;

FoldedText LetterFolder::fold(std::string_view utf8) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    if (U_SUCCESS(status)) text = nfc->normalize(text, status);
    FoldedText result;
    const int32_t end = text.length();
    for (int32_t at = 0; at < end;) {
        const UChar32 c = text.char32At(at);
        int32_t next = text.moveIndex32(at, 1);
        if (const auto form = tableForm(c)) {
            result.bytes += *form;
            result.folds.push_back(
                {utf8Of(text.tempSubStringBetween(at, next)), std::string(*form)});
            at = next;
            continue;
        }
        // A word of another script goes whole, so that its letters the code
        // page happens to have do not stand among transliterated ones.
        const bool foreign = foreignLetter(c);
        bool lacking = !inCodePage(c);
        if (foreign) {
            const UScriptCode script = scriptOf(c);
            while (next < end && (scriptOf(text.char32At(next)) == script ||
                                  scriptOf(text.char32At(next)) == USCRIPT_INHERITED)) {
                lacking = lacking || !inCodePage(text.char32At(next));
                next = text.moveIndex32(next, 1);
            }
        } else {
            while (next < end && u_getCombiningClass(text.char32At(next)) != 0) {
                lacking = true;
                next = text.moveIndex32(next, 1);
            }
        }
        const icu::UnicodeString piece = text.tempSubStringBetween(at, next);
        if (!lacking) {
            for (int32_t k = 0; k < piece.length(); k = piece.moveIndex32(k, 1))
                result.bytes += static_cast<char>(*byteOf(piece.char32At(k)));
        } else {
            const std::string form = transliterators_->write(
                piece, foreign ? rulesFor(scriptOf(c)) : std::string("Latin-ASCII"));
            result.bytes += form;
            result.folds.push_back({utf8Of(piece), form});
        }
        at = next;
    }
    return result;
}

}  // namespace lumavorn::banktool
