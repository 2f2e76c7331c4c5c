#include "tools/bank_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;

std::string failure(const fs::path& path, int err) {
    return path.string() + ": " + std::strerror(err);
}

std::string_view recordAt(const std::string& file, std::size_t n) {
    const std::size_t offset = n * kRecordBytes;
    if (offset >= file.size()) return {};
    return std::string_view(file).substr(offset, kRecordBytes);
}

std::string readPrefix(const fs::path& path, std::uint64_t count) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(count), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

// rename() would put a file in place of anything but a folder; refuse
// anything that is not a plain file before the first rename, so that an
// error never leaves a half-replaced bank.
std::string checkTargets(const fs::path& folder) {
    for (std::string_view name : kBankFileNames) {
        const fs::path path = folder / name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) continue;
            return failure(path, errno);
        }
        if (!S_ISREG(info.st_mode)) return path.string() + ": not a regular file";
    }
    return {};
}

mode_t fileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

std::string writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return std::strerror(errno);
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return {};
}

// A complete, flushed temporary beside the file it will replace.
std::string writeTemporary(const fs::path& folder, std::string_view name, std::string_view bytes,
                           fs::path& created) {
    std::string pattern = (folder / (std::string(name) + ".XXXXXX.tmp")).string();
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) return failure(folder, errno);
    created = pattern;
    std::string error = writeAll(fd, bytes);
    if (error.empty() && ::fchmod(fd, fileMode()) != 0) error = std::strerror(errno);
    if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    return error.empty() ? error : pattern + ": " + error;
}

void removeAll(const std::vector<fs::path>& paths) {
    for (const fs::path& path : paths) ::unlink(path.c_str());
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

BankImage imageOf(const std::vector<QuestionRecord>& records) {
    BankImage image;
    for (const QuestionRecord& record : records) {
        image[0] += record.questionText;
        image[1] += record.answers[0] + record.answers[1];
        image[2] += record.answers[2] + record.answers[3];
    }
    return image;
}

std::vector<QuestionRecord> recordsOf(const BankImage& image) {
    std::vector<QuestionRecord> records(image[0].size() / kRecordBytes);
    for (std::size_t n = 0; n < records.size(); ++n) {
        records[n] =
            recordFromFiles(recordAt(image[0], n), recordAt(image[1], n), recordAt(image[2], n));
    }
    return records;
}

LoadedFolder readBankFolder(const fs::path& folder, std::uint64_t limit) {
    LoadedFolder loaded;
    for (std::size_t k = 0; k < kBankFileNames.size(); ++k) {
        const fs::path path = folder / kBankFileNames[k];
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) continue;
            loaded.error = failure(path, errno);
            return loaded;
        }
        if (!S_ISREG(info.st_mode)) {
            loaded.error = path.string() + ": not a regular file";
            return loaded;
        }
        loaded.present[k] = true;
        loaded.sizes[k] = static_cast<std::uint64_t>(info.st_size);
        loaded.image[k] = readPrefix(path, std::min(loaded.sizes[k], limit));
        if (loaded.image[k].size() != std::min(loaded.sizes[k], limit)) {
            loaded.error = path.string() + ": cannot read the file";
            return loaded;
        }
    }
    if (std::none_of(loaded.present.begin(), loaded.present.end(), [](bool p) { return p; })) {
        loaded.error = folder.string() + ": no question files (vorn1.dat, vorn2.dat, vorn3.dat)";
    }
    return loaded;
}

std::string writeBankFolder(const fs::path& folder, const BankImage& image) {
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) return folder.string() + ": not a folder";
    if (std::string error = checkTargets(folder); !error.empty()) return error;
    std::vector<fs::path> temporaries;
    for (std::size_t k = 0; k < image.size(); ++k) {
        fs::path created;
        std::string error = writeTemporary(folder, kBankFileNames[k], image[k], created);
        if (!created.empty()) temporaries.push_back(created);
        if (!error.empty()) {
            removeAll(temporaries);
            return error;
        }
    }
    for (std::size_t k = 0; k < temporaries.size(); ++k) {
        const fs::path target = folder / kBankFileNames[k];
        if (::rename(temporaries[k].c_str(), target.c_str()) != 0) {
            const std::string error = failure(target, errno);
            removeAll({temporaries.begin() + static_cast<std::ptrdiff_t>(k), temporaries.end()});
            return error;
        }
    }
    syncFolder(folder);
    return {};
}

}  // namespace lumavorn::banktool
