#pragma once
// The quiz's own texts (quiz.txt) as the tool checks and carries them. The
// game's parser stops at the first fault; here it reads the file one key at a
// time, so the author sees every fault at once, each at its line. A character
// code page 437 lacks is folded as import folds it: the game refuses it in a
// bank folder, so there it is an error; beside a source, build writes the
// folded form, so there it is a warning.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bank/author_texts.h"
#include "tools/bank_lint.h"
#include "tools/letter_fold.h"

namespace lumavorn::banktool {

// Where the texts stand: in a bank folder the game reads them as they are;
// beside a source (or imported) they are folded on their way into a bank.
enum class TextsPlace { InBank, BesideSource };

struct TextsFinding {
    Severity severity = Severity::Error;
    int line = 0;  // 0 for the file as a whole
    std::string message;
};

struct CheckedTexts {
    std::string folded;                  // the file as the game reads it (UTF-8 of its glyphs)
    std::vector<TextsFinding> findings;  // in the order of the file
    std::optional<AuthorTexts> texts;    // when no error refuses them

    bool refused() const { return !texts.has_value(); }
};

CheckedTexts checkTexts(std::string_view utf8, TextsPlace place, LetterFolder& folder);

// The texts file beside a question source: quiz.txt in its folder.
std::filesystem::path textsBesideSource(const std::filesystem::path& source);

// The banner's two words as one title ("WORLD CAPITALS", UTF-8), when the
// texts have a banner.
std::optional<std::string> bannerTitle(const AuthorTexts& texts);

// A texts file read and checked, its findings worded as "PATH:LINE: error: ...".
struct TextsFile {
    std::filesystem::path path;
    std::string original;  // as read
    bool unread = false;   // the file could not be read (the report says why)
    CheckedTexts checked;
    std::vector<std::pair<Severity, std::string>> report;
};

// Reads and checks the texts at `path`; an unreadable file is one error.
TextsFile readTexts(const std::filesystem::path& path, TextsPlace place);

// Why the folded texts may not go to `target`, or empty: when it is the file
// they were read from, it stays as it is if folding changed nothing, and is
// refused otherwise, as no command writes over a file it reads.
std::string textsTargetRefused(const TextsFile& texts, const std::filesystem::path& target);

// Writes the folded texts to `target` (nothing when it is already they). The
// error says why not, empty on success.
std::string writeTexts(const TextsFile& texts, const std::filesystem::path& target);

// import --texts: the texts read and checked to stand beside `source`, their
// findings said on `err`; nothing when they are refused, with `status` 1 for
// texts that do not fit and 2 for a file unread or a place refused.
std::optional<TextsFile> textsToImport(const std::filesystem::path& texts,
                                       const std::filesystem::path& table,
                                       const std::filesystem::path& source, std::ostream& err,
                                       int& status);

}  // namespace lumavorn::banktool
