#pragma once
// Writing to the terminal or a pipe without ever crashing or hanging on it:
// the one writer of every byte the terminal adapter sends.
#include <chrono>
#include <string_view>

namespace lumavorn {

// A terminal that takes nothing for this long is not coming back.
inline constexpr std::chrono::milliseconds kOutputStall{2000};

// Writes all bytes (one write() when the fd takes them at once). A full
// non-blocking fd is waited for, up to stall at a time; a failure (EPIPE, EIO,
// ENOSPC, ...) or a longer stall drops the rest. Returns false when some bytes
// were dropped.
bool writeAll(int fd, std::string_view bytes, std::chrono::milliseconds stall = kOutputStall);

}  // namespace lumavorn
