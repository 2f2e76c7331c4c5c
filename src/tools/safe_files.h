#pragma once
// How lumavorn-bank touches an author's files. Reading: only regular files
// (or standard input, where `-` names it), and never more than a bank could
// need, so /dev/zero, a FIFO or a huge file cannot hang the tool. Writing: a
// file is replaced whole through a fresh temporary in its own folder, through
// a symlink to its target, keeping its mode (and owner, where permitted);
// something that is not a regular file (`-`, a terminal, a pipe) is written
// in place as a stream. Every failure says why, with the system's reason.
#include <sys/types.h>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::banktool {

// More than any question source or table of the largest bank needs (16,383
// questions of 128 + 4 x 62 characters, up to 3 bytes each in UTF-8, with
// room for comments and quoting).
inline constexpr std::uint64_t kTextLimit = 64ull << 20;
inline constexpr std::string_view kTextLimitText = "64 MiB";

struct TextRead {
    std::string text;
    std::string error;  // "PATH: why", empty on success
};

// A regular file (or standard input for "-" when allowStdin), read whole if
// it holds at most `limit` bytes; refused otherwise before it is read.
TextRead readTextFile(const std::filesystem::path& path, std::uint64_t limit = kTextLimit,
                      bool allowStdin = false);

// "PATH: REASON" with the system's words for errno value `err`.
std::string systemFailure(const std::filesystem::path& path, int err);

// Writes all of `bytes` to `fd`; the system's reason on failure, else empty.
std::string writeAll(int fd, std::string_view bytes);

// A complete temporary beside the file it will replace, flushed to disk,
// named "NAME.XXXXXX.tmp" so that it never takes the name of another file.
// `mode` is given to it; with `owner`, its owner and group too where the
// system permits. On success `created` is its path, noted for removal on a
// signal (interrupted_writes.h) until the caller renames or removes it and
// forgets it; on failure nothing is left.
struct FileOwner {
    uid_t uid;
    gid_t gid;
};
std::string writeTemporary(const std::filesystem::path& folder, std::string_view name,
                           std::string_view bytes, mode_t mode, std::optional<FileOwner> owner,
                           std::filesystem::path& created);

// Makes a rename in `folder` last through a crash (best effort).
void syncFolder(const std::filesystem::path& folder);

// The mode a new file gets: 0644 less the umask.
mode_t newFileMode();

// The file a path names after following its symlinks (the path itself when
// it is none); a missing last target is named, not created.
std::filesystem::path followLinks(const std::filesystem::path& path);

// Replaces the file at `path` with `bytes` as described above; the error says
// what was not written and why, empty on success. The folder of a replaced
// file is locked (FolderLock) for the replace.
std::string replaceFile(const std::filesystem::path& path, std::string_view bytes);

// A command never writes over a file it reads: "OUTPUT: is INPUT, which
// this command reads; ...", or empty when `output` is none of `inputs`.
// Files are compared by device and inode, so another name or a link for the
// same file is caught; inputs and outputs that do not exist are passed over.
// An output of "-" is this program's standard output (a `>>` or `1<>`
// redirection onto an input; a `>` has emptied it before the program ran).
std::string outputOverInput(const std::string& output,
                            const std::vector<std::filesystem::path>& inputs);

// Only one lumavorn-bank at a time replaces files in a folder: a build and an
// import (or two builds) into one folder would otherwise mix their files. The
// lock is flock(2) on the folder itself (nothing is left in it); a folder one
// may write but not list (mode 0333) cannot be opened for that, and is
// locked by flock(2) on the file kLockFileName in it instead, which needs
// only what writing needs (and stays). A second writer waits up to `wait`
// for the first, then gives up with a message that says which lock it was.
inline constexpr std::chrono::seconds kLockWait{5};
inline constexpr std::string_view kLockFileName = ".lumavorn-bank.lock";

class FolderLock {
  public:
    explicit FolderLock(const std::filesystem::path& folder,
                        std::chrono::milliseconds wait = kLockWait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Empty when the lock is held; else why not.
    const std::string& error() const { return error_; }
    // The lock file, when the folder could not be locked itself; else empty.
    const std::filesystem::path& lockFile() const { return lockFile_; }

  private:
    int open(const std::filesystem::path& folder);

    int fd_ = -1;
    std::string error_;
    std::filesystem::path lockFile_;
};

}  // namespace lumavorn::banktool
