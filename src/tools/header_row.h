#pragma once
// Whether a table's first row names its columns rather than asking a
// question.
#include "tools/table_reader.h"

namespace lumavorn::banktool {

// "Question", "Questions,Answers", "Question text,Correct answer,Also
// accepted", "Q,A1,A2" ...: a first row like that names the columns.
// "Question", "Questions,Answers", "Frage;Antwort", "Question;Réponse",
// "Q,A1,A2" ...: column names in the common languages.
bool isHeader(const TableRow& row);

// Short labels with no question among them: names of columns, perhaps, in
// words isHeader does not know.
bool looksLikeHeader(const TableRow& row);

}  // namespace lumavorn::banktool
