/*
 * Runs small invented banks, and larger ones from files, through reviewRecords and checks which
 * warnings come out. Most tests hand a table of cases to runCases, which lays out the questions,
 * reviews them without notes, drops the advice on missing answer forms and compares count, order,
 * question number and part of the message. The tests on files parse a source, apply its own notes
 * and look for expected fragments. Cases that must stay silent matter too: with no warnings
 * expected, any extra one fails.
 */
#include "tools/bank_review.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/bank_records.h"

namespace lumavorn::banktool {
namespace {

using ::testing::HasSubstr;

// One question of a case in plain text. Unused answer slots are empty strings, and a question's
// number in the expected warnings is its place in the list, counted from 1.
struct Q {
    std::string text;
    std::array<std::string, 4> answers;
};

// Questions laid out as the tool lays them out, so long ones reach row 2.
std::vector<QuestionRecord> bankOf(const std::vector<Q>& questions) {
    std::vector<QuestionRecord> records;
    for (const Q& q : questions) {
        QuestionRecord r = record("", {q.answers[0], q.answers[1], q.answers[2], q.answers[3]});
        r.questionText = layOutQuestion(q.text).bytes;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns records.
        EXPECT_FALSE(r.questionText.empty()) << q.text;
        records.push_back(r);
    }
    return records;
}

// Filler questions that share nothing with anything, to make a bank big
// enough for the common-vocabulary rule.
std::vector<Q> fillers(std::size_t count) {
    std::vector<Q> questions;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string tag = "Z" + std::to_string(i);
        questions.push_back({"Filler question " + tag + "?", {"ANSWER" + tag, "", "", ""}});
    }
    return questions;
}

// A warning a case must produce: the one-based number of the question it is reported at, and a
// piece of its message.
struct Expected {
    std::size_t record;
    std::string fragment;
};

// The warnings are listed in the order they are reported, and an empty list means that the
// questions must pass in silence.
struct Case {
    std::string name;
    std::vector<Q> questions;
    std::vector<Expected> warnings;
};

// The warnings these cases look at: not the advice on missing answer forms,
// which its own cases test.
std::vector<Finding> withoutFormAdvice(std::vector<Finding> found) {
    std::erase_if(found, [](const Finding& f) { return f.kind == kMissingFormKind; });
    return found;
}

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Finding> found =
            withoutFormAdvice(reviewRecords(bankOf(c.questions), {}));
        std::string all;
        for (const Finding& f : found) all += std::to_string(f.record) + ": " + f.message + "\n";
        // A wrong count ends runCases here, which leaves the later cases of the table unrun; going
        // on could index one of the two lists past its end. The joined messages show which warning
        // is extra or lacking.
        ASSERT_EQ(found.size(), c.warnings.size()) << all;
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].severity, Severity::Warning);
            EXPECT_EQ(found[i].record, c.warnings[i].record) << all;
            EXPECT_THAT(found[i].message, HasSubstr(c.warnings[i].fragment)) << all;
        }
    }
}

// Takes the first list by value, so a shared base such as the hundred perch questions can be
// extended anew in each case.
std::vector<Q> plus(std::vector<Q> questions, const std::vector<Q>& more) {
    questions.insert(questions.end(), more.begin(), more.end());
    return questions;
}

