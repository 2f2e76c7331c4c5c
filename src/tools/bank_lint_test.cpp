/*
 * Pins down which findings the bank checks give, in what order and with what wording, and what the
 * formatting helpers print. Most tests are tables of cases run in a loop, with a trace naming the
 * case that failed. Messages are matched by fragment, so wording outside the fragments can change
 * freely, while an extra, missing or reordered finding fails the test.
 */
#include "tools/bank_lint.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/bank_records.h"

namespace lumavorn::banktool {
namespace {

using ::testing::HasSubstr;

struct Expected {
    Severity severity;
    int slot;
    std::string fragment;
};

// Compares position by position, so the expected list must follow the order in which the linter
// reports. The size check is an ASSERT because the loop would otherwise read past the end of a
// shorter found list; it leaves this helper only, and the calling test goes on.
void expectFindings(const std::vector<Finding>& found, const std::vector<Expected>& expected) {
    ASSERT_EQ(found.size(), expected.size()) << (found.empty() ? "" : found[0].message);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(found[i].severity, expected[i].severity) << found[i].message;
        EXPECT_EQ(found[i].slot, expected[i].slot) << found[i].message;
        EXPECT_THAT(found[i].message, HasSubstr(expected[i].fragment));
    }
}

constexpr Severity kError = Severity::Error;
constexpr Severity kWarning = Severity::Warning;

TEST(LintRecords, OneQuestionAtATime) {
    struct Case {
        std::string name;
        QuestionRecord record;
        std::vector<Expected> findings;
    };
    // The longest text that still matches without its padding, used in the clean case; the 63 and
    // 64 character cases lie just beyond it.
    const std::string w62(62, 'W');
    // Each list is complete, so a case also proves that no other check fires. In the short form
    // case the double blank of answer 1 comes before the overlap at answer 2, since single fields
    // are checked before pairs. For equal answers in slots 2 and 4 only the later one is reported.
    const std::vector<Case> cases = {
        {"clean", record("WHO?", {"NORTH", "THE NORTH", "", w62}), {}},
        {"lower case",
         record("WHO?", {"NORTH", "north", "", ""}),
         {{kError, 2, "'north' has lower-case letters"}}},
        {"leading blank",
         record("WHO?", {" NORTH", "", "", ""}),
         {{kError, 1, "begins with a blank"}}},
        {"63 characters",
         record("WHO?", {std::string(63, 'W'), "", "", ""}),
         {{kError, 1, "is 63 characters"}}},
        {"64 characters",
         record("WHO?", {std::string(64, 'W'), "", "", ""}),
         {{kError, 1, "is 64 characters"}}},
        {"double blank",
         record("WHO?", {"RED  SEA", "", "", ""}),
         {{kWarning, 1, "the game accepts 'RED', 'RED  SEA'"}}},
        {"empty question", record("", {"X", "", "", ""}), {{kError, 0, "question is empty"}}},
        {"no answers", record("WHO?", {"", "", "", ""}), {{kError, 0, "no acceptable answer"}}},
        {"control byte",
         record("WHO\tIS?", {"A\x01", "", "", ""}),
         {{kError, 0, "byte 9 at position 4"}, {kError, 1, "byte 1 at position 2"}}},
        {"beyond ASCII",
         record("CAF\x82?", {"CAF\x90", "", "", ""}),
         {{kWarning, 0, "byte 130"}, {kWarning, 1, "byte 144"}}},
        {"short form repeats an answer",
         record("WHO?", {"RED  SEA", "RED", "", ""}),
         {{kWarning, 1, "double blank"}, {kWarning, 2, "'RED' is already accepted by answer 1"}}},
        {"same answer twice",
         record("WHO?", {"", "III", "", "III"}),
         {{kWarning, 4, "'III' repeats answer 2"}}},
        {"a longer answer is no short form", record("WHO?", {"RED", "RED SEA", "", ""}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFindings(lintRecords({c.record}, {}), c.findings);
    }
}

TEST(LintRecords, DuplicateQuestionsWhateverTheirBlanksAndCase) {
    // Records 1 and 3 differ in letter case and in where the double blank stands, yet both fold to
    // 'WHO COMMANDS THE SHIP?'. The finding belongs to the later record and names the earlier.
    const std::vector<QuestionRecord> records = {
        record("Who  commands the ship?", {"X", "", "", ""}),
        record("Where is it?", {"X", "", "", ""}),
        record("WHO COMMANDS THE  SHIP?", {"X", "", "", ""}),
    };
    const std::vector<Finding> found = lintRecords(records, {});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].record, 3u);
    EXPECT_THAT(found[0].message, HasSubstr("repeats question 1"));
}

TEST(LintRecords, AWordMaySpanTheRowBreakOnlyInForeignBanks) {
    // 78 letters and a blank put W at byte 80 and O at byte 81, so the word straddles the break.
    // One letter more in the next record moves the blank to byte 80, and the word starts the
    // second row.
    const QuestionRecord split = record(std::string(78, 'A') + " WORD", {"X", "", "", ""});
    const QuestionRecord clean = record(std::string(79, 'A') + " WORD", {"X", "", "", ""});
    expectFindings(lintRecords({split}, {.checkRowBreak = true}),
                   {{kWarning, 0, "bytes 80 and 81"}});
    expectFindings(lintRecords({split}, {.checkRowBreak = false}), {});
    expectFindings(lintRecords({clean}, {.checkRowBreak = true}), {});
}

TEST(LintRecords, AnEmptyBankIsAnError) {
    expectFindings(lintRecords({}, {}), {{kError, -1, "Data file is empty"}});
}

TEST(LintFileSizes, FilesMustHoldTheSameWholeRecords) {
    struct Case {
        std::array<std::uint64_t, 3> sizes;
        std::vector<std::string> fragments;
    };
    // At 128 bytes a record, 25600 bytes are 200 records and 2,097,024 are 16383, the most
    // allowed. The case with 64 bytes more in the first file expects two errors: the partial
    // record and, as 16383.5 rounds up to 16384, the limit. No count mismatch is expected there,
    // because whole records are compared.
    const std::vector<Case> cases = {
        {{25600, 25600, 25600}, {}},
        {{25650, 25600, 25600}, {"vorn1.dat ends in a partial record: 25650 bytes are 200"}},
        {{25600, 19200, 25600}, {"vorn2.dat has 150 records but vorn1.dat has 200"}},
        {{25600, 25600, 25664}, {"vorn3.dat ends in a partial record: 25664 bytes are 200"}},
        {{25600, 25600, 25728}, {"vorn3.dat has 201 records but vorn1.dat has 200"}},
        {{2'097'024, 2'097'024, 2'097'024}, {}},
        {{2'097'088, 2'097'024, 2'097'024},
         {"vorn1.dat ends in a partial record", "the game plays at most 16383"}},
        {{2'097'152, 2'097'152, 2'097'152}, {"16384 questions: the game plays at most 16383"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sizes[0]);
        const std::vector<Finding> found = lintFileSizes(c.sizes);
        ASSERT_EQ(found.size(), c.fragments.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].severity, kError);
            EXPECT_THAT(found[i].message, HasSubstr(c.fragments[i]));
        }
    }
}

