#pragma once
// One row of a spreadsheet made into a question record, or refused; every
// change and the reason for a refusal noted with its row and column.
#include <optional>
#include <vector>

#include "bank/question_bank.h"
#include "tools/bank_import.h"
#include "tools/letter_fold.h"
#include "tools/table_reader.h"

namespace lumavorn::banktool {

// Characters code page 437 lacks are written in their nearest form by `folder`.
std::optional<QuestionRecord> importRow(const TableRow& row, char separator,
                                        std::vector<ImportNote>& notes, LetterFolder& folder);

}  // namespace lumavorn::banktool
