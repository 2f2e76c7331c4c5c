#include "terminal/terminal_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace lumavorn {
namespace {

constexpr std::string_view kResetTail = "\x1b[0m\x1b[?25h\x1b[0 q";
constexpr std::string_view kExit = "\x1b[<u";

// A pseudo-terminal whose slave plays the player's terminal.
class SessionOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
        ::fcntl(master_, F_SETFL, O_NONBLOCK);
        ASSERT_EQ(::tcgetattr(slave_, &original_), 0);
    }
    void TearDown() override {
        ::close(master_);
        ::close(slave_);
    }
    std::string drainMaster() {
        std::string out;
        char buffer[1024];
        for (ssize_t n; (n = ::read(master_, buffer, sizeof buffer)) > 0;) out.append(buffer, n);
        return out;
    }
    termios current() const {
        termios t{};
        ::tcgetattr(slave_, &t);
        return t;
    }
    void expectOriginalModes() const {
        const termios now = current();
        EXPECT_EQ(now.c_lflag, original_.c_lflag);
        EXPECT_EQ(now.c_iflag, original_.c_iflag);
        EXPECT_EQ(now.c_oflag, original_.c_oflag);
    }

    int master_ = -1;
    int slave_ = -1;
    termios original_{};
};

TEST_F(SessionOnPty, RawModeWhileTheSessionLasts) {
    {
        TerminalSession session(slave_, slave_);
        EXPECT_TRUE(session.rawMode());
        const termios raw = current();
        struct Flag {
            const char* name;
            tcflag_t set;
            tcflag_t bit;
        };
        const Flag offFlags[] = {{"ECHO", raw.c_lflag, ECHO},   {"ICANON", raw.c_lflag, ICANON},
                                 {"ISIG", raw.c_lflag, ISIG},   {"IXON", raw.c_iflag, IXON},
                                 {"ICRNL", raw.c_iflag, ICRNL}, {"INLCR", raw.c_iflag, INLCR},
                                 {"IGNCR", raw.c_iflag, IGNCR}};
        for (const Flag& flag : offFlags) EXPECT_EQ(flag.set & flag.bit, 0u) << flag.name;
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        EXPECT_EQ(raw.c_cc[VTIME], 0);
    }
    expectOriginalModes();
}

TEST_F(SessionOnPty, RestoreSendsTheExitSequenceOnceThenTheShellModes) {
    TerminalSession session(slave_, slave_);
    session.setExitSequence(kExit);
    drainMaster();
    session.restore();
    EXPECT_EQ(drainMaster(), std::string(kExit) + std::string(kResetTail));
    expectOriginalModes();
    session.restore();
    EXPECT_EQ(drainMaster(), "");
}

// Suspend gives the terminal back as the end does; resume takes it again;
// an end while suspended pops nothing a second time.
TEST_F(SessionOnPty, SuspendAndResumeGiveTheTerminalBackAndTakeItAgain) {
    constexpr std::string_view kPush = "\x1b[>27u";
    TerminalSession session(slave_, slave_);
    session.setExitSequence(kExit);
    session.setResumeSequence(kPush);
    const termios raw = current();
    drainMaster();
    for (int round = 0; round < 2; ++round) {
        session.suspend();
        EXPECT_TRUE(session.suspended());
        EXPECT_EQ(drainMaster(), std::string(kExit) + std::string(kResetTail));
        expectOriginalModes();
        session.reenterRawMode();  // a SIGCONT noted meanwhile must not take the terminal
        expectOriginalModes();
        session.resume();
        EXPECT_FALSE(session.suspended());
        EXPECT_EQ(drainMaster(), kPush);
        EXPECT_EQ(current().c_lflag, raw.c_lflag);
    }
    session.suspend();
    drainMaster();
    session.restore();
    EXPECT_EQ(drainMaster(), std::string(kResetTail)) << "the flags were popped already";
    expectOriginalModes();
    session.resume();
    EXPECT_EQ(drainMaster(), "") << "ended: nothing more";
    expectOriginalModes();
}

