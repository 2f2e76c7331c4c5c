#pragma once
// What can go wrong in a question bank that the game itself never checks:
// answers no player can match, text the screen shows badly, files that do
// not line up.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/question_bank.h"

namespace lumavorn::banktool {

inline constexpr std::size_t kMaxRecords = 16383;  // the game's asked-flags table

enum class Severity { Error, Warning };

// slot 0 is the question, 1 to 4 the answers; record 0 and slot -1 mean the
// whole bank or a whole file. `kind` names the check that found it, in a
// few words ("gives away another question"): a report may show only the
// first few findings of each kind.
struct Finding {
    Severity severity = Severity::Error;
    std::size_t record = 0;
    int slot = -1;
    std::string message;
    std::string_view kind = {};
};

// Where the checks hand each finding as they find it, so that a bank with a
// million warnings never holds them all.
using FindingSink = std::function<void(Finding)>;

// The typed answers a field accepts, shortest first: each beginning of the
// field that two blanks follow, as long as a player can type it.
std::vector<std::string> acceptedForms(std::string_view field);

struct LintOptions {
    // A bank laid out by this tool never splits a word; one from elsewhere
    // may, and gets a warning where bytes 80 and 81 are both non-blank.
    bool checkRowBreak = true;
};

// The findings in record order, each handed to `sink`.
void lintRecords(const std::vector<QuestionRecord>& records, LintOptions options,
                 const FindingSink& sink);
// The same, gathered (small banks, tests).
std::vector<Finding> lintRecords(const std::vector<QuestionRecord>& records, LintOptions options);

// Sizes of vorn1.dat, vorn2.dat and vorn3.dat in bytes.
std::vector<Finding> lintFileSizes(const std::array<std::uint64_t, 3>& sizes);

// "1 question", "2 questions": a count with its noun, in the singular for one.
std::string counted(std::size_t count, std::string_view noun);

// A field's bytes as an author reads them: 'TEXT' + 12 blanks.
std::string describeField(std::string_view field);
// Bytes between quotes; control bytes as \xNN, others as their glyphs.
std::string inQuotes(std::string_view bytes);

}  // namespace lumavorn::banktool
