/*
 * Turns the text of an author's file into an AuthorTexts in two passes. gather() cuts it into
 * lines and collects the values under their keys, still in UTF-8 and with their line numbers. Then
 * take() looks each key up in the table of keyRules(), converts its values to code page 437 and
 * hands them to the rule, which checks that they fit and stores them. Rules hand back a reason
 * when they refuse, nothing when they succeed, and take() adds the line number to it. Parsing
 * stops at the first fault met.
 */
#include "bank/author_texts.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "console/cp437.h"
#include "console/utf8.h"

namespace lumavorn {
namespace {

// values and lines grow together, so values[k] started on lines[k]. gather() leaves no entry
// without a value, which is why the rules may read values[0] unchecked.
struct Entry {
    std::string key;
    std::vector<std::string> values;  // one for most keys; a paragraph each for the prose
    std::vector<int> lines;           // where each value started
};

// The result is a view into the caller's text and lives no longer than that. For "  ab " the first
// kept position is 2 and the last 3, so the length is 3 - 2 + 1 = 2.
std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string lowered(std::string_view text) {
    std::string lower(text);
    // Only A to Z change, whatever the locale, so the bytes of longer UTF-8 characters pass
    // through untouched.
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return lower;
}

// UTF-8 to code page 437, or the character that has no place there.
std::optional<std::string> inCodePage(std::string_view utf8, std::string& why) {
    std::string bytes;
    while (!utf8.empty()) {
        const utf8::Decoded d = utf8::decode(utf8);
        if (d.kind != utf8::Decoded::Kind::Character) {
            why = "the text is not UTF-8";
            return std::nullopt;
        }
        const std::optional<std::uint8_t> byte = cp437::fromUnicode(d.codePoint);
        // Bytes below 32 are refused like characters with no byte at all, which keeps control
        // codes out of the texts.
        if (!byte || *byte < 32) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(d.codePoint));
            why = std::string("character ") + code + " is not one the game can show";
            return std::nullopt;
        }
        // One byte for each character from here on, so the later length checks count screen
        // columns.
        bytes += static_cast<char>(*byte);
        utf8.remove_prefix(d.length);
    }
    return bytes;
}

// The file's lines gathered into keys and their values.
std::optional<AuthorTextsError> gather(std::string_view text, std::vector<Entry>& entries) {
    int number = 0;
    bool continuable = false;
    while (!text.empty()) {
        // A last line without a newline ends where the text does, since find() then gives npos and
        // min() picks the size.
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (trimmed(line).empty()) {
            // A blank line closes the value before it, so an indented line after it is an error. A
            // comment line leaves the value open.
            continuable = false;
            continue;
        }
        // Only a '#' in the first column starts a comment; an indented one is part of a continued
        // value.
        if (line.front() == '#') continue;
        if (line.front() == ' ' || line.front() == '\t') {
            if (!continuable) return AuthorTextsError{number, "a continued line follows no key"};
            std::string& value = entries.back().values.back();
            // Pieces are joined by one blank, and by none when the key's own line held no text:
            // "notes:" followed by " one" gives "one".
            value += (value.empty() ? "" : " ") + std::string(trimmed(line));
            continue;
        }
        // The first colon divides the line, so a value may contain more of them.
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            return AuthorTextsError{number, "expected a 'key: value' line"};
        const std::string key = lowered(trimmed(line.substr(0, colon)));
        auto known = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& e) { return e.key == key; });
        if (known == entries.end()) {
            entries.push_back({key, {}, {}});
            // push_back may have moved the entries, so the iterator is taken afresh.
            known = entries.end() - 1;
        }
        known->values.emplace_back(trimmed(line.substr(colon + 1)));
        known->lines.push_back(number);
        // With keys A, B, C and a further value for A, the order becomes B, C, A, and
        // entries.back() is the value a continued line extends. This gives up the file's order,
        // which parseAuthorTexts() restores by sorting.
        std::rotate(known, known + 1, entries.end());  // the continued one is last
        continuable = true;
    }
    return std::nullopt;
}

// How one key's values become texts.
struct KeyRule {
    std::string_view key;
    bool paragraphs;  // may be given more than once, a paragraph each
    // Gives the reason for a refusal, or nothing once the values are stored.
    std::function<std::optional<std::string>(AuthorTexts&, std::vector<std::string>&)> take;
};

// Gives the fault, so an empty result means the text fits; a text of exactly `longest` bytes does.
std::optional<std::string> fitting(std::string_view what, const std::string& text,
                                   std::size_t longest) {
    if (text.empty()) return std::string(what) + " is empty";
    if (text.size() > longest) {
        return std::string(what) + " is " + std::to_string(text.size()) +
               " characters; the screen holds " + std::to_string(longest);
    }
    return std::nullopt;
}

