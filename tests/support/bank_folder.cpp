/*
 * Turns lists of questions into fixed-width bank files and keeps them in a uniquely named
 * temporary folder that lives as long as its object. The bytes are built in memory first, with
 * blankFilled giving each field its exact width, and are then written out as three files in which
 * the record at a given position belongs to the same question. Cleaning up reports no file system
 * errors, while creating the folder and writing to it throw.
 */
#include "support/bank_folder.h"

#include <algorithm>

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "bank/question_bank.h"

namespace lumavorn::testing {
namespace {

std::filesystem::path makeTemporaryFolder() {
    // mkdtemp replaces the six X's in place with a unique ending, so the path has to be a writable
    // string and the X's have to stay last.
    std::string pattern =
        (std::filesystem::temp_directory_path() / "lumavorn-bank-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

// A test may have taken rights away; give them back so that everything can go.
// Links are left alone: what they point to is not ours.
void grantAll(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    // The folder's own rights come first: without them its entries could be neither listed nor
    // reached.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // symlink_status looks at the link itself, so a link to a folder does not count as a
        // directory and is not entered.
        const fs::file_type type = it->symlink_status(ignored).type();
        if (type == fs::file_type::directory) grantAll(it->path());
        if (type == fs::file_type::regular)
            fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add, ignored);
    }
}

}  // namespace

std::string blankFilled(std::string_view text, std::size_t width) {
    // With width 4, "ab" becomes "ab" and two blanks, and "abcdef" becomes "abcd".
    std::string field(text.substr(0, width));
    field.resize(width, ' ');
    return field;
}

std::string questionFileBytes(const std::vector<BankQuestion>& questions) {
    std::string bytes;
    for (const BankQuestion& q : questions) bytes += blankFilled(q.text, kRecordBytes);
    return bytes;
}

std::string answerFileBytes(const std::vector<BankQuestion>& questions, int answerPair) {
    // Pair 0 starts at index 0 and pair 1 at index 2; for a pair beyond these, at() throws when
    // there is a question to write.
    const auto first = static_cast<std::size_t>(answerPair) * 2;
    std::string bytes;
    for (const BankQuestion& q : questions) {
        bytes += blankFilled(q.answers.at(first), kAnswerBytes);
        bytes += blankFilled(q.answers.at(first + 1), kAnswerBytes);
    }
    return bytes;
}

std::vector<BankQuestion> numberedQuestions(int count, std::string_view answerPrefix) {
    std::vector<BankQuestion> questions;
    for (int n = 1; n <= count; ++n) {
        const std::string number = std::to_string(n);
        questions.push_back(
            {"Question " + number + "?", {std::string(answerPrefix) + number, "", "", ""}});
    }
    return questions;
}

std::vector<BankQuestion> soakQuestions() {
    std::vector<BankQuestion> questions;
    // The word stands in the fourth answer, so it lands in the second half of each vorn3.dat
    // record, and vorn2.dat holds only blanks.
    for (int n = 1; n <= kSoakRecords; ++n)
        questions.push_back({"Soak question " + std::to_string(n) + "?", {"", "", "", "SOAK"}});
    return questions;
}

BankFolder::BankFolder() : path_(makeTemporaryFolder()) {}

// The delegated constructor has completed before writeBank runs, so if writing throws, the
// destructor still removes the folder.
BankFolder::BankFolder(const std::vector<BankQuestion>& questions) : BankFolder() {
    writeBank(questions);
}

BankFolder::~BankFolder() {
    grantAll(path_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace {
void writeFileIn(const std::filesystem::path& folder, std::string_view name,
                 std::string_view bytes) {
    std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this check covers it too.
    if (!out) throw std::runtime_error("cannot write " + std::string(name));
}
}  // namespace

void writeBankFiles(const std::filesystem::path& folder,
                    const std::vector<BankQuestion>& questions) {
    writeFileIn(folder, "vorn1.dat", questionFileBytes(questions));
    writeFileIn(folder, "vorn2.dat", answerFileBytes(questions, 0));
    writeFileIn(folder, "vorn3.dat", answerFileBytes(questions, 1));
}

void BankFolder::writeBank(const std::vector<BankQuestion>& questions) const {
    writeBankFiles(path_, questions);
}

void BankFolder::writeFile(std::string_view name, std::string_view bytes) const {
    writeFileIn(path_, name, bytes);
}

std::string BankFolder::readFile(std::string_view name) const {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order; sorting lets tests compare the list directly.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace lumavorn::testing
