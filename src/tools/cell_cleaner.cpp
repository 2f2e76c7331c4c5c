#include "tools/cell_cleaner.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"
#include "tools/bank_source.h"
#include "tools/import_text.h"

namespace lumavorn::banktool {
namespace {

std::string timesSuffix(int times) {
    return times > 1 ? " (" + std::to_string(times) + " times)" : "";
}

// What a fold is reported as: a character by its code and itself, a word
// of another script by itself.
std::string describedFold(const Fold& fold) {
    std::string_view rest = fold.from;
    const std::optional<char32_t> c = decodeCodePoint(rest);
    if (!c || !rest.empty()) return singleQuoted(fold.from);
    // Code page 437 has the no-break space, but no player can type it.
    const std::string why = *c == 0xA0 ? "a no-break space" : "not in code page 437";
    return codePointName(*c) + " " + fold.from + " (" + why + ")";
}

}  // namespace

std::string CellCleaner::clean(std::string_view utf8) {
    std::string text;  // UTF-8 still, line breaks and controls made blanks
    while (!utf8.empty()) {
        const std::string_view before = utf8;
        const std::optional<char32_t> c = decodeCodePoint(utf8);
        if (!c) {
            // The decoded table is UTF-8 throughout; kept for safety.
            count(missing_, "byte " + byteName(static_cast<unsigned char>(utf8[0])));
            utf8.remove_prefix(1);
            continue;
        }
        if (*c == '\n' || *c == '\r') {
            // CRLF is one break, as between rows.
            if (*c == '\r' && utf8.starts_with('\n')) utf8.remove_prefix(1);
            replace("line break", " ", text);
        } else if (*c < 32 || *c == 127) {
            replace("control character " + codePointName(*c), " ", text);
        } else if (*c == kReplacementCharacter) {
            count(missing_, codePointName(*c) + " (where the file could not be decoded)");
        } else {
            text += before.substr(0, before.size() - utf8.size());
        }
    }
    FoldedText folded = folder_.fold(text);
    for (const Fold& fold : folded.folds) noteFold(fold);
    return std::move(folded.bytes);
}

void CellCleaner::noteFold(const Fold& fold) {
    if (fold.to.empty()) {
        count(missing_, describedFold(fold));
    } else {
        count(replaced_, describedFold(fold), toUtf8(fold.to));
    }
}

std::vector<std::string> CellCleaner::changes() const {
    std::vector<std::string> lines;
    for (const Replacement& r : replaced_)
        lines.push_back(r.what + " replaced by " + singleQuoted(r.by) + timesSuffix(r.times));
    for (const Replacement& m : missing_)
        lines.push_back(m.what + timesSuffix(m.times) +
                        " left out: it has no form in code page 437");
    return lines;
}

void CellCleaner::count(std::vector<Replacement>& list, const std::string& what,
                        std::string_view by) {
    const auto known = std::find_if(list.begin(), list.end(),
                                    [&](const Replacement& r) { return r.what == what; });
    if (known != list.end()) {
        ++known->times;
    } else {
        list.push_back({what, std::string(by), 1});
    }
}

void CellCleaner::replace(const std::string& what, std::string_view by, std::string& bytes) {
    bytes += by;
    count(replaced_, what, by);
}

}  // namespace lumavorn::banktool
