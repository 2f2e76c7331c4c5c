#include "terminal/terminal_input.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <system_error>
#include <utility>

#include "terminal/fd_output.h"
#include "terminal/terminal_session.h"

namespace lumavorn {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 256;
constexpr std::size_t kMaxEarlyKeys = 256;
// The start-up questions, the kitty push and the wake-up byte give up sooner
// than the screen's writes: a terminal slow to take them only goes without
// its features, and a full wake pipe already holds a wake.
constexpr std::chrono::milliseconds kWriteStall{200};

// Whole milliseconds left until deadline, rounded up so a wait never ends early.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
}

bool retryable(ssize_t result) {
    return result < 0 && (errno == EINTR || errno == EAGAIN);
}

}  // namespace

TerminalInput::TerminalInput(Keyboard& keyboard, int ttyFd, int stdinFd, int signalFd,
                             TerminalInputCallbacks callbacks)
    : keyboard_{keyboard},
      ttyFd_{ttyFd},
      stdinFd_{stdinFd},
      signalFd_{signalFd},
      callbacks_{std::move(callbacks)} {
    std::array<int, 2> wake{};
    if (::pipe2(wake.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "key detector pipe");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
}

TerminalInput::~TerminalInput() {
    stop();
    ::close(wakeRead_);
    ::close(wakeWrite_);
}

// ---- before the thread: the probe ----

TerminalFeatures TerminalInput::probe(int outFd, std::chrono::milliseconds timeout) {
    TerminalFeatures features;
    if (ttyFd_ < 0 || detector_.joinable() || !writeAll(outFd, kProbeQueries, kWriteStall))
        return features;
    const auto deadline = Clock::now() + timeout;
    bool answered = false;
    while (!answered) {
        const int wait = millisecondsUntil(deadline);
        pollfd readable{ttyFd_, POLLIN, 0};
        const int ready = wait > 0 ? ::poll(&readable, 1, wait) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        std::array<char, kReadChunk> bytes{};
        const ssize_t n = ::read(ttyFd_, bytes.data(), bytes.size());
        if (retryable(n)) continue;
        if (n <= 0) break;  // a hang-up: the thread will see it again
        for (const TerminalEvent& event :
             decoder_.feed({bytes.data(), static_cast<std::size_t>(n)})) {
            answered |= noteProbeReply(event, features);
        }
        if (decoder_.hasPending()) escDeadline_ = Clock::now() + kEscTimeout;
    }
    return features;
}

// True for the device attributes, the answer that comes last.
bool TerminalInput::noteProbeReply(const TerminalEvent& event, TerminalFeatures& features) {
    if (const auto* key = std::get_if<KeyPress>(&event)) {
        if (earlyKeys_.size() < kMaxEarlyKeys) earlyKeys_.push_back(*key);
    } else if (std::holds_alternative<KittyFlagsReply>(event)) {
        features.kittyKeyboard = true;
    } else if (const auto* mode = std::get_if<ModeReport>(&event);
               mode && mode->mode == seq::SYNC_UPDATE_MODE) {
        features.syncUpdates = mode->state == 1 || mode->state == 2;
    }
    return std::holds_alternative<DeviceAttributesReply>(event);
}

bool TerminalInput::enableKitty(int outFd) {
    return writeAll(outFd, kKittyPush, kWriteStall);
}

void TerminalInput::watchOutput(int outFd) {
    struct stat info {};
    if (detector_.joinable() || outFd < 0 || ::fstat(outFd, &info) != 0) return;
    if (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode)) outputFd_ = outFd;
}

// ---- the threads ----

void TerminalInput::start() {
    if (detector_.joinable()) return;
    std::array<char, 16> drained{};
    while (::read(wakeRead_, drained.data(), drained.size()) > 0) {
    }
    stopping_ = false;
    keyboard_.setStreamInput(stdinFd_ >= 0);
    detector_ = std::thread([this] { runDetector(); });
    if (stdinFd_ >= 0) stdinReader_ = std::thread([this] { runStdinReader(); });
}

void TerminalInput::stop() {
    if (!detector_.joinable()) return;
    stopping_ = true;
    writeAll(wakeWrite_, "x", kWriteStall);
    if (stdinReader_.joinable()) {
        keyboard_.shutDown();  // releases a streamByte waiting for room
        stdinReader_.join();
    }
    detector_.join();
}

