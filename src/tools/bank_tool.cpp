#include "tools/bank_tool.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <sstream>

#include "quiz/judging.h"
#include "tools/bank_files.h"
#include "tools/bank_import.h"
#include "tools/bank_lint.h"
#include "tools/bank_publish.h"
#include "tools/bank_review.h"
#include "tools/bank_source.h"
#include "tools/command_line.h"
#include "tools/forms_command.h"
#include "tools/safe_files.h"
#include "tools/texts_check.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kReadLimit = (kMaxRecords + 1) * kRecordBytes;
constexpr std::string_view kSourceName = "questions.txt";  // the source kept beside a bank

struct Streams {
    std::ostream& out;
    std::ostream& err;
    // Null by default, but runBankTool sets it for each command it runs, and publish relies on
    // that.
    const PageLocations* pages = nullptr;  // where publish looks for its page
    bool allWarnings = false;              // --all: no warning held back
};

using Args = std::vector<std::string>;
using Parsed = std::vector<Argument>;

// A bank as the commands see it, from a source file or a bank folder.
struct LoadedBank {
    std::vector<QuestionRecord> records;
    // Errors here do not empty the bank: the questions that did compile are still in records, so
    // both can be reported in one run.
    std::vector<std::string> sourceErrors;  // already "file:line: error: ..."
    std::vector<Finding> fileFindings;
    // Set by the loader, since a source names lines and a folder names files and records. A
    // finding with record 0 is about the bank as a whole.
    std::function<std::string(const Finding&)> where;
    std::array<std::uint64_t, 3> wholeRecords{};  // records each file really holds
    bool laidOutByTool = false;  // from a source, or a folder its source beside builds
    ReviewNotes reviewNotes;
    std::vector<int> sheetRows;      // each question's spreadsheet row, where import noted it
    std::optional<TextsFile> texts;  // the quiz's own texts, when it has them
};

std::string format(const std::string& where, Severity severity, const std::string& message) {
    return where + (severity == Severity::Error ? ": error: " : ": warning: ") + message;
}

// "geo.txt:9", or "geo.txt:9 (spreadsheet row 4)" for a question that import
// wrote: the row is what the author finds in the spreadsheet.
std::string sourcePlace(const fs::path& path, int line, int sheetRow) {
    std::string place = path.string() + ":" + std::to_string(line);
    return sheetRow > 0 ? place + " (spreadsheet row " + std::to_string(sheetRow) + ")" : place;
}

std::optional<std::string> readText(const fs::path& path, std::ostream& err) {
    // The reason for a failure is printed here, so a caller that gets nothing back only has to
    // stop.
    TextRead read = readTextFile(path);
    if (!read.error.empty()) {
        err << read.error << "\n";
        return std::nullopt;
    }
    return std::move(read.text);
}

// Lines of a spreadsheet export: cells between commas, semicolons or tabs.
bool looksLikeTable(std::string_view text) {
    std::size_t lines = 0;
    std::size_t tabled = 0;
    // Looks at no more than 20 lines that are neither blank nor comments, and wants more than half
    // of them to hold a separator: 11 of 20 make a table, 10 do not. A text without such lines is
    // no table.
    for (std::size_t at = 0; at < text.size() && lines < 20;) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        // On a last line without a newline, end is the size of the text, so this goes one past it
        // and ends the loop.
        at = end + 1;
        if (line.find_first_not_of(" \r") == std::string_view::npos || line.starts_with('#'))
            continue;
        ++lines;
        tabled += line.find_first_of(",;\t") != std::string_view::npos ? 1 : 0;
    }
    return lines > 0 && tabled * 2 > lines;
}

// The parser's errors as the author reads them. A spreadsheet given where
// source belongs would fault on every line: after the first, one line says
// what it is and which command reads it.
void reportSourceErrors(const fs::path& path, std::string_view text,
                        const std::vector<SourceError>& errors, std::vector<std::string>& lines) {
    // With a single error there is nothing to fold, so it takes two. Of 40 errors in a table, the
    // first is shown and the closing line speaks for the other 39; the report then counts two
    // errors, not 40.
    const bool table = errors.size() > 1 && looksLikeTable(text);
    for (const SourceError& e : errors) {
        lines.push_back(format(sourcePlace(path, e.line, e.sheetRow), Severity::Error, e.message));
        if (table) break;
    }
    if (!table) return;
    lines.push_back(path.string() +
                    ": this looks like a spreadsheet export (cells between commas, "
                    "semicolons or tabs), not question source; " +
                    std::to_string(errors.size() - 1) +
                    " more lines give the same error. Make source of it with: lumavorn-bank "
                    "import " +
                    path.string() + " SOURCE");
}

