// The installed programs on hostile plumbing, as a shell user meets it: a
// full disk behind standard output, input files that never end or are not
// files at all.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bank_folder.h"
#include "support/pty_process.h"

// Runs the project's programs as real child processes and judges them by exit status and standard
// error, plus the files an install leaves behind. Each run is synchronous: descriptors are bound
// to named files, the child is spawned under a time limit and reaped, and only then is its
// standard error read back. The cases are tables of arguments, so a new command is covered by
// adding a row. Each test prepares its own folders and shares no changing state with the others,
// though the programs inherit the test's environment and current directory.
extern char** environ;

namespace lumavorn::testing {
namespace {

namespace fs = std::filesystem;

// The code also stays -1, with err empty, when the program could not be started at all.
struct Outcome {
    int code = -1;  // the exit status; -1: killed by a signal
    std::string err;
};

// A file that cannot be opened yields an empty string rather than an error, so callers that need
// the file must check for that.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Carries the path along with the pid because standard error can be read back only once the
// process has ended.
struct Spawned {
    pid_t pid = -1;
    fs::path errPath;
};

// Starts a built program with standard input and output on the given files
// and its standard error in errPath. `timeout` ends a program that hangs
// (status 124), so a regression fails instead of stalling the suite.
Spawned spawnProgram(std::string_view program, const std::vector<std::string>& args,
                     const std::string& stdoutPath, const std::string& stdinPath,
                     const fs::path& errPath) {
    // The program's path is made absolute, and "timeout" itself is the direct child: the status
    // seen later is the one it passes on.
    std::vector<std::string> words = {"/usr/bin/timeout", "60",
                                      fs::absolute(PtyProcess::buildPath(program)).string()};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of words, so words must not grow or go away before the
    // spawn below.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these opens out in the order added, each landing on the exact descriptor
    // number. If one fails, the program never runs.
    posix_spawn_file_actions_addopen(&actions, 0, stdinPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    Spawned spawned{-1, errPath};
    // posix_spawn returns an error number instead of setting errno, and leaves the pid unspecified
    // on failure, so it is put back to -1 for waitFor to recognise.
    if (posix_spawn(&spawned.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        spawned.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return spawned;
}

Outcome waitFor(const Spawned& spawned) {
    Outcome outcome;
    // This must come before the wait: waitpid with -1 would wait for any child of the test
    // process.
    if (spawned.pid < 0) return outcome;
    int status = 0;
    // A signal caught by the test can interrupt the wait, which is then simply repeated.
    while (::waitpid(spawned.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) outcome.code = WEXITSTATUS(status);
    outcome.err = slurp(spawned.errPath);
    return outcome;
}

Outcome runProgram(std::string_view program, const std::vector<std::string>& args,
                   const std::string& stdoutPath, const std::string& stdinPath = "/dev/null") {
    // Holds the standard error file, so it has to live until waitFor has read it. A fresh folder
    // for each run keeps one run's messages out of the next.
    const BankFolder scratch;
    return waitFor(spawnProgram(program, args, stdoutPath, stdinPath, scratch / "stderr"));
}

const std::string kSource =
    "Q: Which way is up?\n"
    "A: NORTH\n"
    "\n"
    "Q: What colour is the flame?\n"
    "A: BLUE\n";

// Every program and command that writes to standard output, with a full
// disk behind it: exit 2 and the system's reason, never 0 and a cut-off file.
TEST(ToolFiles, EveryProgramReportsAFailedWriteToStandardOutput) {
    BankFolder folder;
    folder.writeFile("questions.txt", kSource);
    folder.writeFile("table.csv", "Which way is up?,NORTH\n");
    folder.writeFile("page.html",
                     "<title>t</title><script id=\"lumavorn-quiz\" "
                     "type=\"application/json\">{}</script>");
    const std::string source = (folder / "questions.txt").string();
    const std::string dir = folder.path().string();
    ASSERT_EQ(runProgram("lumavorn-bank", {"build", source}, "/dev/null").code, 0);
    struct Case {
        std::string_view program;
        std::vector<std::string> args;
    };
    // Import appears both without an output and with "-", since both forms must end up on standard
    // output.
    const std::vector<Case> cases = {
        {"lumavorn", {"--help"}},
        {"lumavorn", {"--version"}},
        {"lumavorn-window", {"--help"}},
        {"lumavorn-window", {"--version"}},
        {"lumavorn-bank", {"--help"}},
        {"lumavorn-bank", {"--version"}},
        {"lumavorn-bank", {"build", source}},
        {"lumavorn-bank", {"check", dir}},
        {"lumavorn-bank", {"check", source}},
        {"lumavorn-bank", {"show", dir, "1"}},
        {"lumavorn-bank", {"try", dir, "1", "north"}},
        {"lumavorn-bank", {"decompile", dir}},
        {"lumavorn-bank", {"decompile", "data"}},  // the shipped bank: more than a buffer
        {"lumavorn-bank", {"import", (folder / "table.csv").string()}},
        {"lumavorn-bank", {"import", (folder / "table.csv").string(), "-"}},
        {"lumavorn-bank",
         {"publish", source, "--page", (folder / "page.html").string(), "-o", "-"}},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runProgram(c.program, c.args, "/dev/full");
        SCOPED_TRACE(std::string(c.program) + " " + c.args[0]);
        EXPECT_EQ(outcome.code, 2) << outcome.err;
        // /dev/full fails each write with ENOSPC, and this is the system's text for it, behind the
        // name of the program that was run.
        const std::string reason =
            std::string(c.program) + ": standard output: No space left on device";
        // Presence has to be checked on its own: the find and rfind comparison below also holds
        // when the text is missing, as both then give npos.
        EXPECT_NE(outcome.err.find(reason), std::string::npos) << outcome.err;
        // Said once, and no word of success beside it.
        EXPECT_EQ(outcome.err.find("standard output"), outcome.err.rfind("standard output"));
        EXPECT_EQ(outcome.err.find("imported "), std::string::npos) << outcome.err;
    }
}

// Input that is not a question source or a table, or is far larger than a
// bank: refused at once, before it is read, with exit 2.
TEST(ToolFiles, HostileInputFilesAreRefusedUnread) {
    BankFolder folder;
    // Nothing ever writes to this pipe, so a program that opened it for plain reading would block
    // until the time limit and give 124 instead of 2.
    const std::string fifo = (folder / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder / "huge");
    { std::ofstream(folder / "huge" / "vorn1.dat"); }
    // resize_file needs an existing file, hence the empty one made just before. The shift gives
    // 4294967296 bytes, the number the messages below must quote; in plain int it would overflow.
    fs::resize_file(folder / "huge" / "vorn1.dat", 4ull << 30);  // sparse: nothing on disk
    // The other two files exist so that the size of the first is the only thing wrong with this
    // bank.
    folder.writeFile("huge/vorn2.dat", "");
    folder.writeFile("huge/vorn3.dat", "");
    folder.writeFile("big.csv", "");
    // One byte past the limit: 64 MiB is 67108864 bytes, and this file has 67108865.
    fs::resize_file(folder / "big.csv", (64ull << 20) + 1);
    const std::string huge = (folder / "huge").string();
    const std::string dir = (folder / "dir").string();
    // Serves both as an input that is a folder and as the output folder of the build cases, so it
    // must start empty for the last check to mean anything.
    fs::create_directory(dir);
    struct Case {
        std::vector<std::string> args;
        std::string stdinPath;
        std::string says;
    };
    // Standard input from /dev/zero has no end and no size to look up, so that case shows the
    // limit holding for a stream too.
    const std::vector<Case> cases = {
        {{"check", "/dev/zero"}, "/dev/null", "a device, not a regular file"},
        {{"show", "/dev/zero", "1"}, "/dev/null", "a device, not a regular file"},
        {{"try", "/dev/zero", "1", "X"}, "/dev/null", "a device, not a regular file"},
        {{"build", "/dev/zero", dir}, "/dev/null", "a device, not a regular file"},
        {{"import", "/dev/zero"}, "/dev/null", "a device, not a regular file"},
        {{"check", fifo}, "/dev/null", "a pipe, not a regular file"},
        {{"build", fifo, dir}, "/dev/null", "a pipe, not a regular file"},
        {{"import", fifo}, "/dev/null", "a pipe, not a regular file"},
        {{"import", dir}, "/dev/null", "a folder, not a regular file"},
        {{"build", dir, dir}, "/dev/null", "a folder, not a regular file"},
        {{"import", (folder / "big.csv").string()}, "/dev/null", "larger than 64 MiB"},
        {{"import", "-"}, "/dev/zero", "standard input: larger than 64 MiB"},
        {{"check", huge}, "/dev/null", "4294967296 bytes, more than any bank can use"},
        {{"show", huge, "1"}, "/dev/null", "4294967296 bytes, more than any bank can use"},
        {{"decompile", huge}, "/dev/null", "4294967296 bytes, more than any bank can use"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const Outcome outcome = runProgram("lumavorn-bank", c.args, "/dev/null", c.stdinPath);
        EXPECT_EQ(outcome.code, 2) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    }
    EXPECT_TRUE(fs::is_empty(dir)) << "nothing is built from what was refused";
}

// The installed bank's source points its readers to documents: each one it
// names must be installed where it says.
TEST(ToolFiles, TheInstalledSourcePointsToInstalledDocuments) {
    BankFolder prefix;
    // Installs from the build folder into a scratch prefix, leaving the real system alone. The
    // command's output is discarded, so a failure shows only the command line.
    const std::string install = "cmake --install " +
                                fs::absolute(PtyProcess::buildPath("")).string() + " --prefix " +
                                prefix.path().string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    const fs::path bank = prefix / "share/games/lumavorn";
    const std::string source = slurp(bank / "questions.txt");
    // Catches a source that was not installed, which slurp would return as an empty string.
    ASSERT_NE(source, "");
    std::vector<fs::path> named;
    for (std::size_t at = 0; (at = source.find("/usr/", at)) != std::string::npos;) {
        const std::size_t end = source.find_first_of(" \n)", at);
        // Skips the five characters of "/usr/" so the rest can be joined to the scratch prefix:
        // "/usr/share/x.md" becomes "share/x.md". If the name runs to the end of the text, end is
        // npos and substr stops at the last character; the next find then starts from npos and
        // ends the loop.
        std::string path = source.substr(at + 5, end - at - 5);
        while (!path.empty() && (path.back() == '.' || path.back() == ',')) path.pop_back();
        named.push_back(prefix / path);
        at = end;
    }
    // A document mentioned this way has no /usr/ path for the loop to find, so it is looked for
    // next to the source.
    if (source.find("canon.md beside this file") != std::string::npos)
        named.push_back(bank / "canon.md");
    // With no names found, the loop below would check nothing and the test would pass.
    ASSERT_FALSE(named.empty());
    for (const fs::path& path : named) EXPECT_TRUE(fs::is_regular_file(path)) << path;
}

}  // namespace
}  // namespace lumavorn::testing
