/*
 * Starts a program on a pseudo-terminal, types into it and shows its terminal output on a VtScreen
 * that a test can question. No thread reads in the background: output moves only while a wait, a
 * pump or a blocked send runs, so a test has to wait for a text before it looks at the screen.
 * Standard input and output can be pipes instead, and piped output is collected apart from the
 * terminal's. Once waitForExit() has reaped the child, its status is kept and the process id is no
 * longer used.
 */
#include "support/pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace lumavorn::testing {
namespace {

using Clock = std::chrono::steady_clock;
// The longest sleep between two looks at a condition; output that arrives ends it sooner.
constexpr milliseconds kPollStep{20};

// The -1 makes a second close harmless and marks the descriptor as gone for the checks elsewhere;
// poll() skips negative descriptors too.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// In the child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const ProcessOptions& options, const std::vector<char*>& argv,
                            const std::vector<char*>& envp, int inPipe, int outPipe) {
    // The copies made by dup2 do not inherit close-on-exec, so they survive the exec while the
    // original pipe ends close.
    if (inPipe >= 0) ::dup2(inPipe, STDIN_FILENO);
    if (outPipe >= 0) ::dup2(outPipe, STDOUT_FILENO);
    // 126 means the folder could not be entered, 127 that the program could not be started.
    if (!options.workDir.empty() && ::chdir(options.workDir.c_str()) != 0) ::_exit(126);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

std::string nameOf(std::string_view entry) {
    return std::string(entry.substr(0, entry.find('=')));
}

// The test's environment with a known terminal type and a UTF-8 locale,
// unless the given entries say otherwise, and the given entries.
std::vector<std::string> childEnvironment(const std::vector<std::string>& extra) {
    // The first entry for a name wins, because given() looks at the list as it grows: the caller's
    // entries, then the two defaults, then the inherited ones. An inherited TERM therefore never
    // replaces the default.
    std::vector<std::string> env = extra;
    auto given = [&](std::string_view entry) {
        const std::string name = nameOf(entry);
        for (const std::string& e : env) {
            if (nameOf(e) == name) return true;
        }
        return false;
    };
    for (const char* fallback : {"TERM=xterm-256color", "LC_ALL=C.UTF-8"}) {
        if (!given(fallback)) env.emplace_back(fallback);
    }
    for (char** e = environ; *e != nullptr; ++e) {
        // COLORTERM only where a test asks for it.
        if (!given(*e) && nameOf(*e) != "COLORTERM") env.emplace_back(*e);
    }
    return env;
}

// The pointers lead into the strings, which have to outlive the result and stay unchanged. The
// closing null is the end mark execve needs.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

// An unset and an empty variable both mean the folder "build", relative to the current directory.
std::string PtyProcess::buildPath(std::string_view program) {
    const char* dir = std::getenv("LUMAVORN_BUILD_DIR");
    return std::string(dir && *dir ? dir : "build") + "/" + std::string(program);
}

PtyProcess::PtyProcess(ProcessOptions options)
    : screen_(std::make_unique<VtScreen>(options.rows, options.columns)) {
    if (options.argv.empty()) throw std::invalid_argument("no program");
    screen_->answerKittyQueries(options.kittyKeyboard);
    // Built before the fork: the child may only call async-signal-safe functions.
    std::vector<std::string> env = childEnvironment(options.env);
    const std::vector<char*> envp = pointers(env);
    const std::vector<char*> argv = pointers(options.argv);

    // -1 stands for "no pipe": the child then keeps the terminal for that stream, and closing it
    // does nothing.
    int inPipe[2] = {-1, -1};
    int outPipe[2] = {-1, -1};
    // Close-on-exec keeps the child from holding the writing end of its own input, which would
    // hide the end of input from it.
    if (options.stdinPipe && ::pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    if (options.stdoutPipe && ::pipe2(outPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    winsize size{static_cast<unsigned short>(options.rows),
                 static_cast<unsigned short>(options.columns), 0, 0};
    // The child gets the terminal as its standard streams and as its controlling terminal, already
    // at the right size.
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) execChild(options, argv, envp, inPipe[0], outPipe[1]);

    ::fcntl(master_, F_SETFL, O_NONBLOCK | O_CLOEXEC);
    // The child's ends are closed here, so that the end of the piped output can be seen once the
    // program is gone.
    closeFd(inPipe[0]);
    closeFd(outPipe[1]);
    input_ = inPipe[1];
    output_ = outPipe[0];
    if (output_ >= 0) ::fcntl(output_, F_SETFL, O_NONBLOCK);
    // Answers to the program's terminal queries go in as if typed, even when standard input is a
    // pipe. The callback holds this, so the object has to stay at its address.
    screen_->onReply([this](std::string_view reply) {
        if (master_ >= 0) [[maybe_unused]]
            auto n = ::write(master_, reply.data(), reply.size());
    });
}

PtyProcess::~PtyProcess() {
    // A child that was already reaped is left alone, since its process id may belong to another
    // process by now. Otherwise the wait after the kill keeps a zombie from staying behind.
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    closeFd(master_);
    closeFd(input_);
    closeFd(output_);
}

void PtyProcess::send(std::string_view bytes) {
    const int fd = input_ >= 0 ? input_ : master_;
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            // A write may take only part: if 4 of 10 bytes go in, the loop goes on with the other
            // 6.
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EAGAIN) {
            pump(kPollStep);  // the program is busy writing: read its output meanwhile
        } else if (!(n < 0 && errno == EINTR)) {
            // Any other failure, such as a closed terminal, drops the rest without an error.
            return;
        }
    }
}

// The program reads the end of its input after what is still in the pipe. Without an input pipe
// this does nothing.
void PtyProcess::closeInput() {
    closeFd(input_);
}

void PtyProcess::pump(milliseconds wait) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {output_, POLLIN, 0}};
    ::poll(fds, 2, static_cast<int>(wait.count()));
    readAvailable();
}