// The warning is reported at the question whose text tells too much, not at the one whose answer
// is told. Words are compared whole: 'Quorin' does not hold 'QUOR', while the hyphen in
// 'four-eared' ends a word and so gives 'FOUR'. 'TEW' counts as a form of 'TEW  AMBROSE' although
// 'AMBROSE' is nowhere in the text.
TEST(ReviewGiveAways, TextsAgainstAnswers) {
    runCases({
        {"clean",
         {{"How many ears does a Quorin have?", {"4", "FOUR", "4 EARS", ""}},
          {"What is the home world of the Quorin?", {"QUOR", "", "", ""}}},
         {}},
        {"another question's answer, upper-cased, as a whole word",
         {{"What is the home world of the four-eared Quorin?", {"QUOR", "", "", ""}},
          {"How many ears does a Quorin have?", {"4", "FOUR", "4 EARS", ""}}},
         {{1, "gives away question 2: the text holds 'FOUR', which question 2 accepts"}}},
        {"a short form before two blanks counts",
         {{"Which ship did Warden Tew command?", {"LUMA VORN", "", "", ""}},
          {"Who was the first warden?", {"TEW  AMBROSE", "", "", ""}}},
         {{1, "gives away question 2: the text holds 'TEW'"}}},
        {"its own answer",
         {{"What is the name of the ship Luma Vorn?", {"LUMA VORN", "THE LUMA VORN", "", ""}}},
         {{1, "holds its own answer 'LUMA VORN'"}}},
        {"both ways round",
         {{"Which union of nine Quorin worlds does the Service serve?",
           {"THE COMPACT", "COMPACT", "", ""}},
          {"How many Quorin worlds make up the Compact?", {"9", "NINE", "", ""}}},
         {{1, "gives away question 2: the text holds 'NINE'"},
          {2, "gives away question 1: the text holds 'THE COMPACT', 'COMPACT'"}}},
    });
}

TEST(ReviewGiveAways, CommonVocabularyIsReportedOnceAtItsQuestion) {
    // 'PERCH' in 5 of 100 other texts (4 of 250 are not many) is vocabulary: no pairs, but the
    // question that asks for it is given away. A person's name is not.
    std::vector<Q> perch;
    // Each text holds both 'PERCH' and 'KASOLU', so the same five questions serve the case of a
    // thing and that of a person.
    for (int i = 0; i < 5; ++i) {
        perch.push_back({"Perch fact number " + std::to_string(i) + " about Kasolu?",
                         {"ANSWERP" + std::to_string(i), "", "", ""}});
    }
    // Five and 95 make 100 questions, so the one a case adds is number 101.
    const std::vector<Q> base = plus(perch, fillers(95));
    // The share must pass kCommonPercent: 5 of 100 is 5 per cent, above 2, and the texts are
    // summed up in one warning at question 101. In the last case 4 of 250 is 1.6 per cent, so
    // although 4 reaches kCommonLeast, each of the four texts is reported by itself.
    runCases({
        {"a term that many texts use",
         plus(base, {{"What is the warden's chair called?", {"THE PERCH", "PERCH", "", ""}}}),
         {{101, "'PERCH' is named in 5 other questions (1, 2, 3, 4, 5)"}}},
        {"a cast member that many texts name",
         plus(base, {{"Who commands the ship?", {"IDRENNE KASOLU", "KASOLU", "", ""}}}),
         {}},
        {"four texts are not yet many",
         plus(plus(std::vector<Q>(perch.begin(), perch.begin() + 4), fillers(246)),
              {{"What is the warden's chair called?", {"PERCH", "", "", ""}}}),
         {{1, "gives away question 251"},
          {2, "gives away question 251"},
          {3, "gives away question 251"},
          {4, "gives away question 251"}}},
    });
}

// The texts reported here hold a relative of the answer: 'Kindler' for 'KINDLERS', 'carved' for
// 'CARVING', 'Glimmer' for 'GLIMMERCAST'. For a longer answer, 'beacon' and 'hollow' are enough
// for 'THE HOLLOW BEACON', but 'lamp' is one word of two in 'FIRST LAMP' and must stay silent. So
// must 'ant' beside 'ANTS' and 'metre' beside '388 METRES'.
TEST(ReviewGiveAways, StemsAndParaphrases) {
    runCases({
        {"a plural answer, its singular in a text",
         {{"Which vanished people built the beacons?", {"THE KINDLERS", "KINDLERS", "", ""}},
          {"What is the name of the last living Kindler?", {"ITHREN", "", "", ""}}},
         {{2,
           "gives away question 1: the text holds a word of the same stem as 'THE KINDLERS', "
           "'KINDLERS'"}}},
        {"a verb ending",
         {{"What is the craft of the beacon masons?", {"CARVING", "", "", ""}},
          {"Which walls are carved with stars?", {"THE HALL WALLS", "", "", ""}}},
         {{2, "gives away question 1: the text holds a word of the same stem as 'CARVING'"}}},
        {"the first part of a compound word",
         {{"What is a message sent as pulses of light called?", {"GLIMMERCAST", "", "", ""}},
          {"In the episode \"Glimmer\", how old was the message?", {"300", "", "", ""}}},
         {{2, "gives away question 1: the text holds a word of the same stem as 'GLIMMERCAST'"}}},
        {"most of the words of a longer answer, in another order",
         {{"In which film is Caddoc Quell the villain?", {"THE HOLLOW BEACON", "", "", ""}},
          {"Which beacon is found hollow in the 1985 film?", {"GREYWATCH", "", "", ""}}},
         {{2, "gives away question 1: the text holds most of the words of 'THE HOLLOW BEACON'"}}},
        {"one word of two is not most of them",
         {{"What does the ship's name mean?", {"FIRST LAMP", "", "", ""}},
          {"Of what metal is the lamp badge of a Reckoner?", {"SILVER", "", "", ""}}},
         {}},
        {"short words and numbers are left alone",
         {{"What does a Quorin eat?", {"ANTS", "", "", ""}},
          {"How long is the ship, in metres?", {"388", "388 METRES", "", ""}},
          {"Which ant-sized moon has a metre-wide crater?", {"PIP", "", "", ""}}},
         {}},
    });
}

