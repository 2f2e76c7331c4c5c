#include "tools/texts_check.h"

#include <algorithm>
#include <unordered_map>

#include "console/cp437.h"
#include "console/utf8.h"
#include "tools/bank_source.h"
#include "tools/import_text.h"
#include "tools/safe_files.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;

std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        lines.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return lines;
}

bool validUtf8(std::string_view text) {
    while (!text.empty()) {
        const utf8::Decoded d = utf8::decode(text);
        if (d.kind != utf8::Decoded::Kind::Character) return false;
        text.remove_prefix(d.length);
    }
    return true;
}

// A character the game shows: code page 437 has it, and not as a control byte.
bool shown(char32_t c) {
    const std::optional<std::uint8_t> byte = cp437::fromUnicode(c);
    return byte && *byte >= 32;
}

bool needsFolding(std::string_view piece) {
    while (!piece.empty()) {
        const utf8::Decoded d = utf8::decode(piece);
        if (!shown(d.codePoint)) return true;
        piece.remove_prefix(d.length);
    }
    return false;
}

bool asciiControl(char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
}

struct FoldedLine {
    std::string text;
    std::vector<Fold> folds;
};

// The line with what code page 437 lacks folded. Control characters (a tab,
// a carriage return) stay where they are, so the line reads as it did; the
// parser then refuses those inside a text. Malformed UTF-8 stays too: the
// parser names it.
FoldedLine foldLine(std::string_view line, LetterFolder& folder) {
    FoldedLine folded;
    if (!validUtf8(line)) return {std::string(line), {}};
    for (std::size_t at = 0; at < line.size();) {
        std::size_t stop = at;
        while (stop < line.size() && !asciiControl(line[stop])) ++stop;
        const std::string_view piece = line.substr(at, stop - at);
        if (needsFolding(piece)) {
            FoldedText f = folder.fold(piece);
            folded.text += toUtf8(f.bytes);
            folded.folds.insert(folded.folds.end(), f.folds.begin(), f.folds.end());
        } else {
            folded.text += piece;
        }
        if (stop < line.size()) folded.text += line[stop++];
        at = stop;
    }
    return folded;
}

// As the parser reads a key: without blanks or tabs around it, in lower case.
std::string keyOf(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    return lowered(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

bool blankLine(std::string_view line) {
    return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

bool commentLine(std::string_view line) {
    return !blankLine(line) && line.front() == '#';
}

TextsFinding foldFinding(int line, const Fold& fold, TextsPlace place) {
    const std::string what = singleQuoted(fold.from) + " is not a character of code page 437";
    const std::string form = fold.to.empty() ? "it has no form there and is left out"
                                             : "it is written " + singleQuoted(toUtf8(fold.to));
    if (place == TextsPlace::BesideSource) return {Severity::Warning, line, what + ": " + form};
    return {Severity::Error, line,
            what + ": the game refuses it (built from a source, " + form + ")"};
}

// Each fold of a line said once, with how often it came.
void sayFolds(int line, const std::vector<Fold>& folds, TextsPlace place,
              std::vector<TextsFinding>& findings) {
    std::vector<std::pair<const Fold*, std::size_t>> seen;
    for (const Fold& fold : folds) {
        const auto same = std::find_if(seen.begin(), seen.end(), [&](const auto& s) {
            return s.first->from == fold.from && s.first->to == fold.to;
        });
        if (same != seen.end()) {
            ++same->second;
        } else {
            seen.emplace_back(&fold, 1);
        }
    }
    for (const auto& [fold, times] : seen) {
        TextsFinding said = foldFinding(line, *fold, place);
        if (times > 1) said.message += " (" + std::to_string(times) + " times)";
        findings.push_back(std::move(said));
    }
}

// The lines of each key (its own line and those that go on with it), in the
// order the keys first come; a line the parser refuses by itself (no key, or
// a continued line that follows none) is a group of its own.
std::vector<std::vector<std::size_t>> keyGroups(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::size_t>> groups;
    std::unordered_map<std::string, std::size_t> keys;  // a group's place by its key
    std::optional<std::size_t> continued;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        if (blankLine(line)) continued.reset();
        if (blankLine(line) || commentLine(line)) continue;
        const bool goesOn = line.front() == ' ' || line.front() == '\t';
        const std::size_t colon = line.find(':');
        if (goesOn && continued) {
            groups[*continued].push_back(k);
            continue;
        }
        const std::string key = goesOn || colon == std::string_view::npos
                                    ? std::string()
                                    : keyOf(line.substr(0, colon));
        const auto known = keys.find(key);
        if (!key.empty() && known != keys.end()) {
            continued = known->second;
            groups[*continued].push_back(k);
            continue;
        }
        groups.push_back({k});
        continued.reset();
        if (key.empty()) continue;  // a line without a key is never joined by another
        keys.emplace(key, groups.size() - 1);
        continued = groups.size() - 1;
    }
    return groups;
}

// The file as the parser would read one group of it alone: every other line
// a comment (a blank one stays blank), so line numbers and continuations hold.
std::string groupAlone(const std::vector<std::string>& lines,
                       const std::vector<std::size_t>& group) {
    std::string text;
    std::size_t next = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const bool own = next < group.size() && group[next] == k;
        next += own ? 1 : 0;
        text += own ? lines[k] : blankLine(lines[k]) ? std::string() : std::string("#");
        text += '\n';
    }
    return text;
}

// The file's lines with what code page 437 lacks folded, each fold said.
std::vector<std::string> foldedLines(std::string_view utf8, TextsPlace place, LetterFolder& folder,
                                     std::vector<TextsFinding>& findings) {
    std::vector<std::string> lines;
    int number = 0;
    for (std::string_view line : linesOf(utf8)) {
        FoldedLine folded = foldLine(line, folder);
        ++number;
        if (!commentLine(line)) sayFolds(number, folded.folds, place, findings);
        lines.push_back(std::move(folded.text));
    }
    return lines;
}

// Each key read alone by the game's parser. A file of a thousand faults is
// not read to its end: the first kMostFaults are enough to mend first.
void findFaults(const std::vector<std::string>& lines, std::vector<TextsFinding>& findings) {
    constexpr std::size_t kMostFaults = 100;
    std::size_t faults = 0;
    for (const std::vector<std::size_t>& group : keyGroups(lines)) {
        if (faults == kMostFaults) {
            findings.push_back({Severity::Error, static_cast<int>(group[0]) + 1,
                                "and more faults from here on: mend those above first"});
            return;
        }
        const ParsedAuthorTexts alone = parseAuthorTexts(groupAlone(lines, group));
        if (!alone.error) continue;
        ++faults;
        findings.push_back({Severity::Error, alone.error->line, alone.error->message});
    }
}

}  // namespace

