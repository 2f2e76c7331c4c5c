#pragma once
// Questions from a spreadsheet: a CSV or TSV table with one question per row
// (the question, then up to four answers) becomes question source. What the
// table holds that the bank cannot is changed where that is safe, and every
// change is reported with its row and column; a row that cannot be kept
// whole is refused.
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"
#include "tools/import_command.h"
#include "tools/table_decoder.h"
#include "tools/table_reader.h"

namespace lumavorn::banktool {

enum class HeaderRow { Guess, Skip, Keep };

struct ImportOptions {
    // The separators the table may use: one of them is chosen from the
    // table. One character forces it.
    std::string separators = ",;\t";
    HeaderRow header = HeaderRow::Guess;
};

struct ImportNote {
    int row = 0;
    int column = 0;  // 0: the whole row
    bool refused = false;
    std::string message;
    int alsoRefused = 0;       // following rows refused with this one
    bool cellLeftOut = false;  // a cell of a row that is kept was left out
    bool rowLeftOut = false;   // a row left out as a repeat of another
};

struct Imported {
    std::vector<QuestionRecord> records;
    std::vector<int> rows;               // each record's spreadsheet row
    std::vector<std::string> fileNotes;  // about the whole file: encoding, separator
    std::vector<ImportNote> notes;       // in row and column order
    std::string error;                   // the file could not be read as a table
    bool anyRefused() const;
    int refusedRows() const;
    int cellsLeftOut() const;
    int rowsLeftOut() const;
};

Imported importTable(std::string_view bytes, const ImportOptions& options = {});

// "FILE: row 3, column 2: ..." for the reader.
std::string describeNote(const std::string& file, const ImportNote& note);

}  // namespace lumavorn::banktool