std::optional<LoadedBank> loadSource(const fs::path& path, std::ostream& err) {
    // Nothing is returned only when the file cannot be read. Mistakes in the source still give a
    // bank, with the messages in sourceErrors.
    const std::optional<std::string> text = readText(path, err);
    if (!text) return std::nullopt;
    ParsedSource parsed = parseSource(*text);
    LoadedBank bank;
    bank.laidOutByTool = true;
    bank.reviewNotes = readReviewNotes(*text);
    reportSourceErrors(path, *text, parsed.errors, bank.sourceErrors);
    for (const SourceQuestion& q : parsed.questions) {
        bank.records.push_back(q.record);
        bank.sheetRows.push_back(q.sheetRow);
    }
    // A source has no files yet, so it is judged by the size each of the three would have once
    // built, which is the same for all.
    const std::uint64_t bytes = bank.records.size() * kRecordBytes;
    bank.fileFindings = lintFileSizes({bytes, bytes, bytes});
    bank.wholeRecords = {bank.records.size(), bank.records.size(), bank.records.size()};
    // The function outlives this call, so it owns a copy of the path and the questions themselves.
    // They are moved out of parsed here, which is why the loop over them must come before.
    bank.where = [path, questions = std::move(parsed.questions)](const Finding& f) {
        if (f.record == 0) return path.string();
        const SourceQuestion& q = questions[f.record - 1];
        const int answerLine =
            f.slot >= 1 ? q.answerLines[static_cast<std::size_t>(f.slot - 1)] : 0;
        return sourcePlace(path, answerLine != 0 ? answerLine : q.line, q.sheetRow);
    };
    return bank;
}

// vorn1.dat holds the question, vorn2.dat answers 1 and 2, vorn3.dat 3 and 4.
std::size_t fileOfSlot(int slot) {
    // For slots 1 to 4, (slot + 1) / 2 in whole numbers gives 1, 1, 2, 2. Slot 0 and the -1 of a
    // finding without a slot both go to the first file.
    return slot <= 0 ? 0 : static_cast<std::size_t>(slot + 1) / 2;
}

bool sameRecords(const std::vector<QuestionRecord>& a, const std::vector<QuestionRecord>& b) {
    // The form with both ends also compares the lengths, so a list that is only the beginning of
    // the other is not the same.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const QuestionRecord& x, const QuestionRecord& y) {
                          return x.questionText == y.questionText && x.answers == y.answers;
                      });
}

// The source beside a bank folder, when there is one and it builds exactly
// these records: only then do its review notes' numbers name these questions.
struct SourceBeside {
    fs::path path;
    bool present = false;
    std::optional<std::string> matching;  // its text, when it builds these records
    std::vector<int> sheetRows;           // then its questions' spreadsheet rows
};

SourceBeside sourceBeside(const fs::path& folder, const std::vector<QuestionRecord>& records) {
    SourceBeside beside;
    beside.path = folder / kSourceName;
    std::error_code ignored;
    if (!fs::is_regular_file(beside.path, ignored)) return beside;
    beside.present = true;
    // The reason is dropped: an unreadable source counts as present but not matching, and the
    // callers say that it does not build these files.
    std::ostringstream unreadable;
    std::optional<std::string> text = readText(beside.path, unreadable);
    const ParsedSource parsed = text ? parseSource(*text) : ParsedSource{};
    std::vector<QuestionRecord> built;
    for (const SourceQuestion& q : parsed.questions) built.push_back(q.record);
    // A source with errors may have lost a question, which shifts the numbers of those after it,
    // so it does not match whatever it builds.
    if (!text || !parsed.errors.empty() || !sameRecords(built, records)) return beside;
    beside.matching = text;
    for (const SourceQuestion& q : parsed.questions) beside.sheetRows.push_back(q.sheetRow);
    return beside;
}

// Needs bank.records to be filled already, since the source is measured against them.
void useReviewNotesBeside(const fs::path& folder, LoadedBank& bank) {
    const SourceBeside beside = sourceBeside(folder, bank.records);
    if (beside.matching) {
        bank.reviewNotes = readReviewNotes(*beside.matching);
        bank.sheetRows = beside.sheetRows;
        // These records equal what layOutQuestion made from the source, so findAll treats the
        // folder like a source and leaves the row break check out.
        bank.laidOutByTool = true;
        return;
    }
    // A folder without a source beside it is ordinary and gets no warning; only one that disagrees
    // with the files does.
    if (!beside.present) return;
    bank.fileFindings.push_back({Severity::Warning, 0, -1,
                                 beside.path.string() +
                                     " does not build these files: its review notes are not "
                                     "used (rebuild the bank)"});
}

std::optional<LoadedBank> loadFolder(const fs::path& folder, std::ostream& err) {
    LoadedFolder files = readBankFolder(folder, kReadLimit);
    if (!files.error.empty()) {
        err << files.error << "\n";
        return std::nullopt;
    }
    LoadedBank bank;
    bank.records = recordsOf(files.image);
    bank.fileFindings = lintFileSizes(files.sizes);
    for (std::size_t k = 0; k < files.present.size(); ++k) {
        // Whole-number division leaves out a cut-off record at the end of a file. beyondItsFile
        // later measures findings against this count.
        bank.wholeRecords[k] = files.sizes[k] / kRecordBytes;
        if (files.present[k]) continue;
        // Put at the front so that a missing file is reported before the remarks on sizes that
        // were added above.
        bank.fileFindings.insert(bank.fileFindings.begin(),
                                 Finding{Severity::Error, 0, -1,
                                         std::string(kBankFileNames[k]) +
                                             " is missing (the game would create it empty)"});
    }
    // Must come after the records are set. When the source matches, it also supplies the
    // spreadsheet rows, which a folder does not hold.
    useReviewNotesBeside(folder, bank);
    for (std::string& stray : strayWriteFiles(folder)) {
        bank.fileFindings.push_back(Finding{Severity::Warning, 0, -1, std::move(stray)});
    }
    bank.where = [folder](const Finding& f) {
        if (f.record == 0) return folder.string();
        // A finding on answer 3 of record 12 reads "DIR/vorn3.dat: record 12 answer 3". The folder
        // is captured by value because the function is called after this one has returned.
        std::string where = (folder / kBankFileNames[fileOfSlot(f.slot)]).string() + ": record " +
                            std::to_string(f.record);
        return f.slot >= 1 ? where + " answer " + std::to_string(f.slot) : where;
    };
    return bank;
}