CheckedTexts checkTexts(std::string_view utf8, TextsPlace place, LetterFolder& folder) {
    CheckedTexts checked;
    if (utf8.size() > kLargestTexts) {
        checked.folded = utf8;
        checked.findings.push_back({Severity::Error, 0,
                                    "the file is " + std::to_string(utf8.size()) +
                                        " bytes; the game reads no texts file over 1 MiB"});
        return checked;
    }
    const std::vector<std::string> lines = foldedLines(utf8, place, folder, checked.findings);
    for (const std::string& line : lines) checked.folded += line + "\n";
    if (!utf8.empty() && !utf8.ends_with('\n')) checked.folded.pop_back();
    findFaults(lines, checked.findings);
    std::stable_sort(checked.findings.begin(), checked.findings.end(),
                     [](const TextsFinding& a, const TextsFinding& b) { return a.line < b.line; });
    if (std::any_of(checked.findings.begin(), checked.findings.end(),
                    [](const TextsFinding& f) { return f.severity == Severity::Error; }))
        return checked;
    // Every key read well alone: so does the whole file.
    ParsedAuthorTexts whole = parseAuthorTexts(checked.folded);
    if (whole.error) {
        checked.findings.push_back({Severity::Error, whole.error->line, whole.error->message});
    } else {
        checked.texts = std::move(whole.texts);
    }
    return checked;
}

fs::path textsBesideSource(const fs::path& source) {
    const fs::path folder = source.parent_path();
    return (folder.empty() ? fs::path(".") : folder) / kAuthorTextsFile;
}

std::optional<std::string> bannerTitle(const AuthorTexts& texts) {
    if (!texts.banner) return std::nullopt;
    return toUtf8((*texts.banner)[0] + " " + (*texts.banner)[1]);
}

TextsFile readTexts(const fs::path& path, TextsPlace place) {
    TextsFile file;
    file.path = path;
    TextRead read = readTextFile(path);
    if (!read.error.empty()) {
        file.unread = true;
        file.report.emplace_back(Severity::Error, read.error);
        return file;
    }
    file.original = std::move(read.text);
    LetterFolder folder;
    file.checked = checkTexts(file.original, place, folder);
    for (const TextsFinding& f : file.checked.findings) {
        const std::string where = path.string() + (f.line > 0 ? ":" + std::to_string(f.line) : "");
        file.report.emplace_back(
            f.severity,
            where + (f.severity == Severity::Error ? ": error: " : ": warning: ") + f.message);
    }
    return file;
}

std::string textsTargetRefused(const TextsFile& texts, const fs::path& target) {
    if (outputOverInput(target.string(), {texts.path}).empty()) return {};
    if (texts.checked.folded == texts.original) return {};
    return target.string() + ": is the texts file read, and folding changes it: write " +
           "the folded characters into it yourself, or keep the texts in another folder";
}

std::string writeTexts(const TextsFile& texts, const fs::path& target) {
    if (std::string why = textsTargetRefused(texts, target); !why.empty()) return why;
    if (!outputOverInput(target.string(), {texts.path}).empty()) return {};  // already in place
    return replaceFile(target, texts.checked.folded);
}

std::optional<TextsFile> textsToImport(const fs::path& texts, const fs::path& table,
                                       const fs::path& source, std::ostream& err, int& status) {
    TextsFile file = readTexts(texts, TextsPlace::BesideSource);
    for (const auto& [severity, line] : file.report) err << line << "\n";
    if (file.checked.refused()) {
        status = file.unread ? 2 : 1;
        err << "nothing written\n";
        return std::nullopt;
    }
    const fs::path target = textsBesideSource(source);
    std::error_code ignored;
    std::string why = outputOverInput(target.string(), {table});
    if (fs::weakly_canonical(target, ignored) == fs::weakly_canonical(source, ignored))
        why = source.string() +
              ": the texts are written as quiz.txt beside the source: name the "
              "source otherwise";
    if (why.empty()) why = textsTargetRefused(file, target);
    if (!why.empty()) {
        status = 2;
        err << why << "\nnothing written\n";
        return std::nullopt;
    }
    return file;
}

}  // namespace lumavorn::banktool
