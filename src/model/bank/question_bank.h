#pragma once
// The three question files: fixed 128-byte records, no header, no separators.
// Record n of vorn1.dat is the question text, record n of vorn2.dat holds
// answers 1 and 2, record n of vorn3.dat answers 3 and 4. The game only ever
// reads them; a missing file is created empty so the game can go on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "bank/author_texts.h"

namespace lumavorn {

inline constexpr std::size_t kRecordBytes = 128;
inline constexpr std::size_t kAnswerBytes = 64;
inline constexpr std::array<std::string_view, 3> kBankFileNames = {"vorn1.dat", "vorn2.dat",
                                                                   "vorn3.dat"};

// The question on screen, exactly as stored: fields keep their trailing blanks.
struct QuestionRecord {
    std::string questionText = std::string(kRecordBytes, '\0');
    std::array<std::string, 4> answers = {
        std::string(kAnswerBytes, '\0'), std::string(kAnswerBytes, '\0'),
        std::string(kAnswerBytes, '\0'), std::string(kAnswerBytes, '\0')};
};

// Splits record n of the three files into its fields. Each argument is one
// 128-byte record; a shorter one is completed with zero bytes.
QuestionRecord recordFromFiles(std::string_view questionFile, std::string_view firstAnswerFile,
                               std::string_view secondAnswerFile);

// The fatal-report message for each way the file system can refuse us.
// err is an errno value.
std::string_view openFailureMessage(int err);
std::string_view createFailureMessage(int err);
std::string_view readFailureMessage(int err);

class QuestionBank {
  public:
    // The files live in the current directory; tests give a folder instead.
    QuestionBank() : QuestionBank(std::filesystem::path{}) {}
    explicit QuestionBank(std::filesystem::path folder);
    ~QuestionBank();
    QuestionBank(const QuestionBank&) = delete;
    QuestionBank& operator=(const QuestionBank&) = delete;

    // Opens (creating when missing, as a new file of the folder itself: never
    // through a link to a missing target) the three files; returns the size of the
    // question file divided by 128, which may be fractional.
    float openBank();
    // Fills record() from record n (1-based) of the three files. Bytes past
    // the end of a file read as zero.
    void readRecord(std::int64_t n);
    // Safe to call on every end path, open or not.
    void closeBank();

    // Reads the author's texts (quiz.txt) of the folder, when it has them;
    // without the file the game's own texts stay. A file that cannot be read,
    // or that the game cannot read as texts, is fatal, as a question file is.
    void readAuthorTexts();
    const AuthorTexts& texts() const { return texts_; }

    const QuestionRecord& record() const { return record_; }
    bool isOpen() const { return fds_[0] >= 0; }

  private:
    int openOne(std::string_view name) const;
    std::string readAt(int fd, std::int64_t offset) const;

    std::filesystem::path folder_;
    std::array<int, 3> fds_{-1, -1, -1};
    QuestionRecord record_;
    AuthorTexts texts_;
};

}  // namespace lumavorn