TEST_F(SessionOnPty, SignalsArriveAsBytesOnThePipe) {
    TerminalSession session(slave_, slave_);
    for (int signal : {SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGCONT, SIGTSTP}) {
        ::raise(signal);
        pollfd p{session.signalPipe(), POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 10000), 1) << signal;
        unsigned char byte = 0;
        ASSERT_EQ(::read(session.signalPipe(), &byte, 1), 1);
        EXPECT_EQ(byte, signal);
    }
}

TEST_F(SessionOnPty, NoTerminalNoModesAndNoEscapes) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    {
        TerminalSession session(fds[0], fds[1]);
        EXPECT_FALSE(session.rawMode());
    }
    ::close(fds[1]);
    char byte;
    EXPECT_EQ(::read(fds[0], &byte, 1), 0) << "something was written to the pipe";
    ::close(fds[0]);
}

// Runs body in a child process and returns its wait status (-1 if it hung).
int statusOfChild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        body();
        ::_exit(0);
    }
    int status = 0;
    pid_t done = 0;
    for (int tries = 0; tries < 1000 && done == 0; ++tries) {
        done = ::waitpid(child, &status, WNOHANG);
        if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (done == 0) ::kill(child, SIGKILL);
    return done == child ? status : -1;
}

// A signal ends the program: the terminal is restored on the way to _exit,
// and a second signal (a hang-up sends SIGHUP while the read fails) must not
// kill it halfway with another status. Once the session is gone the
// dispositions are back.
TEST_F(SessionOnPty, AfterRestoreEndingSignalsNoLongerKillUntilTheSessionGoes) {
    const int afterRestore = statusOfChild([this] {
        TerminalSession session(slave_, slave_);
        session.restore();
        for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGALRM}) ::raise(signal);
        ::_exit(7);
    });
    ASSERT_TRUE(WIFEXITED(afterRestore)) << "killed by signal " << WTERMSIG(afterRestore);
    EXPECT_EQ(WEXITSTATUS(afterRestore), 7);

    for (int signal : {SIGTERM, SIGUSR1}) {
        const int afterSession = statusOfChild([this, signal] {
            { TerminalSession session(slave_, slave_); }
            ::raise(signal);
        });
        ASSERT_TRUE(WIFSIGNALED(afterSession));
        EXPECT_EQ(WTERMSIG(afterSession), signal);
    }
}

// The signals besides those named above whose default action ends a program.
std::vector<int> otherEndingSignals() {
    std::vector<int> signals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                SIGXCPU, SIGXFSZ, SIGPOLL, SIGSTKFLT, SIGPWR};
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
    return signals;
}

// Caught and noted like SIGTERM, so the game can give the terminal back
// before it ends. Raised in a child: one not caught kills only the child.
TEST_F(SessionOnPty, EverySignalThatEndsAProgramArrivesOnThePipe) {
    for (int signal : otherEndingSignals()) {
        const int status = statusOfChild([this, signal] {
            TerminalSession session(slave_, slave_);
            ::raise(signal);
            pollfd p{session.signalPipe(), POLLIN, 0};
            unsigned char byte = 0;
            const bool noted = ::poll(&p, 1, 10000) == 1 &&
                               ::read(session.signalPipe(), &byte, 1) == 1 && byte == signal;
            const bool ends = TerminalSession::endsTheProgram(signal);
            session.restore();
            ::_exit(noted && ends ? 0 : 1);
        });
        ASSERT_NE(status, -1) << "child hung";
        EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << signal << " not noted as an end";
    }
    EXPECT_FALSE(TerminalSession::endsTheProgram(SIGWINCH));
    EXPECT_FALSE(TerminalSession::endsTheProgram(SIGURG));
    EXPECT_TRUE(TerminalSession::endsTheProgram(SIGPIPE)) << "the output's reader gone";
}

