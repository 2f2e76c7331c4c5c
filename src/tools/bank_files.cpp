#include "tools/bank_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "tools/bank_lint.h"
#include "tools/interrupted_writes.h"
#include "tools/safe_files.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;

std::string failure(const fs::path& path, int err) {
    return systemFailure(path, err);
}

std::string_view recordAt(const std::string& file, std::size_t n) {
    const std::size_t offset = n * kRecordBytes;
    if (offset >= file.size()) return {};
    return std::string_view(file).substr(offset, kRecordBytes);
}

// One record file, read whole; one larger than `limit` is refused unread.
std::string readRecordFile(const fs::path& path, std::uint64_t limit, std::string& bytes,
                           std::uint64_t& size, bool& present) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? std::string() : failure(path, errno);
    present = true;
    struct stat info {};
    std::string error;
    if (::fstat(fd, &info) != 0) {
        error = failure(path, errno);
    } else if (!S_ISREG(info.st_mode)) {
        error = path.string() + ": not a regular file";
    } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
        error = path.string() + ": " + std::to_string(info.st_size) +
                " bytes, more than any bank can use (" + std::to_string(kMaxRecords) +
                " records of 128 bytes); not read";
    } else {
        size = static_cast<std::uint64_t>(info.st_size);
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n =
                ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) error = failure(path, errno);
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        bytes.resize(got);  // a file that shrank meanwhile: what it held
    }
    ::close(fd);
    return error;
}

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::string_view kKeptSuffix = ".old";
constexpr std::size_t kUniquePart = 6;  // the XXXXXX of mkstemps

// In a folder with the sticky bit only the owner of a file (or of the
// folder) may rename over it.
bool stickyForbids(const struct stat& folder, const struct stat& file) {
    const uid_t me = ::geteuid();
    return (folder.st_mode & S_ISVTX) != 0 && me != 0 && folder.st_uid != me && file.st_uid != me;
}

// Each of the three files is written where its name leads through symlinks,
// as every file the tool replaces is: a link stays a link.
using Targets = std::array<fs::path, 3>;

Targets targetsIn(const fs::path& folder) {
    Targets targets;
    for (std::size_t k = 0; k < targets.size(); ++k) {
        targets[k] = followLinks(folder / kBankFileNames[k]);
    }
    return targets;
}

fs::path folderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// A new file can be made in the target's folder and renamed over the old one.
std::string checkFolderOf(const fs::path& target, struct stat& folderInfo) {
    const fs::path folder = folderOf(target);
    if (::stat(folder.c_str(), &folderInfo) != 0) return failure(folder, errno);
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return failure(folder, errno);
    return {};
}

// Every old file must be one that rename() can replace; refused here,
// before anything is written, an error never leaves a half-replaced bank.
std::string checkTargets(const Targets& targets, std::array<bool, 3>& present,
                         std::array<struct stat, 3>& old) {
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const fs::path& path = targets[k];
        struct stat folderInfo {};
        if (std::string error = checkFolderOf(path, folderInfo); !error.empty()) return error;
        struct stat& info = old[k];
        present[k] = false;
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno == ENOENT) continue;
            return failure(path, errno);
        }
        if (!S_ISREG(info.st_mode)) return path.string() + ": not a regular file";
        if (stickyForbids(folderInfo, info)) {
            return path.string() +
                   ": cannot be replaced: it belongs to another user and the folder has the "
                   "sticky bit";
        }
        present[k] = true;
    }
    return {};
}

void syncFolders(const Targets& targets) {
    for (std::size_t k = 0; k < targets.size(); ++k) {
        const fs::path folder = folderOf(targets[k]);
        if (k == 0 || folder != folderOf(targets[k - 1])) syncFolder(folder);
    }
}

// vorn1.dat.AbC123.tmp -> vorn1.dat.AbC123.old: unique as the temporary is.
fs::path keptNameFor(const fs::path& temporary) {
    std::string name = temporary.string();
    name.replace(name.size() - kTemporarySuffix.size(), kTemporarySuffix.size(), kKeptSuffix);
    return name;
}