// A single text of at most `longest` characters, put in `place`.
auto line(std::string_view what, std::size_t longest,
          std::optional<std::string> AuthorTexts::*place) {
    // The function returned lives on in the static rule table, so `what` has to view storage that
    // lasts, such as a string literal.
    return [what, longest, place](AuthorTexts& texts, std::vector<std::string>& values) {
        if (auto why = fitting(what, values[0], longest)) return why;
        texts.*place = values[0];
        return std::optional<std::string>();
    };
}

// A single word of the title.
auto word(std::string_view what, std::optional<std::string> AuthorTexts::*place) {
    return [what, place](AuthorTexts& texts, std::vector<std::string>& values) {
        // The value is already trimmed, so a blank found here stands between two words. Emptiness
        // and length are left to line().
        if (values[0].find(' ') != std::string::npos)
            return std::optional<std::string>(std::string(what) + " must be one word");
        return line(what, kLongestTitleWord, place)(texts, values);
    };
}

// Paragraphs laid out for a screen of `lines` lines of `width`.
auto prose(std::string_view what, std::size_t width, std::size_t lines,
           std::optional<std::vector<std::string>> AuthorTexts::*place) {
    return [what, width, lines, place](AuthorTexts& texts, std::vector<std::string>& values) {
        std::optional<std::vector<std::string>> laidOut = layOutParagraphs(values, width);
        if (!laidOut) {
            return std::optional<std::string>(std::string(what) +
                                              " has a word longer than a line (" +
                                              std::to_string(width) + " characters)");
        }
        // The limit is for all the paragraphs together, counted after wrapping.
        if (laidOut->size() > lines) {
            return std::optional<std::string>(
                std::string(what) + " take " + std::to_string(laidOut->size()) +
                " lines of at most " + std::to_string(width) + " characters; its screen holds " +
                std::to_string(lines));
        }
        texts.*place = std::move(*laidOut);
        return std::optional<std::string>();
    };
}

std::optional<std::string> takeBanner(AuthorTexts& texts, std::vector<std::string>& values) {
    const std::string& value = values[0];
    const std::size_t blank = value.find(' ');
    if (blank == std::string::npos || value.find_first_not_of(' ', blank) == std::string::npos)
        return "the banner must be two words";
    // In "QUIZ   NIGHT" the first blank is at 4: the first word is the 4 bytes before it, the
    // second is the rest, trimmed to "NIGHT". A third word would leave a blank inside the second,
    // which the next check refuses.
    std::array<std::string, 2> words = {value.substr(0, blank),
                                        std::string(trimmed(value.substr(blank)))};
    if (words[1].find(' ') != std::string::npos) return "the banner must be two words";
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (words[k].size() > kLongestTitleWord) {
            return "banner word " + std::to_string(k + 1) + " is " +
                   std::to_string(words[k].size()) + " characters; the title holds at most " +
                   std::to_string(kLongestTitleWord);
        }
    }
    texts.banner = words;
    return std::nullopt;
}

std::optional<std::string> takeNotes(AuthorTexts& texts, std::vector<std::string>& values) {
    // "none" counts in any letter case, but only as the sole value; beside another notes paragraph
    // it is ordinary prose.
    if (values.size() == 1 && lowered(values[0]) == "none") {
        texts.notes = std::vector<std::string>{};
        return std::nullopt;
    }
    return prose("the notes", kLongestLine, kNotesLines, &AuthorTexts::notes)(texts, values);
}

std::optional<std::string> takeCount(AuthorTexts& texts, std::vector<std::string>& values) {
    const std::string& value = values[0];
    int count = 0;
    const auto [end, status] = std::from_chars(value.data(), value.data() + value.size(), count);
    // The end must be reached, so "12 questions" is refused. A number too large for an int comes
    // back as an error status, and "-3" is read but falls below 1.
    if (status != std::errc{} || end != value.data() + value.size() || count < 1 ||
        count > kMostQuestions) {
        return "the count must be a whole number from 1 to " + std::to_string(kMostQuestions);
    }
    texts.count = count;
    return std::nullopt;
}

// rung is the index from 0, so "verdict 1" uses 0 and "verdict short" 6; it has to stay below
// kVerdicts.
auto verdict(std::size_t rung) {
    return [rung](AuthorTexts& texts, std::vector<std::string>& values) {
        if (auto why = fitting("a verdict", values[0], kLongestLine)) return why;
        texts.verdicts[rung] = values[0];
        return std::optional<std::string>();
    };
}