TEST(AcceptedForms, WhatAPlayerCanTypeToMatchAField) {
    struct Case {
        std::string field;
        std::vector<std::string> forms;
    };
    const std::string w63(63, 'W');
    // 63 letters leave one blank, so the form is the whole field with that blank included. In 'RED
    // sea' the lower-case part rules out the longer form but not 'RED', which two blanks follow.
    const std::vector<Case> cases = {
        {padded("NORTH", 64), {"NORTH"}},
        {padded("RED  SEA  GATE", 64), {"RED", "RED  SEA", "RED  SEA  GATE"}},
        {padded("RED  sea", 64), {"RED"}},
        {padded(w63, 64), {padded(w63, 64)}},
        {std::string(64, 'W'), {std::string(64, 'W')}},
        {padded(" NORTH", 64), {}},
        {padded("north", 64), {}},
        {std::string(64, ' '), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(acceptedForms(c.field), c.forms) << c.field;
}

TEST(DescribeField, ShowsTextAndCountsTrailingBlanks) {
    EXPECT_EQ(describeField(padded("NORTH", 64)), "'NORTH' + 59 blanks");
    EXPECT_EQ(describeField(padded(std::string(63, 'W'), 64)),
              "'" + std::string(63, 'W') + "' + 1 blank");
    EXPECT_EQ(describeField(std::string(64, ' ')), "64 blanks");
    // Four bytes cover each way of showing one: A as itself, byte 1 as an escape, byte 130 as its
    // glyph in two UTF-8 bytes, and the single padding blank as a count in the singular.
    EXPECT_EQ(describeField(padded("A\x01\x82", 4)), "'A\\x01\xC3\xA9' + 1 blank");
}

}  // namespace
}  // namespace lumavorn::banktool