std::optional<LoadedBank> loadBank(const std::string& path, std::ostream& err) {
    std::error_code ignored;
    // A path that does not exist is no directory either, so loadSource gets it and the failed read
    // is reported there.
    if (fs::is_directory(path, ignored)) return loadFolder(path, err);
    return loadSource(path, err);
}

std::optional<std::string> textsOption(const Parsed& parsed) {
    for (const Argument& arg : parsed) {
        // The first --texts on the command line counts; a later one is not looked at.
        if (arg.is("--texts")) return arg.value;
    }
    return std::nullopt;
}

// The quiz's texts that go with PATH: a bank folder's quiz.txt, the one
// beside a source, or the file --texts names.
void attachTexts(LoadedBank& bank, const fs::path& path, const std::optional<std::string>& named) {
    std::error_code ignored;
    const bool folder = fs::is_directory(path, ignored);
    const fs::path texts = named    ? fs::path(*named)
                           : folder ? path / kAuthorTextsFile
                                    : textsBesideSource(path);
    // A file at the usual place may be absent, which means that the quiz has no texts of its own.
    // A file named by --texts goes on to be read even when it does not exist, so a mistyped name
    // is not taken for "no texts".
    if (!named && !fs::exists(texts, ignored)) return;
    // A source named quiz.txt has no texts beside it: it is itself.
    if (!named && !folder && fs::equivalent(texts, path, ignored)) return;
    bank.texts = readTexts(texts, folder ? TextsPlace::InBank : TextsPlace::BesideSource);
}

// The bank a command checks, with its texts.
std::optional<LoadedBank> loadChecked(const std::string& path,
                                      const std::optional<std::string>& texts, std::ostream& err) {
    std::optional<LoadedBank> bank = loadBank(path, err);
    if (bank) attachTexts(*bank, path, texts);
    return bank;
}

// An option given without its value at the end of the command line.
bool refusedMissingValue(std::string_view command, const Parsed& parsed, std::ostream& err) {
    for (const Argument& arg : parsed) {
        if (arg.kind != ArgumentKind::MissingValue) continue;
        err << "lumavorn-bank " << command << ": " << arg.spelled << " needs a value\n";
        return true;
    }
    return false;
}

// The files a command reads for PATH: a source, or a folder's record files
// and the source beside them.
std::vector<fs::path> filesRead(const fs::path& path) {
    std::error_code ignored;
    if (!fs::is_directory(path, ignored)) return {path};
    std::vector<fs::path> files;
    // The names are listed whether or not the files exist, since they only serve for comparison
    // with an output.
    for (std::string_view name : kBankFileNames) files.push_back(path / name);
    files.push_back(path / kSourceName);
    files.push_back(path / kAuthorTextsFile);
    return files;
}

// Says why when writing `output` would write over one of `inputs`.
bool refusedOverInput(const std::string& output, const std::vector<fs::path>& inputs,
                      std::ostream& err) {
    // True means stop: the reason and "nothing written" are already printed, so this must be
    // called before the first write.
    const std::string why = outputOverInput(output, inputs);
    if (!why.empty()) err << why << "\nnothing written\n";
    return !why.empty();
}

// Findings on records that a short file does not reach say again what its
// record count already says; they are left out.
bool beyondItsFile(const LoadedBank& bank, const Finding& f) {
    // With files of 10, 10 and 8 whole records, a finding on answer 3 of record 9 is dropped,
    // while one on its question stays. Findings with slot -1 belong to no single file and are
    // kept.
    return f.record > 0 && f.slot >= 0 && f.record > bank.wholeRecords[fileOfSlot(f.slot)];
}

// Every finding on the bank, handed to `sink` as the checks find it: the
// files, then each record, then the editor's review.
void findAll(const LoadedBank& bank, const FindingSink& sink) {
    for (const Finding& f : bank.fileFindings) sink(f);
    // The row break check is for fields laid out elsewhere. In a question that came from source,
    // the break is at a blank its author typed.
    lintRecords(bank.records, {.checkRowBreak = !bank.laidOutByTool}, [&](Finding f) {
        if (!beyondItsFile(bank, f)) sink(std::move(f));
    });
    // The numbers of a source with errors are not the bank's numbers.
    if (bank.sourceErrors.empty())
        reviewRecords(bank.records, bank.reviewNotes, sink, bank.sheetRows);
}

// 1076080 as 1,076,080.
std::string grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    // Goes from the right, so a new comma does not move the places still to come. 1076080 has
    // seven digits and gets commas at 4 and then at 1; a number of three digits gets none.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
    return digits;
}

