#include "tools/bank_files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/bank_folder.h"
#include "tools/bank_tool.h"

namespace lumavorn::banktool {

using ::lumavorn::testing::BankFolder;
using ::lumavorn::testing::namesIn;
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const BankImage kNewBank = {std::string(128, 'Q'), std::string(128, 'A'), std::string(128, 'B')};

// A rename that fails (EPERM, as in a sticky folder) at the calls numbered
// in `failing`, counting from 1, and renames for real otherwise.
RenameCall failingAt(std::set<int> failing, int& calls) {
    return [failing, &calls](const char* from, const char* to) {
        if (failing.contains(++calls)) {
            errno = EPERM;
            return -1;
        }
        return ::rename(from, to);
    };
}

std::string checkOutput(const fs::path& folder) {
    std::ostringstream out;
    std::ostringstream err;
    runBankTool({"check", folder.string()}, out, err);
    return out.str() + err.str();
}

// The three renames go first to vorn1, vorn2, vorn3; after a failure the
// renames that put old files back follow, newest first.
TEST(BankWriteFailure, ARenameThatFailsPutsTheOldBankBack) {
    struct Case {
        const char* name;
        std::set<int> failing;
        bool oldBank;                     // an old bank to replace, or an empty folder
        std::vector<bool> replacedAfter;  // which files hold the new bytes afterwards
    };
    const std::vector<Case> cases = {
        {"rename 1", {1}, true, {false, false, false}},
        {"rename 2", {2}, true, {false, false, false}},
        {"rename 3", {3}, true, {false, false, false}},
        {"rename 3 in an empty folder", {3}, false, {false, false, false}},
        {"rename 2, and putting vorn1 back", {2, 3}, true, {true, false, false}},
        {"rename 3, and putting vorn1 back", {3, 5}, true, {true, false, false}},
        {"rename 3, and putting both back", {3, 4, 5}, true, {true, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder folder;
        if (c.oldBank) {
            for (std::string_view name : kBankFileNames) folder.writeFile(name, "old");
        }
        int calls = 0;
        const BankWrite result =
            writeBankFolder(folder.path(), kNewBank, failingAt(c.failing, calls));
        EXPECT_THAT(result.error, HasSubstr("Operation not permitted"));

        std::vector<std::string> kept;
        for (std::size_t k = 0; k < kBankFileNames.size(); ++k) {
            const std::string_view name = kBankFileNames[k];
            EXPECT_EQ(result.replaced[k], c.replacedAfter[k]) << name;
            if (c.replacedAfter[k]) {
                EXPECT_EQ(folder.readFile(name), kNewBank[k]) << name;
                ASSERT_FALSE(result.keptOld[k].empty()) << name;
                EXPECT_EQ(result.keptOld[k].parent_path(), folder.path());
                EXPECT_EQ(folder.readFile(result.keptOld[k].filename().string()), "old") << name;
                kept.push_back(result.keptOld[k].filename().string());
            } else if (c.oldBank) {
                EXPECT_EQ(folder.readFile(name), "old") << name;
            } else {
                EXPECT_FALSE(fs::exists(folder / name)) << name;
            }
        }
        // Nothing else is left behind: no temporaries, no other kept files.
        std::vector<std::string> expected = kept;
        if (c.oldBank)
            expected.insert(expected.end(), kBankFileNames.begin(), kBankFileNames.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(folder.path()), expected);

        const std::string outcome = writeOutcome(result);
        if (kept.empty()) {
            EXPECT_EQ(outcome, "nothing written");
        } else {
            EXPECT_THAT(outcome, HasSubstr("written: vorn1.dat"));
            EXPECT_THAT(outcome, HasSubstr("not written: "));
            EXPECT_THAT(outcome, HasSubstr("vorn3.dat"));
            for (const std::string& name : kept) EXPECT_THAT(outcome, HasSubstr(name));
            // The mixed bank is no longer passed as clean.
            for (const std::string& name : kept) {
                EXPECT_THAT(checkOutput(folder.path()), HasSubstr(name + ": the old vorn"));
            }
        }
    }
}

TEST(BankWriteFailure, AWriteThatSucceedsLeavesOnlyTheThreeNewFiles) {
    BankFolder folder;
    for (std::string_view name : kBankFileNames) folder.writeFile(name, "old");
    int calls = 0;
    const BankWrite result = writeBankFolder(folder.path(), kNewBank, failingAt({}, calls));
    ASSERT_EQ(result.error, "");
    EXPECT_EQ(calls, 3);
    for (std::size_t k = 0; k < kBankFileNames.size(); ++k) {
        EXPECT_EQ(folder.readFile(kBankFileNames[k]), kNewBank[k]);
    }
    EXPECT_EQ(namesIn(folder.path()),
              (std::vector<std::string>{"vorn1.dat", "vorn2.dat", "vorn3.dat"}));
}

// A bank file that is a link is written where it leads, as every file the
// tool replaces is; a link to a missing file makes that file. The links stay.
TEST(BankWriteThroughLinks, EachFileIsReplacedWhereItsLinkLeads) {
    BankFolder folder;
    fs::create_directory(folder / "bank");
    fs::create_directory(folder / "elsewhere");
    folder.writeFile("elsewhere/first.dat", "old");
    fs::create_symlink("../elsewhere/first.dat", folder / "bank" / "vorn1.dat");
    fs::create_symlink(folder / "elsewhere" / "second.dat", folder / "bank" / "vorn2.dat");
    folder.writeFile("bank/vorn3.dat", "old");
    const BankWrite result = writeBankFolder(folder / "bank", kNewBank);
    ASSERT_EQ(result.error, "");
    EXPECT_TRUE(fs::is_symlink(folder / "bank" / "vorn1.dat"));
    EXPECT_TRUE(fs::is_symlink(folder / "bank" / "vorn2.dat"));
    EXPECT_EQ(folder.readFile("elsewhere/first.dat"), kNewBank[0]);
    EXPECT_EQ(folder.readFile("elsewhere/second.dat"), kNewBank[1]);
    EXPECT_EQ(folder.readFile("bank/vorn3.dat"), kNewBank[2]);
    EXPECT_EQ(namesIn(folder / "elsewhere"), (std::vector<std::string>{"first.dat", "second.dat"}));
    EXPECT_EQ(namesIn(folder / "bank"),
              (std::vector<std::string>{"vorn1.dat", "vorn2.dat", "vorn3.dat"}));
}

// What a build killed between its renames leaves: check says so.
TEST(BankWriteFailure, CheckWarnsAboutFilesOfABuildThatDidNotFinish) {
    struct Case {
        const char* file;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"vorn2.dat.Ab12Cd.tmp", "vorn2.dat.Ab12Cd.tmp: a new vorn2.dat left by a build"},
        {"vorn1.dat.x9Y8z7.old", "vorn1.dat.x9Y8z7.old: the old vorn1.dat kept by a build"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        BankFolder folder;
        for (std::size_t k = 0; k < kBankFileNames.size(); ++k) {
            folder.writeFile(kBankFileNames[k], kNewBank[k]);
        }
        folder.writeFile("vorn1.dat.notes.txt", "an author's own file");
        EXPECT_THAT(checkOutput(folder.path()), Not(HasSubstr("did not finish")));
        folder.writeFile(c.file, "old");
        const std::string said = checkOutput(folder.path());
        EXPECT_THAT(said, HasSubstr(folder.path().string() + ": warning: " + c.says)) << said;
    }
}

// Runs lumavorn-bank as user nobody; returns its exit status and what it said.
std::pair<int, std::string> runAsNobody(const std::string& args) {
    const char* buildDir = std::getenv("LUMAVORN_BUILD_DIR");
    const std::string command = "setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                (fs::path(buildDir) / "lumavorn-bank").string() + " " + args +
                                " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "cannot start " + command};
    std::string said;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, pipe) != nullptr) said += chunk;
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, said};
}

