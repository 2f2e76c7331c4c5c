#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>

#include "terminal/escape_sequences.h"
#include "terminal/fd_output.h"
#include "terminal/frame_encoder.h"

namespace lumavorn {
namespace {

// SIGTTIN and SIGTTOU keep their default action (stop): they come only to a
// game in the background, which has given the terminal back before it got
// there (or, started with &, has not taken it yet: its first tcsetattr waits).
constexpr std::array kNotedSignals = {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGCONT, SIGTSTP};
// The noted signals the game ends on with exit status 128 + signal.
constexpr std::array kStatusSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
// The other signals whose default action ends a program, besides the crash
// signals: noted too, so the terminal is given back first, and then the
// program ends by the signal itself. The real-time signals join them (their
// numbers are known only at run time). SIGTRAP is left to debuggers.
constexpr std::array kEndingSignals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                       SIGXCPU, SIGXFSZ, SIGPOLL, SIGSTKFLT, SIGPWR};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS};

// Signal handlers get no argument to find their session by, so the one live
// session is published here. It is only read inside the handlers.
std::atomic<TerminalSession*> liveSession{nullptr};
// SIGCONTs handled so far: tells stopProcess that the process was continued.
std::atomic<unsigned> continues{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);

void writeRaw(int fd, const char* bytes, std::size_t length) {
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<std::size_t>(n);
    }
}

template <typename Signals>
bool among(const Signals& signals, int signal) {
    return std::find(signals.begin(), signals.end(), signal) != signals.end();
}

bool isEndingSignal(int signal) {
    return among(kEndingSignals, signal) || (signal >= SIGRTMIN && signal <= SIGRTMAX);
}

template <typename Action>
void forEachEndingSignal(Action action) {
    for (int signal : kEndingSignals) action(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) action(signal);
}

// drawnOn: the game's screen goes to this terminal. One that only gives the
// keys (the screen goes to a pipe or a file) keeps its output settings, so
// that what others write on it meanwhile (the lines of `| head`) still
// starts at the left edge.
termios rawFrom(const termios& saved, bool drawnOn) {
    termios raw = saved;
    ::cfmakeraw(&raw);  // no echo, no canonical mode, ISIG and IXON off, no CR/NL mapping
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (!drawnOn) raw.c_oflag = saved.c_oflag;
    return raw;
}

}  // namespace

// The handlers, with access to the session's fixed buffers. They use only
// write(), tcsetattr() and raise(), which are async-signal-safe.
struct SessionSignals {
    static void noted(int signal) {
        const int savedErrno = errno;
        if (TerminalSession* session = liveSession.load()) {
            const char byte = static_cast<char>(signal);
            [[maybe_unused]] const ssize_t n = ::write(session->pipe_[1], &byte, 1);
        }
        if (signal == SIGCONT) continues.fetch_add(1);
        errno = savedErrno;
    }

    static void crashed(int signal) {
        if (TerminalSession* session = liveSession.exchange(nullptr)) {
            if (session->terminalFd_ >= 0) {
                // The crash may have cut a frame short: cancel a sequence
                // left open (CAN) and end a synchronized update, so that the
                // terminal takes what follows and shows the screen.
                writeRaw(session->terminalFd_, seq::CAN.data(), seq::CAN.size());
                writeRaw(session->terminalFd_, seq::ESU.data(), seq::ESU.size());
                if (!session->suspended_)
                    writeRaw(session->terminalFd_, session->exitSequence_.data(),
                             session->exitLength_);
                const std::string_view reset = FrameEncoder::resetSequence();
                writeRaw(session->terminalFd_, reset.data(), reset.size());
                // Where the screen's text ends is not known here: at least
                // the shell's prompt starts a row of its own.
                writeRaw(session->terminalFd_, "\r\n", 2);
            }
            if (session->raw_) ::tcsetattr(session->ttyFd_, TCSANOW, &session->saved_);
        }
        ::raise(signal);  // SA_RESETHAND has put the default action back
    }
};

TerminalSession::TerminalSession(int ttyFd, int outFd) : ttyFd_(ttyFd) {
    terminalFd_ = ::isatty(outFd) ? outFd : -1;
    if (::isatty(ttyFd) && ::tcgetattr(ttyFd, &saved_) == 0) {
        const termios raw = rawFrom(saved_, terminalFd_ >= 0);
        raw_ = ::tcsetattr(ttyFd, TCSADRAIN, &raw) == 0;
    }
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
    installHandlers();
}