// Built once, on the first call. The keys must be in lower case here, because gather() lowers the
// file's keys before they are compared.
const std::vector<KeyRule>& keyRules() {
    static const std::vector<KeyRule> rules = {
        {"first name", false, word("the first name", &AuthorTexts::firstName)},
        {"surname", false, word("the surname", &AuthorTexts::surname)},
        {"banner", false, takeBanner},
        {"subtitle", false, word("the subtitle", &AuthorTexts::risingWord)},
        {"version", false, line("the version", kLongestTitleLine, &AuthorTexts::version)},
        {"heading", false, line("the heading", kLongestLine, &AuthorTexts::creditsHeading)},
        {"credits", true,
         prose("the credits", kCreditsWidth, kCreditsLines, &AuthorTexts::credits)},
        {"signature", false, line("the signature", kLongestLine, &AuthorTexts::signature)},
        {"notes", true, takeNotes},
        {"instructions heading", false,
         line("the instructions heading", kLongestLine, &AuthorTexts::instructionsHeading)},
        {"instructions", true,
         prose("the instructions", kLongestLine, kInstructionsLines, &AuthorTexts::instructions)},
        {"verdict 1", false, verdict(0)},
        {"verdict 2", false, verdict(1)},
        {"verdict 3", false, verdict(2)},
        {"verdict 4", false, verdict(3)},
        {"verdict 5", false, verdict(4)},
        {"verdict 6", false, verdict(5)},
        {"verdict short", false, verdict(6)},
        {"count", false, takeCount},
    };
    return rules;
}

std::optional<AuthorTextsError> take(const Entry& entry, AuthorTexts& texts) {
    const auto& rules = keyRules();
    const auto rule = std::find_if(rules.begin(), rules.end(),
                                   [&](const KeyRule& r) { return r.key == entry.key; });
    if (rule == rules.end())
        return AuthorTextsError{entry.lines[0], "unknown key '" + entry.key + "'"};
    // lines[1] points at the repetition, not at the first use.
    if (!rule->paragraphs && entry.values.size() > 1)
        return AuthorTextsError{entry.lines[1], "'" + entry.key + "' is given twice"};
    std::vector<std::string> values;
    // Values are converted before the rule sees them, so it measures bytes of the code page and
    // not of UTF-8.
    for (std::size_t k = 0; k < entry.values.size(); ++k) {
        std::string why;
        std::optional<std::string> bytes = inCodePage(entry.values[k], why);
        if (!bytes) return AuthorTextsError{entry.lines[k], why};
        values.push_back(std::move(*bytes));
    }
    // A rule judges all of a key's values together, so its fault is reported at the line where the
    // key first appears.
    if (std::optional<std::string> why = rule->take(texts, values))
        return AuthorTextsError{entry.lines[0], *why};
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> layOutParagraphs(const std::vector<std::string>& paragraphs,
                                                         std::size_t width) {
    std::vector<std::string> lines;
    for (const std::string& paragraph : paragraphs) {
        // The indent is in place before any word, so a line holding just these two blanks counts
        // as empty: the first word joins it without a further blank, and a paragraph with no words
        // adds no line.
        std::string current = "  ";
        bool first = true;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            const std::size_t start = paragraph.find_first_not_of(' ', at);
            if (start == std::string::npos) break;
            const std::size_t end = std::min(paragraph.find(' ', start), paragraph.size());
            const std::string_view w(paragraph.data() + start, end - start);
            if (w.size() > width - (first ? 2 : 0)) return std::nullopt;
            const bool fresh = current.empty() || (first && current == "  ");
            // With a width of 10, "aa bbbb cc" first grows to "  aa bbbb", 9 bytes. Adding "cc"
            // would need 9 + 1 + 2 = 12, so that line is stored and "cc" starts the next one,
            // without an indent.
            if (!fresh && current.size() + 1 + w.size() > width) {
                lines.push_back(current);
                current.clear();
                first = false;
            }
            current += (current.empty() || current == "  " ? "" : " ") + std::string(w);
            at = end;
        }
        if (!current.empty() && current != "  ") lines.push_back(current);
    }
    return lines;
}

int centredColumn(std::size_t length) {
    // The halving rounds down, so lengths 6 and 7 both start in column 37. A length of 79 starts
    // in column 1, the longest that still begins on the screen.
    return 40 - static_cast<int>(length / 2);
}

ParsedAuthorTexts parseAuthorTexts(std::string_view utf8) {
    ParsedAuthorTexts parsed;
    std::vector<Entry> entries;
    parsed.error = gather(utf8, entries);
    if (parsed.error) return parsed;
    // In the order of the file, so the first fault found is the first one there.
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.lines[0] < b.lines[0]; });
    for (const Entry& entry : entries) {
        // Texts taken before the fault remain in parsed.texts, so a caller has to look at error
        // before using them.
        if ((parsed.error = take(entry, parsed.texts))) return parsed;
    }
    return parsed;
}

}  // namespace lumavorn
