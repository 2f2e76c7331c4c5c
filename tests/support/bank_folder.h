#pragma once
// The test kit's one temporary folder: empty, or holding a question bank
// (vorn1.dat, vorn2.dat, vorn3.dat) written from a list of questions, for
// tests that need real files or run the real game in it. The folder and
// everything in it go when the object goes.
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::testing {

struct BankQuestion {
    std::string text;                    // up to 128 bytes; blank-filled on disk
    std::array<std::string, 4> answers;  // up to 64 bytes each; blank-filled on disk
};

// The text cut or blank-filled to exactly width bytes.
std::string blankFilled(std::string_view text, std::size_t width);

// The bytes of the three files for a list of questions, one 128-byte record each.
std::string questionFileBytes(const std::vector<BankQuestion>& questions);
// answerPair 0: answers 1 and 2 (vorn2.dat); 1: answers 3 and 4 (vorn3.dat).
std::string answerFileBytes(const std::vector<BankQuestion>& questions, int answerPair);

// count questions "Question n?" whose only acceptable answer is answerPrefix
// followed by n ("ANSWER 1", or "A1" with the prefix "A").
std::vector<BankQuestion> numberedQuestions(int count, std::string_view answerPrefix = "ANSWER ");

// The soak: the most questions the game can ask, every one answered by the
// same word, and the keys that answer one of them right and go on.
inline constexpr int kSoakRecords = 16'383;
inline constexpr std::string_view kSoakAnswerKeys = "soak\r\r";
std::vector<BankQuestion> soakQuestions();

// Writes (or replaces) the three files of a bank into folder; throws when
// one cannot be written.
void writeBankFiles(const std::filesystem::path& folder,
                    const std::vector<BankQuestion>& questions);

// The names in a folder, sorted: what a write left there.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

class BankFolder {
  public:
    // An empty folder: the game creates the files it misses.
    BankFolder();
    explicit BankFolder(const std::vector<BankQuestion>& questions);
    ~BankFolder();
    BankFolder(const BankFolder&) = delete;
    BankFolder& operator=(const BankFolder&) = delete;

    // Writes (or replaces) the three files.
    void writeBank(const std::vector<BankQuestion>& questions) const;
    void writeFile(std::string_view name, std::string_view bytes) const;
    std::string readFile(std::string_view name) const;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(std::string_view name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

}  // namespace lumavorn::testing
