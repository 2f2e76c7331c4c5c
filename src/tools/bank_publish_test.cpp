/*
 * Tests publishing from the text encoders up to the built program. The Publish fixture prepares a
 * folder with a small template page and a question source, and its tests run the tool with a
 * command line, then check the exit status, both output streams and the files left behind. quizOf
 * and fromBase64 read the quiz back out of a published page, so the bank is compared byte for byte
 * with its files. The PublishProgram tests start the real executable through the shell and are
 * skipped unless LUMAVORN_BUILD_DIR is set.
 */
#include "tools/bank_publish.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/bank_folder.h"
#include "support/tool_run.h"
#include "tools/bank_source.h"
#include "tools/bank_tool.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;
using ::lumavorn::testing::BankFolder;
using ::lumavorn::testing::namesIn;
using ::testing::HasSubstr;
using ::testing::Not;

// The single-file page as far as publish needs it: a title and the quiz
// block, with the game's own quiz in it.
const std::string kPageHead =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>Luma Vorn Trivia</title>\n"
    "</head><body><h1 id=\"quiz-title\"></h1>\n";
// Opens with the quiz block's closing tag and then has a second script, so a cut at any
// "</script>" but the first after the block would lose the game.
const std::string kPageTail = "</script>\n<script>/* the game */</script>\n</body></html>\n";
// Built from the two constants above, which must stay before it: within one file such objects are
// initialized in the order they are written.
const std::string kPage = kPageHead + std::string(kQuizBlockStart) +
                          R"({"title":"Luma Vorn Trivia","bank":["","",""]})" + kPageTail;

// Answers are in capitals because the tool refuses lower-case ones, as bad.txt shows in
// RefusalsWriteNothing. The quiz.txt name of this source gives the title "quiz" in several tests.
const std::string kSource =
    "Q: Which way is up?\n"
    "A: NORTH\n"
    "A: UP\n"
    "\n"
    "Q: What is the colour of the beacon?\n"
    "A: RED\n";

// Written apart from base64() so that the encoder is not checked against itself. It expects valid
// digits only. "Zg==" gives 25 and 32, which make the 12 bits 0x660; the upper eight are 0x66,
// "f".
std::string fromBase64(std::string_view text) {
    const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    std::uint32_t group = 0;
    int bits = 0;
    for (char c : text) {
        // Padding ends the data; the two or four bits still waiting are filler and are dropped.
        if (c == '=') break;
        group = (group << 6) | static_cast<std::uint32_t>(digits.find(c));
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Bits already used are never cleared from group: the mask hides them, and they shift
            // out at the top.
            bytes += static_cast<char>((group >> bits) & 0xFF);
        }
    }
    return bytes;
}

// What the published page's quiz block holds.
struct Quiz {
    std::string json;
    // The strings of the bank array after base64 decoding, in page order.
    std::vector<std::string> files;
};

// A simple scan for quotes, not a JSON parser. It takes each quoted string after "bank":[ as a
// file, so it suits only quizzes where the bank comes last; a "texts" member would be read as more
// files. A page without the block gives an empty Quiz.
Quiz quizOf(const std::string& page) {
    const std::size_t start = page.find(kQuizBlockStart);
    if (start == std::string::npos) return {};
    const std::size_t from = start + kQuizBlockStart.size();
    Quiz quiz{page.substr(from, page.find("</script>", from) - from), {}};
    const std::size_t bank = quiz.json.find("\"bank\":[");
    // The searched text is 8 characters long, so this lands on the opening quote of the first
    // file.
    std::size_t at = quiz.json.find('"', bank + 8);
    while (at != std::string::npos && at < quiz.json.size()) {
        const std::size_t end = quiz.json.find('"', at + 1);
        quiz.files.push_back(fromBase64(quiz.json.substr(at + 1, end - at - 1)));
        // Skips the closing quote and the comma to the next opening quote; after the last file
        // there is none and the loop ends.
        at = quiz.json.find('"', end + 1);
    }
    return quiz;
}

class Publish : public ::testing::Test {
  protected:
    // Runs before each test, so every test starts with these two files. The tests that list the
    // folder count on both names being there.
    Publish() {
        folder.writeFile("lumavorn.html", kPage);
        folder.writeFile("quiz.txt", kSource);
    }
    std::string path(std::string_view name) const { return (folder / name).string(); }
    // Puts the subcommand in front and the fixture's page at the end, so that the result doesn't
    // depend on which pages the build or the machine has.
    std::vector<std::string> withPage(std::vector<std::string> args) const {
        args.insert(args.begin(), "publish");
        args.push_back("--page");
        args.push_back(path("lumavorn.html"));
        return args;
    }

