/*
 * Adds a game's entry to the end of a file through raw POSIX calls and reports failure as an errno
 * value: addResult opens nothing without both a file and an entry, and otherwise turns
 * appendToFile's errno into a message and an exit status.
 */
#include "launch/appended_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>

#include "launch/checked_output.h"

namespace lumavorn::launch {
namespace {

int writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return errno;
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

}  // namespace

int appendToFile(const std::filesystem::path& path, std::string_view bytes) {
    // O_APPEND: two games ending at once each add their whole entry.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) return errno;
    // The descriptor is closed even after a failed write, and the write's errno wins over one from
    // close.
    int failure = writeAll(fd, bytes);
    // Close reports what the disk refused late (NFS, a full quota).
    if (::close(fd) != 0 && failure == 0) failure = errno;
    return failure;
}

int addResult(std::string_view program, const std::optional<std::filesystem::path>& file,
              const std::optional<std::string>& entry, std::ostream& err) {
    if (!file || !entry) return 0;
    const int failure = appendToFile(*file, *entry);
    if (failure == 0) return 0;
    err << program << ": cannot add the result to " << file->string() << ": "
        << std::strerror(failure) << std::endl;
    return kExitOutputFailed;
}

}  // namespace lumavorn::launch
