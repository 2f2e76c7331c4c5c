// A slow disk on demand, preloaded into a program under test: the call that
// LUMAVORN_HOLD names ("rename:2" is the second rename, "fsync:1" the first
// fsync) is held up until the test lets it go. When the program reaches it,
// the shim writes one byte to the descriptor LUMAVORN_HOLD_TELL and waits
// for one byte on LUMAVORN_HOLD_GO; then it makes the call. A signal the
// program does not hold off arrives while it waits there.
#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<int> renames{0};
std::atomic<int> fsyncs{0};

int descriptor(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : -1;
}

// Holds the call when it is the one named, then lets it go.
void holdIfNamed(const char* call, int count) {
    const char* named = std::getenv("LUMAVORN_HOLD");
    if (named == nullptr || std::string(named) != std::string(call) + ":" + std::to_string(count))
        return;
    const char byte = 'h';
    if (::write(descriptor("LUMAVORN_HOLD_TELL"), &byte, 1) != 1) return;
    char go = 0;
    while (::read(descriptor("LUMAVORN_HOLD_GO"), &go, 1) < 0 && errno == EINTR) {
    }
}

template <typename Call>
Call next(const char* name) {
    return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    holdIfNamed("rename", ++renames);
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

extern "C" int fsync(int fd) {
    holdIfNamed("fsync", ++fsyncs);
    return next<int (*)(int)>("fsync")(fd);
}
