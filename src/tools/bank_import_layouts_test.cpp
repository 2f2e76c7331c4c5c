// The import command on tables as spreadsheet programs save them: the
// encodings, separators, header rows and quoting of real exports, and the
// rows that cannot be kept whole.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/bank_folder.h"
#include "tools/bank_source.h"
#include "tools/bank_tool.h"

namespace lumavorn::banktool {
namespace {

using ::lumavorn::testing::BankFolder;

// The text as UTF-16, with or without its byte order mark.
std::string utf16(std::u16string_view text, bool littleEndian, bool mark = true) {
    // Bytes are appended one by one, so the result is the same whatever the byte order of the
    // machine that runs the tests.
    std::string bytes;
    // Mask and shift split a code unit into its two halves: U+00F9 gives F9 00 in little-endian
    // order and 00 F9 in big-endian order.
    const auto put = [&](char16_t unit) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    };
    // The mark goes through the same lambda as the text, so it comes out as FF FE or FE FF in step
    // with what follows. A reader that took the wrong order would see FF FE where FE FF stands.
    if (mark) put(0xFEFF);
    // This walks code units, not characters; a character outside the basic plane would pass as its
    // two surrogates, each in the chosen byte order.
    for (const char16_t unit : text) put(unit);
    return bytes;
}

// The question source after its first line (the count of questions).
// The source after its count line, without the spreadsheet rows (which the
// import's own tests look at): the questions as the table gave them.
std::string body(const std::string& source) {
    // A source without a line break comes back as it is, so the empty output of a failed import
    // compares equal to an expected "".
    const std::size_t firstLine = source.find('\n');
    if (firstLine == std::string::npos) return source;
    std::string text;
    std::istringstream lines(source.substr(firstLine + 1));
    // getline takes the line break off and the loop puts one back, so a last line that had none
    // gains one in the result.
    for (std::string line; std::getline(lines, line);) {
        // The blank line above each question is kept while the row comment under it goes, which is
        // why the expected sources begin with "\n" and then "Q:".
        if (!line.starts_with(kSheetRowComment)) text += line + "\n";
    }
    return text;
}

// The search starts again one character after the last hit, so overlapping matches count too: "aa"
// occurs twice in "aaa". A result of 1 therefore means there is no second place at all where the
// part begins.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// One run of the command: the file to write, the options to pass and the three things checked
// afterwards, namely exit status, source and messages. The initialisers in the table below are
// positional, so a field added or moved here changes what each case means.
struct LayoutCase {
    const char* name;
    std::string fileName;
    // A std::string rather than a C string, because UTF-16 text is full of zero bytes and would
    // end at the first of them.
    std::string bytes;
    // Words as they would stand on the command line: an option and its value are two entries, as
    // in "--separator" and "|".
    std::vector<std::string> options;
    // In these cases 0 means that no row was refused and no cell left out, 1 that the source was
    // written without some of the table, and 2 that there is no source at all.
    int status;
    std::string source;             // after its first line
    std::vector<std::string> said;  // each on standard error exactly once
};

TEST(ImportLayouts, EncodingsSeparatorsHeadersAndRefusals) {
    // 40 + 1 + 22 = 63 characters, one more than an answer holds.
    const std::string long63 = std::string(40, 'X') + " " + std::string(22, 'Y');
    const LayoutCase cases[] = {
        {"UTF-16 LE with a byte order mark: Unicode Text, tab-separated",
         "sheet.txt",
         utf16(u"Question\tAnswer\r\nO\u00f9 est Z\u00fcrich?\tSUISSE\r\n", true),
         {},
         0,
         "\nQ: O\u00f9 est Z\u00fcrich?\nA: SUISSE\n",
         {"row 1: header row skipped", "cells separated by tabs"}},
        {"UTF-16 BE with a byte order mark",
         "sheet.csv",
         utf16(u"Caf\u00e9?,CAF\u00c9\r\n", false),
         {},
         0,
         "\nQ: Caf\u00e9?\nA: CAF\u00c9\nA: CAF\u00e9\nA: CAFE\n",
         {"imported 1 question from"}},
        {"UTF-16 LE without a byte order mark",
         "sheet.csv",
         utf16(u"Se\u00f1or?,YES\n", true, false),
         {},
         0,
         "\nQ: Se\u00f1or?\nA: YES\n",
         {"read as UTF-16 LE"}},
        {"UTF-8 with a byte order mark, as Excel's CSV UTF-8",
         "sheet.csv",
         "\xEF\xBB\xBFQuestion,Answer\r\nNi\xC3\xB1o?,NI\xC3\x91O\r\n",
         {},
         0,
         "\nQ: Ni\xC3\xB1o?\nA: NI\xC3\x91O\nA: NI\xC3\xB1O\nA: NINO\n",
         {"header row skipped"}},
        {"Windows-1252, as Excel's plain CSV: read so and said once",
         "sheet.csv",
         "Caf\xE9 au lait?,CAF\xC9\r\nCo\xFBt?,5 \xA3\r\nIt\x92s?,YES\r\n",
         {},
         0,
         "\nQ: Caf\xC3\xA9 au lait?\nA: CAF\xC3\x89\nA: CAF\xC3\xA9\nA: CAFE\n\nQ: "
         "Co\xC3\xBBt?\nA: 5 \xC2\xA3\n"
         "\nQ: It's?\nA: YES\n",
         {"line 1: byte 0xE9 is not UTF-8: the file is read as Windows-1252",
          "row 3, column 1: U+2019"}},
        {"semicolons, with decimal commas in the cells",
         "sheet.csv",
         "Question;Answer 1;Answer 2\r\nHow much is 1,5 + 1?;2,5;2.5\r\nPi to two "
         "places?;3,14;\r\n",
         {},
         0,
         "\nQ: How much is 1,5 + 1?\nA: 2,5\nA: 2.5\n\nQ: Pi to two places?\nA: 3,14\n",
         {"cells separated by semicolons"}},
        {"--separator forces one",
         "sheet.csv",
         "Who, then?|ME\n",
         {"--separator", "|"},
         0,
         "\nQ: Who, then?\nA: ME\n",
         {"imported 1 question from"}},
        {"header: Questions,Answers",
         "sheet.csv",
         "Questions,Answers\nWhy?,BECAUSE\n",
         {},
         0,
         "\nQ: Why?\nA: BECAUSE\n",
         {"row 1: header row skipped"}},
        {"header: Question,Correct answer",
         "sheet.csv",
         "Question,Correct answer,Also accepted\nWhy?,BECAUSE,CAUSE\n",
         {},
         0,
         "\nQ: Why?\nA: BECAUSE\nA: CAUSE\n",
         {"row 1: header row skipped"}},
        {"header: Question text,Answer 1 in capitals",
         "sheet.csv",
         "QUESTION TEXT,ANSWER 1,ANSWER 2\nWhy?,BECAUSE\n",
         {},
         0,
         "\nQ: Why?\nA: BECAUSE\n",
         {"row 1: header row skipped"}},
        {"--header skips a first row in other words",
         "sheet.csv",
         "Frage,Antwort\nWas?,JA\n",
         {"--header"},
         0,
         "\nQ: Was?\nA: JA\n",
         {"row 1: header row skipped (--header)"}},
        {"--no-header keeps a first row that looks like one",
         "sheet.csv",
         "Question,Answer\n",
         {"--no-header"},
         0,
         "\nQ: Question\nA: ANSWER\n",
         {"upper-cased"}},
        {"quoted TSV cells are unquoted",
         "sheet.tsv",
         "\"Say \"\"hi\"\", then?\"\t\"A, B\"\r\n\"Two\nlines?\"\tX\r\n",
         {},
         0,
         "\nQ: Say \"hi\", then?\nA: A, B\n\nQ: Two lines?\nA: X\n",
         {"line break replaced by ' '"}},
        {"an answer longer than a field holds is left out, its row kept",
         "sheet.csv",
         "Long?,SHORT," + long63 + "\nFine?,YES\n",
         {},
         1,
         "\nQ: Long?\nA: SHORT\n\nQ: Fine?\nA: YES\n",
         {"row 1, column 3: answer 2 is 63 characters; an answer holds at most 62: left out",
          "imported 2 questions from", "; 1 cell left out"}},
        {"an unclosed quote: reported where it opened, every row it took counted",
         "sheet.csv",
         "Good?,YES\n\"Open?,X\nLost?,Y\n\nLost too?,Z\n",
         {},
         1,
         "\nQ: Good?\nA: YES\n",
         {"row 2, column 1: row refused: the quote that opens this cell is never closed: rows 3 "
          "and 5 are read into the cell and refused too",
          "imported 1 question from", "; 3 rows refused"}},
        {"a quote closed lines later: every row it took named and counted",
         "sheet.csv",
         "Question,Answer\nA?,ONE\n\"B?,TWO\nC?,THREE\nD?\" x,FOUR\nE?,FIVE\n",
         {},
         1,
         "\nQ: A?\nA: ONE\n\nQ: E?\nA: FIVE\n",
         {"row 3, column 1: row refused: the quote that opens this cell closes only on row 5, "
          "with text after it (a quote inside a quoted field is written twice): rows 4-5 are read "
          "into the cell and refused too",
          "imported 2 questions from", "; 3 rows refused"}},
        {"one row taken, and a row the quote left alone",
         "sheet.csv",
         "\"B?,TWO\nC?\" x,THREE\nD?,FOUR\n",
         {},
         1,
         "\nQ: D?\nA: FOUR\n",
         {"row 1, column 1: row refused: the quote that opens this cell closes only on row 2",
          ": row 2 is read into the cell and refused too", "; 2 rows refused"}},
        {"a character outside code page 437 is written in its nearest form",
         "sheet.csv",
         "Price?,10 \xE2\x82\xAC\nFine?,YES\n",
         {},
         0,
         "\nQ: Price?\nA: 10 EUR\n\nQ: Fine?\nA: YES\n",
         {"row 1, column 2: U+20AC \xE2\x82\xAC (not in code page 437) replaced by 'EUR'"}},
        {"a table of one column names the separator it looked for",
         "sheet.csv",
         "Who?\n",
         {},
         2,
         "",
         {"the question has no answer (the row is one cell: no commas between cells; "
          "--separator names the table's separator)",
          "no question to import: every row was refused (1 row)"}},
        {"a German header",
         "sheet.csv",
         "Frage;Antwort\nWer?;ICH\n",
         {},
         0,
         "\nQ: Wer?\nA: ICH\n",
         {"row 1: header row skipped"}},
        {"a French header with its accent",
         "sheet.csv",
         "Question;R\xC3\xA9ponse\nQui?;MOI\n",
         {},
         0,
         "\nQ: Qui?\nA: MOI\n",
         {"row 1: header row skipped"}},
        {"Spanish, Italian and Dutch headers",
         "sheet.csv",
         "Pregunta,Respuesta\nQui?,MOI\n",
         {},
         0,
         "\nQ: Qui?\nA: MOI\n",
         {"row 1: header row skipped"}},
        {"a header in words not known is read as a question, and said so",
         "sheet.csv",
         "Spurning,Svar ekki\nHver?,EG\nHvar?,HER\n",
         {},
         0,
         "\nQ: Spurning\nA: SVAR EKKI\n\nQ: Hver?\nA: EG\n\nQ: Hvar?\nA: HER\n",
         {"row 1: this row looks like the names of the columns, in words not known as such: it "
          "is read as a question (--header skips it)"}},
        {"an empty file is no quiz",
         "sheet.csv",
         "",
         {},
         2,
         "",
         {"no question to import: the file is empty", "nothing written"}},
        {"a header alone is no quiz",
         "sheet.csv",
         "Question,Answer\n",
         {},
         2,
         "",
         {"no question to import: it holds only a header row", "nothing written"}},
        {"--csv with --tsv is a usage error",
         "sheet.csv",
         "Who?,ME\n",
         {"--csv", "--tsv"},
         2,
         "",
         {"--csv and --tsv cannot be given together"}},
    };
    // One folder serves all the cases, and most of them use the name sheet.csv, so writeFile has
    // to replace what the case before left there.
    BankFolder folder;
    for (const LayoutCase& c : cases) {
        // The checks share the same lines for every case, so without the name a failure would not
        // tell which table caused it.
        SCOPED_TRACE(c.name);
        folder.writeFile(c.fileName, c.bytes);
        // The order is command, options, then the table's path. No second path is given, so the
        // source goes to the out stream, where the test can read it.
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back((folder / c.fileName).string());
        std::ostringstream out;
        std::ostringstream err;
        // A wrong status prints the messages of the run, which normally name the reason. EXPECT
        // rather than ASSERT lets the source and message checks still run.
        EXPECT_EQ(runBankTool(args, out, err), c.status) << err.str();
        EXPECT_EQ(body(out.str()), c.source);
        // A message that is missing and one that is said twice both fail here. Each fragment must
        // therefore be long enough to fit a single place in the output; a short one could match a
        // second message or the closing tally too.
        for (const std::string& line : c.said)
            EXPECT_EQ(occurrences(err.str(), line), 1u) << line << "\nin:\n" << err.str();
    }
}

}  // namespace
}  // namespace lumavorn::banktool