// Prints findings as they come: every error, and the first kShownPerKind
// warnings of each kind (the check that gave them) unless all are asked
// for; the rest of a kind are counted, and said at the end.
class Report {
  public:
    static constexpr std::size_t kShownPerKind = 20;

    // Prints and counts what is known before the checks run: the source errors and the report on
    // the texts. Neither is held back, with or without --all. Only a reference to the bank is
    // kept, so the bank must outlive the report.
    Report(const LoadedBank& bank, std::ostream& to, bool all) : bank_(bank), to_(to), all_(all) {
        for (const std::string& line : bank.sourceErrors) to_ << line << "\n";
        errors_ = bank.sourceErrors.size();
        for (const auto& [severity, line] : bank.texts ? bank.texts->report : kNoTexts) {
            to_ << line << "\n";
            ++(severity == Severity::Error ? errors_ : warnings_);
        }
    }

    void operator()(const Finding& f) {
        if (f.severity == Severity::Error) {
            ++errors_;
        } else {
            ++warnings_;
            // The count goes up before the comparison, so the 20th warning of a kind is printed
            // and the 21st is not. With --all the left side is false and seen() is not called,
            // which leaves finish() nothing to say. warnings_ counts the held-back ones too.
            if (!all_ && ++seen(f.kind) > kShownPerKind) return;
        }
        to_ << format(bank_.where(f), f.severity, f.message) << "\n";
    }

    // The count of each kind held back, in the order the kinds came.
    void finish() {
        for (const auto& [kind, count] : kinds_) {
            // After 1,020 warnings of one kind, 20 have been shown and the line speaks of 1,000
            // more. A kind with exactly 20 gets no line.
            if (count <= kShownPerKind) continue;
            to_ << bank_.where(Finding{}) << ": and " << grouped(count - kShownPerKind)
                << " more like this: " << (kind.empty() ? "other warnings" : kind)
                << " (--all shows every warning)\n";
        }
    }

    std::size_t errors() const { return errors_; }
    std::size_t warnings() const { return warnings_; }

  private:
    // Gives the constructor's loop an empty list to run over when the bank has no texts.
    static inline const std::vector<std::pair<Severity, std::string>> kNoTexts;

    std::size_t& seen(std::string_view kind) {
        const auto known = std::find_if(kinds_.begin(), kinds_.end(),
                                        [&](const auto& k) { return k.first == kind; });
        // New kinds go to the end, which keeps the order finish() prints them in. The reference
        // may dangle once another kind is added, so it must be used at once.
        return known != kinds_.end() ? known->second : kinds_.emplace_back(kind, 0).second;
    }

    const LoadedBank& bank_;
    std::ostream& to_;
    bool all_;
    std::size_t errors_ = 0;
    std::size_t warnings_ = 0;
    // Only views of the kind names are kept, so the text behind them must last as long as the
    // report.
    std::vector<std::pair<std::string_view, std::size_t>> kinds_;  // a few dozen at most
};

// Reports every finding; returns the number of errors among them.
std::size_t report(const LoadedBank& bank, std::ostream& to, bool all,
                   std::size_t* warnings = nullptr) {
    Report reported(bank, to, all);
    findAll(bank, [&](Finding f) { reported(f); });
    // Must follow the last finding, because only then are the held-back counts complete.
    reported.finish();
    if (warnings != nullptr) *warnings = reported.warnings();
    return reported.errors();
}

int check(const Parsed& parsed, Streams io) {
    const Args args = positionalsOf(parsed);
    if (refusedMissingValue("check", parsed, io.err)) return kExitTrouble;
    // args[0] is there because runBankTool has compared the number of positionals with the
    // command's limits before calling.
    const std::optional<LoadedBank> bank = loadChecked(args[0], textsOption(parsed), io.err);
    if (!bank) return kExitTrouble;
    std::size_t warnings = 0;
    const std::size_t errors = report(*bank, io.out, io.allWarnings, &warnings);
    io.out << counted(bank->records.size(), "question") << ", " << counted(errors, "error") << ", "
           << counted(warnings, "warning") << "\n";
    // Warnings alone leave the status at ok; only errors make the check fail.
    return errors == 0 ? kExitOk : kExitFindings;
}

// Whether build may write into `folder`: over none of the files it reads,
// and its texts only where they may go.
bool buildTargetsRefused(const fs::path& folder, const fs::path& source,
                         const std::optional<TextsFile>& texts, std::ostream& err) {
    std::vector<fs::path> inputs = {source};
    if (texts) inputs.push_back(texts->path);
    // Each of the three targets is tested before any is written, so a refusal leaves the folder as
    // it was.
    for (std::string_view name : kBankFileNames) {
        if (refusedOverInput((folder / name).string(), inputs, err)) return true;
    }
    if (!texts) return false;
    // Only the source is compared here. Whether the copy may go where the texts themselves are is
    // left to textsTargetRefused.
    if (refusedOverInput((folder / kAuthorTextsFile).string(), {source}, err)) return true;
    const std::string why = textsTargetRefused(*texts, folder / kAuthorTextsFile);
    if (!why.empty()) err << why << "\nnothing written\n";
    return !why.empty();
}