// The Roman numerals reported here repeat the accepted number of a count or a measure: II is 2
// beside '2', L is 50 beside '50'. MCMLXXVII equals 1977 too, but names a year, and V is 5 beside
// an accepted 4, so neither may be reported. Punctuation inside an answer is left alone, unlike
// the final full stop.
TEST(ReviewAnswerLists, MarksAtTheEndAndRomanNumeralsForQuantities) {
    runCases({
        {"a final full stop",
         {{"What is the catch-phrase?", {"MIND THE WICK", "MIND THE WICK.", "", ""}}},
         {{1, "answers 'MIND THE WICK' and 'MIND THE WICK.' differ only by a mark at the end"}}},
        {"an apostrophe or a colon is a spelling, not a mark at the end",
         {{"Where is the beacon?", {"WREN'S HOLLOW", "WRENS HOLLOW", "", ""}},
          {"What is the full title?", {"LUMA VORN III: THE END", "LUMA VORN III THE END", "", ""}}},
         {}},
        {"a count and a measure in Roman numerals",
         {{"How many days did the crossing take?", {"2", "TWO", "2 DAYS", "II DAYS"}},
          {"How long is the film, in minutes?", {"50", "50 MINUTES", "L", ""}}},
         {{1, "accepts the Roman numeral 'II DAYS' for a count or a measure"},
          {2, "accepts the Roman numeral 'L' for a count or a measure"}}},
        {"titles, years and numerals that are no count",
         {{"Which film has the subtitle Homeward Light?", {"LUMA VORN IV", "IV", "", ""}},
          {"In what year was it made?", {"1977", "MCMLXXVII", "", ""}},
          {"How many films were made?", {"4", "FOUR", "V", ""}}},
         {}},
    });
}

