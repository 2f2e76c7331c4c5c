/*
 * Turns a spreadsheet table into question source and reports on the error stream what was changed,
 * refused or left out. The command line becomes an ImportRequest, which is checked as a whole and
 * then reduced to ImportOptions; importFile reads, converts, reports and writes. A texts file is
 * loaded before the import and written only after it succeeds, so a refused texts file stops the
 * command before SOURCE is touched. Status 0 means all went in, 1 that the source was written with
 * something left out, 2 that the command failed.
 */
#include "tools/import_command.h"

#include <array>

#include <filesystem>
#include <optional>

#include "tools/bank_import.h"
#include "tools/bank_lint.h"
#include "tools/bank_source.h"
#include "tools/import_text.h"
#include "tools/safe_files.h"
#include "tools/texts_check.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;

// The table ("-": standard input), refused unread when it is not a regular
// file or holds more than kTextLimit bytes.
std::optional<std::string> readWhole(const fs::path& path, std::ostream& err) {
    TextRead read = readTextFile(path, kTextLimit, true);
    // An empty error string means success; the text is used only then.
    if (!read.error.empty()) {
        err << read.error << "\n";
        return std::nullopt;
    }
    return std::move(read.text);
}

// Through a fresh temporary beside it (or in place, for something that is not
// a regular file), so an old source is never left half written.
bool writeWhole(const fs::path& path, const std::string& text, std::ostream& err) {
    const std::string error = replaceFile(path, text);
    if (error.empty()) return true;
    err << error << "\n" << path.string() << ": not written\n";
    return false;
}

constexpr std::string_view kImportUsage =
    "usage: lumavorn-bank import [--csv|--tsv] [--separator C] [--header|--no-header] "
    "[--verbose] [--texts QUIZ.TXT] FILE [SOURCE]\n";

// The character --separator names: itself, or "tab" ("\t") for a tab.
std::optional<char> separatorNamed(const std::string& name) {
    // The two-character spelling \t is accepted as well, since a shell may pass it on unexpanded.
    if (name == "tab" || name == "\\t" || name == "\t") return '\t';
    // The size test comes first, so an empty name never reaches name[0]. A non-ASCII letter in
    // UTF-8 fails by its length, and a lone high byte by the last test, whose cast is needed where
    // char is signed.
    if (name.size() != 1 || name[0] == '"' || name[0] == '\r' || name[0] == '\n' ||
        static_cast<unsigned char>(name[0]) >= 0x80)
        return std::nullopt;
    return name[0];
}

// Two options of a pair that exclude each other given together.
bool conflicting(std::optional<std::string>& chosen, const std::string& arg, std::ostream& err) {
    // Repeating the same option is allowed; only its opposite is refused, and the first choice
    // then stays in place.
    if (chosen && *chosen != arg) {
        err << "import: " << *chosen << " and " << arg << " cannot be given together\n"
            << kImportUsage;
        return true;
    }
    chosen = arg;
    return false;
}

// What the command line asks of the import.
struct ImportRequest {
    std::optional<std::string> format;  // --csv or --tsv
    std::optional<std::string> header;  // --header or --no-header
    std::optional<char> separator;
    std::vector<std::string> paths;    // FILE [SOURCE]
    bool verbose = false;              // every routine change too
    std::optional<std::string> texts;  // --texts
};

bool takeOption(const Argument& arg, ImportRequest& request, std::ostream& err) {
    // The assignment doubles as the result: true tells the caller to go on.
    if (arg.is("--verbose")) return request.verbose = true;
    if (arg.is("--texts")) return (request.texts = arg.value).has_value();
    if (arg.is("--csv") || arg.is("--tsv")) return !conflicting(request.format, arg.spelled, err);
    if (arg.is("--header") || arg.is("--no-header"))
        return !conflicting(request.header, arg.spelled, err);
    // Whatever was not matched above is taken for --separator, so a new entry in kImportOptions
    // needs its own branch before this point. If --separator is repeated, the last one counts.
    request.separator = separatorNamed(arg.value);
    if (!request.separator) {
        err << "import: --separator '" << arg.value
            << "': name one ASCII character other than a quote or a line break, or "
               "'tab'\n";
    }
    return request.separator.has_value();
}

// Takes one argument into the request, or says why not.
bool takeArgument(const Argument& arg, ImportRequest& request, std::ostream& err) {
    switch (arg.kind) {
        case ArgumentKind::Option:
            return takeOption(arg, request, err);
        case ArgumentKind::MissingValue:
            // The wording knows two options that take a value; a third would need its own text
            // here, or it would be reported as --separator.
            err << "import: "
                << (arg.rule->name == "--texts" ? "--texts needs a file"
                                                : "--separator needs a character")
                << "\n"
                << kImportUsage;
            return false;
        case ArgumentKind::UnknownOption:
            err << "import: unknown option '" << arg.spelled << "'\n" << kImportUsage;
            return false;
        case ArgumentKind::Positional:
            request.paths.push_back(arg.value);
            return true;
    }
    return false;
}

