#include "tools/bank_tool.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/bank_folder.h"
#include "support/tool_run.h"
#include "tools/bank_source.h"

namespace lumavorn::banktool {

using ::lumavorn::testing::BankFolder;
namespace {

namespace fs = std::filesystem;
using ::testing::EndsWith;
using ::testing::HasSubstr;

const std::string kSource =
    "# two questions\n"
    "Q: Which way is up?\n"
    "A: NORTH\n"
    "A: UP\n"
    "\n"
    "Q: " +
    std::string(79, 'L') +
    " END OF THE LONG QUESTION\n"
    "A: RED  SEA\n"
    "A:\n"
    "A: 3\n";

// Looks at the folder's direct entries and does not descend, so a test that also builds into a
// subfolder has to call it once more for that one.
std::vector<std::string> leftoverTemporaries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
}

// Google Test makes a new fixture object for each TEST_F, so the folder member is constructed
// afresh and no test depends on the order in which the others run.
class BankTool : public ::testing::Test {
  protected:
    std::string path(std::string_view name) const { return (folder / name).string(); }
    // Each old file contains its own name, so a comparison would also show one file's content
    // ending up under another's name.
    void writeOldBank() const {
        for (std::string_view name : {"vorn1.dat", "vorn2.dat", "vorn3.dat"}) {
            folder.writeFile(name, "old " + std::string(name));
        }
    }
    void expectOldBank() const {
        for (std::string_view name : {"vorn1.dat", "vorn2.dat"}) {
            EXPECT_EQ(folder.readFile(name), "old " + std::string(name));
        }
        EXPECT_THAT(leftoverTemporaries(folder.path()), ::testing::IsEmpty());
    }

    BankFolder folder;
};

TEST_F(BankTool, BuildWritesTheRecordsByteForByte) {
    folder.writeFile("questions.txt", kSource);
    const ToolRun result = run({"build", path("questions.txt")});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out, HasSubstr("wrote 2 questions"));