TEST(ReviewSharedAnswers, GroupsAreReportedOnceAndBlankFieldsShareNothing) {
    std::vector<Q> quiz;
    // Even i gives YES, so the odd question numbers answer YES and the even ones NO, 500 of each.
    for (int i = 0; i < 1000; ++i) {
        quiz.push_back({"Statement number " + std::to_string(i) + " of the quiz holds?",
                        {i % 2 == 0 ? "YES" : "NO", "", "", ""}});
    }
    // A group is reported at its second question, and six others are named before the rest is
    // counted: 500 less question 3 itself and the six named leaves 493. In the group of three,
    // question 2 accepts only 'RUE', yet the one warning lists both answers that tie the group
    // together.
    runCases({{"a YES/NO quiz of 1000 questions",
               quiz,
               {{3, "shares the answer 'YES' with questions 1, 5, 7, 9, 11, 13 and 493 more"},
                {4, "shares the answer 'NO' with questions 2, 6, 8, 10, 12, 14 and 493 more"}}},
              {"three questions, one group",
               {{"Who keeps the beacon?", {"ABSALOM RUE", "RUE", "", ""}},
                {"Who walks the Greywatch?", {"RUE", "", "", ""}},
                {"Which keeper did the voice actor play?", {"ABSALOM RUE", "", "", ""}}},
               {{2, "shares the answers 'ABSALOM RUE', 'RUE' with questions 1, 3"}}}});

    // One note, naming the numbers the warning gives, keeps a whole group.
    const std::vector<Finding> kept =
        reviewRecords(bankOf(quiz), readReviewNotes("# reviewed: 3 1 a YES/NO quiz\n"));
    // The note's '3 1' is sorted to 1 and 3, the numbers of the YES warning, so the warning for NO
    // alone is left. A count of 1 also proves that the note was not reported as stale.
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_THAT(kept[0].message, HasSubstr("shares the answer 'NO'"));
    EXPECT_THAT(kept[0].message, HasSubstr("(if it is fine: '# reviewed: 2 4 why')"));

    // A missing answer file reads as zero bytes, an empty slot as blanks.
    std::vector<QuestionRecord> records = bankOf(fillers(200));
    // All 200 records now hold identical empty fields in three slots; were those taken for
    // answers, they would form one group of 200 and be reported.
    for (QuestionRecord& r : records) {
        r.answers[1] = std::string(kAnswerBytes, ' ');
        r.answers[2] = std::string(kAnswerBytes, '\0');
        r.answers[3] = std::string(kAnswerBytes, '\0');
    }
    EXPECT_TRUE(reviewRecords(records, {}).empty());
    for (QuestionRecord& r : records) r.answers[0] = std::string(kAnswerBytes, '\0');
    EXPECT_TRUE(reviewRecords(records, {}).empty());
}

// Forms are compared whole: 'THE CINDER SEA' is part of the other question's title, but only
// 'CINDER SEA' stands in both lists and is named. Two equal counts are no shared answer.
TEST(ReviewSharedAnswers, OneAnswerForTwoQuestions) {
    runCases({
        {"a name twice",
         {{"Who keeps the beacon?", {"ABSALOM RUE", "RUE", "", ""}},
          {"Which keeper did the voice actor play?", {"ABSALOM RUE", "RUE", "", ""}}},
         {{2, "shares the answers 'ABSALOM RUE', 'RUE' with question 1"}}},
        {"only a short form in common",
         {{"Where is the nebula?", {"THE CINDER SEA", "CINDER SEA", "", ""}},
          {"What is the first film?", {"LUMA VORN: THE CINDER SEA", "CINDER SEA", "", ""}}},
         {{2, "shares the answer 'CINDER SEA' with question 1"}}},
        {"two counts may be equal",
         {{"Ears?", {"4", "FOUR", "", ""}}, {"Films?", {"4", "FOUR", "", ""}}},
         {}},
    });
}

TEST(ReviewRowBreaks, SecondRowLayout) {
    // Letters without blanks give a first word of known length. With ' and then' the row reaches
    // 79 characters, and 'marriage?' is expected to go to row 2 by itself.
    const std::string row1(70, 'x');
    // In the title across the rows, the opening quote is the 65th character and the closing one
    // the 89th; in the 'Hush' case they are the 62nd and the 67th, both on row 1.
    runCases({
        {"one word on row 2",
         {{row1 + " and then marriage?", {"ANSWERX", "", "", ""}}},
         {{1, "the second screen row holds the single word 'marriage?'"}}},
        {"a quoted title across the rows",
         {{std::string(60, 'x') + " in \"A Wick for Every Warden\" again?",
           {"ANSWERX", "", "", ""}}},
         {{1, "a quoted title runs from the first screen row into the second"}}},
        {"two words on row 2, quote closed on row 1",
         {{std::string(60, 'x') + " \"Hush\" is the episode title here?", {"ANSWERX", "", "", ""}}},
         {}},
        {"one row only", {{"Short \"quoted\" question?", {"ANSWERX", "", "", ""}}}, {}},
    });
}

