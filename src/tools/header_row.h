#pragma once
// Whether a table's first row names its columns rather than asking a
// question.
#include "tools/table_reader.h"

namespace lumavorn::banktool {

// "Question", "Questions,Answers", "Question text,Correct answer,Also
// accepted", "Q,A1,A2" ...: a first row like that names the columns.
bool isHeader(const TableRow& row);

}  // namespace lumavorn::banktool
