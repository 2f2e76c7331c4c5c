/*
 * Runs the file helpers against real files, links, a pipe and device nodes, and compares both what
 * lands on disk and the wording of the errors. The first test goes through runImport, so it covers
 * the whole path from a table to the written source; the others call replaceFile, readTextFile and
 * FolderLock directly. Two tests change state of the whole process, the umask and standard output,
 * and put it back before they go on, so they must not share a process with tests running in
 * parallel threads.
 */
#include "tools/safe_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/bank_folder.h"
#include "tools/bank_import.h"

namespace lumavorn::banktool {

using ::lumavorn::testing::BankFolder;
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using namespace std::chrono_literals;

struct FileFacts {
    bool symlink = false;
    mode_t mode = 0;
    uid_t uid = 0;
};

// lstat looks at the link and stat at what it leads to, so `symlink` describes the path itself
// while mode and owner belong to the target. Both structs start zeroed: a missing path reads as
// mode 0, which no case expects.
FileFacts factsOf(const fs::path& path) {
    struct stat link {};
    struct stat info {};
    ::lstat(path.c_str(), &link);
    ::stat(path.c_str(), &info);
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits.
    return {S_ISLNK(link.st_mode), static_cast<mode_t>(info.st_mode & 07777), info.st_uid};
}

// What `import TABLE SOURCE` does to what SOURCE names, through the import
// command itself.
TEST(ReplaceFile, TheSourceIsReplacedThroughLinksKeepingModeAndOwner) {
    const uid_t otherUser =
        ::geteuid() == 0 ? 65534 : ::geteuid();  // only root may give files away
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below capture nothing and get the folder as
        // their argument.
        void (*prepare)(const BankFolder&);
        const char* written;                 // the file that must hold the new source
        FileFacts after;                     // of SOURCE
        std::vector<std::string> untouched;  // files that keep their old bytes
    };
    const std::vector<Case> cases = {
        {"a new file", [](const BankFolder&) {}, "out.txt", {false, 0644, ::geteuid()}, {}},
        {"a symlink to the author's file",
         [](const BankFolder& f) {
             f.writeFile("real.txt", "old");
             // The relative target resolves against the folder of the link, not the working
             // directory.
             fs::create_symlink("real.txt", f / "out.txt");
         },
         "real.txt",
         {true, 0644, ::geteuid()},
         {}},
        {"a private file of another user",
         [](const BankFolder& f) {
             f.writeFile("out.txt", "old");
             ::chmod((f / "out.txt").c_str(), 0600);
             // Without root this gives the file to its present owner, which is permitted; a group
             // of -1 leaves the group alone. A failed ASSERT leaves only this lambda, and the case
             // runs on.
             ASSERT_EQ(::chown((f / "out.txt").c_str(), ::geteuid() == 0 ? 65534 : ::geteuid(),
                               static_cast<gid_t>(-1)),
                       0);
         },
         "out.txt",
         {false, 0600, otherUser},
         {}},
        {"beside an existing SOURCE.new and a temporary-looking name",
         [](const BankFolder& f) {
             f.writeFile("out.txt", "old");
             f.writeFile("out.txt.new", "precious");
             f.writeFile("out.txt.tmp", "precious too");
         },
         "out.txt",
         {false, 0644, ::geteuid()},
         {"out.txt.new", "out.txt.tmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fixed before any file is made, so that the expected 0644 does not depend on the umask of
        // whoever runs the tests.
        const mode_t mask = ::umask(022);
        BankFolder folder;
        folder.writeFile("table.csv", "Which way is up?,NORTH\n");
        c.prepare(folder);
        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(
            runImport({(folder / "table.csv").string(), (folder / "out.txt").string()}, out, err),
            0)
            << err.str();
        ::umask(mask);
        // For the symlink case this reads real.txt: had the link been replaced instead of its
        // target, "old" would still be there.
        EXPECT_THAT(folder.readFile(c.written), HasSubstr("Q: Which way is up?"));
        const FileFacts facts = factsOf(folder / "out.txt");
        EXPECT_EQ(facts.symlink, c.after.symlink);
        EXPECT_EQ(facts.mode, c.after.mode);
        EXPECT_EQ(facts.uid, c.after.uid);
        for (const std::string& name : c.untouched) {
            EXPECT_THAT(folder.readFile(name), HasSubstr("precious")) << name;
        }
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++entries;
        // table.csv and out.txt make 2, a symlink's target one more, and the untouched files the
        // rest: 3 entries for the symlink case, 4 for the last. A lock file left in the folder
        // would fail this too.
        EXPECT_EQ(entries, 2 + c.untouched.size() + (c.after.symlink ? 1 : 0))
            << "a temporary was left behind";
    }
}

// Something that is not a regular file takes the source as a stream, in place:
// it stays what it is (as root, a /dev/stdout link once became a plain file).
TEST(ReplaceFile, StreamsAreWrittenInPlaceAndFailuresSayWhy) {
    BankFolder folder;
    fs::create_symlink("/dev/null", folder / "null");
    EXPECT_EQ(replaceFile(folder / "null", "Q: X?\nA: Y\n"), "");
    EXPECT_TRUE(fs::is_symlink(folder / "null"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));

    // A link the kernel resolves itself: standard output, here a pipe.
    int ends[2];
    // The 11 bytes fit in the pipe's buffer, so the write finishes although nothing reads until
    // later.
    ASSERT_EQ(::pipe(ends), 0);
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(ends[1], STDOUT_FILENO);
    // Kept in a variable and checked only once standard output is back, since a failure printed
    // now would go into the pipe.
    const std::string toStdout = replaceFile("/dev/stdout", "Q: X?\nA: Y\n");
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(ends[1]);
    // Zeroed and longer than the 11 bytes expected, so the text ends in a null when it is made a
    // string below.
    char got[32] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got), 11);
    ::close(ends[0]);
    EXPECT_EQ(toStdout, "");
    EXPECT_EQ(std::string(got), "Q: X?\nA: Y\n");