// The texts go in after the questions: a bank without them still plays.
int writeBuiltTexts(const TextsFile& texts, const fs::path& folder, Streams io) {
    const fs::path target = folder / kAuthorTextsFile;
    if (const std::string error = writeTexts(texts, target); !error.empty()) {
        io.err << error << "\nthe questions were written; " << target.string() << " was not\n";
        return kExitTrouble;
    }
    io.out << "wrote the quiz's texts to " << target.string() << "\n";
    return kExitOk;
}

int build(const Parsed& parsed, Streams io) {
    const Args args = positionalsOf(parsed);
    if (refusedMissingValue("build", parsed, io.err)) return kExitTrouble;
    const fs::path source = args[0];
    // Calls loadSource directly, as build takes question source and not a folder.
    std::optional<LoadedBank> bank = loadSource(source, io.err);
    if (!bank) return kExitTrouble;
    attachTexts(*bank, source, textsOption(parsed));
    // The report counts mistakes in the source, the records and the quiz's texts together, so an
    // error in any of them stops the build before a file is touched. It goes to the error stream,
    // which leaves the output to the "wrote" lines.
    if (report(*bank, io.err, io.allWarnings) != 0) {
        io.err << "nothing written\n";
        return kExitFindings;
    }
    // Without DIR the bank goes beside its source. A bare name such as geo.txt has an empty parent
    // path, which becomes the current folder.
    fs::path folder = args.size() > 1 ? fs::path(args[1]) : source.parent_path();
    if (folder.empty()) folder = ".";
    if (buildTargetsRefused(folder, source, bank->texts, io.err)) return kExitTrouble;
    if (const BankWrite written = writeBankFolder(folder, imageOf(bank->records));
        !written.error.empty()) {
        io.err << written.error << "\n" << writeOutcome(written) << "\n";
        return kExitTrouble;
    }
    io.out << "wrote " << counted(bank->records.size(), "question") << " to "
           << (folder / kBankFileNames[0]).string() << ", " << kBankFileNames[1] << " and "
           << kBankFileNames[2] << "\n";
    return bank->texts ? writeBuiltTexts(*bank->texts, folder, io) : kExitOk;
}

// The question the command names, or nothing after saying why not.
const QuestionRecord* questionNumbered(const LoadedBank& bank, const std::string& number,
                                       std::ostream& err) {
    // Printed before the lookup because a question with an error is left out, and the numbers of
    // those after it are then one lower than in the source.
    for (const std::string& line : bank.sourceErrors) err << line << "\n";
    std::size_t n = 0;
    const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), n);
    // The whole argument must be a number: "3x", "-1" and an empty text fail just as 0 and numbers
    // past the last question do.
    if (status != std::errc{} || end != number.data() + number.size() || n == 0 ||
        n > bank.records.size()) {
        err << "no question " << number << ": the bank has " << bank.records.size()
            << " (numbered from 1)\n";
        return nullptr;
    }
    // Points into the bank's own records, so it is good only while the bank lives and its records
    // do not change.
    return &bank.records[n - 1];
}

std::string framed(std::string_view row) {
    // The padding is measured in game bytes, one to a column, and not in the UTF-8 text, where one
    // character may take several. A second row of 48 bytes gets 32 blanks; min keeps the
    // subtraction from wrapping on a longer row.
    return "|" + toUtf8(row) + std::string(kRowWidth - std::min(row.size(), kRowWidth), ' ') + "|";
}

std::string whatItAccepts(std::string_view field) {
    // "empty" is for a slot with nothing but blanks, "never matched" for one that holds text but
    // has no accepted form.
    if (field.find_first_not_of(' ') == std::string_view::npos) return "empty";
    const std::vector<std::string> forms = acceptedForms(field);
    if (forms.empty()) return "never matched";
    std::string text = "accepts";
    for (const std::string& form : forms) text += " " + inQuotes(form);
    return text;
}

int show(const Parsed& parsed, Streams io) {
    const Args args = positionalsOf(parsed);
    const std::optional<LoadedBank> bank = loadBank(args[0], io.err);
    if (!bank) return kExitTrouble;
    const QuestionRecord* record = questionNumbered(*bank, args[1], io.err);
    if (record == nullptr) return kExitTrouble;
    const std::string rule = "+" + std::string(kRowWidth, '-') + "+";
    // A record's question is a full field with both rows in it. The second substr below relies on
    // that, as it would throw on a text shorter than 80.
    const std::string_view text = record->questionText;
    io.out << "Question " << args[1] << " of " << bank->records.size() << "\n"
           << rule << "\n"
           << framed(text.substr(0, kRowWidth)) << "\n"
           << framed(text.substr(kRowWidth)) << "\n"
           << rule << "\nAcceptable answers:\n"
           << rule << "\n";
    for (const std::string& answer : record->answers) io.out << framed(answer) << "\n";
    io.out << rule << "\n";
    for (std::size_t k = 0; k < record->answers.size(); ++k) {
        io.out << "answer " << k + 1 << ": " << whatItAccepts(record->answers[k]) << "\n";
    }
    // The question is shown even when other parts of the source have errors, but the exit status
    // still tells of them.
    return bank->sourceErrors.empty() ? kExitOk : kExitFindings;
}

