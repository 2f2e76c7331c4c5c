/*
 * Checks the forms built from made-up answers, through the public functions. A table of cases pins
 * the exact forms and their order for single answers, a whole record is run through missingForms
 * and so through the game's judge, and a long answer probes the length limit. Two helpers strip
 * forms to their texts and build records padded as the bank's fields are.
 */
#include "tools/answer_forms.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lumavorn::banktool {
namespace {

using ::testing::ElementsAreArray;

// Keeps the order of the forms, which the tests compare; kind and why are left out and so are not
// checked by them.
std::vector<std::string> textsOf(const std::vector<AnswerForm>& forms) {
    std::vector<std::string> texts;
    for (const AnswerForm& form : forms) texts.push_back(form.text);
    return texts;
}

// Each kind of fair form, in game bytes (code page 437: \x82 is e acute,
// \x90 its capital, \xA0 a acute, which has no capital).
TEST(AnswerForms, EachKindOfFairForm) {
    struct Case {
        const char* name;
        std::string answer;
        std::string question;
        // The complete expected list in order: ElementsAreArray also fails on an extra form or a
        // swapped pair, so reordering the helpers in fairForms shows up here.
        std::vector<std::string> forms;
    };
    // A hex escape takes in as many hex digits as follow it, so the accented byte stands last in
    // its literal; a letter such as E after it would be read as part of the escape.
    const std::vector<Case> cases = {
        {"a small accent the PC has a capital for", "CAF\x82", "Where?", {"CAF\x90", "CAFE"}},
        {"a capital accent: the small one players type", "CAF\x90", "Where?", {"CAF\x82", "CAFE"}},
        {"an accent without a capital", "BOGOT\xA0", "Where?", {"BOGOTA"}},
        {"a hyphen", "SKITTER-WING", "What?", {"SKITTER WING", "SKITTERWING"}},
        {"a hyphen that joins no letters stays", "X-", "What?", {}},
        {"a number in words", "FIFTY MINUTES", "How long?", {"50 MINUTES"}},
        {"a number in digits", "21 GUNS", "What?", {"TWENTY-ONE GUNS", "TWENTY ONE GUNS"}},
        {"grouping commas", "1,144 BEACONS", "What?", {"1144 BEACONS"}},
        {"the unit a question counts",
         "9",
         "How many bells rang?",
         {"NINE", "9 BELLS", "NINE BELLS"}},
        {"without the unit", "9 BELLS", "How many bells rang?", {"NINE BELLS", "9", "NINE"}},
        {"a spelling pair", "388 METRES", "How far?", {"388 METERS"}},
        {"a leading article", "THE LANTERN ROOM", "What?", {"LANTERN ROOM"}},
        {"nothing to offer", "IDRENNE", "Who?", {}},
        {"a year in words keeps its hyphen or a blank",
         "NINETEEN SEVENTY-ONE",
         "When?",
         {"NINETEEN SEVENTY ONE"}},
        {"no unit where the question counts none", "391", "How many of them?", {}},
        {"a number in words it cannot read whole is left alone",
         "ONE HUNDRED AND FOUR",
         "What?",
         {}},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure message, since all cases share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_THAT(textsOf(fairForms(c.answer, c.question)), ElementsAreArray(c.forms));
    }
}

// Pads the question and answers with blanks to their full sizes, and resize would also cut longer
// ones. Slots beyond the given answers become all blanks, which missingForms counts as free.
QuestionRecord recordOf(std::string question, std::vector<std::string> answers) {
    QuestionRecord record;
    question.resize(kRecordBytes, ' ');
    record.questionText = question;
    for (std::size_t k = 0; k < record.answers.size(); ++k) {
        std::string field = k < answers.size() ? answers[k] : "";
        field.resize(kAnswerBytes, ' ');
        record.answers[k] = field;
    }
    return record;
}

// What the question already accepts is not offered again; the forms that
// fit in the free slots come first.
TEST(AnswerForms, MissingFormsSkipWhatIsAcceptedAndFillTheFreeSlots) {
    // Three answers leave one slot free. "9" and "NINE" are accepted already, and the unit forms
    // made from "NINE" repeat those of "9", so four forms remain and just the first one fits.
    const QuestionRecord record = recordOf("How many bells rang?", {"9", "NINE", "SKITTER-WING"});
    const std::vector<MissingForm> missing = missingForms(record);
    std::vector<std::string> texts;
    std::vector<bool> fits;
    for (const MissingForm& m : missing) {
        texts.push_back(m.form.text);
        fits.push_back(m.fits);
    }
    EXPECT_THAT(texts, ElementsAreArray({"9 BELLS", "NINE BELLS", "SKITTER WING", "SKITTERWING"}));
    EXPECT_THAT(fits, ElementsAreArray({true, false, false, false}));
    // Slots count from 1: "9 BELLS" comes from the first answer and "SKITTER WING" from the third.
    EXPECT_EQ(missing[0].answer, 1);
    EXPECT_EQ(missing[2].answer, 3);
}

// With a limit of 62 bytes, the form with a blank for the hyphen keeps all 63 bytes and is
// dropped, while the one without the hyphen has exactly 62 and stays, so the loop has a form to
// check.
TEST(AnswerForms, NoFormLongerThanAFieldHolds) {
    const std::string answer = std::string(58, 'X') + "-WING";  // 63 bytes
    for (const AnswerForm& form : fairForms(answer, "What?")) {
        EXPECT_LE(form.text.size(), kAnswerBytes - 2) << form.text;
    }
}

}  // namespace
}  // namespace lumavorn::banktool