void TerminalInput::runDetector() {
    for (const KeyPress& key : std::exchange(earlyKeys_, {})) keyboard_.keyPressed(key);
    while (!stopping_) {
        std::array<pollfd, 4> fds{};
        nfds_t count = 0;
        fds[count++] = {wakeRead_, POLLIN, 0};
        const nfds_t ttyAt = ttyFd_ >= 0 ? count : 0;
        if (ttyFd_ >= 0) fds[count++] = {ttyFd_, POLLIN, 0};
        const nfds_t signalAt = signalFd_ >= 0 ? count : 0;
        if (signalFd_ >= 0) fds[count++] = {signalFd_, POLLIN, 0};
        // No events asked: a pipe reports POLLERR once no reader is left, a
        // socket POLLHUP once its peer has gone.
        const nfds_t outputAt = outputFd_ >= 0 ? count : 0;
        if (outputFd_ >= 0) fds[count++] = {outputFd_, 0, 0};
        const int ready = ::poll(fds.data(), count, pollTimeout());
        if ((ready < 0 && errno != EINTR) || (fds[0].revents & POLLNVAL)) break;
        if (stopping_) break;
        if (ready > 0 && signalAt != 0 && fds[signalAt].revents != 0) readSignals();
        if (ready > 0 && ttyAt != 0 && fds[ttyAt].revents != 0) readTty(fds[ttyAt].revents);
        if (ready > 0 && outputAt != 0 && fds[outputAt].revents != 0)
            outputGone(fds[outputAt].revents);
        if (decoder_.hasPending() && Clock::now() >= escDeadline_) {
            deliver(decoder_.flushPending());
        }
    }
}

int TerminalInput::pollTimeout() const {
    return decoder_.hasPending() ? millisecondsUntil(escDeadline_) : -1;
}

void TerminalInput::readTty(short revents) {
    if (revents & POLLNVAL) {
        ttyFd_ = -1;
        return;
    }
    std::array<char, kReadChunk> bytes{};
    const ssize_t n = ::read(ttyFd_, bytes.data(), bytes.size());
    if (retryable(n)) return;
    if (n <= 0) {  // end of file, or EIO after a hang-up
        ttyFd_ = -1;
        terminate(SIGHUP);
        return;
    }
    deliver(decoder_.feed({bytes.data(), static_cast<std::size_t>(n)}));
    if (decoder_.hasPending()) escDeadline_ = Clock::now() + kEscTimeout;
}

void TerminalInput::outputGone(short revents) {
    outputFd_ = -1;  // reported once; a closed descriptor is simply no longer watched
    if (revents & (POLLERR | POLLHUP)) terminate(SIGPIPE);
}

void TerminalInput::readSignals() {
    std::array<unsigned char, 64> bytes{};
    const ssize_t n = ::read(signalFd_, bytes.data(), bytes.size());
    if (retryable(n)) return;
    if (n <= 0) {
        signalFd_ = -1;
        return;
    }
    for (ssize_t i = 0; i < n; ++i) onSignal(bytes[static_cast<std::size_t>(i)]);
}

void TerminalInput::onSignal(int signal) {
    switch (signal) {
        case SIGWINCH:
            if (callbacks_.onResize) callbacks_.onResize();
            break;
        case SIGCONT:
            if (callbacks_.onContinue) callbacks_.onContinue();
            break;
        case SIGTSTP:
            if (callbacks_.onSuspend && !terminated_) callbacks_.onSuspend(signal);
            break;
        default:
            if (TerminalSession::endsTheProgram(signal)) terminate(signal);
            break;
    }
}

// The program ends once, whichever way the news comes first.
void TerminalInput::terminate(int signal) {
    if (terminated_) return;
    terminated_ = true;
    if (callbacks_.onTerminate) callbacks_.onTerminate(signal);
}

void TerminalInput::deliver(const TerminalEvents& events) {
    for (const TerminalEvent& event : events) {
        if (const auto* key = std::get_if<KeyPress>(&event)) keyboard_.keyPressed(*key);
    }
}

// Redirected standard input: its own thread, since streamByte waits while
// the game has not taken the bytes before.
void TerminalInput::runStdinReader() {
    std::array<unsigned char, kReadChunk> bytes{};
    while (!stopping_) {
        std::array<pollfd, 2> fds{{{stdinFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}}};
        const int ready = ::poll(fds.data(), fds.size(), -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || stopping_ || fds[1].revents != 0) break;
        const ssize_t n = ::read(stdinFd_, bytes.data(), bytes.size());
        if (retryable(n)) continue;
        if (n == 0) {
            keyboard_.streamEnded();
            return;
        }
        if (n < 0) {  // a folder, a device error: not the end of the input
            keyboard_.streamFailed();
            return;
        }
        for (ssize_t i = 0; i < n && !stopping_; ++i) {
            keyboard_.streamByte(bytes[static_cast<std::size_t>(i)]);
        }
    }
}

}  // namespace lumavorn
