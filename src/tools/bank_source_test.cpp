#include "tools/bank_source.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/bank_records.h"

namespace lumavorn::banktool {
namespace {

using ::testing::HasSubstr;

// Words of five letters and a blank: `count` characters, ending in a letter.
std::string words(std::size_t count) {
    // words(8) is "ABCDE AB". A count that would end on a blank gets a Z there instead, so
    // words(6) is "ABCDEZ"; a blank at the end would be lost in the field's padding. The count
    // must be at least 1, since back() needs a character.
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i % 6 == 5) ? ' ' : static_cast<char>('A' + i % 6);
    if (text.back() == ' ') text.back() = 'Z';
    return text;
}

TEST(LayOutQuestion, BreaksAtTheLastBlankUpToPosition81) {
    const std::string eighty = std::string(79, 'A') + "B";
    struct Case {
        std::string name;
        std::string text;
        std::string bytes;
    };
    // In "two blanks at the break" the blanks are at indexes 79 and 80. The later one is the
    // break, and the earlier one stays as the last byte of the first row, where it looks the same
    // as padding.
    const std::vector<Case> cases = {
        {"short", "WHO?", padded("WHO?", 128)},
        {"one full row", eighty, padded(eighty, 128)},
        {"blank at 81", eighty + " NEXT", eighty + padded("NEXT", 48)},
        {"word over the row end", std::string(75, 'X') + " LONGWORD",
         padded(std::string(75, 'X'), 80) + padded("LONGWORD", 48)},
        {"two blanks at the break", std::string(79, 'A') + "  BC",
         padded(std::string(79, 'A'), 80) + padded("BC", 48)},
        {"second row full", eighty + " " + std::string(48, 'R'), eighty + std::string(48, 'R')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Conversion laidOut = layOutQuestion(c.text);
        EXPECT_EQ(laidOut.error, "");
        EXPECT_EQ(laidOut.bytes, c.bytes);
    }
}

TEST(LayOutQuestion, RefusesWhatCannotBeLaidOut) {
    struct Case {
        std::string text;
        std::string error;
    };
    // The second text does have a blank, but only as its 91st character, beyond the 81 that are
    // searched. The last one breaks at index 10, which leaves 100 characters for a second row of
    // 48.
    const std::vector<Case> cases = {
        {std::string(81, 'A'), "no blank in the first 81"},
        {std::string(90, 'A') + " B", "no blank in the first 81"},
        {std::string(80, 'A') + " " + std::string(49, 'R'), "49 characters go to the second"},
        {std::string(10, 'A') + " " + std::string(100, 'R'), "does not fit"},
    };
    for (const Case& c : cases) {
        const Conversion laidOut = layOutQuestion(c.text);
        EXPECT_THAT(laidOut.error, HasSubstr(c.error)) << c.text;
        EXPECT_EQ(laidOut.bytes, "");
    }
}

TEST(QuestionLine, LaysOutToTheSameField) {
    // The last text has blanks at indexes 70 to 82 and breaks at 80, so its second row starts with
    // two blanks. Joined after trimming, it would break at index 72 and lose them, so questionLine
    // has to keep the first row's blanks.
    const std::vector<std::string> texts = {
        "WHO?",
        words(120),
        std::string(79, 'A') + " " + "B",
        std::string(80, 'A') + " " + "B",
        std::string(40, 'A') + std::string(39, ' ') + "C D",  // blanks run up to the break
        "  LEADING BLANKS",
        std::string(70, 'A') + std::string(11, ' ') + "  " + std::string(20, 'Z'),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const Conversion field = layOutQuestion(text);
        ASSERT_EQ(field.error, "");
        // Compares fields, not texts, because questionLine may drop blanks that the layout puts
        // back.
        EXPECT_EQ(layOutQuestion(questionLine(field.bytes)).bytes, field.bytes);
    }
    // A field laid out from single-blank words reads back as its own text.
    EXPECT_EQ(questionLine(layOutQuestion(words(120)).bytes), words(120));
}

TEST(GameBytes, ConvertsUtf8ToTheGameCharacterSetAndBack) {
    struct Case {
        std::string utf8;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"NX-42", "NX-42"},       {"Caf\xC3\xA9", "Caf\x82"},  // e-acute
        {"\xE2\x8C\x82", "\x7F"},                              // house
        {"\xC2\xA0", "\xFF"},                                  // no-break space
        {"\xE2\x98\xBA", "\x01"},                              // smiling face
        {"\xCE\xA3", "\xE4"},                                  // capital sigma
    };
    for (const Case& c : cases) {
        const Conversion converted = toGameBytes(c.utf8);
        EXPECT_EQ(converted.error, "");
        EXPECT_EQ(converted.bytes, c.bytes);
        EXPECT_EQ(toUtf8(c.bytes), c.utf8);
    }
    // Takes each byte value but 0 there and back. Two bytes that shared one character would fail
    // here, since only one of them could come back.
    std::string every;
    for (int b = 1; b < 256; ++b) every.push_back(static_cast<char>(b));
    EXPECT_EQ(toGameBytes(toUtf8(every)).bytes, every);
}

TEST(GameBytes, RefusesMalformedTextAndForeignCharacters) {
    struct Case {
        std::string utf8;
        std::string error;
    };
    // The first two texts are valid UTF-8 and fail because the character set has no such
    // character, so the message names the code point. The others already fail in decoding.
    const std::vector<Case> cases = {
        {"A\tB", "U+0009"},
        {"\xE2\x82\xAC", "U+20AC"},           // euro sign
        {"\xC3", "not valid UTF-8"},          // cut short
        {"\xC0\xAF", "not valid UTF-8"},      // overlong
        {"\xED\xA0\x80", "not valid UTF-8"},  // surrogate
        {"\xFF", "not valid UTF-8"},
        {"\x80", "not valid UTF-8"},
    };
    for (const Case& c : cases) EXPECT_THAT(toGameBytes(c.utf8).error, HasSubstr(c.error));
}

TEST(ParseSource, ReadsQuestionsAnswersCommentsAndBlankLines) {
    const std::string source =
        "\xEF\xBB\xBF# a comment\r\n"
        "\r\n"
        "Q: Which way is up?   \r\n"
        "A: NORTH\r\n"
        "A:\r\n"
        "A:  UP\r\n"
        "# between the answers and the next question\n"
        "\n"
        "\n"
        "Q:What is the registry?\n"
        "A:NX-42\n"
        "Q: A third, right after?\n"
        "A: RED  SEA\n";
    const ParsedSource parsed = parseSource(source);
    // The message is streamed only when the check fails, so errors[0] exists whenever it is read.
    ASSERT_EQ(parsed.errors.size(), 0u) << parsed.errors[0].message;
    ASSERT_EQ(parsed.questions.size(), 3u);

    const SourceQuestion& first = parsed.questions[0];
    EXPECT_EQ(first.line, 3);
    EXPECT_EQ(first.answerLines, (std::array<int, 4>{4, 5, 6, 0}));
    EXPECT_EQ(first.record.questionText, padded("Which way is up?", 128));
    EXPECT_EQ(first.record.answers,
              (std::array<std::string, 4>{padded("NORTH", 64), padded("", 64), padded(" UP", 64),
                                          padded("", 64)}));
    EXPECT_EQ(parsed.questions[1].record.questionText, padded("What is the registry?", 128));
    EXPECT_EQ(parsed.questions[1].record.answers[0], padded("NX-42", 64));
    EXPECT_EQ(parsed.questions[2].line, 12);
    EXPECT_EQ(parsed.questions[2].record.answers[0], padded("RED  SEA", 64));
}

TEST(ParseSource, ReportsEachMistakeAtItsLine) {
    struct Case {
        std::string source;
        int line;
        std::string message;
    };
    // One mistake must give one error, with nothing following from it. After "q: two?" the first
    // question is still pending and compiles with its answer, so no second message appears.
    const std::vector<Case> cases = {
        {"A: NORTH\n", 1, "must follow its 'Q:'"},
        {"Q: One?\nA: X\n\nA: Y\n", 4, "must follow its 'Q:'"},
        {"Q: One?\n\nQ: Two?\nA: X\n", 1, "no 'A:' line"},
        {"Q: One?\nA: 1\nA: 2\nA: 3\nA: 4\nA: 5\n", 6, "at most 4 answers"},
        {"Q: One?\nA: X\nq: two?\n", 3, "expected a 'Q:' or 'A:' line"},
        {"Q: One?\nA: X\n  A: Y\n", 3, "expected a 'Q:' or 'A:' line"},
        {"Q: One?\nA: " + std::string(65, 'X') + "\n", 2, "answer field holds 64"},
        {"Q: " + std::string(200, 'W') + "\nA: X\n", 1, "no blank in the first 81"},
        {"Q: One\tTwo?\nA: X\n", 1, "U+0009"},
        {"Q: One?\nA: CAF\xC3\n", 2, "not valid UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const ParsedSource parsed = parseSource(c.source);
        ASSERT_EQ(parsed.errors.size(), 1u);
        EXPECT_EQ(parsed.errors[0].line, c.line);
        EXPECT_THAT(parsed.errors[0].message, HasSubstr(c.message));
    }
}

TEST(Decompile, WritesSourceThatParsesBackToTheSameRecords) {
    // The second record has a word running across the row end. The third has 30 letters and then
    // blanks into the second row, which would lay out on one row if they were trimmed. The fourth
    // is blank throughout and still needs one "A:" line to parse.
    std::vector<QuestionRecord> records = {
        record("Which way is up?", {"NORTH", "", "III", ""}),
        record(std::string(80, 'A') + "CROSSING",
               {" LEADING", "north", "RED  SEA", "\x82\x01\xFF"}),
        record(std::string(30, 'B') + std::string(50, ' ') + "  TWO", {"", "", "", "LAST"}),
        record("", {"", "", "", ""}),
    };
    // A full field has no blanks at its end to trim, so all 64 characters must come back.
    records[1].answers[3] = std::string(64, 'W');  // no blank at all
    const Decompiled source = decompile(records);
    ASSERT_EQ(source.errors.size(), 0u);
    const ParsedSource parsed = parseSource(source.text);
    ASSERT_EQ(parsed.errors.size(), 0u);
    ASSERT_EQ(parsed.questions.size(), records.size());
    for (std::size_t n = 0; n < records.size(); ++n) {
        EXPECT_EQ(parsed.questions[n].record.questionText, records[n].questionText) << n;
        EXPECT_EQ(parsed.questions[n].record.answers, records[n].answers) << n;
    }
    // The blank second answer is written to hold its place, and the blank fourth one is left out.
    EXPECT_THAT(source.text, HasSubstr("\nQ: Which way is up?\nA: NORTH\nA:\nA: III\n\n"));
}

TEST(Decompile, RefusesByteZeroItCannotWrite) {
    std::vector<QuestionRecord> records = {record("ONE?", {"X", "", "", ""}), QuestionRecord{}};
    const Decompiled source = decompile(records);
    // Each field with a byte 0 gives its own error, the question's before those of its answers, so
    // the second record alone gives at least two.
    ASSERT_GE(source.errors.size(), 2u);
    EXPECT_THAT(source.errors[0], HasSubstr("record 2: the question holds byte 0"));
    EXPECT_THAT(source.errors[1], HasSubstr("record 2: answer 1 holds byte 0"));
}

}  // namespace
}  // namespace lumavorn::banktool
