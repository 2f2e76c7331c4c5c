// A quiz's identity: the same files give the same value wherever they lie;
// a byte changed or moved in any of the four files gives another.
#include "bank/quiz_identity.h"

#include <gtest/gtest.h>

#include <set>

#include "support/bank_folder.h"

namespace lumavorn::testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::uint64_t identityOf(const Files& files) {
    BankFolder folder;
    for (const auto& [name, bytes] : files) folder.writeFile(name, bytes);
    return quizIdentity(folder.path());
}

TEST(QuizIdentity, TheSameFilesAnywhereGiveTheSameValue) {
    const Files files = {{"vorn1.dat", "question"}, {"vorn2.dat", "a"}, {"quiz.txt", "count: 3\n"}};
    EXPECT_EQ(identityOf(files), identityOf(files));
}

TEST(QuizIdentity, EachChangeGivesAnotherValue) {
    const std::vector<Files> quizzes = {
        {},
        {{"vorn1.dat", ""}},  // an empty file is not a missing one
        {{"vorn1.dat", "ab"}},
        {{"vorn1.dat", "ac"}},
        {{"vorn1.dat", "a"}, {"vorn2.dat", "b"}},  // a byte moved to the next file
        {{"vorn1.dat", "ab"}, {"vorn3.dat", "x"}},
        {{"vorn1.dat", "ab"}, {"quiz.txt", "count: 3\n"}},
        {{"vorn1.dat", "ab"}, {"quiz.txt", "count: 4\n"}},
        {{"vorn1.dat", "ab"}, {"other.txt", "count: 4\n"}},
    };
    std::set<std::uint64_t> seen;
    for (const Files& quiz : quizzes) seen.insert(identityOf(quiz));
    // The last differs from the third only by a file the quiz does not hold.
    EXPECT_EQ(seen.size(), quizzes.size() - 1);
    EXPECT_EQ(identityOf(quizzes.back()), identityOf(quizzes[2]));
}

TEST(QuizIdentity, ContentHashChangesWithEveryByte) {
    const std::string bytes = "The Luma Vorn";
    std::set<std::uint64_t> seen = {contentHash(bytes)};
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::string changed = bytes;
        changed[i] ^= 0x20;
        seen.insert(contentHash(changed));
    }
    EXPECT_EQ(seen.size(), bytes.size() + 1);
}

}  // namespace
}  // namespace lumavorn::testing