// The request, or nothing after saying what is wrong with it.
std::optional<ImportRequest> importRequestOf(const std::vector<Argument>& args, std::ostream& err) {
    ImportRequest request;
    for (const Argument& arg : args) {
        // Stops at the first bad argument, whose message has already been written.
        if (!takeArgument(arg, request, err)) return std::nullopt;
    }
    if (request.paths.empty() || request.paths.size() > 2) {
        err << kImportUsage;
        return std::nullopt;
    }
    // Without a SOURCE file there is no directory to put quiz.txt in. The size is tested first so
    // that paths[1] exists when it is read.
    if (request.texts && (request.paths.size() < 2 || request.paths[1] == "-")) {
        err << "import: --texts writes quiz.txt beside SOURCE: name a SOURCE file\n"
            << kImportUsage;
        return std::nullopt;
    }
    // An empty format compares unequal to "--tsv". A tab named explicitly agrees with --tsv and
    // passes, and --csv may be combined with any separator.
    if (request.format == "--tsv" && request.separator && *request.separator != '\t') {
        err << "import: --tsv reads cells separated by tabs; --separator names another\n"
            << kImportUsage;
        return std::nullopt;
    }
    return request;
}

// The most explicit choice of separator wins: --separator, then --csv or --tsv, then the file's
// extension. With none of these, the default in ImportOptions stands. "--csv --separator ;"
// therefore leaves only the semicolon, where --csv alone offers comma and semicolon.
ImportOptions optionsOf(const ImportRequest& request) {
    const fs::path table = request.paths[0];
    ImportOptions options;
    if (request.separator) {
        options.separators = std::string(1, *request.separator);
    } else if (request.format) {
        options.separators = *request.format == "--csv" ? ",;" : "\t";
    } else if (const std::string extension = lowered(table.extension().string());
               extension == ".tsv" || extension == ".tab") {
        options.separators = "\t";
    }
    if (request.header)
        options.header = *request.header == "--header" ? HeaderRow::Skip : HeaderRow::Keep;
    return options;
}

// The changes every table has, which an author need not look at one by one.
struct RoutineChange {
    std::string_view startsWith;
    std::string_view one;
    std::string_view many;
};
// These prefixes must agree with the messages the importer writes. A note that matches none of
// them is listed singly as something to look at.
constexpr std::array<RoutineChange, 3> kRoutineChanges = {{
    {"upper-cased", "upper-cased 1 answer", "upper-cased {} answers"},
    {"leading blanks removed", "removed the leading blanks of 1 cell",
     "removed the leading blanks of {} cells"},
    {"empty row skipped", "skipped 1 empty row", "skipped {} empty rows"},
}};

// Returns a pointer into kRoutineChanges, not to a copy, because reportNotes works out the entry's
// index from it; null means the note is not routine.
const RoutineChange* routine(const ImportNote& note) {
    for (const RoutineChange& change : kRoutineChanges) {
        if (note.message.starts_with(change.startsWith)) return &change;
    }
    return nullptr;
}

// First what concerns the whole file, then the routine changes summed up
// (each one with --verbose), then everything the author should look at,
// row by row.
void reportNotes(const std::string& table, const Imported& imported, bool verbose,
                 std::ostream& err) {
    for (const std::string& note : imported.fileNotes) err << table << ": " << note << "\n";
    // Runs parallel to kRoutineChanges: counts[k] belongs to entry k.
    std::array<std::size_t, kRoutineChanges.size()> counts{};
    for (const ImportNote& note : imported.notes) {
        const RoutineChange* change = routine(note);
        if (change == nullptr) continue;
        ++counts[static_cast<std::size_t>(change - kRoutineChanges.data())];
        if (verbose) err << describeNote(table, note) << "\n";
    }
    // With --verbose the loop does not run at all, as each routine note has been printed above.
    for (std::size_t k = 0; k < counts.size() && !verbose; ++k) {
        if (counts[k] == 0) continue;
        // Three upper-casing notes give "upper-cased 3 answers"; a single one takes the fixed
        // wording, which has no {} to replace.
        std::string line(counts[k] == 1 ? kRoutineChanges[k].one : kRoutineChanges[k].many);
        if (const std::size_t at = line.find("{}"); at != std::string::npos)
            line.replace(at, 2, std::to_string(counts[k]));
        err << table << ": " << line << " (--verbose lists them)\n";
    }
    for (const ImportNote& note : imported.notes) {
        if (routine(note) == nullptr) err << describeNote(table, note) << "\n";
    }
}

