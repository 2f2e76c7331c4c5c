#pragma once
// Authors' words kept in the game's character set, code page 437. Every
// character the code page has is kept as it is (its accented letters, and
// the Greek letters it has where they stand alone: pi, mu, sigma ...). One it
// lacks is written as its nearest form:
//   - first by kFoldTable, the choices particular to code page 437: a letter
//     whose other accent the code page has (o with double acute -> o with
//     diaeresis), signs it spells out (euro -> EUR), typographic quotes,
//     dashes and blanks that players type plainly;
//   - a word of another script (Cyrillic, Greek, Hebrew, Arabic, Han ...) is
//     transliterated whole by ICU (Russian BGN/PCGN, Greek UNGEGN, otherwise
//     ICU's Any-Latin) and then written in plain ASCII letters;
//   - any other character by ICU's Latin-ASCII (a with tilde -> a, L with
//     stroke -> L).
// What has no form at all is dropped. Each fold is reported, so an author
// sees every change.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::banktool {

// One piece of the author's text the code page lacks, and how it is written.
struct Fold {
    std::string from;  // UTF-8, as the author wrote it
    std::string to;    // game bytes; empty when the piece has no form and is dropped
};

struct FoldedText {
    std::string bytes;  // game bytes (code page 437)
    std::vector<Fold> folds;
};

// The table's entries, for the documentation and the tests.
struct FoldEntry {
    char32_t from;
    std::string_view to;  // ASCII
};
extern const std::vector<FoldEntry> kFoldTable;

// Owns the transliterators (made when first needed: they are costly).
class LetterFolder {
  public:
    LetterFolder();
    ~LetterFolder();
    LetterFolder(const LetterFolder&) = delete;
    LetterFolder& operator=(const LetterFolder&) = delete;

    // `utf8` must be valid UTF-8 (malformed bytes are dropped and reported).
    FoldedText fold(std::string_view utf8);

  private:
    struct Transliterators;
    std::unique_ptr<Transliterators> transliterators_;
};

}  // namespace lumavorn::banktool
