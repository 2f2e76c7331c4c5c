// How the programs start when their surroundings are missing or broken:
// standard descriptors closed, standard input that cannot be read, no
// display for the window. Each program runs without a controlling terminal,
// with exactly the descriptors and environment a case gives it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/bank_folder.h"
#include "support/game_run.h"

namespace lumavorn::testing {
namespace {

using Clock = std::chrono::steady_clock;
constexpr milliseconds kPatience{20000};

enum class Stream { Closed, Pipe, Folder, Null };

struct Launch {
    std::string program;  // in the build folder
    Stream in = Stream::Pipe;
    Stream out = Stream::Pipe;
    Stream err = Stream::Pipe;
    std::string input;  // written to the input pipe, which is then closed
    std::vector<std::string> env;
    std::string workDir;
};

struct Outcome {
    std::optional<int> status;  // exit code; none: still running at the deadline (killed)
    bool signalled = false;
    std::string out;
    std::string err;
    milliseconds took{0};
};

// In the child: descriptor `fd` as the case wants it. Only async-signal-safe calls.
void arrange(int fd, Stream stream, int pipeEnd, const char* folder) {
    int opened = -1;
    if (stream == Stream::Pipe) opened = pipeEnd;
    if (stream == Stream::Folder) opened = ::open(folder, O_RDONLY | O_DIRECTORY);
    if (stream == Stream::Null) opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) ::dup2(opened, fd);
}

void readInto(int& fd, std::string& into) {
    char chunk[4096];
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0) {
        into.append(chunk, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
        ::close(fd);
        fd = -1;
    }
}

Outcome launch(const Launch& how) {
    const char* buildDir = std::getenv("LUMAVORN_BUILD_DIR");
    const std::string path = std::string(buildDir ? buildDir : ".") + "/" + how.program;
    std::array<int, 2> in{-1, -1}, out{-1, -1}, err{-1, -1};
    ::pipe2(in.data(), O_CLOEXEC);
    ::pipe2(out.data(), O_CLOEXEC);
    ::pipe2(err.data(), O_CLOEXEC);
    std::vector<std::string> env = how.env;
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string folder = how.workDir.empty() ? "." : how.workDir;
    const auto started = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal
        ::chdir(folder.c_str());
        // Every pipe end sits above 2 (the test's own 0..2 are open), so the
        // three can be arranged in any order.
        arrange(0, how.in, in[0], folder.c_str());
        arrange(1, how.out, out[1], folder.c_str());
        arrange(2, how.err, err[1], folder.c_str());
        if (how.in == Stream::Closed) ::close(0);
        if (how.out == Stream::Closed) ::close(1);
        if (how.err == Stream::Closed) ::close(2);
        char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
        ::execve(path.c_str(), argv, envp.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (!how.input.empty()) {
        [[maybe_unused]] const ssize_t n = ::write(in[1], how.input.data(), how.input.size());
    }
    ::close(in[1]);

    Outcome outcome;
    // Done when the program has ended and both pipes have reached their end.
    const int exited = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    const auto deadline = started + kPatience;
    bool ended = false;
    while ((!ended || out[0] >= 0 || err[0] >= 0) && Clock::now() < deadline) {
        std::array<pollfd, 3> fds{
            {{ended ? -1 : exited, POLLIN, 0}, {out[0], POLLIN, 0}, {err[0], POLLIN, 0}}};
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
        if (::poll(fds.data(), fds.size(), static_cast<int>(left.count()) + 1) < 0) continue;
        ended = ended || fds[0].revents != 0;
        if (fds[1].revents != 0) readInto(out[0], outcome.out);
        if (fds[2].revents != 0) readInto(err[0], outcome.err);
    }
    const bool done = ended && out[0] < 0 && err[0] < 0;
    outcome.took = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    int status = 0;
    if (!done) ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    if (done && WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
    outcome.signalled = done && WIFSIGNALED(status);
    for (int fd : {exited, out[0], err[0]}) {
        if (fd >= 0) ::close(fd);
    }
    return outcome;
}

// A bare environment, but for the sanitizers' settings of a sanitizer build
// (the leak check's suppressions among them).
std::vector<std::string> gameEnvironment() {
    std::vector<std::string> env = {"SDL_AUDIODRIVER=dummy", "LUMAVORN_NO_PACING=1",
                                    "PATH=/usr/bin:/bin"};
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

// ---- closed standard descriptors ----

// Started with 0, 1 or 2 closed, the game must not hand those numbers to
// its own pipes: it would wait for keys on its signal pipe, or write its
// screen into one.
TEST(ClosedDescriptors, TheGamePlaysOnAsIfTheyWereOnDevNull) {
    struct Case {
        const char* name;
        Stream in, out, err;
        std::string input;
        std::string shows;  // in the transcript, when standard output is the pipe
    };
    const std::vector<Case> cases = {
        // No input at all: the sound question's key poll finds its end.
        {"standard input closed", Stream::Closed, Stream::Pipe, Stream::Pipe, "", kSoundQuestion},
        {"standard output closed", Stream::Pipe, Stream::Closed, Stream::Pipe, "n", ""},
        {"standard error closed", Stream::Pipe, Stream::Pipe, Stream::Closed, "n",
         "Input past end of file" + kReportTail},
        {"all three closed", Stream::Closed, Stream::Closed, Stream::Closed, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BankFolder bank(numberedQuestions(2));
        const Outcome outcome = launch({.program = "lumavorn",
                                        .in = c.in,
                                        .out = c.out,
                                        .err = c.err,
                                        .input = c.input,
                                        .env = gameEnvironment(),
                                        .workDir = bank.path().string()});
        if (!outcome.status) {
            ADD_FAILURE() << "still running after " << kPatience.count() << " ms";
            continue;
        }
        EXPECT_EQ(*outcome.status, 0);
        EXPECT_NE(outcome.out.find(c.shows), std::string::npos) << outcome.out;
        EXPECT_EQ(outcome.err, "");
    }
}

// ---- standard input that cannot be read ----

// A folder as standard input fails to read: the game says so with its
// fatal report rather than ending quietly as at the end of the input.
TEST(UnreadableInput, IsReportedAsAnInputFailure) {
    BankFolder bank(numberedQuestions(2));
    const Outcome outcome = launch({.program = "lumavorn",
                                    .in = Stream::Folder,
                                    .out = Stream::Pipe,
                                    .err = Stream::Pipe,
                                    .input = "",
                                    .env = gameEnvironment(),
                                    .workDir = bank.path().string()});
    ASSERT_TRUE(outcome.status);
    EXPECT_EQ(*outcome.status, 0);
    EXPECT_NE(outcome.out.find(kSoundQuestion), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("\nDevice I/O error" + kReportTail), std::string::npos)
        << outcome.out;
}

// ---- no display for the window ----

std::string unusedDisplay() {
    for (int n = 977;; ++n) {
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n))) {
            return ":" + std::to_string(n);
        }
    }
}

// Without a display SDL would fall back to drawing off screen, and the game
// would run where nobody sees it. The window refuses that unless the video
// driver is asked for by name.
TEST(NoDisplay, TheWindowSaysSoAndEndsAtOnce) {
    struct Case {
        const char* name;
        std::vector<std::string> env;
    };
    const std::vector<Case> cases = {
        {"DISPLAY unset", {}},
        {"DISPLAY naming no server", {"DISPLAY=" + unusedDisplay()}},
        {"WAYLAND_DISPLAY naming no compositor", {"WAYLAND_DISPLAY=lumavorn-none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> env = gameEnvironment();
        env.push_back("XDG_RUNTIME_DIR=" + std::filesystem::temp_directory_path().string());
        env.insert(env.end(), c.env.begin(), c.env.end());
        BankFolder bank(numberedQuestions(2));
        const Outcome outcome = launch({.program = "lumavorn-window",
                                        .in = Stream::Null,
                                        .out = Stream::Pipe,
                                        .err = Stream::Pipe,
                                        .input = "",
                                        .env = env,
                                        .workDir = bank.path().string()});
        if (!outcome.status) {
            ADD_FAILURE() << "still running after " << kPatience.count() << " ms";
            continue;
        }
        EXPECT_EQ(*outcome.status, 1);
        EXPECT_NE(outcome.err.find("lumavorn-window: no display"), std::string::npos)
            << outcome.err;
        RecordProperty(std::string(c.name) + " ms", static_cast<int>(outcome.took.count()));
        std::printf("%s: ended after %lld ms\n", c.name,
                    static_cast<long long>(outcome.took.count()));
    }
}

}  // namespace
}  // namespace lumavorn::testing