// A program started with a signal ignored (nohup and its kin) means it to be
// ignored: the session leaves it so, during and after.
TEST_F(SessionOnPty, ASignalIgnoredAtStartStaysIgnored) {
    const int status = statusOfChild([this] {
        ::signal(SIGUSR2, SIG_IGN);
        {
            TerminalSession session(slave_, slave_);
            ::raise(SIGUSR2);
            ::raise(SIGWINCH);  // noted: after anything SIGUSR2 would have put on the pipe
            pollfd p{session.signalPipe(), POLLIN, 0};
            unsigned char byte = 0;
            if (::poll(&p, 1, 10000) != 1 || ::read(session.signalPipe(), &byte, 1) != 1 ||
                byte != SIGWINCH)
                ::_exit(2);
        }
        struct sigaction now {};
        ::sigaction(SIGUSR2, nullptr, &now);
        ::_exit(now.sa_handler == SIG_IGN ? 0 : 3);
    });
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The end for a signal: the terminal is given back first; then the exit
// status the game has always given for the four it names, and the signal
// itself for every other one, as the program would have ended without us.
TEST_F(SessionOnPty, EndProgramRestoresTheTerminalThenEndsAsTheSignalWould) {
    struct Case {
        int signal;
        bool exits;  // with 128 + signal, else killed by the signal
    };
    const Case cases[] = {{SIGTERM, true},   {SIGHUP, true},   {SIGINT, true},   {SIGQUIT, true},
                          {SIGUSR1, false},  {SIGALRM, false}, {SIGXFSZ, false}, {SIGRTMIN, false},
                          {SIGRTMAX, false}, {SIGPIPE, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signal);
        const int status = statusOfChild([this, c] {
            TerminalSession session(slave_, slave_);
            session.setExitSequence(kExit);
            session.endProgram(c.signal);
        });
        ASSERT_NE(status, -1) << "child hung";
        if (c.exits) {
            ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 128 + c.signal);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
            EXPECT_EQ(WTERMSIG(status), c.signal);
        }
        EXPECT_EQ(drainMaster(), std::string(kExit) + std::string(kResetTail));
        expectOriginalModes();
    }
}

// A terminal that only gives the keys, while the screen goes to a pipe or a
// file: raw for the keys, but its output settings stay (what others write on
// it still starts at the left edge), and the game writes nothing on it.
TEST_F(SessionOnPty, KeysOnlyTerminalKeepsItsOutputSettingsAndGetsNoBytes) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ASSERT_NE(original_.c_oflag & OPOST, 0u);
    for (int outFd : {-1, fds[1]}) {
        SCOPED_TRACE(outFd);
        {
            TerminalSession session(slave_, outFd);
            session.setExitSequence(kExit);
            EXPECT_TRUE(session.rawMode());
            EXPECT_EQ(current().c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw for the keys";
            EXPECT_EQ(current().c_oflag, original_.c_oflag);
            session.suspend();
            session.resume();
            EXPECT_EQ(current().c_oflag, original_.c_oflag) << "after a resume too";
        }
        expectOriginalModes();
        EXPECT_EQ(drainMaster(), "");
    }
    ::close(fds[0]);
    ::close(fds[1]);
}

// A crash in a child process: the terminal is restored, then the signal kills it.
TEST_F(SessionOnPty, CrashSignalRestoresTheTerminalAndStillKills) {
    for (int crash : {SIGSEGV, SIGABRT, SIGFPE, SIGSYS}) {
        const int status = statusOfChild([this, crash] {
            TerminalSession session(slave_, slave_);
            session.setExitSequence(kExit);
            ::raise(crash);
        });
        ASSERT_NE(status, -1) << "child hung";
        EXPECT_TRUE(WIFSIGNALED(status)) << crash;
        EXPECT_EQ(WTERMSIG(status), crash);
        EXPECT_NE(drainMaster().find(std::string(kExit) + std::string(kResetTail)),
                  std::string::npos);
        expectOriginalModes();
    }
}

// A crash in the middle of a frame: the sequence it cut off is cancelled and
// the synchronized update ended before the terminal is restored, and the
// shell's prompt starts a row of its own.
TEST_F(SessionOnPty, CrashMidFrameClosesWhatTheFrameLeftOpen) {
    constexpr std::string_view kHalfFrame = "\x1b[?2026h\x1b[1;1HAB\x1b[3";
    const int status = statusOfChild([this, kHalfFrame] {
        TerminalSession session(slave_, slave_);
        session.setExitSequence(kExit);
        [[maybe_unused]] const ssize_t n = ::write(slave_, kHalfFrame.data(), kHalfFrame.size());
        ::raise(SIGSEGV);
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(drainMaster(), std::string(kHalfFrame) + "\x18\x1b[?2026l" + std::string(kExit) +
                                 std::string(kResetTail) + "\r\n");
}

}  // namespace
}  // namespace lumavorn