// A copy of the old file, for when it cannot be linked (a file system
// without hard links, or a file of another user that the kernel protects).
std::string copyAside(const fs::path& from, const fs::path& to) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return failure(from, errno);
    struct stat info {};
    const int out = ::fstat(in, &info) == 0
                        ? ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                        : -1;
    std::string error = out < 0 ? failure(to, errno) : std::string();
    std::array<char, 65536> chunk{};
    while (error.empty()) {
        const ssize_t n = ::read(in, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = failure(from, errno);
        if (n <= 0) break;
        if (std::string e = writeAll(out, {chunk.data(), static_cast<std::size_t>(n)}); !e.empty())
            error = to.string() + ": " + e;
    }
    if (error.empty() && ::fchmod(out, info.st_mode & 07777) != 0) error = failure(to, errno);
    if (error.empty() && ::fsync(out) != 0) error = failure(to, errno);
    if (out >= 0 && ::close(out) != 0 && error.empty()) error = failure(to, errno);
    ::close(in);
    if (!error.empty() && out >= 0) ::unlink(to.c_str());
    return error;
}

std::string keepAside(const fs::path& old, const fs::path& kept) {
    const SignalsHeld held;  // made and noted as one step
    if (::link(old.c_str(), kept.c_str()) != 0) {
        if (errno == EEXIST) return failure(kept, errno);
        if (std::string error = copyAside(old, kept); !error.empty()) return error;
    }
    noteTemporary(kept);
    return {};
}

void removeNoted(const fs::path& path) {
    if (path.empty()) return;
    const SignalsHeld held;
    ::unlink(path.c_str());
    forgetTemporary(path);
}

// The files of a write in progress: a temporary for each target and, where
// there was an old file, that file kept aside.
struct Staging {
    std::array<fs::path, 3> temporaries;
    std::array<fs::path, 3> kept;  // empty where there was no old file

    void removeFrom(std::size_t first) const {
        for (std::size_t k = first; k < temporaries.size(); ++k) removeNoted(temporaries[k]);
    }
    void removeKept() const {
        for (const fs::path& path : kept) removeNoted(path);
    }
    // The temporaries renamed into place are no longer temporaries.
    void renamed(std::size_t count) const {
        for (std::size_t k = 0; k < count; ++k) forgetTemporary(temporaries[k]);
    }
};

// A new file takes the mode and owner of the old one it replaces.
std::string stage(const Targets& targets, const BankImage& image,
                  const std::array<bool, 3>& present, const std::array<struct stat, 3>& old,
                  Staging& staging) {
    for (std::size_t k = 0; k < image.size(); ++k) {
        fs::path created;
        const std::optional<FileOwner> owner =
            present[k] ? std::optional<FileOwner>(FileOwner{old[k].st_uid, old[k].st_gid})
                       : std::nullopt;
        std::string error =
            writeTemporary(folderOf(targets[k]), targets[k].filename().string(), image[k],
                           present[k] ? old[k].st_mode : newFileMode(), owner, created);
        staging.temporaries[k] = created;
        if (error.empty() && present[k]) {
            staging.kept[k] = keptNameFor(created);
            error = keepAside(targets[k], staging.kept[k]);
            if (!error.empty()) staging.kept[k].clear();
        }
        if (!error.empty()) return error;
    }
    return {};
}

// Puts back the old files of the targets before `failed`, newest first.
void putBack(const Targets& targets, const Staging& staging, std::size_t failed,
             const RenameCall& rename, BankWrite& result) {
    for (std::size_t k = failed; k-- > 0;) {
        const fs::path& target = targets[k];
        const fs::path& kept = staging.kept[k];
        const bool back = kept.empty() ? ::unlink(target.c_str()) == 0
                                       : rename(kept.c_str(), target.c_str()) == 0;
        if (back) {
            forgetTemporary(kept);
            continue;
        }
        result.replaced[k] = true;
        result.keptOld[k] = kept;
        forgetTemporary(kept);  // kept on purpose: the message names it
    }
}

