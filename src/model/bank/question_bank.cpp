#include "bank/question_bank.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

#include "console/failure_sites.h"
#include "console/messages.h"
#include "console/program_end.h"

namespace lumavorn {
namespace {

// Addresses of the failures in the fatal report.

// How errno values become the game's messages:
//
//   failure          errno                                   message
//   ---------------  --------------------------------------  ------------------------
//   open or read     EAGAIN/EWOULDBLOCK, EBUSY, ETXTBSY,     "Permission denied"
//                    ENOLCK (someone holds a lock or share)
//   open or read     anything else                           "Path/File access error"
//   create missing   ENOSPC, EDQUOT, EMFILE, ENFILE          "Too many files"
//   create missing   anything else                           "Path/File access error"
//   open             the path is not a regular file         "Path/File access error"
bool isLockError(int err) {
    return err == EAGAIN || err == EWOULDBLOCK || err == EBUSY || err == ETXTBSY || err == ENOLCK;
}

bool isFullError(int err) {
    return err == ENOSPC || err == EDQUOT || err == EMFILE || err == ENFILE;
}

[[noreturn]] void fail(std::string_view message, const FailureSite& where) {
    raiseFatal(message, where);
}

bool isRegularFile(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

// O_NONBLOCK keeps a FIFO put in the file's place from hanging the open;
// it changes nothing for a regular file.
constexpr int kReadOnly = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int openExisting(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), kReadOnly);
    if (fd < 0) fail(openFailureMessage(errno), site::BankOpen);
    return fd;
}

// A missing file is created empty and stays; it is opened read-only all the
// same, since the game never writes. It is only ever made as a new file of
// the bank's own folder: a link whose target is missing is not followed to
// create that target wherever it points.
int createMissing(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), kReadOnly | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
    if (fd >= 0) return fd;
    const int err = errno;
    if (err == EEXIST) {
        // The name is taken after all: a file made meanwhile is read like
        // any other; a link to nowhere stays a missing file we cannot create.
        const int existing = ::open(path.c_str(), kReadOnly);
        if (existing >= 0) return existing;
        if (errno != ENOENT) fail(openFailureMessage(errno), site::BankOpen);
    }
    fail(createFailureMessage(err), site::BankCreate);
}

}  // namespace

std::string_view openFailureMessage(int err) {
    return isLockError(err) ? messages::PermissionDenied : messages::PathFileAccessError;
}

std::string_view createFailureMessage(int err) {
    return isFullError(err) ? messages::TooManyFiles : messages::PathFileAccessError;
}

std::string_view readFailureMessage(int err) {
    return isLockError(err) ? messages::PermissionDenied : messages::PathFileAccessError;
}

QuestionRecord recordFromFiles(std::string_view questionFile, std::string_view firstAnswerFile,
                               std::string_view secondAnswerFile) {
    auto full = [](std::string_view bytes) {
        std::string record(bytes.substr(0, kRecordBytes));
        record.resize(kRecordBytes, '\0');
        return record;
    };
    const std::string first = full(firstAnswerFile);
    const std::string second = full(secondAnswerFile);
    QuestionRecord record;
    record.questionText = full(questionFile);
    record.answers = {first.substr(0, kAnswerBytes), first.substr(kAnswerBytes),
                      second.substr(0, kAnswerBytes), second.substr(kAnswerBytes)};
    return record;
}

QuestionBank::QuestionBank(std::filesystem::path folder) : folder_(std::move(folder)) {}

QuestionBank::~QuestionBank() {
    closeBank();
}

int QuestionBank::openOne(std::string_view name) const {
    const std::filesystem::path path = folder_ / name;
    struct stat info {};
    int fd = -1;
    // Looking first tells a missing file from one we may not open, even when
    // no descriptor is left to try an open with.
    if (::stat(path.c_str(), &info) == 0) {
        fd = openExisting(path);
    } else if (errno == ENOENT) {
        fd = createMissing(path);
    } else {
        fail(openFailureMessage(errno), site::BankOpen);
    }
    // A folder, a pipe or a device is no question file.
    if (!isRegularFile(fd)) {
        ::close(fd);
        fail(messages::PathFileAccessError, site::BankNotAFile);
    }
    return fd;
}

float QuestionBank::openBank() {
    closeBank();
    for (std::size_t i = 0; i < fds_.size(); ++i) fds_[i] = openOne(kBankFileNames[i]);
    struct stat info {};
    if (::fstat(fds_[0], &info) != 0) fail(readFailureMessage(errno), site::BankRead);
    // Only the size is needed, so even a bank of several gigabytes opens at once.
    return static_cast<float>(static_cast<double>(info.st_size) / kRecordBytes);
}

std::string QuestionBank::readAt(int fd, std::int64_t offset) const {
    std::string buffer(kRecordBytes, '\0');
    std::size_t done = 0;
    while (done < kRecordBytes) {
        const ssize_t got = ::pread(fd, buffer.data() + done, kRecordBytes - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;  // the end of the file: the rest stays zero
        } else if (errno != EINTR) {
            fail(readFailureMessage(errno), site::BankRead);
        }
    }
    return buffer;
}

void QuestionBank::readRecord(std::int64_t n) {
    const std::int64_t offset = (n - 1) * static_cast<std::int64_t>(kRecordBytes);
    const std::string question = readAt(fds_[0], offset);
    const std::string first = readAt(fds_[1], offset);
    const std::string second = readAt(fds_[2], offset);
    record_ = recordFromFiles(question, first, second);
}

void QuestionBank::readAuthorTexts() {
    const std::filesystem::path path = folder_ / kAuthorTextsFile;
    const int fd = ::open(path.c_str(), kReadOnly);
    if (fd < 0 && errno == ENOENT) return;
    if (fd < 0) fail(openFailureMessage(errno), site::BankTextsRead);
    std::string text;
    const bool regular = isRegularFile(fd);
    std::array<char, 4096> chunk{};
    while (regular && text.size() <= kLargestTexts) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int err = errno;
            ::close(fd);
            fail(readFailureMessage(err), site::BankTextsRead);
        }
        if (got == 0) break;
        text.append(chunk.data(), static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (!regular) fail(messages::PathFileAccessError, site::BankTextsRead);
    ParsedAuthorTexts parsed = parseAuthorTexts(text);
    if (parsed.error || text.size() > kLargestTexts)
        fail(messages::SyntaxError, site::BankTextsFault);
    texts_ = std::move(parsed.texts);
}

void QuestionBank::closeBank() {
    for (int& fd : fds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

}  // namespace lumavorn