    BankFolder folder;
};

TEST_F(Publish, CarriesEveryByteOfTheBankAndNamesTheQuiz) {
    // Every byte a checked bank can hold, 32 to 255, in the questions: the
    // page must hand the game these bytes, not text the browser re-reads.
    std::vector<testing::BankQuestion> questions;
    // Two questions share the 224 values: 32 to 143 in the first, 144 to 255 in the second. The
    // "published 2 questions" check below depends on this split.
    for (int first = 32; first < 256; first += 112) {
        std::string text;
        for (int b = first; b < std::min(first + 112, 256); ++b) text += static_cast<char>(b);
        questions.push_back({text, {"A" + std::to_string(first), "", "", ""}});
    }
    BankFolder bank(questions);
    const ToolRun result =
        run(withPage({bank.path().string(), "-o", path("out.html"), "--title", "Every byte"}));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.err, HasSubstr("warning"));  // shown, and publishing went on
    EXPECT_THAT(result.out, HasSubstr("published 2 questions as 'Every byte'"));

    const std::string page = folder.readFile("out.html");
    const Quiz quiz = quizOf(page);
    // ASSERT, because the lines below index files and would read past the end if one were missing.
    ASSERT_EQ(quiz.files.size(), 3u) << quiz.json;
    EXPECT_EQ(quiz.files[0], bank.readFile("vorn1.dat"));
    EXPECT_EQ(quiz.files[1], bank.readFile("vorn2.dat"));
    EXPECT_EQ(quiz.files[2], bank.readFile("vorn3.dat"));
    EXPECT_THAT(quiz.json, HasSubstr(R"("title":"Every byte")"));
    EXPECT_THAT(page, HasSubstr("<title>Every byte</title>"));
    // Everything else of the page is the page's.
    EXPECT_TRUE(page.starts_with(kPageHead.substr(0, kPageHead.find("<title>"))));
    // The tail starts with the block's "</script>", so this also shows that the new quiz ends
    // exactly where the old one did.
    EXPECT_TRUE(page.ends_with(kPageTail));
    struct stat info {};
    ASSERT_EQ(::stat(path("out.html").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0444, 0444u);  // anyone may open it
    // The exact listing shows that no temporary file stays behind after the output is put in
    // place.
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"lumavorn.html", "out.html", "quiz.txt"}));
}

TEST_F(Publish, TheTitleIsTextNeverMarkup) {
    // Holds both "</script>" and "</title>", either of which would end its element early if copied
    // raw, along with both kinds of quote and a letter outside ASCII.
    const std::string title = "<script>alert('x')</script> & \"Q\" </title><b>Ω";
    // With "-o -" the page itself arrives in result.out.
    const ToolRun result = run(withPage({path("quiz.txt"), "-o", "-", "--title", title}));
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_THAT(result.out,
                HasSubstr("<title>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; "
                          "&quot;Q&quot; &lt;/title&gt;&lt;b&gt;Ω</title>"));
    const Quiz quiz = quizOf(result.out);
    // No markup character at all may remain in the block, whichever part of the quiz it came from.
    EXPECT_THAT(quiz.json, Not(HasSubstr("<")));
    EXPECT_THAT(quiz.json, Not(HasSubstr(">")));
    EXPECT_THAT(quiz.json, Not(HasSubstr("&")));
    EXPECT_THAT(quiz.json, HasSubstr(R"("\u003cscript\u003ealert(\u0027x\u0027)\u003c/script)"
                                     R"(\u003e \u0026 \u0022Q\u0022 \u003c/title\u003e)"
                                     R"(\u003cb\u003e\u03a9")"));
    EXPECT_EQ(quiz.files.size(), 3u);
}