void PtyProcess::readAvailable() {
    char buffer[8192];
    // The descriptors do not block, so each loop ends when nothing is left to read, at the end of
    // the stream or on an error.
    for (ssize_t n; master_ >= 0 && (n = ::read(master_, buffer, sizeof buffer)) > 0;) {
        terminalBytes_.append(buffer, static_cast<std::size_t>(n));
        screen_->feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    for (ssize_t n; output_ >= 0 && (n = ::read(output_, buffer, sizeof buffer)) > 0;) {
        pipeBytes_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool PtyProcess::waitForText(std::string_view utf8, milliseconds timeout) {
    return waitUntil([&](const VtScreen& screen) { return screen.contains(utf8); }, timeout);
}

bool PtyProcess::waitUntil(const std::function<bool(const VtScreen&)>& done, milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    // Reads and tests once before the deadline counts, so even a timeout of zero sees output that
    // has already arrived.
    readAvailable();
    while (!done(*screen_)) {
        if (Clock::now() >= deadline) return false;
        pump(kPollStep);
    }
    return true;
}

std::optional<ExitStatus> PtyProcess::waitForExit(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (!status_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            ExitStatus s;
            s.exited = WIFEXITED(status);
            s.code = s.exited ? WEXITSTATUS(status) : -1;
            s.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
            status_ = s;
            break;
        }
        if (Clock::now() >= deadline) return std::nullopt;
        // Reading goes on during the wait: a program stuck on a full terminal or pipe could not
        // reach its exit otherwise.
        pump(kPollStep);
    }
    readAvailable();  // what was written just before the end
    return status_;
}

// All fields are zero if the modes cannot be read, as after hangUp().
termios PtyProcess::slaveModes() const {
    termios modes{};
    ::tcgetattr(master_, &modes);  // Linux reports the slave's modes through the master
    return modes;
}

void PtyProcess::signal(int signal) {
    if (!status_) ::kill(pid_, signal);
}

// The kernel tells the program of a changed size with SIGWINCH; the model is resized with it so
// that both agree on the layout.
void PtyProcess::resize(int rows, int columns) {
    winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &size);
    screen_->resize(rows, columns);
}

// Closing the master hangs up the terminal for the program. Piped output can still be read
// afterwards.
void PtyProcess::hangUp() {
    closeFd(master_);
}

}  // namespace lumavorn::testing