    // /dev/full opens normally and refuses the write, which tests a failure after the open.
    EXPECT_EQ(replaceFile("/dev/full", "Q: X?\nA: Y\n"), "/dev/full: No space left on device");
    EXPECT_THAT(replaceFile(folder / "no-such-folder" / "out.txt", "x"),
                HasSubstr("No such file or directory"));
    fs::create_directory(folder / "sub");
    EXPECT_THAT(replaceFile(folder / "sub", "x"), HasSubstr("Is a directory"));
}

TEST(ReadTextFile, ReadsRegularFilesUpToTheLimitOnly) {
    BankFolder folder;
    folder.writeFile("ten.txt", "0123456789");
    // The limit is inclusive: ten bytes pass a limit of 10 and are refused at 9.
    EXPECT_EQ(readTextFile(folder / "ten.txt", 10).text, "0123456789");
    EXPECT_EQ(readTextFile(folder / "ten.txt", 10).error, "");
    EXPECT_THAT(readTextFile(folder / "ten.txt", 9).error, HasSubstr("larger than 9 bytes"));
    EXPECT_THAT(readTextFile(folder / "none.txt").error, HasSubstr("No such file or directory"));
    EXPECT_THAT(readTextFile("-").error, HasSubstr("No such file or directory"))
        << "'-' names standard input only where the command says so";
}

// One holder at a time; the second waits its time and gives up with a
// message, and takes the lock once the first has let it go.
TEST(FolderLock, ExcludesASecondWriterUntilTheFirstIsDone) {
    BankFolder folder;
    // Optional, so that reset() below can run the destructor, and so release the lock, in the
    // middle of the test.
    std::optional<FolderLock> first;
    first.emplace(folder.path());
    ASSERT_EQ(first->error(), "");
    const auto start = std::chrono::steady_clock::now();
    // flock belongs to the open file, not the process, so a second open of the folder conflicts
    // even here and no child process is needed.
    const FolderLock second(folder.path(), 200ms);
    // Only a lower bound is checked, as a busy machine may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 200ms) << "it waited";
    EXPECT_THAT(second.error(), HasSubstr("another lumavorn-bank is writing to this folder"));
    first.reset();
    const FolderLock third(folder.path(), 200ms);
    EXPECT_EQ(third.error(), "");
    EXPECT_THAT(FolderLock(folder / "missing").error(), HasSubstr("No such file or directory"));
}

}  // namespace
}  // namespace lumavorn::banktool