    // A question record is 128 bytes. The second one adds up as 79 letters, 1 blank and a 48-byte
    // rest: 79 + 1 + 48 = 128.
    EXPECT_EQ(folder.readFile("vorn1.dat"), padded("Which way is up?", 128) + std::string(79, 'L') +
                                                " " + padded("END OF THE LONG QUESTION", 48));
    // Each question takes two 64-byte answer fields in this file, slots 1 and 2. Question 2 leaves
    // slot 2 empty, and it is still written as 64 blanks so that the next record would start at a
    // multiple of 128.
    EXPECT_EQ(folder.readFile("vorn2.dat"),
              padded("NORTH", 64) + padded("UP", 64) + padded("RED  SEA", 64) + padded("", 64));
    // Slots 3 and 4 go here. Question 1 has just two answers, so its whole record is blank; the 3
    // of question 2 comes first in the second record because the empty 'A:' before it used up slot
    // 2.
    EXPECT_EQ(folder.readFile("vorn3.dat"),
              padded("", 64) + padded("", 64) + padded("3", 64) + padded("", 64));
    // The keyword struct is needed, because the function stat hides the type of the same name.
    struct stat info {};
    ASSERT_EQ(::stat(path("vorn1.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0444, 0444u);  // readable by the players, whoever they are
}

TEST_F(BankTool, BuildReplacesTheOldFilesWholeAndLeavesNoTemporaries) {
    folder.writeFile("questions.txt", kSource);
    writeOldBank();
    // A reader holding the old file keeps seeing it whole: the new file is
    // a different file renamed into place, not the old one rewritten.
    fs::create_hard_link(folder / "vorn1.dat", folder / "held-by-a-reader");
    // The target folder has to exist before the build: naming a missing one is an error with
    // status 2, as BadUsageAndMissingFilesAreTrouble checks.
    fs::create_directory(folder / "out");

    // The first build names its target folder, the second leaves it out and so writes beside the
    // source. Running both lets the replaced files be compared with files written where none stood
    // before.
    ASSERT_EQ(run({"build", path("questions.txt"), path("out")}).status, 0);
    ASSERT_EQ(run({"build", path("questions.txt")}).status, 0);

    // A hard link shares the old file's data. Had build opened vorn1.dat and written over it, this
    // name would show the new bytes too.
    EXPECT_EQ(folder.readFile("held-by-a-reader"), "old vorn1.dat");
    EXPECT_EQ(folder.readFile("vorn1.dat"), folder.readFile("out/vorn1.dat"));
    // Two questions of 128 bytes each. The size rules out that the comparison above held merely
    // because both files were empty or cut short.
    EXPECT_EQ(folder.readFile("vorn1.dat").size(), 256u);
    EXPECT_THAT(leftoverTemporaries(folder.path()), ::testing::IsEmpty());
    EXPECT_THAT(leftoverTemporaries(folder / "out"), ::testing::IsEmpty());
}

// Covers failures at different stages: a line that cannot be parsed, an answer refused by lint, a
// repeated question, and a target on disk that cannot be replaced. The first three are findings in
// the source and give status 1; the last is an I/O problem and gives 2.
TEST_F(BankTool, AFailedBuildLeavesTheOldFiles) {
    struct Case {
        std::string name;
        std::string source;
        bool thirdFileIsAFolder;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"a source error", "Q: Which way?\nA: NORTH\nB: oops\n", false, 1,
         "questions.txt:3: error: expected"},
        {"a lint error", "Q: Which way?\nA: north\n", false, 1,
         "questions.txt:2: error: answer 'north' has lower-case"},
        {"a duplicate question", "Q: Up?\nA: N\n\nQ: UP?\nA: S\n", false, 1,
         "questions.txt:4: error: repeats question 1"},
        {"a target that cannot be replaced", kSource, true, 2, "vorn3.dat: not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder of its own for each case keeps the directory made for the last one, or files
        // from a build that wrongly went through, out of the other cases.
        BankFolder own;
        own.writeFile("questions.txt", c.source);
        for (std::string_view name : {"vorn1.dat", "vorn2.dat"}) own.writeFile(name, "old");
        // A directory under the name of the third file blocks the last replacement. Since the
        // first two files must still read 'old' afterwards, build has to find this out before it
        // renames anything into place.
        if (c.thirdFileIsAFolder) fs::create_directory(own / "vorn3.dat");

        const ToolRun result = run({"build", (own / "questions.txt").string()});
        EXPECT_EQ(result.status, c.status);
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_THAT(result.err, HasSubstr("nothing written"));
        EXPECT_EQ(own.readFile("vorn1.dat"), "old");
        EXPECT_EQ(own.readFile("vorn2.dat"), "old");
        EXPECT_THAT(leftoverTemporaries(own.path()), ::testing::IsEmpty());
    }
}

// Feeds check raw record files that build would not write, such as a cut record or a lower-case
// answer. Its findings are expected on standard output, whereas build reports on standard error.
TEST_F(BankTool, CheckReportsEachProblemWithItsPlace) {
    struct Case {
        std::string name;
        std::array<std::string, 3> files;  // empty: leave the file out
        int status;
        std::vector<std::string> messages;
    };
    const std::string q = padded("WHO?", 128);
    const std::string q2 = padded("WHERE?", 128);
    // One whole record of an answer file: two fields of 64 bytes. Writing it twice gives the two
    // records that match the two questions q + q2.
    const std::string answers = padded("NORTH", 64) + padded("", 64);
    // The record counts carry the cases: q + q2 is 256 bytes, so one appended X makes 257 and
    // leaves a partial third record. A stored 'north' is an error since typed text is put into
    // capitals before it is compared and could not equal it. A double blank is just a warning, so
    // that case ends with status 0.
    const std::vector<Case> cases = {
        {"clean", {q + q2, answers + answers, answers + answers}, 0, {"2 questions, 0 errors"}},
        {"short answer file",
         {q + q2, answers, answers + answers},
         1,
         {"vorn2.dat has 1 records but vorn1.dat has 2"}},
        {"partial record",
         {q + q2 + "X", answers + answers, answers + answers},
         1,
         {"vorn1.dat ends in a partial record"}},
        {"missing file", {q, answers, ""}, 1, {"vorn3.dat is missing"}},
        {"never matched",
         {q, padded("NORTH", 64) + padded("north", 64), answers},
         1,
         {"vorn2.dat: record 1 answer 2: error: answer 'north' has lower-case"}},
        {"warnings only",
         {q, padded("RED  SEA", 64) + padded("", 64), answers},
         0,
         {"vorn2.dat: record 1 answer 1: warning: answer 'RED  SEA' has a double blank",
          "1 question, 0 errors, 1 warning"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder bank;
        for (std::size_t k = 0; k < 3; ++k) {
            // The index runs from 0 while the file names start at 1. An empty string means that no
            // file is created at all, which is what brings up the 'is missing' message rather than
            // one about record counts.
            if (!c.files[k].empty())
                bank.writeFile("vorn" + std::to_string(k + 1) + ".dat", c.files[k]);
        }
        const ToolRun result = run({"check", bank.path().string()});
        EXPECT_EQ(result.status, c.status) << result.out << result.err;
        for (const std::string& message : c.messages) EXPECT_THAT(result.out, HasSubstr(message));
    }
}

TEST_F(BankTool, CheckReadsSourcesToo) {
    folder.writeFile("good.txt", kSource);
    // The first blank after the colon separates it from the text and the second belongs to the
    // answer, so 'A:  UP' stores ' UP'. That is an error, because a typed answer with a leading
    // blank is rejected unread.
    folder.writeFile("bad.txt", "Q: Which way is up?\nA: NORTH\nA:  UP\n");
    const ToolRun good = run({"check", path("good.txt")});
    const ToolRun bad = run({"check", path("bad.txt")});
    EXPECT_EQ(good.status, 0);
    EXPECT_THAT(good.out, HasSubstr("good.txt:7: warning: answer 'RED  SEA' has a double blank"));
    EXPECT_EQ(bad.status, 1);
    EXPECT_THAT(bad.out, HasSubstr("bad.txt:3: error: answer ' UP' begins with a blank"));
}

TEST_F(BankTool, ShowLaysTheQuestionOutInScreenRows) {
    folder.writeFile("questions.txt", kSource);
    const ToolRun result = run({"show", path("questions.txt"), "2"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string rule = "+" + std::string(80, '-') + "+\n";
    // The 128 bytes are shown in rows of 80. Row 1 is 79 letters and the blank that follows them,
    // row 2 holds the remaining 48 bytes, and padding them to 80 keeps the right-hand border in
    // line.
    EXPECT_THAT(result.out, HasSubstr(rule + "|" + std::string(79, 'L') + " |\n|" +
                                      padded("END OF THE LONG QUESTION", 80) + "|\n" + rule));
    EXPECT_THAT(result.out, HasSubstr("|" + padded("RED  SEA", 80) + "|\n"));
    // 'RED' is accepted as a short form because bytes 4 and 5 of 'RED  SEA' are both blanks, so a
    // typed 3-byte answer is held against the first 3 bytes alone.
    EXPECT_THAT(result.out, HasSubstr("answer 1: accepts 'RED' 'RED  SEA'\n"));
    EXPECT_THAT(result.out, HasSubstr("answer 2: empty\n"));
}

// The expected texts spell out the matching rule. For N typed bytes, a field whose bytes N+1 and
// N+2 are both blanks is compared over its first N bytes; otherwise the whole 64-byte field
// counts. A typed 'north' has N = 5, and bytes 6 and 7 of the NORTH field are blanks, so it
// matches. With 'NORT', N = 4 and byte 5 is H, so the whole field is compared and differs.
TEST_F(BankTool, TryJudgesWithTheGameRules) {
    folder.writeFile("questions.txt", kSource);
    struct Case {
        // Kept as text because it is passed on as a command-line argument.
        std::string question;
        std::string answer;
        int status;
        std::vector<std::string> fragments;
    };
    // 'NORTH' with 58 blanks is 63 bytes long, so byte N+2 would be byte 65, beyond the field; the
    // whole field is compared and the answer is wrong. A leading blank or an empty answer is
    // turned down before any field is looked at. 'RED SEA' fails against 'RED  SEA' for want of
    // the second blank, and 'three' does not match a stored '3'.
    const std::vector<Case> cases = {
        {"1",
         "north",
         0,
         {"Correct: typed 'north' is compared as 'NORTH' (5 bytes)",
          "answer 1: its first 5 bytes 'NORTH': matches",
          "answer 2: its first 5 bytes 'UP   ': differs"}},
        {"1",
         "NORT",
         1,
         {"Wrong: typed 'NORT'",
          "answer 1: the whole field 'NORTH' + 59 blanks (bytes 5 and 6 are not "
          "both blanks): differs"}},
        {"1", "NORTH" + std::string(58, ' '), 1, {"compared with all 64"}},
        {"1", " NORTH", 1, {"Wrong: ' NORTH' is rejected unread"}},
        {"1", "", 1, {"rejected unread"}},
        {"2", "red", 0, {"answer 1: its first 3 bytes 'RED': matches"}},
        {"2", "RED SEA", 1, {"Wrong:"}},
        {"2", "three", 1, {"Wrong:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The status carries the verdict, 0 for a correct answer and 1 for a wrong one, so a
        // script can use try without reading the text.
        const ToolRun result = run({"try", path("questions.txt"), c.question, c.answer});
        EXPECT_EQ(result.status, c.status);
        for (const std::string& fragment : c.fragments) {
            EXPECT_THAT(result.out, HasSubstr(fragment));
        }
    }
}

TEST_F(BankTool, BadUsageAndMissingFilesAreTrouble) {
    folder.writeFile("questions.txt", kSource);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"bake", path("questions.txt")},
        {"build"},
        {"try", path("questions.txt"), "1"},
        {"show", path("questions.txt"), "3"},
        {"show", path("questions.txt"), "0"},
        {"show", path("questions.txt"), "1x"},
        {"check", path("no-such-file.txt")},
        {"build", path("questions.txt"), path("no-such-folder")},
        {"decompile", path("questions.txt")},
        {"try", path("questions.txt"), "1", "\xE2\x82\xAC"},
    };
    for (const std::vector<std::string>& args : cases) {
        const ToolRun result = run(args);
        // The first case has no arguments at all, so args[0] may be read for the label only after
        // the empty check.
        EXPECT_EQ(result.status, 2) << (args.empty() ? "" : args[0]) << ": " << result.out;
        EXPECT_NE(result.err, "");
    }
    // Asking for help is not a usage error, which keeps it apart from the empty command line
    // above.
    EXPECT_EQ(run({"help"}).status, 0);
}

TEST_F(BankTool, BuildDecompileBuildGivesTheSameFiles) {
    // Characters beyond ASCII, a short form, an empty slot between answers,
    // and a question whose second row starts with a blank.
    const std::string source = kSource +
                               "\n"
                               "Q: Caf\xC3\xA9 " +
                               std::string(74, 'X') +
                               "   THE BREAK HAS BLANKS\n"
                               "A: III\n"
                               "A:\n"
                               "A: CAF\xC3\x89  AU LAIT\n";
    // build writes beside its source when no target is given, so two folders keep the two sets of
    // record files apart for the comparison at the end.
    fs::create_directory(folder / "first");
    fs::create_directory(folder / "second");
    folder.writeFile("first/questions.txt", source);
    ASSERT_EQ(run({"build", path("first/questions.txt")}).status, 0);

    const ToolRun decompiled = run({"decompile", path("first")});
    ASSERT_EQ(decompiled.status, 0) << decompiled.err;
    folder.writeFile("second/questions.txt", decompiled.out);
    const ToolRun rebuilt = run({"build", path("second/questions.txt")});
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err;

    for (std::string name : {"vorn1.dat", "vorn2.dat", "vorn3.dat"}) {
        EXPECT_EQ(folder.readFile("second/" + name), folder.readFile("first/" + name)) << name;
    }
    // Three questions of 128 bytes. Without this, a first build that lost the added question would
    // still pass, as the second would lose it too.
    EXPECT_EQ(folder.readFile("first/vorn1.dat").size(), 3u * 128);
}

TEST_F(BankTool, DecompileRefusesZeroBytes) {
    folder.writeFile("vorn1.dat", padded("WHO?", 128));
    folder.writeFile("vorn2.dat", "");
    const ToolRun result = run({"decompile", folder.path().string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, HasSubstr("record 1: answer 1 holds byte 0"));
}

// The program itself: arguments in, exit status out.
TEST(BankToolProgram, ExitStatusTellsTheOutcome) {
    // The build folder comes from the environment. Where it is not set the test is skipped, not
    // failed, so the other tests can run without the built program.
    const char* buildDir = std::getenv("LUMAVORN_BUILD_DIR");
    if (buildDir == nullptr) GTEST_SKIP() << "LUMAVORN_BUILD_DIR is not set";
    BankFolder folder;
    folder.writeFile("questions.txt", kSource);
    const std::string tool = (fs::path(buildDir) / "lumavorn-bank").string();
    const std::string source = (folder / "questions.txt").string();
    auto status = [&](const std::string& args) {
        // std::system hands back a wait status, not the exit status, so it has to be unpacked with
        // the macros below. The shell redirection throws the tool's output away, as just the
        // status matters here.
        const int raw = std::system((tool + " " + args + " >/dev/null 2>&1").c_str());
        // A program ended by a signal has no exit status. The -1 stands for that and equals none
        // of the expected values 0, 1 and 2.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    };
    EXPECT_EQ(status("try '" + source + "' 1 north"), 0);
    EXPECT_EQ(status("try '" + source + "' 1 south"), 1);
    EXPECT_EQ(status("frobnicate"), 2);
}

}  // namespace
}  // namespace lumavorn::banktool

namespace lumavorn::banktool {
namespace {

// The bank shipped in data/ must be exactly what its source builds, and clean.
TEST(ShippedBank, IsBuiltFromItsSourceAndPassesTheCheck) {
    const fs::path data = fs::path(LUMAVORN_SOURCE_DIR) / "data";
    // Both the source and a built file are needed for the comparison, so the test is skipped when
    // either one is missing.
    if (!fs::exists(data / "questions.txt") || !fs::exists(data / "vorn1.dat")) {
        GTEST_SKIP() << "no shipped bank in " << data;
    }
    BankFolder rebuilt;
    // Builds into a separate folder, so the shipped files are compared with the result and not
    // overwritten by it.
    ToolRun built = run({"build", (data / "questions.txt").string(), rebuilt.path().string()});
    ASSERT_EQ(built.status, 0) << built.err;
    for (std::string name : {"vorn1.dat", "vorn2.dat", "vorn3.dat"}) {
        std::ifstream in(data / name, std::ios::binary);
        // The braces matter: with parentheses this line would declare a function named bytes
        // instead of reading the file.
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        EXPECT_EQ(rebuilt.readFile(name), bytes)
            << name << " differs from what data/questions.txt builds";
    }
    const ToolRun checked = run({"check", data.string()});
    EXPECT_EQ(checked.status, 0) << checked.out;
    // The status alone would not do, because check returns 0 when it finds nothing worse than
    // warnings. The blank before the first 0 keeps a summary such as '10 errors, 0 warnings' from
    // matching.
    EXPECT_THAT(checked.out, ::testing::EndsWith(" 0 errors, 0 warnings\n")) << checked.out;
}

// The bank's own rule: a question names a person or a rank, never both
// ("Warden Kasolu"); a quoted episode title may hold a rank as a word.
TEST(ShippedBank, NoQuestionPairsARankWithAName) {
    const fs::path source = fs::path(LUMAVORN_SOURCE_DIR) / "data" / "questions.txt";
    if (!fs::exists(source)) GTEST_SKIP() << "no shipped bank source";
    std::ifstream in(source, std::ios::binary);
    const ParsedSource parsed = parseSource(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    // Stops here on a source that does not parse, since the loop would then look at whatever
    // questions were read and could pass without having seen the rest.
    ASSERT_TRUE(parsed.errors.empty());
    // Matches one quoted piece up to the next quotation mark, so two titles in a question are
    // taken out separately and the words between them stay under test.
    const std::regex quoted("\"[^\"]*\"");
    // Looks for a rank, one blank, then a capital followed by a small letter. 'Warden Kasolu'
    // matches; 'Warden of' does not, as its next word starts small. A rank followed by a word
    // written wholly in capitals passes as well.
    const std::regex rankAndName(
        "\\b(Cadet|Lamplighter|Reckoner|Warden|Tollmaster|Marshal|Bosun|Mender|Wickwright|"
        "Steersman|Listener|Custodian) [A-Z][a-z]");
    for (std::size_t i = 0; i < parsed.questions.size(); ++i) {
        // Quoted titles shrink to an empty pair of quotes rather than to nothing. The pair stays
        // between the neighbouring words, so a rank before a title and a name after it do not come
        // to look like a rank and name.
        const std::string text = std::regex_replace(
            questionLine(parsed.questions[i].record.questionText), quoted, "\"\"");
        EXPECT_FALSE(std::regex_search(text, rankAndName)) << "question " << i + 1 << ": " << text;
    }
}

// What players type, judged by the shipped bank as a fair quiz master
// would: every fair form of the right answer, and near misses refused.
// Questions are found by a piece of their text, so the order may change.
TEST(ShippedBank, JudgesPlayersAnswersFairly) {
    const fs::path source = fs::path(LUMAVORN_SOURCE_DIR) / "data" / "questions.txt";
    if (!fs::exists(source)) GTEST_SKIP() << "no shipped bank source";
    std::ifstream in(source, std::ios::binary);
    const ParsedSource parsed = parseSource(
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    ASSERT_TRUE(parsed.errors.empty());
    // Turns a piece of question text into the number that try expects. The piece must occur in
    // exactly one question, which is why some cases below include the closing question mark. When
    // a new question repeats a piece, the count fails here and the piece has to be made longer.
    auto numberOf = [&](std::string_view piece) {
        std::vector<std::size_t> found;
        for (std::size_t i = 0; i < parsed.questions.size(); ++i) {
            if (questionLine(parsed.questions[i].record.questionText).find(piece) !=
                std::string::npos) {
                found.push_back(i + 1);
            }
        }
        // EXPECT and not ASSERT, because a failed ASSERT returns without a value and this lambda
        // has to return a string. When nothing is found it returns '0', which is no question
        // number, so the run that follows cannot pass as a right or a wrong answer.
        EXPECT_EQ(found.size(), 1u) << piece;
        return found.empty() ? std::string("0") : std::to_string(found.front());
    };
    struct Case {
        std::string_view question;
        std::string typed;
        bool correct;
    };
    // Many questions have accepted forms and near misses side by side: 597 is right and the
    // swapped 579 wrong, 388 right and 338 wrong. Several number questions also refuse Roman
    // numerals, such as XII where '12 reels' is accepted. When the bank's answers change, the rows
    // of that question have to be looked at together.
    const std::vector<Case> cases = {
        {"greeting is answered", "clear roads", true},
        {"lowest rank of", "a cadet", true},
        {"lowest rank of", "lamplighter", false},
        {"name of the Luma Vorn's chief engineer", "hobb", true},
        {"name of the Luma Vorn's chief engineer", "Tallowmere", true},
        {"name of the Luma Vorn's chief engineer", "corrow", false},
        {"Luma Vorn\" mean", "first beacon", true},
        {"Luma Vorn\" mean", "the first lantern", true},
        {"Luma Vorn\" mean", "lantern", false},
        {"all but once", "custodian ebb", true},
        {"all but once", "the Custodian", true},
        {"all but once", "custodian", true},
        {"ears does Fen have", "4 ears", true},
        {"ears does Fen have", "four", true},
        {"ears does Fen have", "four ears", true},
        {"ears does Fen have", "IV", false},
        {"ears does Fen have", "3", false},
        {"Fen's post", "the signals officer", true},
        {"Fen's post", "listener", true},
        {"Pell Odunsa's post", "the pilot", true},
        {"Pell Odunsa's post", "navigator", false},
        {"threads of light that beacons", "lumen roads", true},
        {"threads of light that beacons", "the lumen roads", true},
        {"threads of light that beacons", "roads of light", true},
        {"threads of light that beacons", "roads", false},
        {"vanished people", "the ithra", true},
        {"vanished people", "ithren", false},
        {"seasons did the first", "3 seasons", true},
        {"seasons did the first", "three seasons", true},
        {"seasons did the first", "III", false},
        {"worlds make up", "9 worlds", true},
        {"worlds make up", "nine worlds", true},
        {"class of ship", "heronwing-class", true},
        {"class of ship", "stillwater", false},
        {"Quell's rank", "first reckoner", true},
        {"Quell's rank", "warden", false},
        {"Quell's rank", "a first reckoner", true},
        {"lies just below Reckoner", "a senior lamplighter", true},
        {"day of the week was the first", "on Tuesdays", true},
        {"crew complement", "212 crew", true},
        {"How old is Pell", "19 years", true},
        {"How old is Pell", "19 years old", true},
        {"How old is Pell", "18", false},
        {"How old is the Luma Vorn's chief engineer", "311 years old", true},
        {"instrument does Kasolu play", "a hurdy-gurdy", true},
        {"instrument does Kasolu play", "the hurdy-gurdy", true},
        {"instrument does Kasolu play", "hurdy gurdy", true},
        {"instrument does Kasolu play", "lute", false},
        {"subtitle of the fourth", "Luma Vorn IV: Homeward Light", true},
        {"subtitle of the second", "tollmasters gambit", true},
        {"subtitle of the second", "Luma Vorn II: The Tollmaster's Gambit", true},
        {"Luma Vorn launched", "597 AK", true},
        {"Luma Vorn launched", "597ak", true},
        {"Luma Vorn launched", "579", false},
        {"How long is the Luma Vorn", "388 meters", true},
        {"How long is the Luma Vorn", "388 m", true},
        {"How long is the Luma Vorn", "388 metres", true},
        {"How long is the Luma Vorn", "338", false},
        {"top speed in reels", "12 reels", true},
        {"top speed in reels", "XII", false},
        {"in minutes, is an episode", "50 min", true},
        {"in minutes, is an episode", "L", false},
        {"used in the series", "the big heron", true},
        {"used in the series", "heron", false},
        {"decks does", "14 decks", true},
        {"capital of the Ossic", "ostreth", false},
        {"alone at his post", "rue", true},
        {"oldest beacon", "cinder sea", false},
        {"Tollmaster of the Ossic smugglers", "tollmaster sarrowick", true},
        {"Tollmaster of the Ossic smugglers", "caddoc quell", false},
        {"beard made of", "sea sponge", true},
        {"beard made of", "lichen", false},
        {"shortest Luma Vorn film", "104 minutes", true},
        {"shortest Luma Vorn film", "104 min", true},
        {"shortest Luma Vorn film", "111", false},
        {"running time of the fourth", "126 min", true},
        {"How tall is Maro", "2.3 meters", true},
        {"How tall is Maro", "2.3 m", true},
        {"in metres, was the series' miniature", "2.4 metres", true},
        {"in metres, was the series' miniature", "2.4 meters", true},
        {"small flier", "skitter wing", true},
        {"small flier", "Skitter-wing", true},
        {"duelling staff", "hook staff", true},
        {"abandon ship", "9 bells", true},
        {"charts show", "1,144 beacons", true},
        {"charts show", "1,144", true},
        {"decks does", "fourteen decks", true},
        {"toy playset that revived Luma Vorn sell", "1.2 million units", true},
        {"right armrest", "compass lamp", true},
        {"Which actress played Kasolu?", "margit", false},
        {"paint?", "two hours", true},
        {"archival mind's voice cast", "2 days", true},
        {"archival mind's voice cast", "II", false},
        {"engineering section?", "deck twelve", true},
        {"numbered stage", "stage 6", true},
        {"namesake beacon go dark", "300 years", true},
        {"old is the ship's archival mind", "1,100", true},
        {"old is the ship's archival mind", "eleven hundred", true},
        {"old is the ship's archival mind", "1100 years", true},
        {"compose her music", "star noise", true},
        {"compose her music", "the stars", false},
        {"glass harmonica", "a brass band", true},
        {"help before a dark season", "the harvest of orlesk", true},
        {"help before a dark season", "orlesk", false},
        {"sung as an old lullaby", "a song for quor", true},
        {"bargain for a truce", "marrow throne", true},
        {"accuse Kasolu of sacrilege", "the chantry", true},
        {"dig up a shard of fuel", "cinder glass", true},
        {"dig up a shard of fuel", "cinderglass", true},
        {"claims to be Kasolu's child", "the lamplighters daughter", true},
        {"before she joined the Service", "a field surgeon", true},
        {"before she joined the Service", "surgeon", true},
        {"before she joined the Service", "a nurse", false},
        {"played the head of the Service", "ashby", true},
        {"played the head of the Service", "reginald", false},
        {"Fen's ears made of", "foam", true},
        {"power plant is a shard", "a dead star", true},
        {"both the first and the second", "june", true},
        {"where no beacon is known", "stillness between lights", true},
    };
    for (const Case& c : cases) {
        const ToolRun judged = run({"try", source.string(), numberOf(c.question), c.typed});
        // A refused answer must give exactly 1. Status 2 fails the case either way, so a question
        // that could not be found or a usage error does not count as a proper refusal.
        EXPECT_EQ(judged.status, c.correct ? 0 : 1) << c.question << " / " << c.typed << "\n"
                                                    << judged.out << judged.err;
    }
}

// A bank checked from its folder and from the source that built it gives the
// same warnings, each naming the numbers a review note needs, and counts
// them in the singular where there is one.
TEST_F(BankTool, CheckOfFolderAndSourceAgree) {
    // Row 1 of question 2 ends at byte 80 and row 2 starts at byte 81, as the
    // tool lays it out: no word is split.
    const std::string row1 = "Which keeper of the far beacon " + std::string(43, 'x') + " walks";
    // Guards the arithmetic of the sample: 31 bytes up to the blank after 'beacon', 43 filler
    // letters and 6 for ' walks' make 80. If the wording changes, the filler has to change with
    // it, or a word would be split at the row end.
    ASSERT_EQ(row1.size(), 80u);
    const std::string source =
        "Q: Who keeps the Greywatch beacon?\nA: ABSALOM RUE\nA: RUE\n\n"
        "Q: " +
        row1 + " the Greywatch with Absalom Rue?\nA: QUELL\n";
    folder.writeFile("questions.txt", source);
    ASSERT_EQ(run({"build", path("questions.txt")}).status, 0);
    // Cuts off the place in front of each warning, because a folder names a file and a record
    // where a source names a line. Lines without a warning are kept whole, so the summary is
    // compared too, and so is the order.
    auto messages = [](const std::string& out) {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            const std::size_t at = line.find(": warning: ");
            lines.push_back(at == std::string::npos ? line : line.substr(at));
        }
        return lines;
    };
    const ToolRun fromFolder = run({"check", folder.path().string()});
    const ToolRun fromSource = run({"check", path("questions.txt")});
    EXPECT_EQ(messages(fromFolder.out), messages(fromSource.out))
        << fromFolder.out << fromSource.out;
    // 'Absalom Rue' in the text of question 2 contains both answers of question 1, and they are
    // listed in a single warning, so the count below is 1. The question writes the name in mixed
    // case, and it is still found.
    EXPECT_THAT(fromSource.out,
                HasSubstr("gives away question 1: the text holds 'ABSALOM RUE', 'RUE', which "
                          "question 1 accepts (if it is fine: '# reviewed: 1 2 why')"));
    EXPECT_THAT(fromSource.out, EndsWith("2 questions, 0 errors, 1 warning\n"));

    // The note has the pair as '1 2' although it is question 2 that gives away question 1. In
    // CheckHonoursReviewNotesOfTheSourceBeside the same '1 2' covers the opposite direction, so
    // the order of the numbers does not tell which question is at fault.
    folder.writeFile("questions.txt",
                     "# reviewed: 1 2 the keeper is asked the other way\n" + source);
    EXPECT_THAT(run({"check", path("questions.txt")}).out, EndsWith(" 0 errors, 0 warnings\n"));
}

// check reads the review notes of the source kept beside a bank folder,
// but only when that source builds the very same files.
TEST_F(BankTool, CheckHonoursReviewNotesOfTheSourceBeside) {
    // The forms note on the first line keeps question 2 from drawing a warning about missing forms
    // of its answer. That leaves the give-away, 'nine' in the text of question 1, as the one
    // warning under test.
    const std::string source =
        "# forms as written: 2\n"
        "Q: Which union of nine Quorin worlds is it?\nA: COMPACT\n\n"
        "Q: How many Quorin worlds?\nA: 9\nA: NINE\n";
    folder.writeFile("questions.txt", source);
    ASSERT_EQ(run({"build", path("questions.txt")}).status, 0);
    EXPECT_THAT(run({"check", folder.path().string()}).out,
                HasSubstr("vorn1.dat: record 1: warning: question 1 gives away question 2"));

    // The source gains just a comment, so it still builds the files already in the folder and its
    // note counts without another build.
    folder.writeFile("questions.txt", "# reviewed: 1 2 asked the other way round\n" + source);
    const ToolRun reviewed = run({"check", folder.path().string()});
    EXPECT_THAT(reviewed.out, HasSubstr("0 errors, 0 warnings")) << reviewed.out;
    EXPECT_THAT(run({"check", path("questions.txt")}).out, HasSubstr("0 errors, 0 warnings"));

    // The added question makes the source build three records where the folder holds two. Its
    // notes can no longer be relied on for these numbers, so they are dropped, the give-away
    // warning comes back, and check says why. The status stays 0, because warnings do not fail a
    // check.
    folder.writeFile("questions.txt", "# reviewed: 1 2 asked the other way round\n" + source +
                                          "\nQ: A third question?\nA: THIRD\n");
    const ToolRun stale = run({"check", folder.path().string()});
    EXPECT_THAT(stale.out, HasSubstr("does not build these files: its review notes are not used"));
    EXPECT_THAT(stale.out, HasSubstr("gives away question 2"));
    EXPECT_EQ(stale.status, 0);
}

}  // namespace
}  // namespace lumavorn::banktool

namespace lumavorn::banktool {
namespace {

using ::testing::Not;

// What a mistyped command line hears back: the mistake named, then the usage.
TEST(BankToolUsage, MistakesAreNamedBeforeTheUsage) {
    BankFolder folder;
    // The table really exists, so an error about a missing file cannot stand in for the option
    // mistakes under test.
    folder.writeFile("table.csv", "Which way is up?,NORTH\n");
    const std::string table = (folder / "table.csv").string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The two import cases differ in the order of the options, and the message repeats that order.
    const std::vector<Case> cases = {
        {{"bake", "x"}, "lumavorn-bank: unknown command 'bake'"},
        {{"--frobnicate"}, "lumavorn-bank: unknown command '--frobnicate'"},
        {{"show", "x"}, "lumavorn-bank: show: wrong number of arguments"},
        {{"import", "--csv", "--tsv", table}, "--csv and --tsv cannot be given together"},
        {{"import", "--tsv", "--csv", table}, "--tsv and --csv cannot be given together"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        std::ostringstream out;
        std::ostringstream err;
        // Calls the tool's entry point directly with two separate streams, to show that the
        // complaint and the usage go to the error stream and leave standard output empty for
        // whatever reads it.
        EXPECT_EQ(runBankTool(c.args, out, err), kExitTrouble);
        EXPECT_THAT(err.str(), HasSubstr(c.says));
        EXPECT_EQ(out.str(), "");
    }
}

// Each command words its own command-line mistakes, and the first mistake
// on the line is the one named.
TEST(BankToolUsage, TheFirstMistakeOnTheLineIsNamedInTheCommandsWords) {
    BankFolder folder;
    folder.writeFile("table.csv", "Which way is up?,NORTH\n");
    const std::string table = (folder / "table.csv").string();
    folder.writeFile("q.txt", kSource);
    const std::string source = (folder / "q.txt").string();
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // Arguments are judged from left to right: '--csv --tsv --bogus' stops at the clash, '--bogus
    // --csv --tsv' at the unknown option. The values are written differently too: --separator can
    // take its character after an equals sign, while --title takes the next argument, so
    // '--title=x' is an unknown option. show does not know --all and reads it as the question
    // number.
    const std::vector<Case> cases = {
        {{"import", "--csv", "--tsv", "--bogus", table}, "import: --csv and --tsv cannot be"},
        {{"import", "--bogus", "--csv", "--tsv", table}, "import: unknown option '--bogus'"},
        {{"import", "--all", table}, "import: unknown option '--all'"},
        {{"import", table, "--separator"}, "import: --separator needs a character"},
        {{"import", "--separator=ab", table}, "import: --separator 'ab': name one ASCII"},
        {{"import", "--tsv", "--separator=;", table}, "import: --tsv reads cells separated by"},
        {{"import", table, "a", "b"}, "usage: lumavorn-bank import [--csv|--tsv]"},
        {{"publish", "a", "b", "--bogus"}, "publish: one bank at a time: 'b' is one too many"},
        {{"publish", "--bogus", "a", "b"}, "publish: unknown option '--bogus'"},
        {{"publish", "a", "--output"}, "publish: --output needs a value"},
        {{"publish", "a", "-o", ""}, "publish: -o needs a file name"},
        {{"publish", "a", "--title", ""}, "publish: --title needs a text"},
        {{"publish", "--title=x", "a"}, "publish: unknown option '--title=x'"},
        // --all is not counted among the arguments, wherever it stands.
        {{"publish", "--bogus", "--all", "a", "b", "c", "d", "e", "f"},
         "publish: unknown option '--bogus'"},
        {{"check", "a", "b"}, "lumavorn-bank: check: wrong number of arguments"},
        // Only check, build and publish take --all.
        {{"show", source, "--all"}, "no question --all: the bank has 2"},
    };
    for (const Case& c : cases) {
        // Reads args[1], so a case added to this table needs at least two arguments.
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const ToolRun result = run(c.args);
        EXPECT_EQ(result.status, kExitTrouble);
        EXPECT_THAT(result.err, HasSubstr(c.says));
        EXPECT_EQ(result.out, "");
    }
}

// The review notes of the source beside a bank survive a decompile (their
// numbers are the bank's), unless that source builds other records.
TEST(BankToolDecompile, KeepsTheReviewNotesOfTheSourceBeside) {
    BankFolder folder;
    // The note stands after the last question. It refers to questions by number, so it does not
    // have to be next to them.
    const std::string source = kSource + "# reviewed: 1 2 nothing to see here\n";
    folder.writeFile("questions.txt", source);
    // Takes both streams of the build, whose output is of no interest here; the status is asserted
    // instead.
    std::ostringstream ignored;
    ASSERT_EQ(runBankTool({"build", (folder / "questions.txt").string()}, ignored, ignored), 0);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(runBankTool({"decompile", folder.path().string()}, out, err), 0) << err.str();
    EXPECT_THAT(out.str(), HasSubstr("\n# reviewed: 1 2 nothing to see here\n"));
    EXPECT_EQ(err.str(), "");

    folder.writeFile("questions.txt", "Q: Another question?\nA: YES\n# reviewed: 1 2 stale\n");
    std::ostringstream staleOut;
    std::ostringstream staleErr;
    ASSERT_EQ(runBankTool({"decompile", folder.path().string()}, staleOut, staleErr), 0);
    EXPECT_THAT(staleOut.str(), Not(HasSubstr("# reviewed:")));
    EXPECT_THAT(staleErr.str(),
                HasSubstr("does not build these files: its review notes are not kept"));
}

}  // namespace
}  // namespace lumavorn::banktool

namespace lumavorn::banktool {
namespace {

// A bank that gives itself away: each text names the answer of the next
// question (39 warnings of one kind), and the first 25 questions have an
// answer that begins with a blank (25 errors).
std::vector<lumavorn::testing::BankQuestion> chainOfGiveAways() {
    // Sixteen letters, so a quotient and a remainder by 16 pick two of them and give a different
    // word for each number from 0 to 255.
    constexpr std::string_view kLetters = "BCDFGHKLMNPRTVWZ";
    // word(1) is 'XYZBC', from 1/16 = 0 and remainder 1, and word(40) is 'XYZDM', from 40/16 = 2
    // and remainder 8. The words all have five letters and differ from each other, so none can be
    // found inside another and set off an extra warning.
    auto word = [&](int i) {
        return "XYZ" + std::string(1, kLetters[static_cast<std::size_t>(i / 16)]) +
               kLetters[static_cast<std::size_t>(i % 16)];
    };
    std::vector<lumavorn::testing::BankQuestion> questions;
    for (int i = 1; i <= 40; ++i) {
        // Question i holds the answer of question i+1. The last one says SEA, which answers
        // nothing, so 40 questions give 39 give-aways. The ' UP' in slot 2 of the first 25 is the
        // faulty answer; from 26 on that slot is empty.
        questions.push_back({"WHICH KEEPER OF BEACON " + std::to_string(i) + " MET THE " +
                                 (i < 40 ? word(i + 1) : "SEA") + "?",
                             {word(i), i <= 25 ? " UP" : "", "", ""}});
    }
    return questions;
}

// A line break at the end of the text adds no empty last line, so lines.back() is the summary that
// check prints last.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Keeps the order of the lines that contain the part, so two results can be compared for order as
// well as content.
std::vector<std::string> linesWith(const std::string& text, std::string_view part) {
    std::vector<std::string> lines = linesOf(text);
    std::erase_if(lines, [&](const std::string& line) { return line.find(part) == line.npos; });
    return lines;
}

// Past the first 20 warnings of a kind, check counts the rest in one line
// at the end; --all prints them all. Errors are never held back, the order
// is the same either way, and the summary counts every warning.
TEST(BankToolCheck, HoldsBackRepeatedWarningsOfAKindUnlessAllAreAsked) {
    const BankFolder bank(chainOfGiveAways());
    ToolRun shown = run({"check", bank.path().string()});
    ToolRun all = run({"check", "--all", bank.path().string()});
    EXPECT_EQ(shown.status, kExitFindings);
    EXPECT_EQ(all.status, kExitFindings);
    const std::vector<std::string> allWarnings = linesWith(all.out, ": warning: ");
    const std::vector<std::string> shownWarnings = linesWith(shown.out, ": warning: ");
    // Has to stop the test: the comparison further down takes the first 20 of these warnings,
    // which would run past the end of a shorter list.
    ASSERT_EQ(allWarnings.size(), 39u) << all.out;
    for (std::size_t i = 0; i < allWarnings.size(); ++i) {
        SCOPED_TRACE(allWarnings[i]);
        // Ties each warning to its place in the chain: at index 0, record 1 gives away question 2,
        // and at index 38, record 39 gives away question 40.
        EXPECT_THAT(allWarnings[i], HasSubstr("record " + std::to_string(i + 1) +
                                              ": warning: question " + std::to_string(i + 1) +
                                              " gives away question " + std::to_string(i + 2)));
    }
    EXPECT_EQ(shownWarnings,
              std::vector<std::string>(allWarnings.begin(), allWarnings.begin() + 20));
    // 25 is more than the 20 warnings shown of a kind, so a limit wrongly applied to errors would
    // show here.
    EXPECT_EQ(linesWith(shown.out, ": error: ").size(), 25u);
    EXPECT_EQ(linesWith(shown.out, ": error: "), linesWith(all.out, ": error: "));
    const std::vector<std::string> lines = linesOf(shown.out);
    // The next check reads the last line but one, so there have to be at least two.
    ASSERT_GE(lines.size(), 2u);
    // 39 warnings less the 20 shown leave 19. The line names the folder and no record, as it
    // speaks for several of them.
    EXPECT_EQ(lines[lines.size() - 2],
              bank.path().string() +
                  ": and 19 more like this: a text that gives away another question (--all "
                  "shows every warning)");
    // The summary gives the full 39, not the 20 printed, so both runs end with the same line.
    EXPECT_EQ(lines.back(), "40 questions, 25 errors, 39 warnings");
    EXPECT_EQ(linesOf(all.out).back(), "40 questions, 25 errors, 39 warnings");
    EXPECT_THAT(all.out, ::testing::Not(HasSubstr("more like this")));
    // --all may come after the path too.
    EXPECT_EQ(run({"check", bank.path().string(), "--all"}).out, all.out);
}

// build reports the same way: the first warnings of a kind, then the count
// of the rest.
TEST(BankToolCheck, BuildHoldsBackTheSameWarnings) {
    BankFolder folder;
    std::string source;
    // Takes over just the first answer of each question. The ' UP' answers would be errors, and
    // build would then write nothing and return 1 instead of reporting warnings and going on.
    for (const auto& q : chainOfGiveAways())
        source += "Q: " + q.text + "\nA: " + q.answers[0] + "\n\n";
    folder.writeFile("chain.txt", source);
    const std::string path = (folder / "chain.txt").string();
    const ToolRun built = run({"build", path, folder.path().string()});
    EXPECT_EQ(built.status, kExitOk) << built.err;
    // build puts its warnings on standard error, so the counts are taken from err here and from
    // out in the check tests.
    EXPECT_EQ(linesWith(built.err, " gives away question ").size(), 20u) << built.err;
    EXPECT_EQ(linesWith(built.err, path + ": and 19 more like this: ").size(), 1u) << built.err;
    const ToolRun all = run({"build", "--all", path, folder.path().string()});
    EXPECT_EQ(linesWith(all.err, " gives away question ").size(), 39u) << all.err;
    const ToolRun usage = run({"--help"});
    EXPECT_THAT(usage.out, HasSubstr("--all"));
}

// publish takes --all like check, but a title or file named "--all" stays
// what it is.
TEST(BankToolCheck, PublishTakesAllButNotAsTheValueOfAnOption) {
    BankFolder folder;
    // The file does not exist, so publish stops with an error that names it. This shows that --all
    // was taken as an option and the next argument as the path, without publishing anything.
    const std::string missing = (folder / "missing.txt").string();
    const ToolRun all = run({"publish", "--all", missing});
    EXPECT_EQ(all.status, kExitTrouble);
    EXPECT_THAT(all.err, HasSubstr("missing.txt"));
    EXPECT_THAT(all.err, ::testing::Not(HasSubstr("'--all'")));
    // --title takes the argument after it whatever it looks like. With '--all' used up as the
    // title no path is left, and that is the mistake reported.
    const ToolRun titled = run({"publish", "--title", "--all"});
    EXPECT_EQ(titled.status, kExitTrouble);
    EXPECT_THAT(titled.err, HasSubstr("publish needs a PATH"));
}

}  // namespace
}  // namespace lumavorn::banktool

namespace lumavorn::banktool {
namespace {

// Each command's --help is that command's usage, on standard output.
TEST(BankToolUsage, EachCommandsHelpIsItsUsage) {
    for (const std::string command :
         {"build", "check", "show", "try", "decompile", "import", "publish"}) {
        // Help counts as a successful run for both spellings: status 0, the text on standard
        // output and nothing on the error stream.
        for (const std::string help : {"--help", "-h"}) {
            SCOPED_TRACE(command + " " + help);
            const ToolRun result = run({command, help});
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_THAT(result.out, ::testing::StartsWith("usage: lumavorn-bank " + command + " "));
            EXPECT_EQ(result.err, "");
        }
    }
    EXPECT_THAT(run({"import", "--help"}).out, HasSubstr("--separator C"));
    EXPECT_THAT(run({"check", "--help"}).out, HasSubstr("--all"));
}

// A spreadsheet given to build faults on every line: one error, then what
// the file looks like and the command that reads it.
TEST(BankToolSource, ASpreadsheetGivenAsSourceIsNamedOnce) {
    BankFolder folder;
    std::string table = "Question,Answer\n";
    // With the heading this makes 31 lines that are neither questions nor answers. The first is
    // reported in full, which leaves the 30 in the message below.
    for (int k = 1; k <= 30; ++k) table += "Question " + std::to_string(k) + "?,ANSWER\n";
    folder.writeFile("quiz.csv", table);
    const std::string path = (folder / "quiz.csv").string();
    const ToolRun result = run({"build", path, folder.path().string()});
    EXPECT_EQ(result.status, 1);
    const std::string_view expected = "expected a 'Q:' or 'A:' line";
    // The first and the last place found are the same when the text occurs once. They would also
    // agree if it did not occur at all, so the next check, which looks for the message itself, is
    // needed as well.
    EXPECT_EQ(result.err.find(expected), result.err.rfind(expected)) << "said once";
    EXPECT_THAT(result.err, HasSubstr(path + ":1: error: expected a 'Q:' or 'A:' line"));
    EXPECT_THAT(result.err, HasSubstr("this looks like a spreadsheet export"));
    EXPECT_THAT(result.err, HasSubstr("30 more lines give the same error"));
    EXPECT_THAT(result.err, HasSubstr("lumavorn-bank import " + path + " SOURCE"));
}

// Question 1 has one answer and so three free slots; question 2 fills all four. The two halves
// thus show forms that can be added and forms that cannot.
const std::string kFormsSource =
    "# a small quiz\n"
    "Q: How many bells rang?\n"
    "A: 9\n"
    "\n"
    "# reviewed: 2 the answer is a name\n"
    "Q: What is the wing called?\n"
    "A: SKITTER-WING\n"
    "A: A\n"
    "A: B\n"
    "A: C\n";

// forms lists what each answer would fairly be typed as and the question
// does not accept, says which fit a free slot, and --write adds those after
// the question's last answer, every other line kept.
TEST(BankToolForms, ListsTheMissingFormsAndWritesThoseThatFit) {
    BankFolder folder;
    folder.writeFile("quiz.txt", kFormsSource);
    const std::string path = (folder / "quiz.txt").string();
    const ToolRun listed = run({"forms", path});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_THAT(listed.out, HasSubstr("question 1 (line 2): How many bells rang?"));
    EXPECT_THAT(listed.out, HasSubstr("+ NINE  (in words; fits a free slot)"));
    EXPECT_THAT(listed.out, HasSubstr("+ 9 BELLS  (with the unit the question asks for; fits"));
    EXPECT_THAT(listed.out, HasSubstr("+ SKITTER WING  (a blank for the hyphen; no free slot)"));
    // Three of the five forms belong to question 1: NINE, 9 BELLS and NINE BELLS, exactly as many
    // as it has free slots. The other two belong to question 2, which has none.
    EXPECT_THAT(listed.out, HasSubstr("5 forms not accepted yet, 3 of them in free slots"));
    EXPECT_EQ(folder.readFile("quiz.txt"), kFormsSource) << "listing writes nothing";

    // A number after the path limits the list to that question.
    EXPECT_EQ(run({"forms", path, "2"}).out.find("question 1"), std::string::npos);

    const ToolRun written = run({"forms", "--write", path});
    EXPECT_EQ(written.status, 0) << written.err;
    // The new answers follow the 9 directly, ahead of the blank line, so they stay part of
    // question 1. The comments and the full question 2 come through unchanged.
    EXPECT_EQ(folder.readFile("quiz.txt"),
              "# a small quiz\n"
              "Q: How many bells rang?\n"
              "A: 9\n"
              "A: NINE\n"
              "A: 9 BELLS\n"
              "A: NINE BELLS\n"
              "\n"
              "# reviewed: 2 the answer is a name\n"
              "Q: What is the wing called?\n"
              "A: SKITTER-WING\n"
              "A: A\n"
              "A: B\n"
              "A: C\n");
    // The five forms less the three written leave two. They stay listed although they have no slot
    // to go to.
    EXPECT_THAT(run({"forms", path}).out, HasSubstr("2 forms not accepted yet, 0 of them"));
}

}  // namespace
}  // namespace lumavorn::banktool

namespace lumavorn::banktool {
namespace {

using ::testing::Not;

// A source that import wrote names each question's spreadsheet row: check
// and build say it beside the line, in errors and warnings, and a give-away
// names both questions with their rows.
TEST(BankToolSheetRows, ChecksNameTheSpreadsheetRowBesideTheLine) {
    BankFolder folder;
    // The heading is row 1 of the table, so question 1 comes from row 2 and question 2 from row 3.
    // Question 2 says 'Kindler' in the singular, and this still counts as giving away KINDLERS.
    folder.writeFile("quiz.csv",
                     "Question,Answer\nWhich vanished people built the beacons?,KINDLERS\n"
                     "What is the name of the last living Kindler?,ITHREN\n");
    const std::string csv = (folder / "quiz.csv").string();
    const std::string source = (folder / "quiz.txt").string();
    ASSERT_EQ(run({"import", csv, source}).status, 0);
    EXPECT_THAT(folder.readFile("quiz.txt"),
                HasSubstr("\n# spreadsheet row 3\nQ: What is the name of the last living"));
    const ToolRun checked = run({"check", source});
    EXPECT_EQ(checked.status, 0);
    EXPECT_THAT(checked.out,
                HasSubstr(source + ":8 (spreadsheet row 3): warning: question 2 (spreadsheet row "
                                   "3) gives away question 1 (spreadsheet row 2): the text holds"));

    struct ErrorCase {
        const char* name;
        std::string text;
        std::string said;
    };
    // The row is named whether the error points at the question line, as in the first and third
    // cases, or at an answer line, as in the second. The third repeats its question in another
    // case, and the row given is that of the repeat, 12, not that of the first, 9.
    const ErrorCase cases[] = {
        {"a question without an answer", "# spreadsheet row 4\nQ: Who?\n\nQ: What?\nA: IT\n",
         ":2 (spreadsheet row 4): error: the question has no 'A:' line"},
        {"an answer no player can match", "# spreadsheet row 9\nQ: Who?\nA:  ME\n",
         ":3 (spreadsheet row 9): error: answer ' ME' begins with a blank"},
        {"a repeated question",
         "# spreadsheet row 9\nQ: Same?\nA: X\n\n# spreadsheet row 12\nQ: same?\nA: Y\n",
         ":6 (spreadsheet row 12): error: repeats question 1"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        folder.writeFile("rows.txt", c.text);
        const ToolRun built = run({"build", (folder / "rows.txt").string()});
        EXPECT_EQ(built.status, kExitFindings);
        EXPECT_THAT(built.err, HasSubstr((folder / "rows.txt").string() + c.said)) << built.err;
    }
    // forms puts the row in its headings too, after the line number and inside the same brackets.
    folder.writeFile("moons.txt",
                     "# spreadsheet row 7\nQ: How many moons does Tessary have?\nA: 3\n");
    EXPECT_THAT(run({"forms", (folder / "moons.txt").string()}).out,
                HasSubstr("question 1 (line 2, spreadsheet row 7): How many moons"));
}

// The row comment is a comment: the records are the same with and without
// it, it counts only right before its question, a source without it names no
// rows, and decompile keeps the rows of the source beside the bank.
TEST(BankToolSheetRows, TheRowCommentChangesNoRecordAndSurvivesADecompile) {
    BankFolder folder;
    // The repeated question is there on purpose: it makes check print an error for the second
    // question, which is where a row would be named.
    const std::string plain = "Q: Same?\nA: X\n\nQ: same?\nA: Y\n";
    const std::string rowed =
        "# spreadsheet row 2\nQ: Same?\nA: X\n\n# spreadsheet row 3\n\nQ: same?\nA: Y\n";
    folder.writeFile("plain.txt", plain);
    folder.writeFile("rowed.txt", rowed);
    const ToolRun plainCheck = run({"check", (folder / "plain.txt").string()});
    const ToolRun rowedCheck = run({"check", (folder / "rowed.txt").string()});
    EXPECT_THAT(plainCheck.out, Not(HasSubstr("spreadsheet row")));
    EXPECT_THAT(rowedCheck.out, HasSubstr(":7: error: repeats question 1"))
        << "a blank line parts the comment from its question";

    fs::create_directory(folder / "bank");
    const std::string source = "# spreadsheet row 5\nQ: Who?\nA: ME\n\nQ: Where?\nA: HERE\n";
    folder.writeFile("bank/questions.txt", source);
    ASSERT_EQ(run({"build", (folder / "bank/questions.txt").string()}).status, 0);
    // Saved now, because the next build writes over it with records from the same questions
    // without a row comment.
    const std::string withRows = folder.readFile("bank/vorn1.dat");
    folder.writeFile("bank/questions.txt", "Q: Who?\nA: ME\n\nQ: Where?\nA: HERE\n");
    ASSERT_EQ(run({"build", (folder / "bank/questions.txt").string()}).status, 0);
    EXPECT_EQ(folder.readFile("bank/vorn1.dat"), withRows);
    folder.writeFile("bank/questions.txt", source);
    const ToolRun decompiled = run({"decompile", (folder / "bank").string()});
    EXPECT_THAT(decompiled.out, HasSubstr("\n# spreadsheet row 5\nQ: Who?\n"));
    // Question 2 had no row comment, so none may turn up before it; a blank line alone separates
    // it from question 1.
    EXPECT_THAT(decompiled.out, HasSubstr("\n\nQ: Where?\n"));
}

// An answer that lacks a fair form which fits a free slot gets a warning
// with the line that keeps it; that line silences it and nothing else, and
// a stale or malformed one is a warning itself. Warnings never fail check.
TEST(BankToolForms, CheckAsksForAMissingFairFormAndANoteKeepsIt) {
    const std::string question = "Q: How many moons does Tessary have?\nA: 3\n";
    struct FormsCase {
        const char* name;
        std::string text;
        std::vector<std::string> said;
        std::string summary;
    };
    // Cases with nothing in said rest on the summary alone, which is why it has to match to the
    // end of the output. Two warnings in a case mean that the line at the top did not silence the
    // missing forms and drew a warning of its own. A review note with a single number therefore
    // does not stand in for a forms note, nor does a forms note with two numbers count for the
    // first.
    const FormsCase cases[] = {
        {"forms missing",
         question,
         {":2: warning: players would also type 'THREE' (answer 1, in words), '3 MOONS'",
          "which fit free answer slots: add them",
          "(if the answers are as you want them: '# forms as written: 1')"},
         "0 errors, 1 warning"},
        {"kept by its line", "# forms as written: 1\n" + question, {}, "0 errors, 0 warnings"},
        {"no free slot left",
         question + "A: THREE\nA: 3 MOONS\nA: THREE MOONS\n",
         {},
         "0 errors, 0 warnings"},
        {"a review note is no forms note",
         "# reviewed: 1 fine as it is\n" + question,
         {"players would also type 'THREE'",
          "line 1: the review note for question 1 explains no warning"},
         "0 errors, 2 warnings"},
        {"a stale forms note",
         "# forms as written: 2\n" + question,
         {"line 1: the forms note for question 2 explains no warning"},
         "0 errors, 2 warnings"},
        {"a forms note names one question",
         "# forms as written: 1 2\n" + question,
         {"line 1: a forms note names one question number ('# forms as written: 12')"},
         "0 errors, 2 warnings"},
    };
    BankFolder folder;
    const std::string path = (folder / "moons.txt").string();
    for (const FormsCase& c : cases) {
        SCOPED_TRACE(c.name);
        folder.writeFile("moons.txt", c.text);
        const ToolRun checked = run({"check", path});
        EXPECT_EQ(checked.status, kExitOk);
        for (const std::string& part : c.said) EXPECT_THAT(checked.out, HasSubstr(part));
        // Checks the exact counts, so a warning that no case expects fails the test even if the
        // expected fragments are found.
        EXPECT_THAT(checked.out, EndsWith(c.summary + "\n")) << checked.out;
    }
    fs::create_directory(folder / "bank");
    folder.writeFile("bank/questions.txt", "# forms as written: 1\n" + question);
    ASSERT_EQ(run({"build", (folder / "bank/questions.txt").string()}).status, 0);
    EXPECT_THAT(run({"check", (folder / "bank").string()}).out, EndsWith("0 warnings\n"));
    EXPECT_THAT(run({"decompile", (folder / "bank").string()}).out,
                HasSubstr("\n# forms as written: 1\n"));
}

}  // namespace
}  // namespace lumavorn::banktool