std::string comparisonNote(const std::string& field, const std::string& compared,
                           std::size_t length) {
    // Judging compares either the field's first bytes, as many as were typed, or the whole field,
    // and the size of `compared` tells which. Five typed bytes against NORTHERN find "ER" in bytes
    // 6 and 7, not two blanks, so the whole field counts. From 63 typed bytes on, there are no two
    // bytes left in the field to look at.
    if (compared.size() == length)
        return "its first " + std::to_string(length) + " bytes " + inQuotes(compared);
    const std::string why = length >= kAnswerBytes - 1
                                ? "an answer of 63 bytes or more is compared with all 64"
                                : "bytes " + std::to_string(length + 1) + " and " +
                                      std::to_string(length + 2) + " are not both blanks";
    return "the whole field " + describeField(field) + " (" + why + ")";
}

int tryAnswer(const Parsed& parsed, Streams io) {
    const Args args = positionalsOf(parsed);
    const std::optional<LoadedBank> bank = loadBank(args[0], io.err);
    if (!bank) return kExitTrouble;
    const QuestionRecord* record = questionNumbered(*bank, args[1], io.err);
    if (record == nullptr) return kExitTrouble;
    // The answer goes through the same conversion as the source, so accented letters are judged as
    // the game's own bytes.
    const Conversion typed = toGameBytes(args[2]);
    if (!typed.error.empty()) {
        io.err << "ANSWER: " << typed.error << "\n";
        return kExitTrouble;
    }
    GameState state;
    state.typedAnswer = typed.bytes;
    // Judging works on the state and leaves the texts it compared there: typedAnswer and
    // trimmedAnswers are read back below. The answer as it was typed remains in typed.bytes for
    // the messages.
    const JudgeOutcome outcome = judgeAnswer(state, *record);
    if (outcome == JudgeOutcome::Rejected) {
        io.out << "Wrong: " << inQuotes(typed.bytes)
               << " is rejected unread: an empty answer, or one that begins with a blank, is "
                  "always wrong\n";
        return kExitFindings;
    }
    const bool correct = outcome == JudgeOutcome::Correct;
    io.out << (correct ? "Correct" : "Wrong") << ": typed " << inQuotes(typed.bytes)
           << " is compared as " << inQuotes(state.typedAnswer) << " (" << state.typedAnswer.size()
           << " bytes)\n";
    for (std::size_t k = 0; k < record->answers.size(); ++k) {
        const std::string& compared = state.trimmedAnswers[k];
        // The length is that of the answer as judged, not as typed, because this is what decides
        // how much of the field is compared.
        io.out << "  answer " << k + 1 << ": "
               << comparisonNote(record->answers[k], compared, state.typedAnswer.size())
               << (compared == state.typedAnswer ? ": matches" : ": differs") << "\n";
    }
    return correct ? kExitOk : kExitFindings;
}

// The review notes of the source beside the folder, for the end of its
// decompiled source: the question numbers stay those of the bank.
std::string reviewNotesKept(const SourceBeside& beside, std::ostream& err) {
    if (!beside.matching) {
        // Having no source beside the folder is no loss and says nothing; a source that does not
        // match is reported, since its notes are dropped.
        if (beside.present) {
            err << beside.path.string()
                << ": does not build these files: its review notes are not kept\n";
        }
        return {};
    }
    std::string text;
    for (const ReviewNote& note : readReviewNotes(*beside.matching).notes) {
        // Writes each note back as a comment line, for instance "# reviewed: 3 7" with the reason
        // after the numbers. The two kinds of note keep their own tags.
        text += note.forms ? "# " + std::string(kFormsNoteTag) : std::string("# reviewed:");
        for (std::size_t number : note.questions) text += " " + std::to_string(number);
        text += (note.reason.empty() ? "" : " " + note.reason) + "\n";
    }
    // The heading is written only when there are notes to follow it.
    return text.empty() ? text : "\n# The review notes of " + beside.path.string() + ":\n" + text;
}

// The bank's texts copied to the file --texts names, as they are; without
// it, where they are is said, as the source on standard output cannot hold them.
int copyTexts(const fs::path& folder, const std::optional<std::string>& named, Streams io) {
    const fs::path texts = folder / kAuthorTextsFile;
    std::error_code ignored;
    // A folder without texts is no failure, even when --texts names a file for them: it is said,
    // and the command goes on.
    if (!fs::exists(texts, ignored)) {
        if (named)
            io.err << folder.string() << ": has no " << kAuthorTextsFile << "; " << *named
                   << " not written\n";
        return kExitOk;
    }
    if (!named) {
        io.err << texts.string() << ": the quiz's own texts are not part of the source; "
               << "--texts FILE writes a copy of them\n";
        return kExitOk;
    }
    std::optional<std::string> text = readText(texts, io.err);
    if (!text) return kExitTrouble;
    if (const std::string error = replaceFile(*named, *text); !error.empty()) {
        io.err << error << "\n" << *named << ": not written\n";
        return kExitTrouble;
    }
    return kExitOk;
}

