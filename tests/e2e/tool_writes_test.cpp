// lumavorn-bank writing an author's files as a shell user meets it: an
// output that is one of its own inputs, Ctrl+C or a kill while a bank is
// replaced on a slow disk, a folder one may write but not list.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bank_folder.h"
#include "support/pty_process.h"

extern char** environ;

namespace lumavorn::testing {
namespace {

namespace fs = std::filesystem;

constexpr int kPatienceMs = 60'000;  // a stuck program fails the test instead of hanging it

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// How the tool is started: where, with what around it, as whom.
struct Launch {
    std::vector<std::string> args{};
    fs::path workDir = fs::current_path();
    std::string stdoutPath = "/dev/null";
    bool appendOut = false;  // `>>` rather than `>`
    std::vector<std::string> env{};
    std::optional<uid_t> asUser{};  // another user's identity (only root can take one)
    fs::path program = fs::absolute(PtyProcess::buildPath("lumavorn-bank"));
};

struct Outcome {
    int code = -1;    // the exit status, -1 when a signal ended it
    int signal = 0;   // the signal that ended it
    std::string err;  // its standard error
};

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void becomeTool(const Launch& launch, const fs::path& errPath,
                             std::vector<char*>& argv, std::vector<char*>& envp) {
    const int out = ::open(launch.stdoutPath.c_str(),
                           O_WRONLY | O_CREAT | (launch.appendOut ? O_APPEND : O_TRUNC), 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int in = ::open("/dev/null", O_RDONLY);
    if (out < 0 || err < 0 || in < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(launch.workDir.c_str()) != 0)
        ::_exit(125);
    if (launch.asUser && (::setgid(*launch.asUser) != 0 || ::setuid(*launch.asUser) != 0))
        ::_exit(125);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

pid_t start(const Launch& launch, const fs::path& errPath) {
    std::vector<std::string> words = {launch.program.string()};
    words.insert(words.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> env = launch.env;
    for (char** e = environ; *e != nullptr; ++e) {
        // The suppressions file of the sanitizer run may be out of another user's reach.
        if (!std::string_view(*e).starts_with("LSAN_OPTIONS=")) env.emplace_back(*e);
    }
    std::vector<char*> argv;
    std::vector<char*> envp;
    for (std::string& word : words) argv.push_back(word.data());
    for (std::string& entry : env) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) becomeTool(launch, errPath, argv, envp);
    return pid;
}

Outcome finish(pid_t pid, const fs::path& errPath) {
    Outcome outcome;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
    outcome.err = slurp(errPath);
    return outcome;
}

Outcome run(const Launch& launch) {
    const BankFolder scratch;
    fs::permissions(scratch.path(), fs::perms::all);  // another user writes its stderr here
    const pid_t pid = start(launch, scratch / "stderr");
    EXPECT_GT(pid, 0);
    return pid > 0 ? finish(pid, scratch / "stderr") : Outcome{};
}

const std::string kOldSource =
    "Q: Which way is up?\n"
    "A: NORTH\n";
const std::string kNewSource =
    "Q: What colour is the flame?\n"
    "A: BLUE\n"
    "\n"
    "Q: How many moons?\n"
    "A: TWO\n";
const std::string kTable = "Which way is up?,NORTH\n";
const std::string kPage =
    "<!DOCTYPE html>\n<html><head><title>Luma Vorn Trivia</title></head><body>\n"
    "<script id=\"lumavorn-quiz\" type=\"application/json\">"
    "{\"title\":\"Luma Vorn Trivia\",\"bank\":[\"\",\"\",\"\"]}</script>\n</body></html>\n";

// ==== an output that is one of the inputs ====

// Every command that writes refuses an output that is, or leads to, a file
// it reads, whatever it is called, and leaves that file as it was.
TEST(OwnInput, EveryWritingCommandRefusesToWriteOverWhatItReads) {
    BankFolder folder;
    folder.writeFile("mine.txt", kOldSource);
    folder.writeFile("quiz.html", kOldSource);  // a source that happens to end in .html
    folder.writeFile("table.csv", kTable);
    folder.writeFile("page.html", kPage);
    fs::create_directory(folder / "bank");
    ASSERT_EQ(
        run({.args = {"build", (folder / "mine.txt").string(), (folder / "bank").string()}}).code,
        0);
    fs::create_directory(folder / "linked");
    fs::create_symlink(folder / "mine.txt", folder / "linked" / "vorn2.dat");
    fs::create_symlink("mine.txt", folder / "link.html");
    fs::create_symlink("table.csv", folder / "link.txt");
    struct Case {
        std::string name;
        Launch launch;
        std::string input;  // what must be left as it was
    };
    const std::string page = (folder / "page.html").string();
    const std::vector<Case> cases = {
        {"publish over its source",
         {.args = {"publish", "mine.txt", "--page", page, "-o", "mine.txt"}},
         "mine.txt"},
        {"publish's own name is the source's",
         {.args = {"publish", "quiz.html", "--page", page}},
         "quiz.html"},
        {"publish to a link to the source",
         {.args = {"publish", "mine.txt", "--page", page, "-o", "link.html"}},
         "mine.txt"},
        {"publish over its page",
         {.args = {"publish", "mine.txt", "--page", page, "-o", "page.html"}},
         "page.html"},
        {"publish a folder over its own file",
         {.args = {"publish", "bank", "--page", page, "-o", "bank/vorn1.dat"}},
         "bank/vorn1.dat"},
        {"build into a file that links to the source",
         {.args = {"build", "mine.txt", "linked"}},
         "mine.txt"},
        {"import to a link to the table",
         {.args = {"import", "table.csv", "link.txt"}},
         "table.csv"},
        {"import appended to the table",
         {.args = {"import", "table.csv"}, .stdoutPath = "table.csv", .appendOut = true},
         "table.csv"},
        {"decompile appended to the bank",
         {.args = {"decompile", "bank"}, .stdoutPath = "bank/vorn1.dat", .appendOut = true},
         "bank/vorn1.dat"},
    };
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = folder.readFile(c.input);
        c.launch.workDir = folder.path();
        if (!c.launch.stdoutPath.starts_with('/'))
            c.launch.stdoutPath = (folder / c.launch.stdoutPath).string();
        const Outcome outcome = run(c.launch);
        EXPECT_EQ(outcome.code, 2) << outcome.err;
        EXPECT_NE(outcome.err.find("which this command reads"), std::string::npos) << outcome.err;
        EXPECT_EQ(folder.readFile(c.input), before);
        EXPECT_TRUE(fs::is_symlink(folder / "linked" / "vorn2.dat"));
    }
}

// A file that cannot be made is named as the author named it, not by its
// folder (".": a read-only file system, a folder without room).
TEST(OwnInput, AFileThatCannotBeMadeIsNamedAsGiven) {
    BankFolder folder;
    folder.writeFile("quiz.txt", kOldSource);
    folder.writeFile("page.html", kPage);
    const Outcome outcome = run({.args = {"publish", (folder / "quiz.txt").string(), "--page",
                                          (folder / "page.html").string(), "-o", "quiz.html"},
                                 .workDir = "/proc"});  // where no file can be made
    EXPECT_EQ(outcome.code, 2);
    EXPECT_NE(outcome.err.find("quiz.html: "), std::string::npos) << outcome.err;
    EXPECT_EQ(outcome.err.find(".: "), std::string::npos) << outcome.err;
}

// ==== signals while a bank is replaced ====

// A pipe whose ends the tool inherits.
struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() { EXPECT_EQ(::pipe(ends), 0); }
    ~Pipe() {
        for (int fd : ends)
            if (fd >= 0) ::close(fd);
    }
    void closeEnd(int k) {
        ::close(ends[k]);
        ends[k] = -1;
    }
};

// Runs the tool with the named call held up; once it is held there, sends
// the signal, then lets the call go.
Outcome interruptedAt(Launch launch, const std::string& call, int signal) {
    Pipe tell;
    Pipe go;
    launch.env = {"LD_PRELOAD=" LUMAVORN_HELD_CALLS, "LUMAVORN_HOLD=" + call,
                  "LUMAVORN_HOLD_TELL=" + std::to_string(tell.ends[1]),
                  "LUMAVORN_HOLD_GO=" + std::to_string(go.ends[0]),
                  // The shim is not instrumented; it may come before the sanitizer's runtime.
                  "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1:abort_on_error=1"};
    const BankFolder scratch;
    const pid_t pid = start(launch, scratch / "stderr");
    tell.closeEnd(1);
    go.closeEnd(0);
    pollfd held{tell.ends[0], POLLIN, 0};
    EXPECT_EQ(::poll(&held, 1, kPatienceMs), 1) << call << " was never reached";
    ::kill(pid, signal);
    // A tool the signal has ended reads nothing more: the byte goes nowhere.
    const sighandler_t was = ::signal(SIGPIPE, SIG_IGN);
    const char byte = 'g';
    (void)!::write(go.ends[1], &byte, 1);
    ::signal(SIGPIPE, was);
    return finish(pid, scratch / "stderr");
}

std::vector<std::string> bankFiles(const fs::path& folder) {
    std::vector<std::string> bytes;
    for (const char* name : {"vorn1.dat", "vorn2.dat", "vorn3.dat"})
        bytes.push_back(slurp(folder / name));
    return bytes;
}

// Ctrl+C or a kill while each sync and each rename of a build is held up
// (as on a slow or network disk): the program ends by that signal, the bank
// is all old or all new (all new once the renames have begun: they are
// finished first), and no temporary or kept old file is left.
TEST(InterruptedBuild, SignalsLeaveTheBankOldOrNewAndNoTemporaries) {
    BankFolder folder;
    folder.writeFile("old.txt", kOldSource);
    folder.writeFile("new.txt", kNewSource);
    for (const char* bank : {"old", "new", "bank"}) fs::create_directory(folder / bank);
    ASSERT_EQ(run({.args = {"build", "old.txt", "old"}, .workDir = folder.path()}).code, 0);
    ASSERT_EQ(run({.args = {"build", "new.txt", "new"}, .workDir = folder.path()}).code, 0);
    const auto oldBank = bankFiles(folder / "old");
    const auto newBank = bankFiles(folder / "new");
    // Three temporaries synced, three renames, the folder synced.
    const std::vector<std::string> calls = {"fsync:1",  "fsync:2",  "fsync:3", "rename:1",
                                            "rename:2", "rename:3", "fsync:4"};
    for (int signal : {SIGINT, SIGTERM}) {
        for (const std::string& call : calls) {
            SCOPED_TRACE(call + " " + strsignal(signal));
            fs::copy(folder / "old", folder / "bank",
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
            const Outcome outcome = interruptedAt(
                {.args = {"build", "new.txt", "bank"}, .workDir = folder.path()}, call, signal);
            EXPECT_EQ(outcome.signal, signal) << outcome.err;
            const auto now = bankFiles(folder / "bank");
            if (call.starts_with("rename") || call == "fsync:4") {
                EXPECT_EQ(now, newBank);
            } else {
                EXPECT_TRUE(now == oldBank || now == newBank) << "a mixed bank";
            }
            EXPECT_EQ(namesIn(folder / "bank"),
                      (std::vector<std::string>{"vorn1.dat", "vorn2.dat", "vorn3.dat"}));
        }
    }
}

// import and publish replace one file: a signal before its rename leaves the
// old file and no temporary; once the rename has begun, the new file.
TEST(InterruptedBuild, ImportAndPublishLeaveNoTemporaries) {
    BankFolder folder;
    folder.writeFile("table.csv", kTable);
    folder.writeFile("quiz.txt", kOldSource);
    folder.writeFile("page.html", kPage);
    const std::vector<std::string> before = namesIn(folder.path());
    struct Case {
        std::vector<std::string> args;
        std::string call;
    };
    const std::vector<Case> cases = {
        {{"import", "table.csv", "out.txt"}, "fsync:1"},
        {{"publish", "quiz.txt", "--page", "page.html", "-o", "out.html"}, "fsync:1"},
        {{"import", "table.csv", "out.txt"}, "rename:1"},
        {{"publish", "quiz.txt", "--page", "page.html", "-o", "out.html"}, "rename:1"},
    };
    for (const Case& c : cases) {
        for (int signal : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(c.args[0] + " " + c.call + " " + strsignal(signal));
            const Outcome outcome =
                interruptedAt({.args = c.args, .workDir = folder.path()}, c.call, signal);
            EXPECT_EQ(outcome.signal, signal) << outcome.err;
            std::vector<std::string> expected = before;
            if (c.call.starts_with("rename")) {
                expected.push_back(c.args[0] == "import" ? "out.txt" : "out.html");
                std::sort(expected.begin(), expected.end());
            }
            EXPECT_EQ(namesIn(folder.path()), expected);
            fs::remove(folder / "out.txt");
            fs::remove(folder / "out.html");
        }
    }
}

// ==== a folder one may write but not list ====

// Mode 0333 (write and enter, no reading) and, where the test runs as root,
// another user's folder: the tool writes into it as it would into any
// folder, locked by a lock file it can make there.
TEST(WriteOnlyFolder, BuildImportAndPublishWriteIntoIt) {
    BankFolder folder;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
    folder.writeFile("quiz.txt", kOldSource);
    folder.writeFile("table.csv", kTable);
    folder.writeFile("page.html", kPage);
    // The tool itself where another user can reach it.
    fs::copy_file(PtyProcess::buildPath("lumavorn-bank"), folder / "lumavorn-bank");
    const fs::path drop = folder / "drop";
    fs::create_directory(drop);
    fs::permissions(drop, fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                              fs::perms::group_exec | fs::perms::others_write |
                              fs::perms::others_exec);
    const bool root = ::geteuid() == 0;
    const std::vector<std::vector<std::string>> commands = {
        {"build", "quiz.txt", "drop"},
        {"import", "table.csv", "drop/imported.txt"},
        {"publish", "quiz.txt", "--page", "page.html", "-o", "drop/quiz.html"},
    };
    for (const auto& args : commands) {
        SCOPED_TRACE(args[0]);
        Launch launch{.args = args, .workDir = folder.path(), .program = folder / "lumavorn-bank"};
        if (root) launch.asUser = 65534;  // nobody
        const Outcome outcome = run(launch);
        EXPECT_EQ(outcome.code, 0) << outcome.err;
    }
    fs::permissions(drop, fs::perms::owner_all);  // to read it back, and to remove it
    EXPECT_EQ(namesIn(drop),
              (std::vector<std::string>{".lumavorn-bank.lock", "imported.txt", "quiz.html",
                                        "vorn1.dat", "vorn2.dat", "vorn3.dat"}));
}

}  // namespace
}  // namespace lumavorn::testing
