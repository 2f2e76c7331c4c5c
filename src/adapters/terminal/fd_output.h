#pragma once
// Writing to the terminal or a pipe without ever crashing or hanging on it.
#include <string_view>

namespace lumavorn {

// Writes all bytes (one write() when the fd takes them at once). A full
// non-blocking fd gets a short wait; a failure (EPIPE, EIO, ENOSPC, ...) drops
// the rest. Returns false when some bytes were dropped.
bool writeAll(int fd, std::string_view bytes);

}  // namespace lumavorn