int decompileFolder(const Parsed& parsed, Streams io) {
    const Args args = positionalsOf(parsed);
    if (refusedMissingValue("decompile", parsed, io.err)) return kExitTrouble;
    std::error_code ignored;
    if (!fs::is_directory(args[0], ignored)) {
        io.err << args[0] << ": not a bank folder\n";
        return kExitTrouble;
    }
    const std::optional<std::string> texts = textsOption(parsed);
    // "-" is standard output, which the shell may have pointed at one of the files being read.
    if (refusedOverInput("-", filesRead(args[0]), io.err)) return kExitTrouble;
    if (texts && refusedOverInput(*texts, filesRead(args[0]), io.err)) return kExitTrouble;
    const LoadedFolder files = readBankFolder(args[0], kReadLimit);
    if (!files.error.empty()) {
        io.err << files.error << "\n";
        return kExitTrouble;
    }
    for (const Finding& f : lintFileSizes(files.sizes)) {
        io.err << format(args[0], Severity::Warning, f.message) << "\n";
    }
    const std::vector<QuestionRecord> records = recordsOf(files.image);
    // The spreadsheet rows are filled only when the source beside the folder builds these very
    // records; otherwise the list is empty and no row comments are written.
    const SourceBeside beside = sourceBeside(args[0], records);
    const Decompiled result = decompile(records, beside.sheetRows);
    for (const std::string& error : result.errors) {
        io.err << format(args[0], Severity::Error, error) << "\n";
    }
    // Stops before any source is printed, because the text of a field with byte 0 would not parse
    // back to the same record.
    if (!result.errors.empty()) return kExitFindings;
    // The texts are copied before the source goes out, so a failed copy leaves standard output
    // empty.
    if (const int copied = copyTexts(args[0], texts, io); copied != kExitOk) return copied;
    io.out << result.text << reviewNotesKept(beside, io.err);
    return kExitOk;
}

int importQuestions(const Parsed& parsed, Streams io) {
    return runImport(parsed, io.out, io.err);
}

// Checks the bank as check does: errors refuse, warnings are shown and the
// page is written all the same.
int publish(const Parsed& parsed, Streams io) {
    const PublishRequest request = publishRequestOf(parsed);
    if (!request.error.empty()) {
        io.err << "lumavorn-bank publish: " << request.error << "\n";
        return kExitTrouble;
    }
    std::vector<fs::path> inputs = filesRead(request.path);
    // Adds the page the request names and both places where a page may be found, so that the
    // output replaces none of them. Places that are not set are skipped.
    for (const std::optional<fs::path>& page :
         {request.page, io.pages->buildTree, std::optional(io.pages->installed)}) {
        if (page && !page->empty()) inputs.push_back(*page);
    }
    std::error_code ignored;
    // For a folder, filesRead has already listed quiz.txt; a source's texts are beside it and have
    // to be added here.
    if (!fs::is_directory(request.path, ignored)) inputs.push_back(textsBesideSource(request.path));
    if (refusedOverInput(request.output, inputs, io.err)) return kExitTrouble;
    // Passes no name because publish has no --texts option; it uses only the texts found at the
    // usual place.
    const std::optional<LoadedBank> bank = loadChecked(request.path, std::nullopt, io.err);
    if (!bank) return kExitTrouble;
    if (report(*bank, io.err, io.allWarnings) != 0) {
        io.err << "nothing written\n";
        return kExitFindings;
    }
    if (!bank->texts)
        return publishBank(request, imageOf(bank->records), *io.pages, io.out, io.err);
    // The page's title is the quiz's banner unless --title names another.
    PublishRequest titled = request;
    // A title from the command line stays. The request is copied first because it is const.
    if (!titled.title) titled.title = bannerTitle(*bank->texts->checked.texts);
    return publishBank(titled, imageOf(bank->records), *io.pages, io.out, io.err,
                       bank->texts->checked.folded);
}

constexpr OptionRule kTextsOption = {"--texts", {}, true, true};
constexpr std::array<OptionRule, 2> kReportOptions = {kAllOption, kTextsOption};
constexpr std::array<OptionRule, 1> kDecompileOptions = {kTextsOption};
constexpr auto kPublishCommandOptions = withAllOption(kPublishOptions);

// How many arguments each command takes counts every argument but --all,
// options and their values too.
struct Command {
    std::string_view name;
    std::size_t fewest;
    // "build SOURCE DIR --texts FILE" counts four, the most build takes, though only two of these
    // are positional. Both limits are needed: this one alone would let four plain file names
    // through.
    std::size_t most;
    std::string_view usage;
    int (*run)(const Parsed&, Streams);
    std::span<const OptionRule> options = {};
    StrayOptions strays = StrayOptions::Positional;
    // How many of them are positional, for a command whose options take values.
    std::pair<std::size_t, std::size_t> positionals = {0, SIZE_MAX};
};

int formsOfAnswers(const Parsed& parsed, Streams io) {
    return runForms(parsed, io.out, io.err);
}