// The warning names the questions that set the habit: 1 and 3 accept a surname alone, and 1, 3 and
// 4 a number with its unit. The unit in '4 EARS' comes from the question's text, since its answers
// hold just '4' and 'FOUR'. The year 402 has no unit to add and draws no warning.
TEST(ReviewConsistency, NamesAndUnits) {
    runCases({
        {"a surname accepted in most who-questions and not in another",
         {{"Who created the series?", {"ROWAN CASTELLANE", "CASTELLANE", "", ""}},
          {"Who produced the series?", {"MIRIAM ODUYA", "", "", ""}},
          {"Who scored the films?", {"LIOR VANTERPOOL", "VANTERPOOL", "", ""}}},
         {{2, "accepts 'MIRIAM ODUYA' but not the surname 'ODUYA' alone, as questions 1, 3 do"}}},
        {"the same person known by first name in one question only",
         {{"What is the name of the ship's engineer?", {"HOBB TALLOWMERE", "TALLOWMERE", "", ""}},
          {"Whose catch-phrase is 'She will burn'?",
           {"HOBB TALLOWMERE", "TALLOWMERE", "HOBB", ""}}},
         {{1, "does not accept the first name 'HOBB' for 'HOBB TALLOWMERE', which question 2"},
          {2, "shares the answer"}}},
        {"a number with its unit in one question and not another",
         {{"What is the top speed in reels?", {"12", "TWELVE", "12 REELS", ""}},
          {"How many ears does a Quorin have?", {"4", "FOUR", "", ""}},
          {"How long is the ship, in metres?", {"388", "388 METRES", "", ""}},
          {"How many rings of the bell mean abandon ship?", {"9", "9 RINGS", "", ""}},
          {"In what year was it founded?", {"402", "", "", ""}}},
         {{2, "accepts '4' but not '4 EARS', while questions 1, 3, 4 accept"}}},
        {"consistent",
         {{"Who created it?", {"ROWAN CASTELLANE", "CASTELLANE", "", ""}},
          {"How many ears?", {"4", "FOUR", "", ""}}},
         {}},
    });
}

TEST(ReviewFalseAlarms, EverydayWordsNumbersParticlesAndConventions) {
    // Two questions that accept the surname alone, enough to make that the bank's habit. They come
    // first, so the questions a case adds are numbers 3 and 4.
    const std::vector<Q> surnames = {
        {"Who wrote the play?", {"WILLIAM SHAKESPEARE", "SHAKESPEARE", "", ""}},
        {"Who found the law of gravity?", {"ISAAC NEWTON", "NEWTON", "", ""}}};
    // A surname may keep its particle ('DA VINCI') or drop it ('GAULLE'). 'GERMANY' must not count
    // as a surname, so the warning for 'JANE AUSTEN' names questions 1 and 2 but not 3. One
    // question with '42 KILOMETRES' sets no habit of units, where three did in ReviewConsistency.
    // 'FOUR' is a give-away because both questions are about the Quorin; three laws of robotics
    // tell nothing of the laws of motion.
    runCases({
        {"a surname with its particle",
         plus(surnames,
              {{"Who painted the Mona Lisa?", {"LEONARDO DA VINCI", "DA VINCI", "", ""}},
               {"Who painted the sunflowers?", {"VINCENT VAN GOGH", "VAN GOGH", "", ""}}}),
         {}},
        {"a surname without its particle is fine too, its lack is not",
         plus(surnames, {{"Who led the Free French?", {"CHARLES DE GAULLE", "GAULLE", "", ""}},
                         {"Who wrote Don Quixote?", {"MIGUEL DE CERVANTES", "", "", ""}}}),
         {{4, "accepts 'MIGUEL DE CERVANTES' but not the surname 'DE CERVANTES' alone"}}},
        {"a country is no person",
         plus(surnames, {{"Who won the 1954 World Cup?", {"WEST GERMANY", "GERMANY", "", ""}},
                         {"Who wrote Emma?", {"JANE AUSTEN", "", "", ""}}}),
         {{4, "accepts 'JANE AUSTEN' but not the surname 'AUSTEN' alone, as questions 1, 2 do"}}},
        {"one question with a unit makes no convention",
         {{"How many years are in a century?", {"100", "", "", ""}},
          {"How many sides has a hexagon?", {"6", "SIX", "", ""}},
          {"How long is a marathon, in kilometres?", {"42", "42 KILOMETRES", "", ""}}},
         {}},
        {"an everyday word that is a surname",
         {{"Who invented the telephone?", {"ALEXANDER GRAHAM BELL", "BELL", "", ""}},
          {"What is the clock tower named after its bell?", {"BIG BEN", "", "", ""}}},
         {}},
        {"a count in a text about something else",
         {{"How many laws of motion did Newton set out?", {"3", "THREE", "", ""}},
          {"Which author set out three laws of robotics?", {"ISAAC ASIMOV", "ASIMOV", "", ""}}},
         {}},
        {"a count in a text about the same thing",
         {{"How many ears does a Quorin have?", {"4", "FOUR", "", ""}},
          {"What is the home world of the four-eared Quorin?", {"QUOR", "", "", ""}}},
         {{2, "gives away question 1: the text holds 'FOUR'"}}},
        {"a surname that is no everyday word",
         {{"Who commands the ship?", {"IDRENNE KASOLU", "KASOLU", "", ""}},
          {"What is Kasolu's catch-phrase?", {"MIND THE WICK", "", "", ""}}},
         {{2, "gives away question 1: the text holds 'KASOLU'"}}},
    });
}

