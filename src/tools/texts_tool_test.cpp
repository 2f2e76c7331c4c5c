// The quiz's own texts (quiz.txt) through the tool's commands: check names
// every fault, build, import and publish carry the texts folded to the
// game's characters, decompile hands them back.
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bank/author_texts.h"
#include "support/bank_folder.h"
#include "support/tool_run.h"
#include "tools/bank_publish.h"
#include "tools/bank_tool.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;
using ::lumavorn::testing::BankFolder;
using ::lumavorn::testing::numberedQuestions;
using ::testing::HasSubstr;
using ::testing::Not;

// Two questions, so tests that print a summary expect "2 questions", and the texts that set a
// count say 2. Both entries are valid, which leaves the texts as the sole cause of a refusal.
const std::string kSource =
    "Q: Which city is the capital of France?\n"
    "A: PARIS\n"
    "\n"
    "Q: Which city is the capital of Italy?\n"
    "A: ROME\n";

// The same two questions as kSource in the form import takes: a row for each, the question and
// then its answer after a comma, with no heading row.
const std::string kTable =
    "Which city is the capital of France?,PARIS\n"
    "Which city is the capital of Italy?,ROME\n";

// The UTF-8 bytes of U+20AC, escaped so that the encoding of this source does not matter. They are
// three bytes but one character, and the folder turns them into the three letters EUR.
const std::string kEuro = "\xE2\x82\xAC";

// Texts that fit, with a character code page 437 lacks (the euro sign).
const std::string kTexts =
    "# our class quiz\n"
    "banner: WORLD CAPITALS\n"
    "signature: Ms Lima, 5 " +
    kEuro +
    " a go\n"
    "count: 2\n";

// Credits of 100 words: more lines than rows 3 to 9 hold.
std::string longCredits() {
    // The words word0 to word99 have 10 x 5 + 90 x 6 = 590 letters. Even without the spaces
    // between them they would need nine lines of 68, and the credits screen holds seven, so the
    // test need not know how the parser breaks lines.
    std::string credits = "credits:";
    for (int k = 0; k < 100; ++k) credits += " word" + std::to_string(k);
    return credits + "\n";
}

// An unknown key on each of 1000 lines.
std::string manyFaults() {
    // Counting from 1 puts the key kN on line N, so a message can be matched to its line. The keys
    // must differ: lines that share a key are read as one group and would count as one fault.
    std::string texts;
    for (int k = 1; k <= 1000; ++k) texts += "k" + std::to_string(k) + ": v\n";
    return texts;
}

// Reads the file back with the game's own parser, so a test sees what the game would. Binary mode
// keeps the bytes as written. The extra parentheses around the first iterator keep the compiler
// from taking the line as a function declaration. A file that does not open reads as empty text,
// which the checks on the parsed fields must then notice.
ParsedAuthorTexts parsedFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseAuthorTexts(text);
}

// A source with its texts beside it.
struct SourceWithTexts {
    // The member `folder` is built before this body runs, so both files can be written into it
    // here. The second must be called quiz.txt, the name the tool looks for beside a source when
    // no --texts is given.
    explicit SourceWithTexts(const std::string& texts) {
        folder.writeFile("questions.txt", kSource);
        folder.writeFile("quiz.txt", texts);
    }
    std::string source() const { return (folder / "questions.txt").string(); }
    BankFolder folder;
};