TEST(PublishText, EncodingsTable) {
    struct Case {
        std::string in;
        std::string base64;
        std::string json;
    };
    // Lengths 0 to 4 go through each kind of padding. The bytes that are not UTF-8 also produce
    // the digit '/', and the pair beyond the BMP produces '+', so the last two digits of the
    // alphabet are covered.
    const std::vector<Case> cases = {
        {"", "", R"("")"},
        {"f", "Zg==", R"("f")"},
        {"fo", "Zm8=", R"("fo")"},
        {"foo", "Zm9v", R"("foo")"},
        {"foob", "Zm9vYg==", R"("foob")"},
        {"\xff\xfe\x80", "//6A", R"("\ufffd\ufffd\ufffd")"},  // not UTF-8
        {"a\\b\n", "YVxiCg==", R"("a\u005cb\u000a")"},
        {"\xf0\x9f\x8e\xb2", "8J+Osg==", R"("\ud83c\udfb2")"},  // beyond the BMP: a pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(base64(c.in), c.base64);
        // Checks the helper decoder too, since the other tests rely on it to read the bank back.
        EXPECT_EQ(fromBase64(c.base64), c.in);
        EXPECT_EQ(jsonString(c.in), c.json);
    }
    EXPECT_EQ(htmlText(R"(<a href="x">&'</a>)"),
              "&lt;a href=&quot;x&quot;&gt;&amp;&#39;&lt;/a&gt;");
}

TEST_F(Publish, NamesTheQuizAndItsFileAfterTheBank) {
    fs::create_directory(folder / "Space Trivia");
    // The folder's name has a space, which must come through unchanged in both the title and the
    // file name.
    testing::writeBankFiles(folder / "Space Trivia", testing::numberedQuestions(2));
    struct Case {
        std::string path;
        std::string title;
        std::string file;
    };
    // The last two cases name the same folder; the trailing slash must not leave the name empty.
    const std::vector<Case> cases = {
        {path("quiz.txt"), "quiz", "quiz.html"},
        {path("Space Trivia"), "Space Trivia", "Space Trivia.html"},
        {path("Space Trivia") + "/", "Space Trivia", "Space Trivia.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(defaultTitle(c.path), c.title);
        // Only parsed, not run: the default output is a bare file name, which would land in the
        // folder the tests are started from. The run below uses "-o -" for the same reason.
        EXPECT_EQ(parsePublishArgs({c.path}).output, c.file);
        const ToolRun result = run(withPage({c.path, "-o", "-"}));
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_THAT(result.out, HasSubstr("<title>" + c.title + "</title>"));
    }
}

// Nothing is written, and a file already at the output stays as it was.
TEST_F(Publish, RefusalsWriteNothing) {
    folder.writeFile("bad.txt", "Q: Which way?\nA: north\n");
    folder.writeFile("old.html", "the old page");
    // Has a title but no quiz block, so the refusal must come from the missing block.
    folder.writeFile("not-a-page.html", "<html><title>x</title></html>");
    fs::create_directory(folder / "a folder");
    const std::string old = path("old.html");
    struct Case {
        std::string name;
        std::vector<std::string> args;  // after "publish"
        int status;
        std::string message;
    };
    // Each case gives its whole command line, because some need a different page. Those without
    // --page are refused while the arguments are parsed, before a page is looked for. Status 1 is
    // for a bank with errors, 2 for the other refusals.
    const std::vector<Case> cases = {
        {"a bank with errors",
         {path("bad.txt"), "-o", old, "--page", path("lumavorn.html")},
         1,
         "bad.txt:2: error: answer 'north' has lower-case"},
        {"an unreadable PATH",
         {path("missing.txt"), "-o", old, "--page", path("lumavorn.html")},
         2,
         "missing.txt: No such file or directory"},
        {"a page that is not there",
         {path("quiz.txt"), "-o", old, "--page", path("none.html")},
         2,
         "none.html: No such file or directory"},
        {"a page that is a folder",
         {path("quiz.txt"), "-o", old, "--page", path("a folder")},
         2,
         "a folder: a folder, not a regular file"},
        {"a page that is not the game's",
         {path("quiz.txt"), "-o", old, "--page", path("not-a-page.html")},
         2,
         "not-a-page.html: not the game's single-file page"},
        {"-o an existing folder",
         {path("quiz.txt"), "-o", path("a folder"), "--page", path("lumavorn.html")},
         2,
         "a folder: Is a directory"},
        {"-o in a folder that does not exist",
         {path("quiz.txt"), "-o", path("none/quiz.html"), "--page", path("lumavorn.html")},
         2,
         "none: No such file or directory"},
        {"-o below a file",
         {path("quiz.txt"), "-o", path("quiz.txt") + "/quiz.html", "--page", path("lumavorn.html")},
         2,
         "quiz.txt/quiz.html: Not a directory"},
        {"-o without a file", {path("quiz.txt"), "-o"}, 2, "-o needs a value"},
        {"-o with an empty name", {path("quiz.txt"), "-o", ""}, 2, "-o needs a file name"},
        {"an empty title", {path("quiz.txt"), "--title", "", "-o", old}, 2, "--title needs a text"},
        {"an unknown option",
         {path("quiz.txt"), "--tilte", "x", "-o", old},
         2,
         "unknown option '--tilte'"},
        {"two banks", {path("quiz.txt"), path("bad.txt"), "-o", old}, 2, "one too many"},
        {"no bank", {"-o", old}, 2, "publish needs a PATH"},
    };
    // Taken after the set-up and compared after every case, so a stray file is reported under the
    // case that made it.
    const std::vector<std::string> before = namesIn(folder.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "publish");
        const ToolRun result = run(args);
        EXPECT_EQ(result.status, c.status) << result.err;
        EXPECT_THAT(result.err, HasSubstr(c.message));
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(folder.readFile("old.html"), "the old page");
        EXPECT_EQ(namesIn(folder.path()), before);  // no new file, no temporary left
        // Two cases name this folder, one as the page and one as the output; nothing may be left
        // inside it either.
        EXPECT_TRUE(fs::is_empty(folder / "a folder"));
    }
}

