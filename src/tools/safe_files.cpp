/*
 * Reads text up to a size limit, and replaces files so that their name leads to either the old
 * contents or the complete new ones. A replacement is written to a temporary file in the target's
 * folder, under that folder's lock, flushed, and then renamed over the target; what is not a
 * regular file is written in place. The temporary's name stays noted from its creation until it is
 * renamed or removed, with signals held at the critical steps. Functions that return a string
 * report failure in it, and an empty one means success.
 */
#include "tools/safe_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <thread>

#include "tools/interrupted_writes.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;

constexpr int kMostLinks = 40;  // as the kernel's own limit (ELOOP)
constexpr std::chrono::milliseconds kLockRetry{50};

std::string_view kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string tooLarge(const std::string& name, std::uint64_t limit) {
    return name + ": larger than " +
           (limit == kTextLimit ? std::string(kTextLimitText) : std::to_string(limit) + " bytes") +
           ", more than any question source or table needs; not read";
}

// Reads to the end, or until one byte more than `limit` has come.
std::string readUpTo(int fd, std::uint64_t limit, std::string& text) {
    std::array<char, 65536> chunk{};
    // The size is tested before each read, so the text can pass the limit by up to a chunk: with a
    // limit of 100000, two full reads give 131072 and the loop ends. A file of exactly the limit
    // is read once more, meets its end and is accepted.
    while (text.size() <= limit) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::strerror(errno);
        if (n == 0) return {};
        text.append(chunk.data(), static_cast<std::size_t>(n));
    }
    return {};
}

// A terminal, a pipe or a device takes the bytes as they come.
std::string writeInPlace(const fs::path& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return systemFailure(path, errno);
    std::string error = writeAll(fd, bytes);
    if (::close(fd) != 0 && error.empty() && errno != EINTR) error = std::strerror(errno);
    return error.empty() ? error : path.string() + ": " + error;
}

// Which of `inputs` is the file `info` describes, if any.
const fs::path* inputMatching(const struct stat& info, const std::vector<fs::path>& inputs) {
    for (const fs::path& input : inputs) {
        struct stat read {};
        // Device and inode together identify a file, so another spelling of the path, a symbolic
        // link or a hard link to an input is found too. An input that cannot be examined is passed
        // over.
        if (::stat(input.c_str(), &read) == 0 && read.st_dev == info.st_dev &&
            read.st_ino == info.st_ino) {
            return &input;
        }
    }
    return nullptr;
}

}  // namespace

std::string outputOverInput(const std::string& output, const std::vector<fs::path>& inputs) {
    const bool standardOutput = output == "-";
    struct stat info {};
    // Standard output matters only when redirected to a regular file. A named output that cannot
    // be examined, such as one not yet made, matches no input.
    if (standardOutput ? ::fstat(STDOUT_FILENO, &info) != 0 || !S_ISREG(info.st_mode)
                       : ::stat(output.c_str(), &info) != 0) {
        return {};
    }
    const fs::path* input = inputMatching(info, inputs);
    if (input == nullptr) return {};
    return (standardOutput ? std::string("standard output") : output) + ": is " + input->string() +
           ", which this command reads; writing it would lose what it holds: name another file";
}

// Flushes the folder's entries, so that a finished rename survives a crash. It is a best effort:
// by then the file is in place, and a failure here is not reported.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

std::string systemFailure(const fs::path& path, int err) {
    return path.string() + ": " + std::strerror(err);
}

TextRead readTextFile(const fs::path& path, std::uint64_t limit, bool allowStdin) {
    TextRead result;
    // Without allowStdin, "-" is an ordinary file name.
    const bool fromStdin = allowStdin && path == "-";
    const std::string name = fromStdin ? "standard input" : path.string();
    // O_NONBLOCK: opening a FIFO must not wait for a writer before it is refused.
    const int fd = fromStdin ? STDIN_FILENO
                             : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        result.error = systemFailure(path, errno);
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = systemFailure(name, errno);
    } else if (!fromStdin && !S_ISREG(info.st_mode)) {
        result.error =
            name + ": " + std::string(kindOf(info.st_mode)) + ", not a regular file; not read";
    } else if (S_ISREG(info.st_mode) && static_cast<std::uint64_t>(info.st_size) > limit) {
        result.error = tooLarge(name, limit);
    } else {
        // Non-blocking mode served only the opening. Standard input keeps its flags, since they
        // may be shared with other processes.
        if (!fromStdin) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        if (std::string why = readUpTo(fd, limit, result.text); !why.empty()) {
            result.error = name + ": " + why;
        } else if (result.text.size() > limit) {
            // Checked again after reading, because a pipe announces no size and a file can grow
            // after fstat().
            result.error = tooLarge(name, limit);
        }
    }
    if (!fromStdin) ::close(fd);
    // No caller gets part of a text along with an error.
    if (!result.error.empty()) result.text.clear();
    return result;
}

// A write may take only some of the bytes, so the rest is offered again. A write that takes none
// is reported as EIO, or the loop might never end.
std::string writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        if (done < 0) return std::strerror(errno);
        if (done == 0) return std::strerror(EIO);
        bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return {};
}