// Run as another user (root's checks would pass everything): in a folder
// with the sticky bit, a user who owns vorn1.dat but not vorn2.dat is refused
// before any file is touched; in the user's own folder, files of another
// user that the kernel will not let him link are kept aside as copies.
TEST(BankWriteAsAnotherUser, RefusedBeforeAnyRenameOrWrittenWithCopiesKeptAside) {
    if (std::getenv("LUMAVORN_BUILD_DIR") == nullptr) GTEST_SKIP() << "LUMAVORN_BUILD_DIR unset";
    if (::geteuid() != 0 || std::system("command -v setpriv >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "needs root and setpriv to act as another user";
    }
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* name;
        bool stickyFolder;  // else the folder is nobody's own
        int status;
        std::string said;
        bool written;
    };
    const std::vector<Case> cases = {
        {"sticky folder", true, kExitTrouble, "vorn2.dat: cannot be replaced", false},
        {"own folder", false, kExitOk, "wrote 1 question ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder folder;
        folder.writeFile("questions.txt", "Q: Which way is up?\nA: UP\n");
        for (std::string_view name : kBankFileNames) folder.writeFile(name, "old");
        for (std::string_view name : {"questions.txt", "vorn1.dat", "vorn2.dat", "vorn3.dat"}) {
            ASSERT_EQ(::chmod((folder / name).c_str(), 0644), 0);
        }
        if (c.stickyFolder) {
            ASSERT_EQ(::chmod(folder.path().c_str(), 01777), 0);
            ASSERT_EQ(::chown((folder / "vorn1.dat").c_str(), kNobody, kNobody), 0);
        } else {
            ASSERT_EQ(::chown(folder.path().c_str(), kNobody, kNobody), 0);
        }

        const auto [status, said] = runAsNobody("build " + (folder / "questions.txt").string());
        EXPECT_EQ(status, c.status) << said;
        EXPECT_THAT(said, HasSubstr(c.said));
        if (!c.written) {
            EXPECT_THAT(said, HasSubstr("nothing written"));
        }
        for (std::string_view name : kBankFileNames) {
            EXPECT_EQ(folder.readFile(name) != "old", c.written) << name;
        }
        EXPECT_EQ(namesIn(folder.path()), (std::vector<std::string>{"questions.txt", "vorn1.dat",
                                                                    "vorn2.dat", "vorn3.dat"}));
    }
}

}  // namespace
}  // namespace lumavorn::banktool