TEST_F(Publish, FindsThePageWhereItIsInstalledOrSaysHowToMakeIt) {
    // Neither file exists yet. The first is the build tree's page, the second the installed one,
    // and the test creates them in reverse order of preference.
    const PageLocations nowhere{folder / "tree/lumavorn.html", folder / "installed/lumavorn.html"};
    const ToolRun missing = run({"publish", path("quiz.txt"), "-o", path("out.html")}, nowhere);
    EXPECT_EQ(missing.status, 2);
    EXPECT_THAT(missing.err, HasSubstr("the game's single-file page (lumavorn.html) is missing"));
    // Both places must be named, so the user can see where a page was expected.
    EXPECT_THAT(missing.err, HasSubstr(nowhere.buildTree->string()));
    EXPECT_THAT(missing.err, HasSubstr(nowhere.installed.string()));
    EXPECT_THAT(missing.err, HasSubstr("make it with scripts/build-web"));
    EXPECT_THAT(missing.err, HasSubstr("--page FILE"));
    EXPECT_FALSE(fs::exists(folder / "out.html"));

    // The installed page; an uninstalled tool's build tree before it.
    fs::create_directories(folder / "installed");
    folder.writeFile("installed/lumavorn.html", kPage);
    // The build tree's page is still missing here, so the search has to go on to the installed
    // one.
    EXPECT_EQ(run({"publish", path("quiz.txt"), "-o", path("out.html")}, nowhere).status, 0);
    EXPECT_THAT(folder.readFile("out.html"), HasSubstr("<!DOCTYPE html>"));
    fs::create_directories(folder / "tree");
    // Both pages exist now, and the marker in front tells which was taken. The output from the
    // previous run is simply replaced.
    folder.writeFile("tree/lumavorn.html", "<!-- tree -->" + kPage);
    EXPECT_EQ(run({"publish", path("quiz.txt"), "-o", path("out.html")}, nowhere).status, 0);
    EXPECT_TRUE(folder.readFile("out.html").starts_with("<!-- tree -->"));
}

TEST_F(Publish, ReplacesAFileWholeThroughItsLinkAndKeepsItsMode) {
    folder.writeFile("target.html", "the old page");
    ::chmod(path("target.html").c_str(), 0600);
    // The link's target is relative, so it has to be resolved from the link's own folder and not
    // from the current one.
    fs::create_symlink("target.html", folder / "link.html");
    // A reader holding the old file keeps it whole: a new file is renamed
    // into place, the old one is not rewritten.
    fs::create_hard_link(folder / "target.html", folder / "held-by-a-reader");

    const ToolRun result = run(withPage({path("quiz.txt"), "-o", path("link.html")}));
    ASSERT_EQ(result.status, 0) << result.err;
    // The link must survive: renaming the new file over the link's own name would turn it into a
    // regular file and leave target.html old.
    EXPECT_TRUE(fs::is_symlink(folder / "link.html"));
    EXPECT_THAT(folder.readFile("target.html"), HasSubstr("<title>quiz</title>"));
    EXPECT_EQ(folder.readFile("held-by-a-reader"), "the old page");
    struct stat info {};
    ASSERT_EQ(::stat(path("target.html").c_str(), &info), 0);
    // The mask drops the file type bits, which st_mode also holds. The mode 0600 set above must
    // outlast the change to a new file.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"held-by-a-reader", "link.html", "lumavorn.html",
                                        "quiz.txt", "target.html"}));
}