// The mask can be read only by setting it, so it is put back at once; no other thread should
// create files meanwhile. A mask of 077 gives 0600, and 022 leaves 0644.
mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

std::string writeTemporary(const fs::path& folder, std::string_view name, std::string_view bytes,
                           mode_t mode, std::optional<FileOwner> owner, fs::path& created) {
    std::string pattern = (folder / (std::string(name) + ".XXXXXX.tmp")).string();
    int fd = -1;
    {
        const SignalsHeld held;  // made and noted as one step
        // The 4 is the length of ".tmp", which mkstemps() keeps while it replaces the six X's.
        fd = ::mkstemps(pattern.data(), 4);
        if (fd < 0) return systemFailure((folder / name).lexically_normal(), errno);
        noteTemporary(pattern);
    }
    std::string error = writeAll(fd, bytes);
    // The owner first: a change of owner clears the set-id bits of the mode.
    if (error.empty() && owner && ::fchown(fd, owner->uid, owner->gid) != 0) {
        (void)::fchown(fd, static_cast<uid_t>(-1), owner->gid);  // the group, where permitted
    }
    // Until here the file has the owner-only mode mkstemps() gave it. The mask drops the file type
    // from a mode taken from stat(): 0100644 becomes 0644.
    if (error.empty() && ::fchmod(fd, mode & 07777) != 0) error = std::strerror(errno);
    // The contents must reach the disk before the rename, or a crash could leave the target's name
    // on an incomplete file.
    if (error.empty() && ::fsync(fd) != 0) error = std::strerror(errno);
    if (::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    if (!error.empty()) {
        ::unlink(pattern.c_str());
        // Forgotten only after the unlink, so that the file is on record for as long as it exists.
        forgetTemporary(pattern);
        return pattern + ": " + error;
    }
    created = pattern;
    return {};
}

// Finds where a link leads even when its target does not exist yet, which fs::canonical() would
// report as an error. A relative target starts from the link's own folder: /a/link to b/c gives
// /a/b/c.
fs::path followLinks(const fs::path& path) {
    fs::path at = path;
    for (int step = 0; step < kMostLinks; ++step) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(at, error)) || error) return at;
        const fs::path target = fs::read_symlink(at, error);
        if (error) return at;
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    return at;
}

std::string replaceFile(const fs::path& path, std::string_view bytes) {
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    // Only ENOENT means a new file; after another failure it is unknown what stands there.
    if (!exists && errno != ENOENT) return systemFailure(path, errno);
    // Opened by its own name: /dev/stdout and /proc/self/fd/N are links only the kernel can follow.
    if (exists && !S_ISREG(info.st_mode)) return writeInPlace(path, bytes);
    std::error_code unresolved;
    // The rename must land on the file a link points to; done on the link's name, it would replace
    // the link itself.
    const fs::path target = exists ? fs::canonical(path, unresolved) : followLinks(path);
    if (unresolved) return systemFailure(path, unresolved.value());
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    // Held until the function returns, so it covers the temporary file, the rename and the
    // folder's flush.
    const FolderLock lock(folder);
    if (!lock.error().empty()) return lock.error();
    fs::path created;
    const std::optional<FileOwner> owner =
        exists ? std::optional<FileOwner>(FileOwner{info.st_uid, info.st_gid}) : std::nullopt;
    if (std::string error = writeTemporary(folder, target.filename().string(), bytes,
                                           exists ? info.st_mode : newFileMode(), owner, created);
        !error.empty()) {
        return error;
    }
    const SignalsHeld held;  // a signal now removes nothing; it waits for the rename
    const int renamed = ::rename(created.c_str(), target.c_str());
    // Saved at once, since the unlink below may change errno.
    const int why = errno;
    if (renamed != 0) ::unlink(created.c_str());
    forgetTemporary(created);
    if (renamed != 0) return systemFailure(target, why);
    syncFolder(folder);
    return {};
}

// The folder itself, or the lock file in a folder that cannot be read.
int FolderLock::open(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    // A set lockFile_ also tells the constructor which name belongs in its messages.
    lockFile_ = folder / kLockFileName;
    return ::open(lockFile_.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
}

FolderLock::FolderLock(const fs::path& folder, std::chrono::milliseconds wait) {
    fd_ = open(folder);
    if (fd_ < 0) {
        error_ = systemFailure(lockFile_.empty() ? folder : lockFile_, errno);
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + wait;
    // The lock is tried before the deadline is looked at, so even a wait of zero makes one
    // attempt.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        // A file system without locks: write unlocked, as any other tool would.
        if (errno != EWOULDBLOCK) return;
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ =
                folder.string() + ": another lumavorn-bank is writing to this folder (waited " +
                std::to_string(std::chrono::duration_cast<std::chrono::seconds>(wait).count()) +
                " seconds for its lock on " +
                (lockFile_.empty() ? "the folder itself" : lockFile_.string()) +
                "); try again when it has finished";
            return;
        }
        // The holder may be a process: there is nothing to wake us, so look again shortly.
        std::this_thread::sleep_for(kLockRetry);
    }
}

FolderLock::~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace lumavorn::banktool
