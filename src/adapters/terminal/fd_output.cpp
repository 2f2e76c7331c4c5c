/*
 * Repeats write() until every byte is taken, polling only when a non-blocking fd is full.
 */
#include "terminal/fd_output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace lumavorn {
namespace {

bool waitWritable(int fd, std::chrono::milliseconds stall) {
    pollfd p{fd, POLLOUT, 0};
    int ready = 0;
    do {
        // A signal restarts the wait with the full stall, so it can last longer.
        ready = ::poll(&p, 1, static_cast<int>(stall.count()));
    } while (ready < 0 && errno == EINTR);
    // An error or hang-up alone also wakes poll, hence the POLLOUT check.
    return ready > 0 && (p.revents & POLLOUT) != 0;
}

}  // namespace

bool writeAll(int fd, std::string_view bytes, std::chrono::milliseconds stall) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            // After a short write of 300 out of 1000 bytes, 700 remain.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitWritable(fd, stall)) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace lumavorn