TerminalSession::~TerminalSession() {
    restore();
    removeNotedHandlers();
    for (int fd : pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

void TerminalSession::setExitSequence(std::string_view sequence) {
    const std::size_t length = std::min(sequence.size(), exitSequence_.size());
    // Hide the old length from the crash handler while the bytes change.
    exitLength_ = 0;
    std::copy_n(sequence.begin(), length, exitSequence_.begin());
    exitLength_ = length;
}

void TerminalSession::reenterRawMode() {
    if (!raw_ || restored_ || suspended_) return;
    const termios raw = rawFrom(saved_, terminalFd_ >= 0);
    ::tcsetattr(ttyFd_, TCSADRAIN, &raw);
}

void TerminalSession::setResumeSequence(std::string_view sequence) {
    resumeSequence_ = sequence;
}

void TerminalSession::suspend() {
    if (restored_ || suspended_) return;
    suspended_ = true;
    if (terminalFd_ >= 0) {
        writeAll(terminalFd_, std::string_view(exitSequence_.data(), exitLength_));
        writeAll(terminalFd_, FrameEncoder::resetSequence());
    }
    if (raw_) ::tcsetattr(ttyFd_, TCSADRAIN, &saved_);
}

bool TerminalSession::stopProcess(int signal) {
    const unsigned before = continues.load();
    struct sigaction ours {};
    struct sigaction stop {};
    sigemptyset(&stop.sa_mask);
    stop.sa_handler = SIG_DFL;
    ::sigaction(signal, &stop, &ours);
    sigset_t only{};
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);  // returns once continued
    ::sigaction(signal, &ours, nullptr);
    return continues.load() != before;
}

void TerminalSession::resume() {
    if (restored_ || !suspended_) return;
    suspended_ = false;
    // Modes first: in the background this stops the process (SIGTTOU) before
    // anything reaches the terminal, until the shell brings it forward.
    if (raw_) {
        const termios raw = rawFrom(saved_, terminalFd_ >= 0);
        ::tcsetattr(ttyFd_, TCSADRAIN, &raw);
    }
    if (terminalFd_ >= 0) writeAll(terminalFd_, resumeSequence_);
}

void TerminalSession::restore() {
    if (restored_) return;
    restored_ = true;
    removeCrashHandlers();
    if (terminalFd_ >= 0) {
        // While suspended the exit sequence has been sent already.
        if (!suspended_) writeAll(terminalFd_, std::string_view(exitSequence_.data(), exitLength_));
        writeAll(terminalFd_, FrameEncoder::resetSequence());
    }
    if (raw_) ::tcsetattr(ttyFd_, TCSADRAIN, &saved_);
}

bool TerminalSession::endsTheProgram(int signal) {
    return among(kStatusSignals, signal) || isEndingSignal(signal) || signal == SIGPIPE;
}

void TerminalSession::endProgram(int signal) {
    restore();
    if (among(kStatusSignals, signal)) ::_exit(128 + signal);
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

void TerminalSession::installHandlers() {
    liveSession.store(this);
    notedInstalled_ = true;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = &SessionSignals::noted;
    action.sa_flags = SA_RESTART;
    for (int signal : kNotedSignals) ::sigaction(signal, &action, &savedActions_[signal]);
    forEachEndingSignal([&](int signal) { installEndingHandler(signal, action); });
    action.sa_handler = &SessionSignals::crashed;
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (int signal : kCrashSignals) ::sigaction(signal, &action, &savedActions_[signal]);
    action.sa_handler = SIG_IGN;
    action.sa_flags = 0;
    ::sigaction(SIGPIPE, &action, &savedActions_[SIGPIPE]);
}

// Only where the signal would end the program: one the program was started
// with ignored (nohup and its kin) stays ignored, a handler of someone else's
// stays theirs.
void TerminalSession::installEndingHandler(int signal, const struct sigaction& action) {
    struct sigaction& found = savedActions_[signal];
    if (::sigaction(signal, nullptr, &found) != 0 || found.sa_handler != SIG_DFL) return;
    if (::sigaction(signal, &action, nullptr) == 0) endingCaught_.set(signal);
}

// The noted signals keep their handler, which does nothing once no session
// is live: the program is on its way out and must leave with its own status.
void TerminalSession::removeCrashHandlers() {
    TerminalSession* self = this;
    if (!liveSession.compare_exchange_strong(self, nullptr)) return;
    for (int signal : kCrashSignals) ::sigaction(signal, &savedActions_[signal], nullptr);
}

void TerminalSession::removeNotedHandlers() {
    if (!notedInstalled_) return;
    notedInstalled_ = false;
    for (int signal : kNotedSignals) ::sigaction(signal, &savedActions_[signal], nullptr);
    forEachEndingSignal([&](int signal) {
        if (endingCaught_.test(signal)) ::sigaction(signal, &savedActions_[signal], nullptr);
    });
    endingCaught_.reset();
    // SIGPIPE stays ignored: output to a closed reader must never kill the game.
}

}  // namespace lumavorn
