/*
 * Checks the import of question tables stage by stage: how text is split into rows and cells, what
 * importTable keeps, changes and reports, and what the command writes, prints and returns. Most
 * tests run a list of named cases through a shared loop or helper that compares records and notes
 * in order. One builds random tables and predicts how many rows survive, and another takes
 * questions through source and bank files and back. The last group asks questions twice, exactly
 * or nearly. Tests that write files make a BankFolder of their own, so they do not depend on each
 * other's order.
 */
#include "tools/bank_import.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "support/bank_folder.h"
#include "support/tool_run.h"
#include "tools/bank_files.h"
#include "tools/bank_source.h"
#include "tools/bank_tool.h"

namespace lumavorn::banktool {

using ::lumavorn::testing::BankFolder;
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using Cells = std::vector<std::string>;

// Used for both commas and tabs. The rows are those that could be split; a spoilt row is missing
// from them and shows up by its number in badRows.
struct SplitCase {
    const char* name;
    std::string text;
    std::vector<Cells> rows;
    // Row numbers from 1, in the order the errors are reported. The default lets a case with three
    // initialisers expect no error.
    std::vector<int> badRows = {};
};

// Row numbers are dropped here, so a comparison of the result covers the cells and their order but
// not the numbering, which the test of late-closing quotes checks by itself.
std::vector<Cells> cellsOf(const SplitTable& table) {
    std::vector<Cells> rows;
    for (const TableRow& row : table.rows) rows.push_back(row.cells);
    return rows;
}

TEST(CsvTable, FieldsAndRecordsAsRfc4180Has) {
    const SplitCase cases[] = {
        {"plain, LF", "a,b\nc,d\n", {{"a", "b"}, {"c", "d"}}},
        {"CRLF and no final break", "a,b\r\nc,d", {{"a", "b"}, {"c", "d"}}},
        {"empty fields", ",x,\n", {{"", "x", ""}}},
        {"quoted comma", "\"a,b\",c\n", {{"a,b", "c"}}},
        {"doubled quotes", "\"say \"\"hi\"\"\",\"\"\"\"\n", {{"say \"hi\"", "\""}}},
        {"line breaks inside quotes",
         "\"one\r\ntwo\nthree\",x\r\nnext,y\r\n",
         {{"one\r\ntwo\nthree", "x"}, {"next", "y"}}},
        {"a quote inside a plain field is a character", "5\" floppy,x\n", {{"5\" floppy", "x"}}},
        {"blank line is a row of one empty cell", "a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"text after a closing quote spoils its row only", "\"a\"b,c\nd,e\n", {{"d", "e"}}, {1}},
        {"unclosed quote", "ok,1\n\"never closed,2\n", {{"ok", "1"}}, {2}},
        {"the rows an unclosed quote swallows are not rows",
         "ok,1\n\"open,2\nlost,3\n\nlost,4",
         {{"ok", "1"}},
         {2}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The separator is passed in, so these cases do not depend on how one is guessed from the
        // table.
        const SplitTable table = splitTable(c.text, ',');
        EXPECT_EQ(cellsOf(table), c.rows);
        std::vector<int> bad;
        for (const TableError& e : table.errors) bad.push_back(e.row);
        // Compared for the clean cases too, where the list must be empty: a row that is split
        // correctly but also reported as bad would fail.
        EXPECT_EQ(bad, c.badRows);
    }
}

// A quote that closes only on a later line, with text after it, has read
// the lines between into its cell: each of them is a row lost with the one
// where the quote opened, named by the number it would have had, and the
// rows after keep theirs.
TEST(CsvTable, AQuoteClosedOnALaterLineNamesEveryRowItTook) {
    // Keeps each row's number next to its cells, unlike SplitCase, because the point here is which
    // numbers the rows after a spoilt one get.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<int, Cells>> rows;  // number, cells
        // The rows where a bad quote opened. Rows it read into its cell are not listed here but in
        // lost.
        std::vector<int> badRows;
        // Both ends of a run belong to it: {3, 4} is two rows and {3, 3} is one.
        std::vector<std::pair<int, int>> lost;  // runs of rows the first bad row took
    };
    // In the first case the quote opens on row 2, and the lines with C? and D? would have been
    // rows 3 and 4, so E? is row 5. A blank line inside the cell uses up a number without being a
    // lost row: there row 2 is blank, D? is 3 and E? is 4. A quoted cell that closes cleanly is
    // one row however many lines it covers, so the row after it is 2, not 3.
    const Case cases[] = {
        {"three lines after a good row",
         "A?,ONE\n\"B?,TWO\nC?,THREE\nD?\" x,FOUR\nE?,FIVE\n",
         {{1, {"A?", "ONE"}}, {5, {"E?", "FIVE"}}},
         {2},
         {{3, 4}}},
        {"CRLF breaks, a later cell of the row",
         "A?,\"B,2\r\nC?,3\r\nD?\"x,4\r\nE?,5\r\n",
         {{4, {"E?", "5"}}},
         {1},
         {{2, 3}}},
        {"a blank line between is no row lost",
         "\"B?,2\n\nD?\" x,4\nE?,5\n",
         {{4, {"E?", "5"}}},
         {1},
         {{3, 3}}},
        {"closed on its own line: its row alone",
         "\"B?\" x,2\nC?,3\n",
         {{2, {"C?", "3"}}},
         {1},
         {}},
        {"a quoted cell over two lines that closes cleanly is one row",
         "\"B?\nstill B\",2\nC?,3\n",
         {{1, {"B?\nstill B", "2"}}, {2, {"C?", "3"}}},
         {},
         {}},
        {"after a cell over two lines that closes cleanly",
         "\"B?\nb\",2\n\"C?,3\nD?\" x,4\nE?,5\n",
         {{1, {"B?\nb", "2"}}, {4, {"E?", "5"}}},
         {2},
         {{3, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SplitTable table = splitTable(c.text, ',');
        std::vector<std::pair<int, Cells>> rows;
        for (const TableRow& row : table.rows) rows.emplace_back(row.number, row.cells);
        EXPECT_EQ(rows, c.rows);
        std::vector<int> bad;
        for (const TableError& e : table.errors) bad.push_back(e.row);
        // Fatal, because the lines below read errors[0], which must exist whenever the case
        // expects a bad row.
        ASSERT_EQ(bad, c.badRows);
        // A case without bad rows has no error whose runs could be looked at.
        if (bad.empty()) continue;
        EXPECT_EQ(table.errors[0].swallowedRows, c.lost);
        int lostCount = 0;
        // Adds up the inclusive runs: {3, 4} gives 4 - 3 + 1 = 2.
        for (const auto& [first, last] : c.lost) lostCount += last - first + 1;
        // The count is kept apart from the runs, so the two must agree; a blank line counted in
        // one and not in the other would show here.
        EXPECT_EQ(table.errors[0].swallowed, lostCount);
    }
}

// With tabs a quote has a meaning where it wraps the whole cell. In other places it is text, so
// damaged quoting costs no row, where the same text in a comma table would be refused.
TEST(TsvTable, TabsBetweenFieldsAndCellsQuotedWholeUnquoted) {
    // "Hi" she said keeps its quotes because text follows the closing one. The unclosed quote
    // stays as a character of its cell, and both lines remain rows of two cells.
    const SplitCase cases[] = {
        {"LF", "a\tb\nc\td\n", {{"a", "b"}, {"c", "d"}}},
        {"CRLF", "a\tb\r\nc\r\n", {{"a", "b"}, {"c"}}},
        {"commas are text", "a, b\tc\n", {{"a, b", "c"}}},
        {"empty cells", "\t\tx\n", {{"", "", "x"}}},
        {"a cell quoted whole is unquoted",
         "\"a, b\"\t\"say \"\"hi\"\"\"\n",
         {{"a, b", "say \"hi\""}}},
        {"a quoted cell may hold tabs and line breaks",
         "\"one\ttwo\nthree\"\tx\nnext\ty\n",
         {{"one\ttwo\nthree", "x"}, {"next", "y"}}},
        {"other quotes are text",
         "5\" floppy\t\"Hi\" she said\n",
         {{"5\" floppy", "\"Hi\" she said"}}},
        {"an unclosed quote is text and swallows nothing",
         "\"open\tx\nnext\ty\n",
         {{"\"open", "x"}, {"next", "y"}}},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SplitTable table = splitTable(c.text, '\t');
        EXPECT_EQ(cellsOf(table), c.rows);
        // Stands in for the badRows comparison of the comma test: none of these tables may report
        // an error, not even the one with the unclosed quote.
        EXPECT_TRUE(table.errors.empty());
    }
}

TEST(SemicolonTable, SplitLikeCsv) {
    // The decimal comma stays text, the quoted semicolon does not split its cell, and the CRLF
    // leaves no stray character on the last answer.
    EXPECT_EQ(cellsOf(splitTable("Is 1,5 more than 1?;YES;\"A;B\"\r\n", ';')),
              (std::vector<Cells>{{"Is 1,5 more than 1?", "YES", "A;B"}}));
}

// One row imported: the record it gives (or none) and what is said about it.
struct RowCase {
    const char* name;
    std::string csv;
    std::optional<std::string> question;  // as the source shows it; nothing: refused or skipped
    // An empty string holds the place of an empty slot, as in A, "", C. Slots past the end of the
    // list are expected to be blank.
    std::vector<std::string> answers;     // the non-empty slots, from answer 1
    // In the order in which importTable gives them. Each entry is matched as a part, so a case can
    // stop after the words that matter to it.
    std::vector<std::string> notes;       // "row R, column C: part of the message"
};

// A record's answer has a fixed width, so an expected answer must be filled to that width before
// the two can be compared. The text must already be in the game's bytes, because the width is
// counted in bytes.
std::string field(const std::string& text) {
    return padded(text, kAnswerBytes);
}

// Row and column stand in front of the message so that one substring can check the place and the
// words together.
std::string noteKey(const ImportNote& note) {
    return "row " + std::to_string(note.row) + ", column " + std::to_string(note.column) + ": " +
           note.message;
}

// Being a function of its own, it confines a fatal check to one case: ASSERT returns from here,
// and the loop in the calling test goes on with the next.
void expectRow(const RowCase& c) {
    SCOPED_TRACE(c.name);
    // The comma is forced, so a tab or semicolon inside a cell cannot be taken for the separator.
    // The header setting stays at Guess, which the header cases rely on.
    const Imported imported = importTable(c.csv, {.separators = ","});
    // Fatal, because records[0] is read below. It also catches a row that should have been refused
    // but was kept.
    ASSERT_EQ(imported.records.size(), c.question ? 1u : 0u);
    if (c.question) {
        const QuestionRecord& record = imported.records[0];
        EXPECT_EQ(toUtf8(questionLine(record.questionText)), *c.question);
        // All four slots are looked at, not just those the case lists, so an answer that turns up
        // in a slot meant to be empty fails.
        for (std::size_t k = 0; k < 4; ++k) {
            const std::string expected = k < c.answers.size() ? c.answers[k] : "";
            // Converting comes before padding: an accented E is two bytes in UTF-8 but one in code
            // page 437, and padding the UTF-8 text would give a field of the wrong length.
            EXPECT_EQ(record.answers[k], field(toGameBytes(expected).bytes)) << "answer " << k + 1;
        }
    }
    std::vector<std::string> said;
    for (const ImportNote& note : imported.notes) said.push_back(noteKey(note));
    // The counts must match before the notes are compared in pairs. This makes an unexpected extra
    // note a failure and keeps the index below within c.notes.
    ASSERT_EQ(said.size(), c.notes.size()) << ::testing::PrintToString(said);
    for (std::size_t i = 0; i < said.size(); ++i) EXPECT_THAT(said[i], HasSubstr(c.notes[i]));
}

TEST(ImportRules, AnswersAreMadeMatchable) {
    // 60 + 2 = 62 characters, the most an answer holds. The different letters at the end would
    // show a cut or shifted last character, which a run of X would hide.
    const std::string long62 = std::string(60, 'X') + "YZ";
    // Column 1 is the question, so answer 1 is in column 2. In the row with answers A to F the
    // fifth is in column 6 and the last in column 8; the empty cell in column 7 is passed over
    // without a note. The limit applies to the text without its trailing blanks, so 62 characters
    // and three blanks still fit.
    const RowCase cases[] = {
        {"clean row: nothing said", "Who?,ANNA,BEN\n", "Who?", {"ANNA", "BEN"}, {}},
        {"upper-cased",
         "Who?,anna,Ben Tor\n",
         "Who?",
         {"ANNA", "BEN TOR"},
         {"row 1, column 2: upper-cased: 'anna' is now 'ANNA'",
          "row 1, column 3: upper-cased: 'Ben Tor' is now 'BEN TOR'"}},
        {"leading blanks",
         "Who?,   ANNA\n",
         "Who?",
         {"ANNA"},
         {"row 1, column 2: leading blanks removed"}},
        {"trailing blanks are the field's filling", "Who?,ANNA   \n", "Who?", {"ANNA"}, {}},
        {"62 characters kept whole", "Q?," + long62 + "\n", "Q?", {long62}, {}},
        {"63 characters leave the answer out, the row kept",
         "Q?,SHORT," + long62 + "S\n",
         "Q?",
         {"SHORT"},
         {"row 1, column 3: answer 2 is 63 characters; an answer holds at most 62: left out"}},
        {"blanks at the end of a long answer are not counted",
         "Q?," + long62 + "   \n",
         "Q?",
         {long62},
         {}},
        {"beyond the fourth dropped",
         "Q?,A,B,C,D,E,,F\n",
         "Q?",
         {"A", "B", "C", "D"},
         {"row 1, column 6: answer 'E' dropped", "row 1, column 8: answer 'F' dropped"}},
        {"an empty slot between answers stays empty", "Q?,A,,C\n", "Q?", {"A", "", "C"}, {}},
    };
    for (const RowCase& c : cases) expectRow(c);
}

TEST(ImportRules, CharactersOutsideTheCodePageAreReplaced) {
    const RowCase cases[] = {
        {"code page 437 letters are kept, and the forms players type added",
         "Caf\xC3\xA9?,CAF\xC3\x89\n",
         "Caf\xC3\xA9?",
         {"CAF\xC3\x89", "CAF\xC3\xA9", "CAFE"},
         {"row 1, column 2: the form 'CAF\xC3\xA9' (with small accented letters) added as answer 2",
          "row 1, column 2: the form 'CAFE' (without its accents) added as answer 3"}},
        {"an accented answer with no room for its forms says which were left out",
         "Caf\xC3\xA9?,CAF\xC3\x89,A,B,C\n",
         "Caf\xC3\xA9?",
         {"CAF\xC3\x89", "A", "B", "C"},
         {"row 1, column 2: no free answer slot for the form 'CAF\xC3\xA9'",
          "row 1, column 2: no free answer slot for the form 'CAFE'"}},
        {"typographic quote becomes a plain one",
         "Idrenne\xE2\x80\x99s ship?,IT\xE2\x80\x99S HERS\n",
         "Idrenne's ship?",
         {"IT'S HERS"},
         {"row 1, column 1: U+2019 \xE2\x80\x99 (not in code page 437) replaced by '''",
          "row 1, column 2: U+2019"}},
        {"dash and ellipsis",
         "A\xE2\x80\x94"
         "B\xE2\x80\xA6,X\n",
         "A-B...",
         {"X"},
         {"row 1, column 1: U+2014", "row 1, column 1: U+2026"}},
        {"signs spelt out, each named once",
         "\xE2\x82\xAC 5 or \xE2\x82\xAC 6 \xE2\x84\xA2?,5\n",
         "EUR 5 or EUR 6 TM?",
         {"5"},
         {"row 1, column 1: U+20AC \xE2\x82\xAC (not in code page 437) replaced by 'EUR' (2 times)",
          "row 1, column 1: U+2122 \xE2\x84\xA2 (not in code page 437) replaced by 'TM'"}},
        {"a letter the code page lacks keeps its row, written plainly",
         "Which city?,S\xC3\x83O PAULO,SAO PAULO\n",
         "Which city?",
         {"SAO PAULO"},
         {"row 1, column 2: U+00C3 \xC3\x83 (not in code page 437) replaced by 'A'",
          "row 1, column 3: answer 'SAO PAULO' repeats answer 1: left out"}},
        {"a word of another script is transliterated whole",
         "\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0?,"
         "\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90\n",
         "Moskva?",
         {"MOSKVA"},
         {"row 1, column 1: '\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0' replaced by "
          "'Moskva'",
          "row 1, column 2: '\xD0\x9C\xD0\x9E\xD0\xA1\xD0\x9A\xD0\x92\xD0\x90' replaced by "
          "'MOSKVA'"}},
        {"a character without any form is left out, the row kept",
         "Smile \xE2\x98\xBA?,YES\n",
         "Smile ?",
         {"YES"},
         {"row 1, column 1: U+263A \xE2\x98\xBA (not in code page 437) left out: it has no form"}},
        {"an answer that is nothing but such characters is left out",
         "Which?,\xE2\x98\xBA,YES\n",
         "Which?",
         {"", "YES"},
         {"row 1, column 2: U+263A"}},
        {"a no-break space becomes a blank",
         "Quelle ville\xC2\xA0?,PARIS\n",
         "Quelle ville ?",
         {"PARIS"},
         {"row 1, column 1: U+00A0 \xC2\xA0 (a no-break space) replaced by ' '"}},
        {"line break inside a quoted question",
         "\"Two\nlines?\",X\n",
         "Two lines?",
         {"X"},
         {"row 1, column 1: line break replaced by ' '"}},
        {"CRLF inside is one break",
         "\"Two\r\nlines?\",X\n",
         "Two lines?",
         {"X"},
         {"row 1, column 1: line break replaced by ' '"}},
        {"tab",
         "\"A\tB?\",X\n",
         "A B?",
         {"X"},
         {"row 1, column 1: control character U+0009 replaced by ' '"}},
    };
    for (const RowCase& c : cases) expectRow(c);
}

TEST(ImportRules, RowsThatCannotBeKeptAreRefusedOrSkipped) {
    // 80 + 1 + 47 = 128 characters, the most a question holds. The blank is character 81, the last
    // place where the break between the two screen rows is still found.
    const std::string q128 = std::string(80, 'W') + " " + std::string(47, 'V');
    // One more V makes 129. The blank stays where it was, so length is the one reason for refusal.
    const std::string q129 = std::string(80, 'W') + " " + std::string(48, 'V');
    // A header is recognised when its filled cells all read as column names: "Question,THE
    // QUESTION" is therefore a question. Blank rows count, so in the table that starts with an
    // empty line "Question,Answer" is row 2 and is imported, its answer upper-cased. A note on the
    // whole row has column 0, while a refusal points at the cell that caused it.
    const RowCase cases[] = {
        {"128 bytes fit", q128 + ",X\n", q128, {"X"}, {}},
        {"129 bytes refused",
         q129 + ",X\n",
         std::nullopt,
         {},
         {"row 1, column 1: row refused: the question is 129 characters; a question holds 128"}},
        {"a word across the row break",
         std::string(100, 'W') + ",X\n",
         std::nullopt,
         {},
         {"row 1, column 1: row refused: no blank in the first 81 characters"}},
        {"no answer",
         "Lonely question?,,\n",
         std::nullopt,
         {},
         {"row 1, column 1: row refused: the question has no answer"}},
        {"no question",
         ",X\n",
         std::nullopt,
         {},
         {"row 1, column 1: row refused: the question is empty"}},
        {"empty row", " , ,\t,\n", std::nullopt, {}, {"row 1, column 0: empty row skipped"}},
        {"header",
         "Question,Answer 1,Answer2,A3,a 4\n",
         std::nullopt,
         {},
         {"row 1, column 0: header row skipped"}},
        {"header of one column name",
         "question,,\n",
         std::nullopt,
         {},
         {"row 1, column 0: header row skipped"}},
        {"a question named Question is no header",
         "Question,THE QUESTION\n",
         "Question",
         {"THE QUESTION"},
         {}},
        {"the header is only looked for in row 1",
         "\nQuestion,Answer\n",
         "Question",
         {"ANSWER"},
         {"row 1, column 0: empty row skipped", "row 2, column 2: upper-cased"}},
        {"a row the reader could not split",
         "\"Q\"x,A\n",
         std::nullopt,
         {},
         {"row 1, column 1: row refused: text after the closing quote"}},
    };
    for (const RowCase& c : cases) expectRow(c);
}

TEST(ImportRules, RefusedRowsLeaveTheOthersAndAreCounted) {
    // Default options here, so both the separator and the header are guessed. The header is row 1,
    // Good? is 2, the question of 130 characters is 3 and Also? is 4.
    const Imported imported =
        importTable("question,answer\nGood?,YES\n" + std::string(130, 'x') + ",NO\nAlso?,SO\n");
    // Fatal, because the next line reads the second record. That record must be Also?, which shows
    // that reading went on after the refused row.
    ASSERT_EQ(imported.records.size(), 2u);
    EXPECT_EQ(questionLine(imported.records[1].questionText), "Also?");
    EXPECT_TRUE(imported.anyRefused());
    // rfind with position 0 tests for a prefix. The last note is the refusal of row 3, since notes
    // are in row order and row 4 needs no change.
    EXPECT_EQ(describeNote("q.csv", imported.notes.back()).rfind("q.csv: row 3, column 1: ", 0),
              0u);
}

// A question asked again, whatever its letter case and blanks, would make a
// bank no build takes: the row is refused and names the row that asked it.
// Generated tables in every encoding and separator: each row that is not
// blank is either imported or counted as refused, and a row is kept exactly
// when all it holds fits the bank.
struct PoolCell {
    // UTF-16, so that one pool can be written out in each of the encodings.
    std::u16string text;
    // Whether the bank can hold the text once the import has changed it. Signs that get spelt out
    // and the empty answer count as fitting; texts over the length limit do not.
    bool fits;
};

// Takes 0 to 4, the range the random test picks from. Each code unit is treated as a whole
// character, so the text must not contain surrogate pairs.
std::string encoded(const std::u16string& text, int encoding) {
    std::string bytes;
    switch (encoding) {
        case 0:
        case 1:  // UTF-8, with a byte order mark for 1
            if (encoding == 1) bytes = "\xEF\xBB\xBF";
            for (const char16_t c : text) {
                // One, two or three bytes by size: U+00FC is below 0x800 and gives C3 BC, while
                // U+20AC gives E2 82 AC.
                if (c < 0x80) {
                    bytes += static_cast<char>(c);
                } else if (c < 0x800) {
                    bytes += static_cast<char>(0xC0 | (c >> 6));
                    bytes += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    // The top 4 bits go into the lead byte and the other 12 into two bytes of 6
                    // bits each, each marked with 0x80.
                    bytes += static_cast<char>(0xE0 | (c >> 12));
                    bytes += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    bytes += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            return bytes;
        case 2:
        case 3: {  // UTF-16 LE, BE
            const bool little = encoding == 2;
            // The byte order mark is put in front as an ordinary character, so both forms carry
            // one in their own byte order.
            for (const char16_t c : u"\uFEFF" + text) {
                const char low = static_cast<char>(c & 0xFF);
                const char high = static_cast<char>(c >> 8);
                bytes += little ? low : high;
                bytes += little ? high : low;
            }
            return bytes;
        }
        default:  // Windows-1252: the pool's characters only
            for (const char16_t c : text) {
                // Of the pool's characters just the euro and trade mark signs have a byte in
                // Windows-1252 that differs from their code point. The others, such as U+00FC, are
                // below 0x100 and keep their value.
                bytes += static_cast<char>(c == u'\u20AC' ? 0x80 : c == u'\u2122' ? 0x99 : c);
            }
            return bytes;
    }
}

// The expected result is worked out while each table is written, from the fits flags and a few
// rules, and then compared with what importTable reports. A new pool entry needs the right flag,
// or the prediction is wrong and not the import.
TEST(ImportRules, EveryRowIsImportedOrCountedAsRefused) {
    const std::u16string longAnswer(63, u'X');
    // 2 + 70 + 1 + 60 + 1 = 134 characters before the row number is added, over the limit of 128.
    // The blank after the run of L falls early enough for the row break, so the length alone
    // decides.
    const std::u16string longQuestion =
        u"9 " + std::u16string(70, u'L') + u" " + std::u16string(60, u'M') + u"?";
    // Some texts contain a comma or a semicolon, so that they can be tried in tables split by
    // something else. For each separator at least one entry must be free of it, or the loop that
    // picks again would not end.
    const std::vector<PoolCell> questions = {
        {u"1. Where is Z\u00fcrich?", true}, {u"2. What is 1,5 + 1?", true},
        {u"3. Who; or whom?", true},         {u"4. Caf\u00e9 or t\u00e9?", true},
        {u"5. Price in \u20AC?", true},      {longQuestion, false},
    };
    // Includes an empty cell, an answer one character too long, and signs that the import has to
    // spell out.
    const std::vector<PoolCell> answers = {
        {u"YES", true}, {u"z\u00fcrich", true}, {u"2,5", true},       {u"A; B", true},
        {u"", true},    {longAnswer, false},    {u"10 \u20AC", true}, {u"\u2122", true},
    };
    // A fixed seed repeats the same tables on each run. The engine's numbers are laid down by the
    // C++ standard but the distribution's are not, so another standard library may build different
    // ones.
    std::mt19937 random(21);
    // Gives an index from 0 to size - 1. The size must be at least 1, since 0 - 1 would wrap to a
    // huge bound.
    const auto pick = [&](std::size_t size) {
        return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
    };
    const std::u16string separators = u",;\t";
    for (int table = 0; table < 300; ++table) {
        const char16_t separator = separators[pick(separators.size())];
        const std::u16string lineEnd = pick(2) == 0 ? u"\n" : u"\r\n";
        // Cells are written without quotes, so a text that contains the table's separator would
        // fall apart into two cells and upset the prediction.
        const auto usable = [&](const PoolCell& cell) {
            return cell.text.find(separator) == std::u16string::npos;
        };
        std::u16string text;
        // Counts the rows that hold something. Blank ones are left out here because the import
        // skips them without refusing them.
        int rows = 0;
        std::set<std::u16string> kept;  // a question asked again is left out
        const std::size_t rowCount = 1 + pick(20);
        for (std::size_t r = 0; r < rowCount; ++r) {
            // About one row in eight. The continue comes before the count and before a question is
            // chosen.
            if (pick(8) == 0) {
                text += lineEnd;  // a blank row
                continue;
            }
            ++rows;
            PoolCell question = questions[pick(questions.size())];
            while (!usable(question)) question = questions[pick(questions.size())];
            // Each row asks its own question: a repeated one is left out.
            std::u16string asked;
            for (const char digit : std::to_string(r)) asked += static_cast<char16_t>(digit);
            asked += u' ' + question.text;
            text += asked;
            // Starts from the question alone: no answer can save a row whose question is too long.
            bool fits = question.fits;
            bool answered = false;
            // From 0 to 5 answers, so rows without an answer and rows with one too many both
            // occur.
            const std::size_t answerCount = pick(6);
            for (std::size_t k = 0; k < answerCount; ++k) {
                PoolCell answer = answers[pick(answers.size())];
                while (!usable(answer)) answer = answers[pick(answers.size())];
                // A char16_t plus a string joins text; no numbers are added.
                text += separator + answer.text;
                if (k < 4) {  // a fifth answer is dropped whatever it holds
                    // An answer too long is left out: the row needs another.
                    answered = answered || (!answer.text.empty() && answer.fits);
                }
            }
            // Two conditions keep a row: the question fits, and one of the first four answers is
            // neither empty nor too long. An oversized answer next to a good one does not cost the
            // row.
            if (fits && answered) kept.insert(asked);
            text += lineEnd;
        }
        const int encoding = static_cast<int>(pick(5));
        // Table number and encoding name the failing table; with the fixed seed the same run
        // brings it up again.
        SCOPED_TRACE("table " + std::to_string(table) + ", encoding " + std::to_string(encoding));
        // The separator is given rather than guessed, since a short table with "1,5" in it could
        // suggest another. All three separators are ASCII, so the cast to char loses nothing.
        const Imported imported = importTable(
            encoded(text, encoding), {.separators = std::string(1, static_cast<char>(separator))});
        EXPECT_EQ(imported.records.size(), kept.size());
        // Each filled row must end in exactly one of the three counts. A row dropped without being
        // counted makes the sum too small, and one counted twice makes it too large.
        EXPECT_EQ(static_cast<int>(imported.records.size()) + imported.refusedRows() +
                      imported.rowsLeftOut(),
                  rows);
    }
}

// CSV -> source -> bank files -> source keeps every question and answer.
TEST(ImportRoundTrip, EveryQuestionAndAnswerSurvives) {
    // Each row holds something a later step could damage: doubled quotes, commas inside cells, an
    // empty third answer before a filled fourth, a question that runs over the first screen row,
    // two blanks in a row, and a question that starts with #, the sign that begins a comment line
    // in the source.
    const std::string csv =
        "Question,Answer 1,Answer 2,Answer 3,Answer 4\r\n"
        "\"Who said \"\"Mind the wick\"\", and where?\",KASOLU,\"IDRENNE, WARDEN\",,W\r\n"
        "What is 3 + 4?,7,SEVEN,VII,\"7, OF COURSE\"\r\n"
        "\"" +
        std::string(79, 'L') +
        " reaching the second row of the screen?\",LONG\r\n"
        "Caf\xC3\xA9 or th\xC3\xA9?,CAF\xC3\x89,IDRENNE  KASOLU\r\n"
        "#hash first?,#1\r\n";
    const Imported imported = importTable(csv);
    // Stops here if a row was refused, since the later comparisons go by position.
    ASSERT_FALSE(imported.anyRefused());
    ASSERT_EQ(imported.records.size(), 5u);
    const std::string source = decompile(imported.records).text;

    const ParsedSource parsed = parseSource(source);
    // The message reads errors[0], which is all right because googletest evaluates what is
    // streamed after an ASSERT when the check has failed, and then the list is not empty.
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    std::vector<QuestionRecord> built;
    for (const SourceQuestion& q : parsed.questions) built.push_back(q.record);
    BankFolder folder;
    // An empty error text means success for both the writing and the reading of the folder.
    ASSERT_EQ(writeBankFolder(folder.path(), imageOf(built)).error, "");
    const LoadedFolder read = readBankFolder(folder.path(), 1 << 20);
    ASSERT_EQ(read.error, "");
    const std::vector<QuestionRecord> back = recordsOf(read.image);
    // The same text before and after the bank files shows that neither step lost anything the
    // source can express. The comparison with the table's own words follows below.
    EXPECT_EQ(decompile(back).text, source);

    // Each entry is the question and then four answers, empty ones included; the loop below reads
    // index k + 1 up to 4, so an entry must not be shorter. The accented answer has its two added
    // forms in slots 3 and 4, after the table's second answer.
    const std::vector<std::vector<std::string>> expected = {
        {"Who said \"Mind the wick\", and where?", "KASOLU", "IDRENNE, WARDEN", "", "W"},
        {"What is 3 + 4?", "7", "SEVEN", "VII", "7, OF COURSE"},
        {std::string(79, 'L') + " reaching the second row of the screen?", "LONG", "", "", ""},
        {"Caf\xC3\xA9 or th\xC3\xA9?", "CAF\xC3\x89", "IDRENNE  KASOLU", "CAF\xC3\xA9", "CAFE"},
        {"#hash first?", "#1", "", "", ""},
    };
    ASSERT_EQ(back.size(), expected.size());
    for (std::size_t n = 0; n < back.size(); ++n) {
        SCOPED_TRACE(n + 1);
        EXPECT_EQ(toUtf8(questionLine(back[n].questionText)), expected[n][0]);
        // Compares whole padded fields, so the empty slot in the first question must come back
        // empty and in its place.
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_EQ(back[n].answers[k], field(toGameBytes(expected[n][k + 1]).bytes));
    }
}

// Runs the command on real files and checks status, output and messages together: 0 for a clean
// import, 1 when rows were refused but others written, 2 when nothing could be done.
TEST(ImportCommand, ExitStatusSourceAndReport) {
    BankFolder folder;
    // The two tabs files hold the same bytes, so any difference between their results comes from
    // the file name or the option.
    folder.writeFile("good.csv", "Q1?,yes\n");
    folder.writeFile("bad.csv", "Q1?,YES\n,ORPHAN\n");
    folder.writeFile("tabs.tsv", "Q1?\tA, B\n");
    folder.writeFile("tabs.txt", "Q1?\tA, B\n");
    const std::string dir = folder.path().string() + "/";

    const ToolRun good = run({"import", dir + "good.csv", dir + "good.txt"});
    EXPECT_EQ(good.status, 0);
    // With an output path the source goes to that file and standard output stays empty.
    EXPECT_EQ(good.out, "");
    // Routine changes summed up in one line; --verbose lists each.
    EXPECT_THAT(good.err, HasSubstr(dir + "good.csv: upper-cased 1 answer (--verbose lists them)"));
    EXPECT_THAT(good.err, Not(HasSubstr("row 1, column 2: upper-cased")));
    const ToolRun verbose = run({"import", "--verbose", dir + "good.csv", dir + "good.txt"});
    EXPECT_THAT(verbose.err, HasSubstr(dir + "good.csv: row 1, column 2: upper-cased"));
    EXPECT_THAT(good.err, HasSubstr("imported 1 question from"));
    // The whole file is compared: the count line, then for each question a blank line, a comment
    // with its spreadsheet row, and the question with its answers.
    EXPECT_EQ(folder.readFile("good.txt"), "# 1 question\n\n# spreadsheet row 1\nQ: Q1?\nA: YES\n");

    // The second row has an answer but no question, so it is refused, and the first is still
    // written to standard output.
    const ToolRun bad = run({"import", dir + "bad.csv"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, "# 1 question\n\n# spreadsheet row 1\nQ: Q1?\nA: YES\n")
        << "kept rows still written";
    EXPECT_THAT(bad.err, HasSubstr("row 2, column 1: row refused"));

    const std::string tabbed = "# 1 question\n\n# spreadsheet row 1\nQ: Q1?\nA: A, B\n";
    EXPECT_EQ(run({"import", dir + "tabs.tsv"}).out, tabbed);
    EXPECT_EQ(run({"import", "--tsv", dir + "tabs.txt"}).out, tabbed);
    // Without --tsv the comma in "A, B" splits the row. The tab is then part of the question cell
    // and becomes a blank, and the blank before B is removed as a leading one.
    EXPECT_EQ(run({"import", dir + "tabs.txt"}).out,
              "# 1 question\n\n# spreadsheet row 1\nQ: Q1? A\nA: B\n")
        << "a .txt file is read as CSV";

    // Four ways to end with status 2: no file named, an unknown option, a table that does not
    // exist, and an output folder that does not exist.
    EXPECT_EQ(run({"import"}).status, 2);
    EXPECT_EQ(run({"import", "--xls", dir + "good.csv"}).status, 2);
    EXPECT_EQ(run({"import", dir + "missing.csv"}).status, 2);
    EXPECT_EQ(run({"import", dir + "good.csv", dir + "no-such-folder/out.txt"}).status, 2);
    // The table itself is named as the output. The import must refuse this before it opens the
    // output, or the input would already be lost.
    const ToolRun over = run({"import", dir + "good.csv", dir + "good.csv"});
    EXPECT_EQ(over.status, 2);
    EXPECT_EQ(folder.readFile("good.csv"), "Q1?,yes\n") << "the table is never overwritten";
}

}  // namespace
}  // namespace lumavorn::banktool

namespace lumavorn::banktool {
namespace {

// A question asked twice in a table: what import says of each row (a
// repeat is left out, a near repeat kept and named), and what it keeps.
struct RepeatCase {
    const char* name;
    std::vector<std::string> questions;  // rows 1, 2, ...
    std::vector<std::string> said;       // "row R: part of the message"
    // Records expected in the result. The other questions must all be counted as left out, so this
    // must not be more than the number of questions.
    std::size_t kept;
};

// Leaves the column out, unlike noteKey, because these notes are about whole rows.
std::vector<std::string> rowNotes(const Imported& imported) {
    std::vector<std::string> said;
    for (const ImportNote& note : imported.notes)
        said.push_back("row " + std::to_string(note.row) + ": " + note.message);
    return said;
}

TEST(ImportRepeats, ARepeatIsLeftOutAndANearRepeatKeptForALook) {
    // Three outcomes are told apart. A text that differs in case, blanks and marks is left out.
    // One with a word added, respelt or joined is kept and named, and so is none of those where a
    // different word, numeral or year changes what is asked. In the case of three rows the last is
    // compared with row 1 and named after it, although the near repeat in row 2 stands closer.
    const RepeatCase cases[] = {
        {"the same text in other case, blanks and marks",
         {"What is the capital of France?", "what is the  capital of FRANCE"},
         {"row 2: left out: repeats the question of row 1"},
         1},
        {"a word added",
         {"How many moons does Mars have?", "How many moons does Mars have now?"},
         {"row 2: looks much like the question of row 1"},
         2},
        {"a word spelled differently",
         {"What colour is the sky at noon?", "What color is the sky at noon?"},
         {"row 2: looks much like the question of row 1"},
         2},
        {"two words written as one",
         {"In which episode is cinder glass found?", "In which episode is cinderglass found?"},
         {"row 2: looks much like the question of row 1"},
         2},
        {"a repeat names the first row that asked it",
         {"Who built the beacons?", "Who built the beacon?", "WHO BUILT THE BEACONS"},
         {"row 2: looks much like the question of row 1",
          "row 3: left out: repeats the question of row 1"},
         2},
        {"another place",
         {"What is the capital of France?", "What is the capital of Spain?"},
         {},
         2},
        {"another play", {"Who wrote Hamlet?", "Who wrote Macbeth?"}, {}, 2},
        {"another numeral", {"When did World War I end?", "When did World War II end?"}, {}, 2},
        {"another year", {"What happened in 1914?", "What happened in 1918?"}, {}, 2},
        {"a word added to a short question",
         {"Who wrote Hamlet?", "Who wrote Hamlet first?"},
         {},
         2},
        {"short words one letter apart", {"Who painted Mars?", "Who painted Mary?"}, {}, 2},
        {"a word added and another changed",
         {"How many moons does Mars have?", "How many rings does Mars have now?"},
         {},
         2},
    };
    for (const RepeatCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string csv;
        // Quotes keep a comma in a question from splitting it; a quote inside one would have to be
        // doubled, which this loop does not do. The answer YES is there so that no row is refused
        // for lacking one.
        for (const std::string& question : c.questions) csv += "\"" + question + "\",YES\n";
        const Imported imported = importTable(csv, {.separators = ","});
        const std::vector<std::string> said = rowNotes(imported);
        ASSERT_EQ(said.size(), c.said.size()) << ::testing::PrintToString(said);
        for (std::size_t i = 0; i < said.size(); ++i) EXPECT_THAT(said[i], HasSubstr(c.said[i]));
        EXPECT_EQ(imported.records.size(), c.kept);
        // With the record count above, this shows that the missing rows were left out as repeats
        // and not refused for some other reason.
        EXPECT_EQ(imported.rowsLeftOut(), static_cast<int>(c.questions.size() - c.kept));
    }
}

// The shipped bank's 200 questions as a table, the first asked again at the
// end: that repeat is the only row import says anything about.
TEST(ImportRepeats, AmongTheShippedBanksQuestionsOnlyARealRepeatIsNamed) {
    // LUMAVORN_SOURCE_DIR has to be defined by the build. If the file does not open, the loop
    // reads no lines and the size check below stops the test.
    std::ifstream in(std::string(LUMAVORN_SOURCE_DIR) + "/data/questions.txt");
    std::vector<std::string> rows;
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with("Q: ")) continue;
        std::string quoted;
        // Drops the three characters "Q: " and doubles each quote, as a quoted cell needs. Both
        // branches make a std::string because the conditional needs one common type.
        for (char c : line.substr(3)) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        rows.push_back("\"" + quoted + "\",YES\n");
    }
    // Without this a missing or nearly empty file would leave little to compare, and front() on an
    // empty vector is undefined.
    ASSERT_GT(rows.size(), 100u);
    // There is no header and rows count from 1, so the repeat's row number equals the new size:
    // 201 for 200 questions.
    rows.push_back(rows.front());
    std::string csv;
    for (const std::string& row : rows) csv += row;
    const Imported imported = importTable(csv, {.separators = ","});
    EXPECT_EQ(imported.records.size(), rows.size() - 1);
    // The full list is compared, so a near-repeat notice between two different questions fails the
    // test just as a missing repeat would.
    EXPECT_EQ(rowNotes(imported),
              std::vector<std::string>{"row " + std::to_string(rows.size()) +
                                       ": left out: repeats the question of row 1"});
}

// The command writes the source without the repeat, lists both among what
// the author should look at, counts it in the tally and exits with 1.
TEST(ImportRepeats, TheCommandLeavesTheRepeatOutAndSaysSo) {
    BankFolder folder;
    // The header is row 1, so the questions are rows 2 to 4. The repeat has another answer, ITHRA,
    // which makes it possible to see whether anything of that row reached the source.
    folder.writeFile("quiz.csv",
                     "Question,Answer\nWho built the beacons?,KINDLERS\n"
                     "How many moons does Tessary have?,3\nwho built the beacons,ITHRA\n");
    const std::string dir = folder.path().string() + "/";
    std::ostringstream out;
    std::ostringstream err;
    // Leaving out a repeat is enough for status 1, although no row was refused.
    EXPECT_EQ(runBankTool({"import", dir + "quiz.csv", dir + "quiz.txt"}, out, err), 1);
    // The expected text runs across a line break, so it also fixes the order: the note on the
    // repeat stands directly above the tally.
    EXPECT_THAT(err.str(), HasSubstr(dir + "quiz.csv: row 4: left out: repeats the question of "
                                           "row 2\nimported 2 questions from"));
    // The line break at the end makes this the last part of the tally line.
    EXPECT_THAT(err.str(), HasSubstr("; 1 repeated row left out\n"));
    // The first row's answer must be there and the repeat's must not, so the two rows are not
    // merged into one question with both answers.
    const std::string source = folder.readFile("quiz.txt");
    EXPECT_THAT(source, HasSubstr("KINDLERS"));
    EXPECT_THAT(source, Not(HasSubstr("ITHRA")));
}

}  // namespace
}  // namespace lumavorn::banktool
