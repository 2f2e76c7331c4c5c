/*
 * Swaps fd 2 for /dev/null and back; if the open or the duplicate fails, saved_ stays negative and
 * the destructor changes nothing.
 */
#include "audio/stderr_to_null.h"

#include <fcntl.h>
#include <unistd.h>

namespace lumavorn {

StderrToNull::StderrToNull() {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0) ::dup2(null, STDERR_FILENO);
    ::close(null);
}

StderrToNull::~StderrToNull() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
}

}  // namespace lumavorn
