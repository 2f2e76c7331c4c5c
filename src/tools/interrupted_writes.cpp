#include "tools/interrupted_writes.h"

#include <limits.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace lumavorn::banktool {
namespace {

constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array<int, 5> kHeldSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP};

// A bank write has at most six files in hand (three temporaries, three old
// files kept aside); a replaced file one.
constexpr std::size_t kMostNoted = 16;

// What the handler reads: plain bytes, changed only while the signals are
// held, so a handler never sees a path half written.
struct NotedFile {
    bool used = false;
    std::array<char, PATH_MAX> path{};
};
std::array<NotedFile, kMostNoted> noted;

sigset_t heldSet() {
    sigset_t set{};
    sigemptyset(&set);
    for (int signal : kHeldSignals) sigaddset(&set, signal);
    return set;
}

extern "C" void removeAndEnd(int signal) {
    for (const NotedFile& file : noted) {
        if (file.used) ::unlink(file.path.data());
    }
    struct sigaction byDefault {};
    sigemptyset(&byDefault.sa_mask);
    byDefault.sa_handler = SIG_DFL;
    ::sigaction(signal, &byDefault, nullptr);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);  // not reached: the signal's default action ends the program
}

}  // namespace

void removeTemporariesOnSignals() {
    struct sigaction action {};
    action.sa_handler = removeAndEnd;
    action.sa_mask = heldSet();  // one cleaner at a time
    for (int signal : kEndingSignals) {
        struct sigaction was {};
        ::sigaction(signal, nullptr, &was);
        if (was.sa_handler != SIG_IGN) ::sigaction(signal, &action, nullptr);
    }
}

SignalsHeld::SignalsHeld() {
    const sigset_t held = heldSet();
    ::pthread_sigmask(SIG_BLOCK, &held, &previous_);
}

SignalsHeld::~SignalsHeld() {
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

void noteTemporary(const std::filesystem::path& path) {
    const SignalsHeld held;
    const std::string& name = path.native();
    if (name.size() >= PATH_MAX) return;
    for (NotedFile& file : noted) {
        if (file.used) continue;
        std::memcpy(file.path.data(), name.c_str(), name.size() + 1);
        file.used = true;
        return;
    }
}

void forgetTemporary(const std::filesystem::path& path) {
    const SignalsHeld held;
    for (NotedFile& file : noted) {
        if (file.used && path.native() == file.path.data()) file.used = false;
    }
}

}  // namespace lumavorn::banktool