// Binary mode keeps the bytes as they are in the file, line ends included. A file that cannot be
// opened yields an empty string and no error, so the caller has to check what it got.
std::string fileText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads one text twice, for its questions and for its review notes, so notes in the fixture
// silence warnings here as well. Failed checks are recorded but do not stop the review.
std::vector<Finding> reviewOfFixture(const std::string& name) {
    const std::string text =
        fileText(std::filesystem::path(LUMAVORN_SOURCE_DIR) / "src/tools/testdata" / name);
    const ParsedSource parsed = parseSource(text);
    EXPECT_FALSE(parsed.questions.empty()) << name;
    EXPECT_TRUE(parsed.errors.empty()) << name;
    std::vector<QuestionRecord> records;
    for (const SourceQuestion& q : parsed.questions) records.push_back(q.record);
    return reviewRecords(records, readReviewNotes(text));
}

// Three general-knowledge banks of 40 questions: the warnings that are right
// are found, and at most one false alarm per bank is left.
TEST(ReviewFalseAlarms, AtMostOnePerFortyQuestionsOfGeneralKnowledge) {
    struct Fixture {
        std::string name;
        std::vector<Expected> right;
    };
    const std::vector<Fixture> fixtures = {
        {"general_knowledge_1.txt", {}},
        {"general_knowledge_2.txt",
         {{4, "gives away question 3: the text holds 'MOUNT EVEREST'"},
          {16, "gives away question 30: the text holds 'AUSTRALIA'"},
          {32, "the question holds its own answer 'GIBRALTAR'"}}},
        {"general_knowledge_3.txt",
         {{10, "the question holds its own answer 'CASABLANCA'"},
          {23, "the second screen row holds the single word"}}},
    };
    for (const Fixture& fixture : fixtures) {
        SCOPED_TRACE(fixture.name);
        std::vector<Finding> found = withoutFormAdvice(reviewOfFixture(fixture.name));
        std::string all;
        for (const Finding& f : found) all += std::to_string(f.record) + ": " + f.message + "\n";
        for (const Expected& right : fixture.right) {
            const auto match = std::find_if(found.begin(), found.end(), [&](const Finding& f) {
                return f.record == right.record &&
                       f.message.find(right.fragment) != std::string::npos;
            });
            // Must stop the test when nothing matches: erasing the end iterator is undefined.
            ASSERT_NE(match, found.end()) << right.fragment << "\n" << all;
            // Taking the match out keeps it from meeting a second expectation, and leaves only
            // false alarms for the count below.
            found.erase(match);
        }
        EXPECT_LE(found.size(), 1u) << "false alarms:\n" << all;
    }
}

