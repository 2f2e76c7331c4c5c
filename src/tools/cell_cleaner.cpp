#include "tools/cell_cleaner.h"

#include <algorithm>
#include <array>

#include "console/cp437.h"
#include "tools/bank_source.h"
#include "tools/import_text.h"

namespace lumavorn::banktool {
namespace {

// Spreadsheets put typographic marks where a player types plain ones.
struct Substitute {
    char32_t from;
    std::string_view to;
    std::string_view why;
};
constexpr std::array<Substitute, 11> kSubstitutes = {{
    {0x2018, "'", "not in code page 437"},
    {0x2019, "'", "not in code page 437"},
    {0x201A, "'", "not in code page 437"},
    {0x2032, "'", "not in code page 437"},
    {0x201C, "\"", "not in code page 437"},
    {0x201D, "\"", "not in code page 437"},
    {0x201E, "\"", "not in code page 437"},
    {0x2013, "-", "not in code page 437"},
    {0x2014, "-", "not in code page 437"},
    {0x2026, "...", "not in code page 437"},
    // Code page 437 has it, but no player can type it.
    {0x00A0, " ", "a no-break space"},
}};

std::string timesSuffix(int times) {
    return times > 1 ? " (" + std::to_string(times) + " times)" : "";
}

}  // namespace

std::string CellCleaner::clean(std::string_view utf8) {
    std::string bytes;
    while (!utf8.empty()) {
        const std::string_view before = utf8;
        const std::optional<char32_t> c = decodeCodePoint(utf8);
        if (!c) {
            // The decoded table is UTF-8 throughout; kept for safety.
            count(missing_, "byte " + byteName(static_cast<unsigned char>(utf8[0])));
            utf8.remove_prefix(1);
            continue;
        }
        const std::string_view character = before.substr(0, before.size() - utf8.size());
        const auto sub = std::find_if(kSubstitutes.begin(), kSubstitutes.end(),
                                      [&](const Substitute& s) { return s.from == *c; });
        if (*c == '\n' || *c == '\r') {
            // CRLF is one break, as between rows.
            if (*c == '\r' && utf8.starts_with('\n')) utf8.remove_prefix(1);
            replace("line break", " ", bytes);
        } else if (*c < 32 || *c == 127) {
            replace("control character " + codePointName(*c), " ", bytes);
        } else if (sub != kSubstitutes.end()) {
            replace(codePointName(*c) + " " + std::string(character) + " (" +
                        std::string(sub->why) + ")",
                    sub->to, bytes);
        } else if (const auto byte = cp437::fromUnicode(*c); byte && *byte >= 32) {
            bytes += static_cast<char>(*byte);
        } else if (*c == kReplacementCharacter) {
            count(missing_, codePointName(*c) + " (where the file could not be decoded)");
        } else {
            count(missing_, codePointName(*c) + " " + std::string(character));
        }
    }
    return bytes;
}

std::vector<std::string> CellCleaner::changes() const {
    std::vector<std::string> lines;
    for (const Replacement& r : replaced_)
        lines.push_back(r.what + " replaced by " + singleQuoted(r.by) + timesSuffix(r.times));
    return lines;
}

std::optional<std::string> CellCleaner::refusal() const {
    if (missing_.empty()) return std::nullopt;
    std::string list;
    for (std::size_t i = 0; i < missing_.size(); ++i) {
        if (i > 0) list += i + 1 == missing_.size() ? " and " : ", ";
        list += missing_[i].what + timesSuffix(missing_[i].times);
    }
    return list + (missing_.size() == 1 ? " is" : " are") +
           " not in code page 437, the game's character set";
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
