/*
 * Checks option parsing, the choice of folder and the whole front door. Parsing and choice run
 * from tables of plain values, with the bank probe replaced by a lookup in a set, so those cases
 * need no files. The question-file probe and the door itself run on real folders made by
 * BankFolder. knock calls openFrontDoor from a chosen folder and records its status, output and
 * final folder. Since the door changes the folder of the whole process, knock puts it back before
 * it returns.
 */
#include "launch/front_door.h"
#include "support/bank_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <sstream>

namespace lumavorn::launch {

using ::lumavorn::testing::BankFolder;
namespace {

namespace fs = std::filesystem;

// One command line and the request it must give. bank is compared for accepted lines only,
// errorPart for refused ones only.
struct ParseCase {
    std::vector<std::string> args;
    LaunchAction action;
    std::optional<std::string> bank;
    std::string errorPart;  // for a refusal
};

TEST(LaunchOptions, CommandLinesAndWhatTheyAskFor) {
    // Some rows fix the order of precedence: "--version --help" shows the version because the
    // first of the two wins, "--bank x --help" keeps the folder though help is shown, and "--help
    // extra" is refused because parsing goes on after --help.
    const ParseCase cases[] = {
        {{}, LaunchAction::Play, std::nullopt, ""},
        {{"--bank", "/srv/quiz"}, LaunchAction::Play, "/srv/quiz", ""},
        {{"--bank=/srv/quiz"}, LaunchAction::Play, "/srv/quiz", ""},
        {{"--bank", "-odd name"}, LaunchAction::Play, "-odd name", ""},
        {{"--bank", "x", "--"}, LaunchAction::Play, "x", ""},
        {{"--help"}, LaunchAction::ShowHelp, std::nullopt, ""},
        {{"-h"}, LaunchAction::ShowHelp, std::nullopt, ""},
        {{"--version"}, LaunchAction::ShowVersion, std::nullopt, ""},
        {{"--version", "--help"}, LaunchAction::ShowVersion, std::nullopt, ""},
        {{"--bank", "x", "--help"}, LaunchAction::ShowHelp, "x", ""},
        {{"--frobnicate"}, LaunchAction::Refuse, std::nullopt, "unknown option '--frobnicate'"},
        {{"-x"}, LaunchAction::Refuse, std::nullopt, "unknown option '-x'"},
        {{"--help=yes"}, LaunchAction::Refuse, std::nullopt, "takes no value"},
        {{"--bank"}, LaunchAction::Refuse, std::nullopt, "needs a folder"},
        {{"--bank="}, LaunchAction::Refuse, std::nullopt, "needs a folder"},
        {{"--bank", "a", "--bank", "b"}, LaunchAction::Refuse, std::nullopt, "given twice"},
        {{"questions.txt"}, LaunchAction::Refuse, std::nullopt, "unexpected argument"},
        {{"-"}, LaunchAction::Refuse, std::nullopt, "unexpected argument '-'"},
        {{"--", "vorn1.dat"},
         LaunchAction::Refuse,
         std::nullopt,
         "unexpected argument 'vorn1.dat'"},
        {{"--help", "extra"}, LaunchAction::Refuse, std::nullopt, "unexpected argument 'extra'"},
    };
    for (const ParseCase& c : cases) {
        // Brackets show where each argument begins and ends: --bank "-odd name" is traced as
        // [--bank][-odd name].
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "]";
        SCOPED_TRACE(line);
        const LaunchRequest request = parseLaunchOptions(c.args);
        EXPECT_EQ(request.action, c.action);
        if (c.action == LaunchAction::Refuse) {
            // A part is enough, so the table does not have to repeat whole messages; the text
            // streamed after it shows the real one on failure.
            EXPECT_NE(request.error.find(c.errorPart), std::string::npos) << request.error;
        } else {
            EXPECT_EQ(request.error, "");
            EXPECT_EQ(request.bankFolder, c.bank ? std::optional<fs::path>(*c.bank) : std::nullopt);
        }
    }
}

TEST(LaunchOptions, AResultFileIsNamedOnceAndNeedsAName) {
    // An empty errorPart marks a line that must be accepted, and result is then compared, so
    // nullopt there means that no result file was asked for.
    const struct {
        std::vector<std::string> args;
        std::optional<std::string> result;
        std::string errorPart;  // for a refusal
    } cases[] = {
        {{"--result", "out.txt"}, "out.txt", ""},
        {{"--result=out.txt", "--bank", "x"}, "out.txt", ""},
        {{"--bank", "--result"}, std::nullopt, ""},  // a folder named so
        {{"--result"}, std::nullopt, "option '--result' needs a file"},
        {{"--result="}, std::nullopt, "option '--result' needs a file"},
        {{"--result", "a", "--result=b"}, std::nullopt, "option '--result' given twice"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += "[" + a + "]";
        SCOPED_TRACE(line);
        const LaunchRequest request = parseLaunchOptions(c.args);
        if (c.errorPart.empty()) {
            EXPECT_EQ(request.action, LaunchAction::Play);
            EXPECT_EQ(request.error, "");
            EXPECT_EQ(request.resultFile,
                      c.result ? std::optional<fs::path>(*c.result) : std::nullopt);
        } else {
            EXPECT_EQ(request.action, LaunchAction::Refuse);
            EXPECT_NE(request.error.find(c.errorPart), std::string::npos) << request.error;
        }
    }
}

// fromBuildTree picks which BankPlaces are used; withBank lists the folders the test's probe says
// yes to.
struct ChoiceCase {
    const char* name;
    std::optional<fs::path> given;
    bool fromBuildTree;
    std::set<fs::path> withBank;
    BankSource source;
    fs::path folder;
};

TEST(BankChoice, FirstFolderThatHoldsABankInOrder) {
    // The two sets of places differ only in buildTree, so a changed result between them comes from
    // that candidate. None of these folders has to exist.
    const BankPlaces installedOnly{"/home/p", "/usr/share/games/lumavorn", std::nullopt};
    const BankPlaces uninstalled{"/home/p", "/usr/share/games/lumavorn", fs::path("/src/data")};
    const ChoiceCase cases[] = {
        {"given wins even over a bank here",
         fs::path("/q"),
         false,
         {"/home/p", "/usr/share/games/lumavorn"},
         BankSource::Given,
         "/q"},
        {"given is used even without a bank in it",
         fs::path("/q"),
         false,
         {},
         BankSource::Given,
         "/q"},
        {"a bank here",
         std::nullopt,
         false,
         {"/home/p", "/usr/share/games/lumavorn"},
         BankSource::CurrentFolder,
         "/home/p"},
        {"an empty folder plays the installed bank",
         std::nullopt,
         false,
         {"/usr/share/games/lumavorn"},
         BankSource::Installed,
         "/usr/share/games/lumavorn"},
        {"nothing anywhere", std::nullopt, false, {}, BankSource::None, ""},
        {"uninstalled: the source tree before the installed bank",
         std::nullopt,
         true,
         {"/src/data", "/usr/share/games/lumavorn"},
         BankSource::BuildTree,
         "/src/data"},
        {"uninstalled: a bank here still comes first",
         std::nullopt,
         true,
         {"/home/p", "/src/data"},
         BankSource::CurrentFolder,
         "/home/p"},
        {"uninstalled without its tree: the installed bank",
         std::nullopt,
         true,
         {"/usr/share/games/lumavorn"},
         BankSource::Installed,
         "/usr/share/games/lumavorn"},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The probe answers from withBank, so a buildTree that is set but not listed, as in the
        // last row, is passed over for the installed bank.
        const BankChoice choice =
            chooseBankFolder(c.given, c.fromBuildTree ? uninstalled : installedOnly,
                             [&](const fs::path& p) { return c.withBank.count(p) != 0; });
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.folder, c.folder);
    }
}

TEST(BankChoice, AnyEntryNamedLikeTheQuestionFileCounts) {
    BankFolder folder;
    EXPECT_FALSE(holdsQuestionFile(folder.path()));
    folder.writeFile("vorn2.dat", "");
    EXPECT_FALSE(holdsQuestionFile(folder.path())) << "only the question file decides";
    // A dangling link is still the bank's file: the game reports it, the
    // front door must not look elsewhere.
    fs::create_symlink("nowhere", folder / "vorn1.dat");
    EXPECT_TRUE(holdsQuestionFile(folder.path()));
    // A missing folder must give false, not throw.
    EXPECT_FALSE(holdsQuestionFile(folder / "no-such-folder"));
}

// Runs the front door with these arguments from inside `from`; the current
// folder is put back afterwards.
struct DoorRun {
    // No status means the game is to be played.
    std::optional<int> status;
    std::optional<fs::path> resultFile;
    std::string out;
    std::string err;
    fs::path endedIn;
};

DoorRun knock(const fs::path& from, std::vector<std::string> args) {
    const fs::path before = fs::current_path();
    fs::current_path(from);
    args.insert(args.begin(), "lumavorn");
    std::vector<char*> argv;
    // These pointers reach into the strings of args, so the program name has to be inserted first
    // and args left alone until the door returns.
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out;
    std::ostringstream err;
    DoorRun run;
    run.status = openFrontDoor({"lumavorn", "A trivia quiz."}, static_cast<int>(argv.size()),
                               argv.data(), out, err, run.resultFile);
    // Read before the folder is put back; afterwards it would just equal before.
    run.endedIn = fs::current_path();
    fs::current_path(before);
    run.out = out.str();
    run.err = err.str();
    return run;
}

TEST(FrontDoor, AnswersAndRefusesWithoutEnteringAnyFolder) {
    BankFolder here;
    const DoorRun help = knock(here.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match at the start alone, so this checks the prefix.
    EXPECT_EQ(help.out.rfind("usage: lumavorn [--bank DIR] [--result FILE]\n", 0), 0u) << help.out;
    EXPECT_NE(help.out.find(LUMAVORN_INSTALLED_BANK), std::string::npos) << help.out;
    EXPECT_EQ(help.err, "");

    const DoorRun version = knock(here.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lumavorn " LUMAVORN_VERSION "\n");
    EXPECT_EQ(std::string(LUMAVORN_VERSION).rfind("2.1.", 0), 0u);

    const DoorRun wrong = knock(here.path(), {"--sound"});
    EXPECT_EQ(wrong.status, kExitUsage);
    EXPECT_EQ(wrong.out, "");
    // The whole text is compared: reason first, then the usage lines, whose wording uses the name
    // but not the summary.
    EXPECT_EQ(wrong.err, "lumavorn: unknown option '--sound'\n" + usageText({"lumavorn", ""}));
    for (const DoorRun* run : {&help, &version, &wrong}) EXPECT_EQ(run->endedIn, here.path());
    EXPECT_TRUE(fs::is_empty(here.path()));
}

TEST(FrontDoor, EntersTheChosenFolder) {
    BankFolder here;
    BankFolder elsewhere;
    // An empty vorn1.dat will do, as the door looks for the entry and leaves its content unread.
    here.writeFile("vorn1.dat", "");
    EXPECT_EQ(knock(here.path(), {}).status, std::nullopt);
    EXPECT_EQ(knock(here.path(), {}).endedIn, here.path());
    // elsewhere holds no vorn1.dat, and the door still enters it in place of the bank in here.
    const DoorRun given = knock(here.path(), {"--bank", elsewhere.path().string()});
    EXPECT_EQ(given.status, std::nullopt);
    EXPECT_EQ(given.endedIn, elsewhere.path());
}

// The door changes folder: a result file named from where the program was
// started is handed back as a path from there.
TEST(FrontDoor, AResultFileIsNamedFromWhereTheProgramStarted) {
    BankFolder here;
    BankFolder elsewhere;
    // The name is relative to here, while the run ends in elsewhere; resolving it after chdir
    // would give elsewhere / "results.txt".
    const DoorRun given =
        knock(here.path(), {"--bank", elsewhere.path().string(), "--result", "results.txt"});
    EXPECT_EQ(given.status, std::nullopt);
    EXPECT_EQ(given.endedIn, elsewhere.path());
    EXPECT_EQ(given.resultFile, here / "results.txt");
    // Only the result file is checked: with no bank in elsewhere, the status depends on whether
    // this machine has an installed or a build-tree bank.
    EXPECT_EQ(knock(elsewhere.path(), {}).resultFile, std::nullopt);
}

TEST(FrontDoor, AGivenFolderThatCannotBeEnteredIsAnError) {
    BankFolder here;
    here.writeFile("plain-file", "");
    // Both paths stop at the is_directory test, before chdir, so the error names the folder and
    // the process has not moved. No other candidate is tried after a given one.
    for (const fs::path& bad : {here / "no-such-folder", here / "plain-file"}) {
        SCOPED_TRACE(bad.string());
        const DoorRun run = knock(here.path(), {"--bank", bad.string()});
        EXPECT_EQ(run.status, kExitBankUnusable);
        EXPECT_NE(run.err.find(bad.string()), std::string::npos) << run.err;
        EXPECT_EQ(run.endedIn, here.path());
    }
}

}  // namespace
}  // namespace lumavorn::launch