// The bank as first shipped: the give-aways an editor later reworded are
// still found, whether by the whole answer or a count in a text on the same
// subject.
TEST(ReviewGiveAways, TheFirstShippedBanksGiveAwaysAreStillFound) {
    const std::vector<Finding> found = reviewOfFixture("shipped_bank_first_edition.txt");
    std::string all;
    for (const Finding& f : found) all += std::to_string(f.record) + ": " + f.message + "\n";
    // Looked for anywhere in the joined messages, so order, reporting question and further
    // warnings are not tested. The last entry is a shared answer, not a give-away by a text.
    const std::vector<std::string> giveAways = {
        "gives away question 7: the text holds 'HOBB TALLOWMERE'",
        "gives away question 12: the text holds 'CUSTODIAN EBB'",
        "gives away question 13: the text holds 'FOUR'",
        "gives away question 43: the text holds 'GIDEON FRANE', 'FRANE'",
        "gives away question 70: the text holds 'THE HOLLOW BEACON'",
        "gives away question 98: the text holds 'GLIMMERCAST'",
        "gives away question 100: the text holds 'HUSH'",
        "gives away question 122: the text holds 'SIX'",
        "gives away question 147: the text holds 'KETTLEBRIDGE STUDIOS'",
        "gives away question 149: the text holds 'PENNYROYAL TOYS'",
        "gives away question 158: the text holds 'BOSUN DELLACOURT'",
        "shares the answers 'ABSALOM', 'ABSALOM RUE', 'RUE' with question 85",
    };
    for (const std::string& giveAway : giveAways) EXPECT_THAT(all, HasSubstr(giveAway));
}

// Words of a distinctive stem, however derived: a word of a text and a word
// of another question's answer that begin with the same five letters or more
// (all of one word's stem, or two long compounds), which few questions hold.
TEST(ReviewGiveAways, DerivedWordsOfADistinctiveStem) {
    // Makes BEACON common: 26 fillers and 4 beacon questions leave the question added by the last
    // case with 30 others, 4 of which name a beacon.
    std::vector<Q> beacons = fillers(26);
    for (int i = 0; i < 4; ++i)
        beacons.push_back({"Which beacon is number " + std::to_string(i) + "?",
                           {"NAMEP" + std::to_string(i), "", "", ""}});
    // 'KINDLING' and 'KINDLERS' share KINDL, 'WICKWRIGHT' and 'WICKWORKS' share WICKW: five
    // letters each, just enough, while LAMP has four. Five are not enough in each case: 'CADDOC'
    // and 'CADDOW' share CADDO but are names, and 'international' and 'INTERPLANETARY' share
    // INTER, a common prefix. LIGHT is an everyday word and must stay silent as well.
    runCases({
        {"a word of six letters in a longer one",
         {{"What is the Mender's catch-phrase?", {"SIT DOWN", "", "", ""}},
          {"What is the ship's sickbay called?", {"THE MENDERY", "MENDERY", "", ""}}},
         {{1,
           "question 1 gives away question 2: the text holds a word of the same distinctive "
           "stem: 'MENDER' shares MENDER with 'MENDERY' of 'THE MENDERY'"}}},
        {"another ending of the same stem",
         {{"In what year After Kindling was the ship launched?", {"597", "597 AK", "", ""}},
          {"Which vanished people built the beacons?", {"KINDLERS", "THE KINDLERS", "", ""}}},
         {{1, "'KINDLING' shares KINDL with 'KINDLERS' of 'KINDLERS'"}}},
        {"two compounds that begin alike",
         {{"What is the Wickwright's first name?", {"HOBB", "", "", ""}},
          {"What is the engineering section called?", {"THE WICKWORKS", "WICKWORKS", "", ""}}},
         {{1, "'WICKWRIGHT' shares WICKW with 'WICKWORKS'"}}},
        {"one distinctive word of a longer answer",
         {{"Of what metal is the lantern badge?", {"SILVER", "", "", ""}},
          {"What does the ship's name mean?", {"FIRST LANTERN", "", "", ""}}},
         {{1, "'LANTERN' shares LANTERN with 'LANTERN' of 'FIRST LANTERN'"}}},
        {"two names that begin alike",
         {{"Which moon does Caddoc orbit?", {"PELLAM", "", "", ""}},
          {"Which town is the ship's home port?", {"LOW CADDOW", "", "", ""}}},
         {}},
        {"a prefix of English words",
         {{"Which international prize did the series win?", {"GOLDEN LAMP", "", "", ""}},
          {"What is the ship's drive called?", {"INTERPLANETARY SAIL", "", "", ""}}},
         {}},
        {"an everyday word",
         {{"Which light burns on the bridge?", {"HEARTLAMP", "", "", ""}},
          {"What is the third film's subtitle?", {"HOMEWARD LIGHTS", "", "", ""}}},
         {}},
        {"four letters are no stem",
         {{"Of what metal is the lamp badge?", {"SILVER", "", "", ""}},
          {"What is the guild's emblem?", {"LAMPWICK", "", "", ""}}},
         {}},
        {"a person's first name",
         {{"Which moon is named after Idrenne?", {"TESS", "", "", ""}},
          {"Who commands the ship?", {"IDRENNE KASOLU", "", "", ""}}},
         {}},
        {"a stem that many questions hold",
         plus(beacons, {{"What is the ship's home called?", {"BEACONWARD", "", "", ""}}}),
         {}},
    });
}

