/*
 * Folds UTF-8 samples with one LetterFolder and checks both halves of each result: the game bytes,
 * turned back to UTF-8 so they compare with readable text, and the source pieces reported as
 * changed, in order. A second test walks the fold table and refuses an entry for a character that
 * code page 437 can already write.
 */
#include "tools/letter_fold.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/cp437.h"

namespace lumavorn::banktool {
namespace {

// What a player sees: the game bytes as UTF-8.
std::string shown(const std::string& bytes) {
    std::string text;
    // Where char is signed, a byte from 0x80 up would be negative without this cast.
    for (char b : bytes) text += cp437::utf8(static_cast<std::uint8_t>(b));
    return text;
}

TEST(LetterFold, EveryCharacterKeptOrWrittenInItsNearestForm) {
    struct Case {
        const char* name;
        std::string text;
        std::string shows;
        std::vector<std::string> folded;  // the pieces reported, in order
    };
    const std::vector<Case> cases = {
        {"code page 437 letters stay",
         "Café Zürich Æble naïve Ñandú",
         "Café Zürich Æble naïve Ñandú",
         {}},
        {"a slashed o the code page lacks", "Ærø", "Æro", {"ø"}},
        {"a tilde the code page lacks", "São Paulo", "Sao Paulo", {"ã"}},
        {"a near accent it has", "Erdős Győr", "Erdös Györ", {"ő", "ő"}},
        {"a stroke, and the ó it has", "Łódź", "Lódz", {"Ł", "ź"}},
        {"the euro spelt out", "10 €", "10 EUR", {"€"}},
        {"typographic marks", "“It’s” – so…", "\"It's\" - so...", {"“", "’", "”", "–", "…"}},
        {"blanks a player types plainly",
         "a\u00A0b\u2009c\u200Bd",
         "a b cd",
         {"\u00A0", "\u2009", "\u200B"}},
        {"decomposed accents are composed first", "Cafe\u0301", "Café", {}},
        {"an accent the code page lacks, decomposed", "A\u0303", "A", {"Ã"}},
        {"a mark with no composed form", "q\u0303", "q", {"q\u0303"}},
        {"Russian words whole", "Москва, Щука", "Moskva, Shchuka", {"Москва", "Щука"}},
        {"Greek words whole, even letters the code page has", "Αθήνα", "Athina", {"Αθήνα"}},
        {"Greek letters it has stand alone", "2π r, Σ, µm", "2π r, Σ, µm", {}},
        {"Hebrew", "שלום", "slwm", {"שלום"}},
        {"no form at all is dropped and said", "a\U0001F600b", "ab", {"\U0001F600"}},
    };
    // One folder serves the whole list, so a case also fails if an earlier fold leaves something
    // behind in it.
    LetterFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FoldedText result = folder.fold(c.text);
        EXPECT_EQ(shown(result.bytes), c.shows);
        // Pieces are compared with order and repeats kept: "Erdős Győr" has to report ő twice.
        std::vector<std::string> folded;
        for (const Fold& f : result.folds) folded.push_back(f.from);
        EXPECT_EQ(folded, c.folded);
    }
}

TEST(LetterFold, TheTableWritesOnlyWhatTheCodePageHas) {
    for (const FoldEntry& entry : kFoldTable) {
        // The no-break space may have an entry even if the code page holds it, since the case
        // above wants it written as a plain blank and reported.
        EXPECT_FALSE(cp437::fromUnicode(entry.from).has_value() && entry.from != U'\u00A0')
            << "U+" << std::hex << unsigned(entry.from) << " needs no fold";
    }
}

}  // namespace
}  // namespace lumavorn::banktool