namespace lumavorn::banktool {
namespace {

// A second build into the folder (a real process) started between the
// first build's renames: without the folder lock it would leave vorn1.dat of
// one bank beside vorn2.dat of the other. It waits for the lock, gives up
// with a message, and the first bank stays whole.
TEST(BankWriteConcurrency, ASecondBuildBetweenTheRenamesWaitsAndRefuses) {
    const char* buildDir = std::getenv("LUMAVORN_BUILD_DIR");
    if (buildDir == nullptr) GTEST_SKIP() << "LUMAVORN_BUILD_DIR unset";
    BankFolder folder;
    folder.writeFile("other.txt", "Q: Which bank is this?\nA: THE OTHER\n");
    const std::string secondBuild = (fs::path(buildDir) / "lumavorn-bank").string() + " build " +
                                    (folder / "other.txt").string() + " " + folder.path().string() +
                                    " 2>" + (folder / "second.err").string();
    int calls = 0;
    int secondStatus = -1;
    const BankWrite result =
        writeBankFolder(folder.path(), kNewBank, [&](const char* from, const char* to) {
            if (++calls == 2) {
                const int raw = std::system(secondBuild.c_str());
                secondStatus = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            }
            return ::rename(from, to);
        });
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(secondStatus, kExitTrouble);
    EXPECT_THAT(folder.readFile("second.err"),
                HasSubstr("another lumavorn-bank is writing to this folder"));
    EXPECT_THAT(folder.readFile("second.err"), HasSubstr("nothing written"));
    for (std::size_t k = 0; k < kBankFileNames.size(); ++k) {
        EXPECT_EQ(folder.readFile(kBankFileNames[k]), kNewBank[k]) << kBankFileNames[k];
    }
}

}  // namespace
}  // namespace lumavorn::banktool