// The order here is the order in the help. The size must match the entries: a larger number would
// add an empty command with no function to run.
constexpr std::array<Command, 8> kCommands = {{
    {"build",
     1,
     4,
     "build SOURCE [DIR]   make DIR/vorn1.dat..vorn3.dat from a question source, and\n"
     "                       DIR/quiz.txt from the quiz's texts beside it",
     build,
     kReportOptions,
     StrayOptions::Positional,
     {1, 2}},
    {"check",
     1,
     3,
     "check PATH           check a bank folder or a question source, with its texts",
     check,
     kReportOptions,
     StrayOptions::Positional,
     {1, 1}},
    {"show", 2, 2, "show PATH N          show question N as the game lays it out", show},
    {"try", 3, 3, "try PATH N ANSWER    judge ANSWER against question N as the game does",
     tryAnswer},
    {"decompile",
     1,
     3,
     "decompile DIR [--texts FILE]\n"
     "                       write the bank in DIR as question source (its texts to FILE)",
     decompileFolder,
     kDecompileOptions,
     StrayOptions::Positional,
     {1, 1}},
    // The import command checks the number of its files itself.
    {"import", 1, 16,
     "import FILE [SOURCE] write questions from a spreadsheet table (CSV or TSV) as source",
     importQuestions, kImportOptions, StrayOptions::Refused},
    {"forms", 1, 3,
     "forms SOURCE [N]     list the forms players would type that the answers do not\n"
     "                       accept yet; --write adds those that fit free slots",
     formsOfAnswers, kFormsOptions, StrayOptions::Refused},
    {"publish", 1, 7,
     "publish PATH [-o FILE.html] [--title TEXT] [--page FILE]\n"
     "                       write one HTML file that plays the bank in a browser",
     publish, kPublishCommandOptions, StrayOptions::Refused},
}};

constexpr std::string_view kImportOptionsHelp =
    "import options (FILE or SOURCE '-': standard input or output):\n"
    "  --csv, --tsv         read the table as CSV (commas or semicolons) or TSV (tabs)\n"
    "  --separator C        cells are separated by the character C ('tab' for a tab)\n"
    "  --header, --no-header\n"
    "                       the first row names the columns, or is a question\n"
    "  --verbose            list every routine change (upper-cased answers ...), not\n"
    "                       only how many\n"
    "  --texts QUIZ.TXT     the quiz's own texts, folded to the game's characters and\n"
    "                       written as quiz.txt beside SOURCE\n";
// The 20 in this text repeats Report::kShownPerKind, and the two have to change together.
constexpr std::string_view kAllOptionHelp =
    "  --all                show every warning (otherwise the first 20 of each kind,\n"
    "                       then how many more)\n";
constexpr std::string_view kTextsOptionHelp =
    "  --texts FILE         the quiz's texts (otherwise quiz.txt beside the source)\n";

void usage(std::ostream& to) {
    to << "usage: lumavorn-bank COMMAND ...\n"
          "       lumavorn-bank --help | --version\n"
          "Makes and checks the question banks of Luma Vorn Trivia: the question files\n"
          "vorn1.dat, vorn2.dat and vorn3.dat of a folder, from a readable question source.\n"
          "commands:\n";
    for (const Command& command : kCommands) to << "  " << command.usage << "\n";
    to << kImportOptionsHelp << "check, build and publish option:\n"
       << kAllOptionHelp << "check and build option:\n"
       << kTextsOptionHelp
       << "options:\n"
          "  --help, -h           show this help and exit\n"
          "  --version            show the version and exit\n"
          "exit status: 0 ok, 1 errors found, a wrong answer, a refused or repeated row or a cell "
          "left out, 2 "
          "usage or file "
          "trouble\n";
}

}  // namespace

int runBankTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Looks up the usual places of the page; the overload below lets a caller give its own.
    return runBankTool(args, out, err, pageLocations());
}

int runBankTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                const PageLocations& pages) {
    // Help that was asked for goes to the output and succeeds. The same text after a mistake goes
    // to the error stream with the status for trouble.
    if (!args.empty() && (args[0] == "help" || args[0] == "--help" || args[0] == "-h")) {
        usage(out);
        return kExitOk;
    }
    const auto command = std::find_if(kCommands.begin(), kCommands.end(), [&](const Command& c) {
        // With no arguments no command matches, so an empty command line ends in the usage text,
        // without the line about an unknown command.
        return !args.empty() && c.name == args[0];
    });
    if (command == kCommands.end()) {
        if (!args.empty()) err << "lumavorn-bank: unknown command '" << args[0] << "'\n";
        usage(err);
        return kExitTrouble;
    }
    // "lumavorn-bank try --help": that command's usage.
    if (args.size() == 2 && (args[1] == "--help" || args[1] == "-h")) {
        out << "usage: lumavorn-bank " << command->usage << "\n";
        if (command->name == "import") out << kImportOptionsHelp;
        // Every command but import and decompile reports findings, and takes --all.
        if (!command->options.empty() && command->name != "import" && command->name != "decompile")
            out << kAllOptionHelp;
        if (command->name == "check" || command->name == "build") out << kTextsOptionHelp;
        return kExitOk;
    }
    Parsed parsed =
        parseArguments(Args(args.begin() + 1, args.end()), command->options, command->strays);
    // --all is taken out once for all commands and handed on in Streams, so their functions do not
    // meet it in their arguments.
    const std::size_t all = std::erase_if(parsed, [](const Argument& a) { return a.is("--all"); });
    // The command's name and each --all are not counted: "check geo.txt --all" has three arguments
    // and gives 3 - 1 - 1 = 1.
    const std::size_t given = args.size() - 1 - all;
    if (given < command->fewest || given > command->most ||
        positionalsOf(parsed).size() < command->positionals.first ||
        positionalsOf(parsed).size() > command->positionals.second) {
        err << "lumavorn-bank: " << args[0] << ": wrong number of arguments\n";
        usage(err);
        return kExitTrouble;
    }
    return command->run(parsed, Streams{out, err, &pages, all > 0});
}

}  // namespace lumavorn::banktool