std::string listOfNames(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (k > 0) text += k + 1 == names.size() ? " and " : ", ";
        text += names[k];
    }
    return text;
}

// name is vornN.dat.XXXXXX.tmp or vornN.dat.XXXXXX.old for one of the three.
std::string_view strayKind(std::string_view name) {
    for (std::string_view file : kBankFileNames) {
        const std::size_t length = file.size() + 1 + kUniquePart + kTemporarySuffix.size();
        if (name.size() != length || !name.starts_with(file) || name[file.size()] != '.') continue;
        if (name.ends_with(kTemporarySuffix)) return kTemporarySuffix;
        if (name.ends_with(kKeptSuffix)) return kKeptSuffix;
    }
    return {};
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
        loaded.error =
            readRecordFile(path, limit, loaded.image[k], loaded.sizes[k], loaded.present[k]);
        if (!loaded.error.empty()) return loaded;
    }
    if (std::none_of(loaded.present.begin(), loaded.present.end(), [](bool p) { return p; })) {
        loaded.error = folder.string() + ": no question files (vorn1.dat, vorn2.dat, vorn3.dat)";
    }
    return loaded;
}

int systemRename(const char* from, const char* to) {
    return ::rename(from, to);
}

BankWrite writeBankFolder(const fs::path& folder, const BankImage& image,
                          const RenameCall& rename) {
    BankWrite result;
    std::error_code ignored;
    if (!fs::is_directory(folder, ignored)) {
        result.error = folder.string() + ": not a folder";
        return result;
    }
    // Held to the last rename: another build or import into this folder waits.
    const FolderLock lock(folder);
    if (result.error = lock.error(); !result.error.empty()) return result;
    const Targets targets = targetsIn(folder);
    std::array<bool, 3> present{};
    std::array<struct stat, 3> old{};
    if (result.error = checkTargets(targets, present, old); !result.error.empty()) return result;
    Staging staging;
    if (result.error = stage(targets, image, present, old, staging); !result.error.empty()) {
        staging.removeFrom(0);
        staging.removeKept();
        return result;
    }
    // From the first rename to the last, a signal waits: the bank is never
    // left half old, half new by one.
    const SignalsHeld held;
    for (std::size_t k = 0; k < image.size(); ++k) {
        if (rename(staging.temporaries[k].c_str(), targets[k].c_str()) == 0) continue;
        result.error = failure(targets[k], errno);
        staging.renamed(k);
        putBack(targets, staging, k, rename, result);
        staging.removeFrom(k);
        for (std::size_t j = 0; j < staging.kept.size(); ++j) {
            if (!result.replaced[j]) removeNoted(staging.kept[j]);
        }
        syncFolders(targets);
        return result;
    }
    staging.renamed(image.size());
    staging.removeKept();
    syncFolders(targets);
    return result;
}

std::string writeOutcome(const BankWrite& result) {
    std::vector<std::string> written;
    std::vector<std::string> unchanged;
    std::string kept;
    for (std::size_t k = 0; k < result.replaced.size(); ++k) {
        const std::string name(kBankFileNames[k]);
        (result.replaced[k] ? written : unchanged).push_back(name);
        if (!result.keptOld[k].empty()) {
            kept += "; the old " + name + " is kept as " + result.keptOld[k].string();
        }
    }
    if (written.empty()) return "nothing written";
    return "written: " + listOfNames(written) + "; not written: " + listOfNames(unchanged) +
           "; the bank mixes new and old files" + kept;
}

std::vector<std::string> strayWriteFiles(const fs::path& folder) {
    std::vector<std::string> strays;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        const std::string_view kind = strayKind(name);
        if (kind.empty()) continue;
        const std::string_view file = std::string_view(name).substr(0, kBankFileNames[0].size());
        strays.push_back(name +
                         (kind == kKeptSuffix ? ": the old " + std::string(file) + " kept by"
                                              : ": a new " + std::string(file) + " left by") +
                         " a build that did not finish; the bank may mix new and old files: "
                         "build it again, then delete this file");
    }
    std::sort(strays.begin(), strays.end());
    return strays;
}

}  // namespace lumavorn::banktool
