/*
 * Buffers output in 8192 bytes and hands it to a descriptor with write, remembering the first
 * errno. Text enters through the ostream, which calls xsputn or overflow; both empty the buffer
 * through drain when there is no room, and writeOut does the writing. Once failure_ is set nothing
 * more is written, so finishOutput must run last to turn it into the exit status.
 */
#include "launch/checked_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumavorn::launch {

CheckedOutput::CheckedOutput(int fd) : fd_(fd) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
}

bool CheckedOutput::writeOut(const char* data, std::size_t count) {
    while (count > 0 && failure_ == 0) {
        const ssize_t done = ::write(fd_, data, count);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            // A write of 0 bytes sets no errno, so EIO is recorded and the loop cannot spin.
            failure_ = done < 0 ? errno : EIO;
            break;
        }
        data += done;
        count -= static_cast<std::size_t>(done);
    }
    return failure_ == 0;
}

bool CheckedOutput::drain() {
    const bool written = writeOut(pbase(), static_cast<std::size_t>(pptr() - pbase()));
    // After a failure the rest is dropped: the status already says the output is incomplete.
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return written;
}

int CheckedOutput::overflow(int c) {
    if (!drain()) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int CheckedOutput::sync() {
    return drain() ? 0 : -1;
}

std::streamsize CheckedOutput::xsputn(const char* data, std::streamsize count) {
    const auto size = static_cast<std::size_t>(count);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), data, size);
        pbump(static_cast<int>(count));
        return count;
    }
    // Buffered bytes go out first to keep the order; the large block then skips the buffer.
    if (!drain() || !writeOut(data, size)) return 0;
    return count;
}

bool CheckedOutput::flush() {
    stream_.flush();
    return failure_ == 0 && drain();
}

int finishOutput(CheckedOutput& output, std::string_view program, int status, std::ostream& err) {
    if (output.flush()) return status;
    err << program << ": standard output: " << std::strerror(output.failure()) << "\n"
        << std::flush;
    // Status 1 becomes 2, while 3 stays 3.
    return status > kExitOutputFailed ? status : kExitOutputFailed;
}

}  // namespace lumavorn::launch
