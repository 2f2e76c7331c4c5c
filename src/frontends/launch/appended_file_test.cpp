// A result file: each game's entry added after the ones before, and a file
// that cannot be written said so with the system's reason and status 2.
#include "launch/appended_file.h"

#include <gtest/gtest.h>

#include <sstream>

#include "launch/checked_output.h"
#include "support/bank_folder.h"

namespace lumavorn::launch {
namespace {

using ::lumavorn::testing::BankFolder;

// Each call opens the file anew, so the order of the lines shows that O_APPEND adds after "kept"
// instead of overwriting it; new.txt shows that a missing file is created.
TEST(ResultFile, EachEntryIsAddedAfterTheOnesBefore) {
    BankFolder folder;
    folder.writeFile("results.txt", "kept\n");
    std::ostringstream err;
    EXPECT_EQ(addResult("lumavorn", folder / "results.txt", "first\n", err), 0);
    EXPECT_EQ(addResult("lumavorn", folder / "results.txt", "second\n", err), 0);
    EXPECT_EQ(folder.readFile("results.txt"), "kept\nfirst\nsecond\n");
    EXPECT_EQ(addResult("lumavorn", folder / "new.txt", "only\n", err), 0);
    EXPECT_EQ(folder.readFile("new.txt"), "only\n");
    EXPECT_EQ(err.str(), "");
}

TEST(ResultFile, NothingIsWrittenWithoutAFileOrAnEntry) {
    BankFolder folder;
    std::ostringstream err;
    EXPECT_EQ(addResult("lumavorn", std::nullopt, "entry\n", err), 0);
    EXPECT_EQ(addResult("lumavorn", folder / "results.txt", std::nullopt, err), 0);
    // Opening with O_CREAT would already leave an empty results.txt, so an empty folder shows that
    // addResult returned before the open.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    EXPECT_EQ(err.str(), "");
}

TEST(ResultFile, AFileThatCannotBeWrittenIsReported) {
    BankFolder folder;
    // Both cases fail in open: a directory cannot be opened for writing (EISDIR), and O_CREAT
    // makes only the last part of a path, not the folder missing above it (ENOENT).
    const std::filesystem::path cases[] = {folder.path(), folder / "missing" / "results.txt"};
    const std::string reasons[] = {"Is a directory", "No such file or directory"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        std::ostringstream err;
        EXPECT_EQ(addResult("lumavorn-window", cases[i], "entry\n", err), kExitOutputFailed);
        EXPECT_EQ(err.str(), "lumavorn-window: cannot add the result to " + cases[i].string() +
                                 ": " + reasons[i] + "\n");
    }
}

}  // namespace
}  // namespace lumavorn::launch