// What a table without a single question held, for its author.
std::string whatWasFound(const Imported& imported) {
    int header = 0;
    int empty = 0;
    for (const ImportNote& note : imported.notes) {
        // Only notes with column 0 are counted; those tied to a particular column say nothing
        // about what kind of row it was.
        if (note.column != 0) continue;
        header += note.message.starts_with("header row skipped") ? 1 : 0;
        empty += note.message == "empty row skipped" ? 1 : 0;
    }
    // The order sets what the author is told: refused rows outrank a header, and a header outranks
    // empty rows. A header followed by two empty rows is reported as only a header row.
    const int refused = imported.refusedRows();
    if (refused > 0)
        return "every row was refused (" + counted(static_cast<std::size_t>(refused), "row") + ")";
    if (header > 0) return "it holds only a header row";
    if (empty > 0) return "it holds only empty rows";
    return "the file is empty";
}

// Reads, converts and writes the table; the notes and the tally go to `err`.
int importFile(const std::vector<std::string>& paths, const ImportOptions& options, bool verbose,
               std::ostream& out, std::ostream& err) {
    const fs::path table = paths[0];
    // Asked before the table is read, so that a clash between SOURCE and the table ends the import
    // with both untouched. "-" stands in when no SOURCE was given.
    if (const std::string why = outputOverInput(paths.size() == 2 ? paths[1] : "-", {table});
        !why.empty()) {
        err << why << "\nnothing written\n";
        return 2;
    }
    const std::optional<std::string> text = readWhole(table, err);
    if (!text) return 2;
    const Imported imported = importTable(*text, options);
    if (!imported.error.empty()) {
        err << table.string() << ": " << imported.error << "\n";
        return 2;
    }
    // Comes before the test for no records, so the author sees why rows were refused even when
    // nothing is written.
    reportNotes(table.string(), imported, verbose, err);
    if (imported.records.empty()) {
        err << table.string() << ": no question to import: " << whatWasFound(imported)
            << "\nnothing written\n";
        return 2;
    }
    const Decompiled source = decompile(imported.records, imported.rows);
    // A missing SOURCE and "-" both mean `out`. The flush makes a failed write show here, while
    // the status can still become 2, rather than after success was reported.
    if (paths.size() == 2 && paths[1] != "-") {
        if (!writeWhole(paths[1], source.text, err)) return 2;
    } else if (!(out << source.text << std::flush)) {
        return 2;  // the program's end says why, with the system's reason
    }
    const int refused = imported.refusedRows();
    const int leftOut = imported.cellsLeftOut();
    const int repeats = imported.rowsLeftOut();
    // The tally goes to `err` so that `out` carries nothing but the source and can be piped.
    err << "imported " << counted(imported.records.size(), "question") << " from "
        << table.string();
    if (paths.size() == 2) err << " into " << paths[1];
    err << (refused > 0 ? "; " + counted(static_cast<std::size_t>(refused), "row") + " refused"
                        : "")
        << (leftOut > 0 ? "; " + counted(static_cast<std::size_t>(leftOut), "cell") + " left out"
                        : "")
        << (repeats > 0
                ? "; " + counted(static_cast<std::size_t>(repeats), "repeated row") + " left out"
                : "")
        << "\n";
    // 0: every row in; 1: some rows or cells left out, the source written all the same.
    return refused > 0 || leftOut > 0 || repeats > 0 ? 1 : 0;
}

}  // namespace

int runImport(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    return runImport(parseArguments(args, kImportOptions), out, err);
}

int runImport(const std::vector<Argument>& args, std::ostream& out, std::ostream& err) {
    const std::optional<ImportRequest> request = importRequestOf(args, err);
    if (!request) return 2;
    std::optional<TextsFile> texts;
    int refusal = 0;
    // On refusal textsToImport fills in the exit status through its last argument, and the table
    // is not read.
    if (request->texts && !(texts = textsToImport(*request->texts, request->paths[0],
                                                  request->paths[1], err, refusal)))
        return refusal;
    const int status = importFile(request->paths, optionsOf(*request), request->verbose, out, err);
    // Status 1 still means the source was written, so the texts follow it; only 2 holds them back.
    if (!texts || status == 2) return status;
    // paths[1] exists and is a file name here, because importRequestOf refuses --texts without
    // one.
    const fs::path target = textsBesideSource(request->paths[1]);
    // SOURCE is already in place by now: a failure here gives status 2 but does not undo it.
    if (const std::string error = writeTexts(*texts, target); !error.empty()) {
        err << error << "\n" << target.string() << ": not written\n";
        return 2;
    }
    err << "wrote the quiz's texts to " << target.string() << "\n";
    // The import's own status is kept, so 1 for left-out rows is not hidden by the texts' success.
    return status;
}

}  // namespace lumavorn::banktool