// The texts stand beside a source here, so a character to be folded is a warning and the status
// stays 0, while any error makes it 1.
TEST(TextsCheck, NamesEachFaultAtItsLineInTheAuthorsWords) {
    struct Case {
        std::string name;
        std::string texts;
        int status;
        // Parts of the output, looked for one by one. The credits message is split in two so that
        // the number of lines it names stays open.
        std::vector<std::string> says;
    };
    const std::vector<Case> cases = {
        {"an unknown key", "colour: red\n", 1, {"quiz.txt:1: error: unknown key 'colour'"}},
        {"a banner word too long",
         "banner: WORLD " + std::string(34, 'X') + "\n",
         1,
         {"quiz.txt:1: error: banner word 2 is 34 characters; the title holds at most 30"}},
        {"a name too long",
         "\nfirst name: " + std::string(31, 'x') + "\n",
         1,
         {"quiz.txt:2: error: the first name is 31 characters; the screen holds 30"}},
        {"credits longer than their screen",
         "# the credits\n" + longCredits(),
         1,
         {"quiz.txt:2: error: the credits take ",
          "lines of at most 68 characters; its screen "
          "holds 7"}},
        {"a count out of range",
         "count: 20000\n",
         1,
         {"quiz.txt:1: error: the count must be a whole number from 1 to 16383"}},
        {"a character the code page lacks, which build folds",
         "signature: Ms " + kEuro + "\n",
         0,
         {"quiz.txt:1: warning: '" + kEuro +
          "' is not a character of code page 437: it is written 'EUR'"}},
        {"a fold said once for its line",
         "signature: " + kEuro + kEuro + " and " + kEuro + "\n",
         0,
         {"quiz.txt:1: warning: '" + kEuro +
              "' is not a character of code page 437: it is "
              "written 'EUR' (3 times)\n",
          "\n2 questions, 0 errors, 1 warning"}},
        {"more faults than an author mends at once",
         manyFaults(),
         1,
         {"quiz.txt:100: error: unknown key 'k100'\n",
          "quiz.txt:101: error: and more faults from here on: mend those above first\n",
          "\n2 questions, 101 errors"}},
        {"a file larger than the game reads",
         std::string(kLargestTexts + 1, '#'),
         1,
         {"quiz.txt: error: the file is 1048577 bytes; the game reads no texts file over 1 MiB"}},
        {"every fault of the file, not only the first",
         "colour: red\n"
         "banner: WORLD " +
             std::string(34, 'X') + "\n" + longCredits() + "  and a line that goes on\n" +
             "signature: fine\ncount: 0\ncredits: a second paragraph\n",
         1,
         {"quiz.txt:1: error: unknown key", "quiz.txt:2: error: banner word 2",
          "quiz.txt:3: error: the credits take", "quiz.txt:6: error: the count must be",
          "2 questions, 4 errors"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SourceWithTexts quiz(c.texts);
        const ToolRun result = run({"check", quiz.source()});
        // Both streams are printed on a mismatch, since check puts its findings on `out` while a
        // refusal of the command itself may stand on `err`.
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        for (const std::string& said : c.says) EXPECT_THAT(result.out, HasSubstr(said));
    }
}

TEST(TextsCheck, InABankFolderTheTextsAreCheckedAsTheGameReadsThem) {
    BankFolder bank(numberedQuestions(3));
    bank.writeFile("quiz.txt", "banner: WORLD CAPITALS\ncount: 3\n");
    ToolRun result = run({"check", bank.path().string()});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_THAT(result.out, HasSubstr("0 errors"));

    // The game refuses a character code page 437 lacks: no fold saves it here.
    bank.writeFile("quiz.txt", "signature: Ms " + kEuro + "\n");
    // The signature is the one that passed with a warning beside a source. The path is now a bank
    // folder, so foldFinding takes its other branch and the same fold is an error with status 1.
    result = run({"check", bank.path().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr("quiz.txt:1: error: '" + kEuro +
                                      "' is not a character of code page 437: the game refuses"));

    // The file has to go first, as a folder cannot be made under a name already taken. A folder in
    // its place is not the same as having no texts: the read fails and check counts that as an
    // error.
    fs::remove(bank / "quiz.txt");
    fs::create_directory(bank / "quiz.txt");
    result = run({"check", bank.path().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.out, HasSubstr("quiz.txt: a folder, not a regular file"));
}

TEST(TextsBuild, RefusesTextsThatDoNotFitAndWritesNothing) {
    SourceWithTexts quiz("banner: WORLD " + std::string(34, 'X') + "\n");
    BankFolder out;
    const ToolRun result = run({"build", quiz.source(), out.path().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("quiz.txt:1: error: banner word 2 is 34 characters"));
    EXPECT_THAT(result.err, HasSubstr("nothing written"));
    // Neither file may be there: a bank written before its texts were judged would be left behind
    // without them.
    EXPECT_FALSE(fs::exists(out / "vorn1.dat"));
    EXPECT_FALSE(fs::exists(out / "quiz.txt"));
}

TEST(TextsBuild, WritesTheTextsFoldedIntoTheBankForTheGame) {
    struct Case {
        std::string name;
        bool named;  // --texts FILE, or quiz.txt beside the source
    };
    // In the second round the texts are in class.txt and no quiz.txt stands beside the source, so
    // they can reach the bank through the option alone.
    for (const Case& c : std::vector<Case>{{"beside the source", false}, {"--texts", true}}) {
        SCOPED_TRACE(c.name);
        BankFolder work;
        work.writeFile("questions.txt", kSource);
        work.writeFile(c.named ? "class.txt" : "quiz.txt", kTexts);
        // A folder apart from the source, so the quiz.txt to be written is never the one that was
        // read; that clash has its own test below.
        const fs::path out = work / "bank";
        fs::create_directory(out);
        std::vector<std::string> args = {"build", (work / "questions.txt").string(), out.string()};
        if (c.named) args.insert(args.end(), {"--texts", (work / "class.txt").string()});
        const ToolRun result = run(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_THAT(result.err, HasSubstr("warning: '" + kEuro + "'"));
        EXPECT_THAT(result.out,
                    HasSubstr("wrote the quiz's texts to " + (out / "quiz.txt").string()));
        const ParsedAuthorTexts played = parsedFile(out / "quiz.txt");
        ASSERT_FALSE(played.error) << played.error->line << ": " << played.error->message;
        EXPECT_EQ(played.texts.signature, "Ms Lima, 5 EUR a go");
        EXPECT_EQ(played.texts.banner, (std::array<std::string, 2>{"WORLD", "CAPITALS"}));
        EXPECT_EQ(played.texts.count, 2);
        // Checked as a bank, where a character left unfolded would be an error and not a warning.
        EXPECT_EQ(run({"check", out.string()}).status, 0);
    }
}

TEST(TextsBuild, WithoutTextsNothingChangesAndTextsInPlaceAreNotOverwritten) {
    BankFolder plain;
    plain.writeFile("questions.txt", kSource);
    // Without a second path, build writes into the folder of the source.
    ToolRun result = run({"build", (plain / "questions.txt").string()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_FALSE(fs::exists(plain / "quiz.txt"));
    EXPECT_THAT(result.out, Not(HasSubstr("texts")));

    // Built into its own folder, quiz.txt is the texts read: left as it is
    // when it is already in the game's characters, refused when folding
    // would change it.
    SourceWithTexts fits("banner: WORLD CAPITALS\n");
    // Folding leaves these texts equal to what was read, so textsTargetRefused lets them pass and
    // writeTexts returns without touching the file.
    result = run({"build", fits.source()});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(fits.folder.readFile("quiz.txt"), "banner: WORLD CAPITALS\n");

    SourceWithTexts folds(kTexts);
    result = run({"build", folds.source()});
    // The status is 2, for a place refused, and not 1: the texts themselves have no more than a
    // warning. The refusal must come before the bank is written, hence no vorn1.dat.
    EXPECT_EQ(result.status, 2);
    EXPECT_THAT(result.err, HasSubstr("folding changes it"));
    EXPECT_FALSE(fs::exists(folds.folder / "vorn1.dat"));
    EXPECT_EQ(folds.folder.readFile("quiz.txt"), kTexts);
}

TEST(TextsDecompile, WritesTheBanksTextsWhereAskedAndTheSourceAsEver) {
    BankFolder bank(numberedQuestions(2));
    const ToolRun plain = run({"decompile", bank.path().string()});
    ASSERT_EQ(plain.status, 0) << plain.err;

    const std::string texts = "banner: WORLD CAPITALS\ncount: 2\n";
    bank.writeFile("quiz.txt", texts);
    const ToolRun told = run({"decompile", bank.path().string()});
    EXPECT_EQ(told.status, 0);
    EXPECT_EQ(told.out, plain.out);
    // The hint goes to `err`, because `out` is the source itself and may be sent on into a file.
    EXPECT_THAT(told.err, HasSubstr("--texts FILE writes a copy"));

    BankFolder work;
    const ToolRun written =
        run({"decompile", bank.path().string(), "--texts", (work / "quiz.txt").string()});
    EXPECT_EQ(written.status, 0) << written.err;
    EXPECT_EQ(written.out, plain.out);
    EXPECT_EQ(work.readFile("quiz.txt"), texts);

    // The target is a file of the bank being read, so it is refused with status 2.
    const ToolRun over =
        run({"decompile", bank.path().string(), "--texts", (bank / "vorn1.dat").string()});
    EXPECT_EQ(over.status, 2);
    EXPECT_EQ(bank.readFile("quiz.txt"), texts);
}

TEST(TextsImport, TextsOptionWritesThemFoldedBesideTheSource) {
    BankFolder work;
    work.writeFile("capitals.csv", kTable);
    work.writeFile("class.txt", kTexts);
    // The source lies in a folder of its own, so the texts must land in quiz/quiz.txt, beside the
    // source, and not next to class.txt or the table.
    const fs::path source = work / "quiz" / "questions.txt";
    fs::create_directory(work / "quiz");
    const ToolRun result = run({"import", "--texts", (work / "class.txt").string(),
                                (work / "capitals.csv").string(), source.string()});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::exists(source));
    const ParsedAuthorTexts parsed = parsedFile(work / "quiz" / "quiz.txt");
    ASSERT_FALSE(parsed.error) << parsed.error->message;
    EXPECT_EQ(parsed.texts.signature, "Ms Lima, 5 EUR a go");
    // This build reads quiz.txt and writes to the same folder. It passes because import has
    // already folded the texts; with the euro sign still in them it would be refused with status
    // 2.
    EXPECT_EQ(run({"build", source.string()}).status, 0);
}

TEST(TextsImport, TextsThatDoNotFitOrHaveNoSourceToStandBesideAreRefused) {
    BankFolder work;
    work.writeFile("capitals.csv", kTable);
    work.writeFile("long.txt", "surname: " + std::string(31, 'x') + "\n");
    work.writeFile("fits.txt", "count: 2\n");
    const std::string table = (work / "capitals.csv").string();
    const std::string source = (work / "questions.txt").string();
    struct Case {
        std::string name;
        std::vector<std::string> args;
        int status;
        std::string says;
    };
    // Status 1 is for texts that do not fit, 2 for a wrong command line, an unread file or a
    // refused place. The case without a SOURCE names texts that are also too long, so its 2 shows
    // that the arguments are judged first. The last case uses texts that fit, so nothing but the
    // name of the source can refuse it.
    const std::vector<Case> cases = {
        {"texts that do not fit",
         {"import", "--texts", (work / "long.txt").string(), table, source},
         1,
         "long.txt:1: error: the surname is 31 characters"},
        {"no SOURCE",
         {"import", "--texts", (work / "long.txt").string(), table},
         2,
         "name a SOURCE file"},
        {"texts missing",
         {"import", "--texts", (work / "none.txt").string(), table, source},
         2,
         "none.txt"},
        {"--texts without a file", {"import", table, source, "--texts"}, 2, "--texts needs a file"},
        {"a source named quiz.txt",
         {"import", "--texts", (work / "fits.txt").string(), table, (work / "quiz.txt").string()},
         2,
         "name the source otherwise"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun result = run(c.args);
        EXPECT_EQ(result.status, c.status);
        EXPECT_THAT(result.err, HasSubstr(c.says));
        // The cases share one folder, so a case that wrote a file would fail here and make those
        // after it fail too.
        EXPECT_FALSE(fs::exists(source));
        EXPECT_FALSE(fs::exists(work / "quiz.txt"));
    }
}

TEST(TextsUsage, TheTextsOptionIsNamedInEachCommandsWords) {
    SourceWithTexts quiz("count: 2\n");
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // In the fourth case the option takes the source as its value, which leaves check without a
    // path to work on. The last case has a well-formed command, but its texts file does not exist.
    const std::vector<Case> cases = {
        {{"build", quiz.source(), "--texts"}, "lumavorn-bank build: --texts needs a value"},
        {{"check", quiz.source(), "--texts"}, "lumavorn-bank check: --texts needs a value"},
        {{"decompile", quiz.folder.path().string(), "--texts"},
         "lumavorn-bank decompile: --texts needs a value"},
        {{"check", "--texts", quiz.source()}, "check: wrong number of arguments"},
        {{"build", quiz.source(), "--texts", (quiz.folder / "none.txt").string()},
         "none.txt: No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args.back());
        const ToolRun result = run(c.args);
        EXPECT_NE(result.status, 0);
        // The two streams are joined, as the commands do not all report on the same one.
        EXPECT_THAT(result.err + result.out, HasSubstr(c.says));
        EXPECT_FALSE(fs::exists(quiz.folder / "vorn1.dat"));
    }
}

// The smallest page publish can fill: a title element and a quiz block, which opens with the
// tool's own marker. The old title stands in both places, so a test can tell whether both were
// replaced.
const std::string kPage =
    "<!DOCTYPE html>\n<html><head><title>Luma Vorn Trivia</title></head><body>\n" +
    std::string(kQuizBlockStart) + R"({"title":"Luma Vorn Trivia","bank":["","",""]})" +
    "</script>\n</body></html>\n";

TEST(TextsPublish, ThePageCarriesTheTextsAndTakesTheBannerAsItsTitle) {
    struct Case {
        std::string name;
        std::string texts;  // beside the bank; none when empty
        std::vector<std::string> options;
        std::string title;
    };
    // The title is taken from --title first, then from the banner, and last from the name of the
    // bank folder, here "capitals". Texts without a banner leave the title alone but are still
    // carried in the page.
    const std::vector<Case> cases = {
        {"the banner", "banner: WORLD CAPITALS\ncount: 2\n", {}, "WORLD CAPITALS"},
        {"--title over the banner",
         "banner: WORLD CAPITALS\n",
         {"--title", "Our quiz"},
         "Our quiz"},
        {"texts without a banner", "count: 2\n", {}, "capitals"},
        {"no texts", "", {}, "capitals"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder work;
        work.writeFile("lumavorn.html", kPage);
        const fs::path bank = work / "capitals";
        fs::create_directory(bank);
        work.writeFile("questions.txt", kSource);
        ASSERT_EQ(run({"build", (work / "questions.txt").string(), bank.string()}).status, 0);
        if (!c.texts.empty()) {
            // Written into the finished bank, past the folding that build does, so these texts
            // must already be in the game's characters. The unnamed stream closes at the end of
            // the statement, so the file is complete before publish reads it.
            std::ofstream(bank / "quiz.txt", std::ios::binary) << c.texts;
        }
        // "-o -" sends the page to standard output, where `result.out` can be searched.
        std::vector<std::string> args = {
            "publish", bank.string(), "-o", "-", "--page", (work / "lumavorn.html").string()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun result = run(args);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_THAT(result.out, HasSubstr("<title>" + c.title + "</title>"));
        EXPECT_THAT(result.out, HasSubstr("{\"title\":\"" + c.title + "\""));
        // Without texts the block must have no "texts" member at all, not an empty one.
        if (c.texts.empty()) {
            EXPECT_THAT(result.out, Not(HasSubstr("\"texts\"")));
        } else {
            // The texts go in whole as one JSON string, line breaks escaped, and the closing brace
            // in the pattern pins them as the last member of the block.
            EXPECT_THAT(result.out, HasSubstr(",\"texts\":" + jsonString(c.texts) + "}"));
        }
    }
}

TEST(TextsPublish, TextsThatDoNotFitArePublishedNowhere) {
    BankFolder work;
    work.writeFile("lumavorn.html", kPage);
    work.writeFile("questions.txt", kSource);
    work.writeFile("quiz.txt", "count: 0\n");
    // Publishing straight from a source takes the quiz.txt beside it. A count of 0 lies below the
    // least allowed, 1, so the command must stop with status 1 before it creates the page.
    const ToolRun result =
        run({"publish", (work / "questions.txt").string(), "-o", (work / "out.html").string(),
             "--page", (work / "lumavorn.html").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, HasSubstr("quiz.txt:1: error: the count must be"));
    EXPECT_FALSE(fs::exists(work / "out.html"));
}

}  // namespace
}  // namespace lumavorn::banktool
