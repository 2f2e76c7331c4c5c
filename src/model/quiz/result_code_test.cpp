// A result's code: read back to the same text beside the same quiz, refused
// when changed, cut short, played on another quiz or no code at all.
#include "quiz/result_code.h"

#include <gtest/gtest.h>

#include "quiz/quiz_texts.h"
#include "quiz/result_text.h"

namespace lumavorn::testing {
namespace {

constexpr std::uint64_t kQuiz = 0x0123456789abcdefull;

// The two missed questions differ in shape: one has two rows, a typed answer and one accepted
// answer, the other a single row, nothing typed and two accepted answers with a two-byte letter
// among them. Lengths counted in characters instead of bytes would break on it.
GameResult someResult() {
    GameResult result;
    result.scored = true;
    result.title = "WORLD CAPITALS Quiz";
    result.date = "2026-03-09";
    result.scoreLine = "1  right out of  3";
    result.verdict = "You didn't play long enough!";
    result.missed = {
        {{"What is the capital of Australia? (Not the largest", "city.)"}, "sydney", {"CANBERRA"}},
        {{"Which city is called Reykjavík?"},
         "",
         {"REYKJAV\xc3\x8d"
          "K",
          "REYKJAVIK"}},
    };
    return result;
}

// Covers the empty ends of the layout: a text of length 0 and a list of no entries.
GameResult nothingMissed() {
    GameResult result = someResult();
    result.missed.clear();
    result.date.clear();
    return result;
}

TEST(ResultCode, ReadsBackToTheSameText) {
    const struct {
        GameResult result;
        std::string name;
    } cases[] = {
        {someResult(), "Ada"},
        {someResult(), ""},
        {nothingMissed(), "Zoë Ω"},
    };
    for (const auto& c : cases) {
        const std::string code = resultCode(c.result, c.name, kQuiz);
        EXPECT_EQ(code.rfind(kResultCodePrefix, 0), 0u) << code;
        const CodeReading reading = readResultCode(code, kQuiz);
        EXPECT_EQ(reading.refusal, "");
        // The expected text is made from the original result, so this compares what a reader sees,
        // not the fields one by one.
        EXPECT_EQ(reading.text, resultText(c.result, c.name));
    }
}

// As a mail or a file hands it over: broken over lines, with its label.
TEST(ResultCode, BlanksLineBreaksAndTheLabelArePassedOver) {
    const std::string code = resultCode(someResult(), "Ada", kQuiz);
    std::string pasted = "  Code: ";
    // Pieces of 20 characters, each followed by a line break and a blank, also cut through the
    // middle of the encoded bytes; the last piece may be shorter.
    for (std::size_t i = 0; i < code.size(); i += 20) pasted += code.substr(i, 20) + "\r\n ";
    const CodeReading reading = readResultCode(pasted, kQuiz);
    EXPECT_EQ(reading.refusal, "");
    EXPECT_EQ(reading.text, resultText(someResult(), "Ada"));

    const std::string entry = resultFileEntry(someResult(), "Ada", kQuiz);
    EXPECT_EQ(entry, resultText(someResult(), "Ada") + "\nCode: " + code + "\n\n");
}

TEST(ResultCode, AnyCharacterChangedIsRefused) {
    const std::string code = resultCode(someResult(), "Ada", kQuiz);
    // Starts behind the prefix, because a change there gives the other refusal, that this is no
    // code. A change in the last character may touch nothing but spare bits, which the decoder
    // refuses before any hash is compared.
    for (std::size_t at = kResultCodePrefix.size(); at < code.size(); ++at) {
        for (const char other : {'A', 'Q', 'g', 'w', '-', '_', '0', '9'}) {
            if (other == code[at]) continue;
            std::string changed = code;
            changed[at] = other;
            const CodeReading reading = readResultCode(changed, kQuiz);
            EXPECT_EQ(reading.refusal, texts::CodeDamaged) << "at " << at << ": " << other;
            EXPECT_EQ(reading.text, "");
        }
    }
}

TEST(ResultCode, ACodeCutShortIsRefused) {
    const std::string code = resultCode(someResult(), "Ada", kQuiz);
    // Cuts of 0 to 3 characters lose part of "LV1-" and are no code. From 4 on the prefix is whole
    // and the code counts as damaged, even when nothing follows the prefix.
    for (std::size_t length = 0; length < code.size(); ++length) {
        const CodeReading reading = readResultCode(code.substr(0, length), kQuiz);
        EXPECT_EQ(reading.refusal,
                  length < kResultCodePrefix.size() ? texts::CodeNotACode : texts::CodeDamaged)
            << "cut to " << length;
    }
    // Nor may anything follow it.
    EXPECT_EQ(readResultCode(code + "A", kQuiz).refusal, texts::CodeDamaged);
}

TEST(ResultCode, ACodeOfAnotherQuizIsRefusedByItsTitle) {
    const std::string code = resultCode(someResult(), "Ada", kQuiz);
    // The code itself is intact here; only the quiz it is read against differs, so the title can
    // be trusted to come from the code.
    const CodeReading reading = readResultCode(code, kQuiz + 1);
    EXPECT_EQ(reading.refusal, "This code is for another quiz: WORLD CAPITALS Quiz");
    EXPECT_EQ(reading.text, "");
}

TEST(ResultCode, WhatIsNoCodeIsSaidSo) {
    // The prefix must match in case and digit, and a label with nothing behind it leaves an empty
    // code.
    for (const std::string_view pasted : {"", "hello", "LV2-AAAA", "lv1-AAAA", "Code:"})
        EXPECT_EQ(readResultCode(pasted, kQuiz).refusal, texts::CodeNotACode) << pasted;
}

// Anyone can make a code; one that would put line breaks or control
// characters into the text is read as the damaged code it is.
TEST(ResultCode, TextsWithControlCharactersAreRefused) {
    // These codes come from resultCode itself, so their hash fits and the refusal has to come from
    // the check of the texts: a line break, a bell and an escape all lie below 0x20.
    for (const std::string_view forged :
         {"Top!\nScore: 10  right out of  10", "bell\a", "\x1b[2J"}) {
        GameResult result = someResult();
        result.verdict = forged;
        EXPECT_EQ(readResultCode(resultCode(result, "", kQuiz), kQuiz).refusal, texts::CodeDamaged);
    }
}

}  // namespace
}  // namespace lumavorn::testing
