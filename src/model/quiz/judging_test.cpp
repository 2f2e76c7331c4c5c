/*
 * Tests the judging rules through small tables of typed answers and expected outcomes, each judged
 * on a fresh state, and then the cutting of a field on its own. Stored answers are built as
 * blank-padded fields of fixed width, because the result depends on the bytes that follow the
 * typed length. Later tests keep the state and look at what judging leaves in it.
 */
#include "quiz/judging.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumavorn {
namespace {

// Pads with blanks to the stored width; resize would also cut a longer text down to it.
std::string field(std::string_view text) {
    std::string bytes(text);
    bytes.resize(kAnswerBytes, ' ');
    return bytes;
}

const std::string kEmptySlot(kAnswerBytes, ' ');

// Answers left out become all-blank fields, the same bytes as kEmptySlot.
QuestionRecord recordWith(std::string_view a1, std::string_view a2 = "", std::string_view a3 = "",
                          std::string_view a4 = "") {
    QuestionRecord record;
    record.answers = {field(a1), field(a2), field(a3), field(a4)};
    return record;
}

// The typed text is a copy and the state is new, so the upper-casing done for one case cannot
// reach the next.
JudgeOutcome judgeTyped(std::string typed, const QuestionRecord& record) {
    GameState state;
    state.typedAnswer = std::move(typed);
    return judgeAnswer(state, record);
}

struct Case {
    std::string typed;
    JudgeOutcome outcome;
};

void expectOutcomes(const QuestionRecord& record, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(judgeTyped(c.typed, record), c.outcome) << "typed '" << c.typed << "'";
    }
}

constexpr JudgeOutcome kCorrect = JudgeOutcome::Correct;
constexpr JudgeOutcome kWrong = JudgeOutcome::Wrong;
constexpr JudgeOutcome kRejected = JudgeOutcome::Rejected;

TEST(JudgeAnswer, CaseOfTheTypedAnswerAndTrailingBlanksAreForgiven) {
    // "NORTH " has length 6 and two more blanks follow, so the field is cut to the same six bytes.
    // "NORT" is followed by H, so it meets the whole padded field and fails.
    expectOutcomes(recordWith("NORTH"), {
                                            {"north", kCorrect},
                                            {"North", kCorrect},
                                            {"NORTH", kCorrect},
                                            {"NORTH ", kCorrect},
                                            {"NORTH" + std::string(57, ' '), kCorrect},
                                            {"NORT", kWrong},
                                            {"NORTHS", kWrong},
                                            {"NORTH.", kWrong},
                                            {" NORTH", kRejected},
                                            {"", kRejected},
                                        });
}

TEST(JudgeAnswer, TwoBlanksInsideAnAnswerEndAShortForm) {
    // Single blanks do not end a short form: after "RED" come a blank and S, after "RED SEA" a
    // blank and G, so both are compared with the whole field.
    expectOutcomes(recordWith("RED SEA GATE"), {
                                                   {"red sea gate", kCorrect},
                                                   {"RED", kWrong},
                                                   {"RED SEA", kWrong},
                                                   {"RED  SEA GATE", kWrong},
                                               });
    // Here two blanks follow "RED", which is enough for a match. "RED SEA" is seven bytes and the
    // next one is the A of the stored text, so nothing is cut.
    expectOutcomes(recordWith("RED  SEA"), {
                                               {"RED", kCorrect},
                                               {"red  sea", kCorrect},
                                               {"RED SEA", kWrong},
                                               {"RE", kWrong},
                                           });
}

TEST(JudgeAnswer, DigitsPunctuationAndHighBytesMustMatchExactly) {
    expectOutcomes(recordWith("NX-42"), {
                                            {"nx-42", kCorrect},
                                            {"NX42", kWrong},
                                            {"NX 42", kWrong},
                                            {"NX-42!", kWrong},
                                        });
    // 82h and 90h are e-acute and E-acute in the game's character set: the
    // upper-casing leaves them alone.
    expectOutcomes(recordWith("CAF\x90"), {
                                              {"caf\x90", kCorrect},
                                              {"CAF\x82", kWrong},
                                          });
}

TEST(JudgeAnswer, SomeFieldsCanNeverBeMatched) {
    // Only the typed side is upper-cased, so a field stored in small letters differs from both
    // spellings.
    expectOutcomes(recordWith("north"), {{"north", kWrong}, {"NORTH", kWrong}});
    // A blank field yields only blanks, cut or whole. Typed text equal to that would start with a
    // blank, and the guard rejects it before comparing.
    expectOutcomes(recordWith(""), {{"X", kWrong}, {std::string(64, 'X'), kWrong}});
    QuestionRecord zeroes;  // a record read beyond the end of a short file
    expectOutcomes(zeroes, {{"X", kWrong}, {std::string(64, 'X'), kWrong}});
}