// The failed write itself is reported once, by the program's end (below).
TEST_F(Publish, StandardOutputThatFailsIsAnError) {
    std::ostringstream err;
    // A stream without a buffer is in the bad state from the start, so publishBank sees the
    // failure when it tests out after the flush.
    std::ostream broken(nullptr);  // every write fails
    // Calls runBankTool directly because the test has to supply the failing stream itself.
    const int status = runBankTool(withPage({path("quiz.txt"), "-o", "-"}), broken, err, {});
    EXPECT_EQ(status, 2);
    EXPECT_THAT(err.str(), Not(HasSubstr("published")));
}

// The program itself: listed in --help; a full disk on standard output.
TEST(PublishProgram, HelpListsItAndAFullStandardOutputFails) {
    const char* buildDir = std::getenv("LUMAVORN_BUILD_DIR");
    // Without the built program there is nothing to start, so the test is skipped and not failed.
    if (buildDir == nullptr) GTEST_SKIP() << "LUMAVORN_BUILD_DIR is not set";
    const std::string tool = (fs::path(buildDir) / "lumavorn-bank").string();
    BankFolder folder;
    folder.writeFile("quiz.txt", kSource);
    folder.writeFile("lumavorn.html", kPage);
    const std::string help = (folder / "help").string();
    ASSERT_EQ(std::system((tool + " --help > '" + help + "'").c_str()), 0);
    EXPECT_THAT(folder.readFile("help"), HasSubstr("publish PATH [-o FILE.html] [--title TEXT]"));
    const std::string said = (folder / "said").string();
    // Every write to /dev/full fails with "No space left on device". Standard error goes to a file
    // so that its text can be examined afterwards.
    const int raw =
        std::system((tool + " publish '" + (folder / "quiz.txt").string() + "' --page '" +
                     (folder / "lumavorn.html").string() + "' -o - > /dev/full 2>'" + said + "'")
                        .c_str());
    EXPECT_TRUE(WIFEXITED(raw));
    // The shell ends with the status of the command it ran, so this is the program's own exit
    // status.
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    // One failure, one line.
    const std::string told = folder.readFile("said");
    const std::string reason = "lumavorn-bank: standard output: No space left on device\n";
    EXPECT_NE(told.find(reason), std::string::npos) << told;
    // The first and last place found are the same only when the text occurs once, so a second
    // report of the same failure would show here.
    EXPECT_EQ(told.find("standard output"), told.rfind("standard output")) << told;
}

// An installation staged or moved as a whole (DESTDIR, another prefix): the
// tool takes the page that stands beside it as the install lays them out,
// not one at the prefix it was built for.
TEST(PublishProgram, AMovedInstallationTakesItsOwnPage) {
    const char* buildDir = std::getenv("LUMAVORN_BUILD_DIR");
    if (buildDir == nullptr) GTEST_SKIP() << "LUMAVORN_BUILD_DIR is not set";
    BankFolder root;
    fs::create_directories(root / "usr/games");
    fs::create_directories(root / "usr/share/games/lumavorn/web");
    // The copy keeps the program's permissions, so it can be started from its new place.
    fs::copy_file(fs::path(buildDir) / "lumavorn-bank", root / "usr/games/lumavorn-bank");
    root.writeFile("usr/share/games/lumavorn/web/lumavorn.html", "<!-- staged -->" + kPage);
    root.writeFile("quiz.txt", kSource);
    // No --page is given, so the program has to find its page. Its own path is now the copy in
    // usr/games, whose folder is not the build folder, which rules out the build tree's page;
    // installedPage then finds the staged one beside it.
    const std::string command = (root / "usr/games/lumavorn-bank").string() + " publish '" +
                                (root / "quiz.txt").string() + "' -o '" +
                                (root / "out.html").string() + "' >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
    // The marker is only in the staged page, so a page taken from anywhere else would fail here.
    EXPECT_TRUE(root.readFile("out.html").starts_with("<!-- staged -->"));
}

}  // namespace
}  // namespace lumavorn::banktool
