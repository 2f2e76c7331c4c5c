// Question files of any length and content, read record by record and
// judged against any typed answer. The record count, every field and every
// verdict must follow from the bytes on disk alone, and the files must be
// unchanged afterwards.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "bank/question_bank.h"
#include "fuzz_check.h"
#include "quiz/judging.h"
#include "state/game_state.h"

namespace lumavorn {
namespace {

namespace fs = std::filesystem;

// One folder for the whole run, removed at exit.
class BankFolder {
  public:
    BankFolder() {
        std::string pattern = (fs::temp_directory_path() / "lv_bank_fuzz_XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        path_ = pattern;
    }
    ~BankFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    void write(std::string_view name, const std::string& bytes) const {
        std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string read(std::string_view name) const {
        std::ifstream in(path_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Record n of a file as the bank must read it: zero bytes past the end.
std::string recordOf(const std::string& file, std::int64_t n) {
    std::string record(kRecordBytes, '\0');
    const auto offset = static_cast<std::size_t>(n - 1) * kRecordBytes;
    if (offset < file.size()) file.copy(record.data(), kRecordBytes, offset);
    return record;
}

// The judging rule put the other way round: an answer is accepted by a
// field that is exactly it, or that begins with it followed by two blanks.
bool accepts(const std::string& field, const std::string& upper) {
    if (upper == field) return true;
    return upper.size() + 2 <= field.size() && field.compare(0, upper.size(), upper) == 0 &&
           field[upper.size()] == ' ' && field[upper.size() + 1] == ' ';
}

std::string upperCased(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return text;
}

void judgeRecord(const QuestionRecord& record, const std::string& typed) {
    GameState state;
    state.typedAnswer = typed;
    state.trimmedAnswers = {"unchanged", "unchanged", "unchanged", "unchanged"};
    const JudgeOutcome outcome = judgeAnswer(state, record);
    if (typed.empty() || typed[0] == ' ') {
        FUZZ_CHECK(outcome == JudgeOutcome::Rejected);
        FUZZ_CHECK(state.typedAnswer == typed);
        FUZZ_CHECK(state.trimmedAnswers[0] == "unchanged");
        return;
    }
    const std::string upper = upperCased(typed);
    FUZZ_CHECK(state.typedAnswer == upper);
    bool anyAccepts = false;
    for (const std::string& field : record.answers) anyAccepts |= accepts(field, upper);
    FUZZ_CHECK(outcome == (anyAccepts ? JudgeOutcome::Correct : JudgeOutcome::Wrong));
}

}  // namespace
}  // namespace lumavorn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumavorn;
    static const BankFolder folder;  // one temporary folder for the whole run
    FuzzedDataProvider input(data, size);
    const std::string typed = input.ConsumeRandomLengthString(300);
    std::array<std::string, 3> files;
    for (std::string& file : files) file = input.ConsumeRandomLengthString(2000);
    for (std::size_t i = 0; i < files.size(); ++i) folder.write(kBankFileNames[i], files[i]);

    QuestionBank bank(folder.path());
    const float count = bank.openBank();
    FUZZ_CHECK(count == static_cast<float>(files[0].size() / 128.0));
    const auto last = static_cast<std::int64_t>(count) + 2;  // and two records past the end
    for (std::int64_t n = 1; n <= last; ++n) {
        bank.readRecord(n);
        const QuestionRecord& record = bank.record();
        FUZZ_CHECK(record.questionText == recordOf(files[0], n));
        const std::string first = recordOf(files[1], n);
        const std::string second = recordOf(files[2], n);
        FUZZ_CHECK(record.answers[0] == first.substr(0, 64) &&
                   record.answers[1] == first.substr(64));
        FUZZ_CHECK(record.answers[2] == second.substr(0, 64) &&
                   record.answers[3] == second.substr(64));
        judgeRecord(record, typed);
    }
    bank.closeBank();
    for (std::size_t i = 0; i < files.size(); ++i) {
        FUZZ_CHECK(folder.read(kBankFileNames[i]) == files[i]);
    }
    return 0;
}