// The shipped bank before its texts were reworded: every derivation an
// editor found by hand is found.
TEST(ReviewGiveAways, TheSecondShippedBanksDerivationsAreFound) {
    const std::vector<Finding> found = reviewOfFixture("shipped_bank_second_edition.txt");
    std::string all;
    for (const Finding& f : found) all += std::to_string(f.record) + ": " + f.message + "\n";
    // The entries with 'is named in' are worded from the side of the question whose answer other
    // questions name, the others from the side of the text that shares a stem.
    const std::vector<std::string> derivations = {
        "shares MENDER with 'MENDERY' of 'THE MENDERY'",
        "shares MENDER with 'MENDER' of 'MENDER'S MOSS'",
        "its answer 'KINDLERS', 'THE KINDLERS' is named in",
        "its answer 'THE WICKWORKS', 'WICKWORKS' is named in",
        "shares CINDER with 'CINDER' of 'CINDER-GLASS'",
        "shares LANTERN with 'LANTERN' of 'FIRST LANTERN'",
        "its answer 'THE SINGING CINDER', 'SINGING CINDER' is named in",
        "with 'LAMPLIGHTER' of 'THE LAMPLIGHTER'S DAUGHTER'",
    };
    for (const std::string& derivation : derivations) EXPECT_THAT(all, HasSubstr(derivation));
}

TEST(ReviewNotes, ExplainWarningsAndNothingElse) {
    // Holds two warnings to explain: the text of question 1 says 'nine', the answer to question 2,
    // and questions 3 and 4 have the same answers.
    const std::vector<QuestionRecord> bank =
        bankOf({{"Which union of nine Quorin worlds is it?", {"COMPACT", "", "", ""}},
                {"How many Quorin worlds?", {"9", "NINE", "", ""}},
                {"Who keeps it?", {"ABSALOM RUE", "RUE", "", ""}},
                {"Who was played?", {"ABSALOM RUE", "RUE", "", ""}}});
    // Without notes both must be there, or the silence further down would prove nothing.
    ASSERT_EQ(withoutFormAdvice(reviewRecords(bank, {})).size(), 2u);

    const ReviewNotes notes = readReviewNotes(
        "# reviewed: 2 1 the count is asked the other way round\n"
        "#reviewed: 4 3   same keeper, two facts\r\n"
        "Q: Anything?\n"
        "# reviewed: 7 a note that matches nothing\n"
        "# reviewed: no numbers at all\n"
        "# reviewed: 1 2 3 too many numbers\n"
        "# reviewed: 5\n"
        "# not a note: 1 2\n");
    ASSERT_EQ(notes.notes.size(), 3u);
    EXPECT_EQ(notes.notes[0].questions, (std::vector<std::size_t>{1, 2}));
    EXPECT_EQ(notes.notes[1].line, 2);
    EXPECT_EQ(notes.notes[1].reason, "same keeper, two facts");
    ASSERT_EQ(notes.problems.size(), 3u);
    EXPECT_THAT(notes.problems[0].message, HasSubstr("line 5: a review note names one or two"));
    EXPECT_THAT(notes.problems[1].message, HasSubstr("line 6:"));
    EXPECT_THAT(notes.problems[2].message, HasSubstr("line 7:"));

    const std::vector<Finding> found = withoutFormAdvice(reviewRecords(bank, notes));
    // The three malformed notes are handed over first, then the stale one. The notes on 1 2 and 3
    // 4 have silenced both warnings, and question 7 is beyond this bank of four, so its note can
    // match nothing.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_THAT(found[3].message,
                HasSubstr("line 4: the review note for question 7 explains no warning"));
}

}  // namespace
}  // namespace lumavorn::banktool