TEST(JudgeAnswer, LengthsAroundTheFieldWidth) {
    const std::string sixtyTwo(62, 'W');
    const std::string sixtyThree(63, 'W');
    // At 63 bytes just one byte is left, so the field stays whole and the lengths differ. At 64
    // the typed blanks equal the padding, and at 65 the typed text is longer than the field.
    expectOutcomes(recordWith("NORTH"), {
                                            {"NORTH" + std::string(58, ' '), kWrong},    // 63
                                            {"north" + std::string(59, ' '), kCorrect},  // 64
                                            {"NORTH" + std::string(60, ' '), kWrong},    // 65
                                        });
    // 62 letters are the longest answer with two blanks left behind it. One more typed blank stops
    // the cut, and 63 bytes cannot equal 64.
    expectOutcomes(recordWith(sixtyTwo), {{sixtyTwo, kCorrect}, {sixtyTwo + " ", kWrong}});
    // With 63 letters stored a single blank remains, too few for a cut, so the answer matches only
    // when that blank is typed too.
    expectOutcomes(recordWith(sixtyThree), {{sixtyThree, kWrong}, {sixtyThree + " ", kCorrect}});
    expectOutcomes(recordWith(std::string(64, 'W')),
                   {{std::string(64, 'w'), kCorrect}, {std::string(65, 'W'), kWrong}});
}

TEST(JudgeAnswer, EveryFieldIsTried) {
    const QuestionRecord record = recordWith("THREE", "", "III", "3");
    expectOutcomes(record,
                   {{"three", kCorrect}, {"iii", kCorrect}, {"3", kCorrect}, {"II", kWrong}});
    // Two fields that both match still make one correct answer.
    expectOutcomes(recordWith("VORN", "VORN  PRIME"), {{"vorn", kCorrect}});
}

TEST(JudgeAnswer, PreparesTheComparisonStringsAndUpperCasesTheTypedAnswer) {
    GameState state;
    state.typedAnswer = "reds";
    // The typed length is 4. "RED  SEA" has a blank and S next and "NORTH" has H, so both stay
    // whole; "REDS" is cut to itself and the empty slot to four blanks.
    const JudgeOutcome outcome = judgeAnswer(state, recordWith("RED  SEA", "REDS", "", "NORTH"));
    EXPECT_EQ(outcome, kCorrect);
    EXPECT_EQ(state.typedAnswer, "REDS");
    const std::array<std::string, 4> expected = {field("RED  SEA"), "REDS", "    ", field("NORTH")};
    EXPECT_EQ(state.trimmedAnswers, expected);
}

TEST(JudgeAnswer, UpperCasingTouchesOnlyTheLettersAToZ) {
    GameState state;
    // The signs @ [ ` { are the direct neighbours of A-Z and a-z in ASCII, so a range one too wide
    // would change them. The blank after \xa0 also ends the escape, which would otherwise take in
    // the digits.
    state.typedAnswer = "az@[`{\x82\xa0 09-";
    judgeAnswer(state, recordWith("X"));
    EXPECT_EQ(state.typedAnswer, "AZ@[`{\x82\xa0 09-");
}

TEST(JudgeAnswer, TheGuardLeavesEverythingAsItWas) {
    for (std::string typed : {"", " north"}) {
        GameState state;
        state.typedAnswer = typed;
        state.trimmedAnswers = {"one", "two", "three", "four"};
        // Once upper-cased, " north" would equal the first stored field, so this passes only if
        // the guard acts before any comparison.
        EXPECT_EQ(judgeAnswer(state, recordWith(" NORTH", "NORTH")), kRejected);
        EXPECT_EQ(state.typedAnswer, typed);
        EXPECT_EQ(state.trimmedAnswers,
                  (std::array<std::string, 4>{"one", "two", "three", "four"}));
    }
}

TEST(ComparisonString, CutsTheFieldOnlyWhereTwoBlanksFollow) {
    struct Row {
        std::string field;
        std::size_t length;
        std::string expected;
    };
    // Length 62 is the last that can be cut, since 62 + 2 just reaches the 64 bytes of the field.
    // Length 70 lies past the end and must return the field without looking at any byte.
    const std::vector<Row> rows = {
        {field("NORTH"), 5, "NORTH"},
        {field("NORTH"), 6, "NORTH "},
        {field("NORTH"), 4, field("NORTH")},  // byte 5 is H
        {field("RED  SEA"), 3, "RED"},
        {field("RED  SEA"), 4, field("RED  SEA")},  // bytes 5 and 6 are " S"
        {field("RED SEA GATE"), 3, field("RED SEA GATE")},
        {kEmptySlot, 3, "   "},
        {field("NORTH"), 62, "NORTH" + std::string(57, ' ')},
        {field("NORTH"), 63, field("NORTH")},  // only byte 64 is left to look at
        {field("NORTH"), 64, field("NORTH")},
        {field("NORTH"), 70, field("NORTH")},
        {std::string(64, '\0'), 1, std::string(64, '\0')},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(comparisonString(row.field, row.length), row.expected) << row.length;
    }
}

}  // namespace
}  // namespace lumavorn
