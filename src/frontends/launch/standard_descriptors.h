#pragma once
// A program started with standard input, output or error closed (`prog <&-`)
// would give those numbers to the first pipe or file it opens, and then
// read its keys from its own pipe or write its messages into a file. Each
// main opens the missing ones on /dev/null before anything else.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lumavorn {

inline void openStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: this one, as the lower ones are open.
        if (::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd) std::_Exit(1);
    }
}

}  // namespace lumavorn
