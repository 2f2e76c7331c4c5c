/*
 * Lists, for the questions of a source, the answer forms still missing, and can write the fitting
 * ones back into that source. The arguments become a request, the source is read and parsed whole,
 * and the missing forms are gathered per question and printed as they are found. Writing comes
 * last and works on the very text that was parsed, because the line numbers kept with the
 * questions decide where new lines go. A bad argument, an unreadable source or a parse error ends
 * the run before anything is listed.
 */
#include "tools/forms_command.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "tools/answer_forms.h"
#include "tools/bank_lint.h"
#include "tools/bank_source.h"
#include "tools/bank_tool.h"
#include "tools/import_text.h"
#include "tools/safe_files.h"

namespace lumavorn::banktool {
namespace {

constexpr std::string_view kFormsUsage = "usage: lumavorn-bank forms [--write] SOURCE [N]\n";

struct FormsRequest {
    std::string source;
    std::size_t only = 0;  // a question number, 0 for all
    bool write = false;
};

// An empty result means the reason is already on err, so the caller only has to return an exit
// code.
std::optional<FormsRequest> formsRequestOf(const std::vector<Argument>& args, std::ostream& err) {
    FormsRequest request;
    const std::vector<std::string> positionals = positionalsOf(args);
    for (const Argument& arg : args) {
        if (arg.kind == ArgumentKind::UnknownOption) {
            err << "forms: unknown option '" << arg.spelled << "'\n" << kFormsUsage;
            return std::nullopt;
        }
        request.write = request.write || arg.is("--write");
    }
    if (positionals.empty() || positionals.size() > 2) {
        err << kFormsUsage;
        return std::nullopt;
    }
    request.source = positionals[0];
    if (positionals.size() == 2) {
        const std::string& n = positionals[1];
        const auto [end, status] = std::from_chars(n.data(), n.data() + n.size(), request.only);
        // The whole argument must be digits: "12x" stops at the x, "-1" and a number too large
        // fail in from_chars. 0 is refused because it stands for all questions.
        if (status != std::errc{} || end != n.data() + n.size() || request.only == 0) {
            err << "forms: N is a question number, counted from 1\n" << kFormsUsage;
            return std::nullopt;
        }
    }
    return request;
}

// The lines of a text, each with its line end.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        // Without a further line feed find gives npos, so the minimum picks the last character:
        // "a\nb" becomes "a\n" and "b".
        const std::size_t end = std::min(text.find('\n'), text.size() - 1);
        lines.emplace_back(text.substr(0, end + 1));
        text.remove_prefix(end + 1);
    }
    return lines;
}

void listQuestion(std::size_t number, const SourceQuestion& q,
                  const std::vector<MissingForm>& forms, std::ostream& out) {
    out << "question " << number << " (line " << q.line
        << (q.sheetRow > 0 ? ", spreadsheet row " + std::to_string(q.sheetRow) : "")
        << "): " << toUtf8(questionLine(q.record.questionText)) << "\n";
    // Answers count from 1, so 0 makes the first form print its heading. Forms of one answer must
    // be adjacent, or the heading repeats.
    int answer = 0;
    for (const MissingForm& m : forms) {
        if (m.answer != answer) {
            answer = m.answer;
            const std::string& field = q.record.answers[static_cast<std::size_t>(answer - 1)];
            out << "  answer " << answer << " "
                << singleQuoted(
                       toUtf8(std::string_view(field).substr(0, field.find_last_not_of(' ') + 1)))
                << ":\n";
        }
        out << "    + " << toUtf8(m.form.text) << "  (" << m.form.why << "; "
            << (m.fits ? "fits a free slot" : "no free slot") << ")\n";
    }
}

// The source with the fitting forms of each question after its last answer.
std::string withForms(const std::string& text, const std::vector<SourceQuestion>& questions,
                      const std::vector<std::vector<MissingForm>>& missing) {
    std::vector<std::string> lines = linesOf(text);
    // A last line without a line end would run together with a form inserted after it.
    if (!lines.empty() && !lines.back().ends_with('\n')) lines.back() += '\n';
    // From the last question back: an insertion moves only the lines below it, so the line numbers
    // of earlier questions stay right.
    for (std::size_t k = questions.size(); k-- > 0;) {
        const auto& answerLines = questions[k].answerLines;
        const int last = *std::max_element(answerLines.begin(), answerLines.end());
        std::vector<std::string> added;
        for (const MissingForm& m : missing[k]) {
            if (m.fits) added.push_back("A: " + toUtf8(m.form.text) + "\n");
        }
        lines.insert(lines.begin() + last, added.begin(), added.end());
    }
    std::string joined;
    for (const std::string& line : lines) joined += line;
    return joined;
}

}  // namespace

int runForms(const std::vector<Argument>& args, std::ostream& out, std::ostream& err) {
    const std::optional<FormsRequest> request = formsRequestOf(args, err);
    if (!request) return kExitTrouble;
    TextRead read = readTextFile(request->source);
    if (!read.error.empty()) {
        err << read.error << "\n";
        return kExitTrouble;
    }
    const ParsedSource parsed = parseSource(read.text);
    for (const SourceError& e : parsed.errors)
        err << request->source << ":" << e.line << ": error: " << e.message << "\n";
    if (!parsed.errors.empty()) return kExitFindings;
    if (request->only > parsed.questions.size()) {
        err << "no question " << request->only << ": the source has " << parsed.questions.size()
            << "\n";
        return kExitTrouble;
    }
    // One list per question, left empty for those skipped by N, so that withForms can pair
    // questions and forms by index.
    std::vector<std::vector<MissingForm>> missing(parsed.questions.size());
    std::size_t listed = 0;
    std::size_t fitting = 0;
    for (std::size_t k = 0; k < parsed.questions.size(); ++k) {
        if (request->only != 0 && request->only != k + 1) continue;
        missing[k] = missingForms(parsed.questions[k].record);
        if (missing[k].empty()) continue;
        listQuestion(k + 1, parsed.questions[k], missing[k], out);
        listed += missing[k].size();
        fitting += static_cast<std::size_t>(std::count_if(
            missing[k].begin(), missing[k].end(), [](const MissingForm& m) { return m.fits; }));
    }
    out << counted(listed, "form") << " not accepted yet, " << fitting << " of them in free slots";
    // With no fitting form the source is left untouched even under --write.
    if (!request->write || fitting == 0) {
        out << (fitting > 0 ? " (--write adds them to the source)" : "") << "\n";
        return kExitOk;
    }
    if (const std::string error =
            replaceFile(request->source, withForms(read.text, parsed.questions, missing));
        !error.empty()) {
        err << error << "\nnothing written\n";
        return kExitTrouble;
    }
    out << "; added to " << request->source << "\n";
    return kExitOk;
}

}  // namespace lumavorn::banktool
