/*
 * Runs a TerminalInput with its real threads on descriptors the test controls. Rig joins a
 * Keyboard, a socket pair as the terminal, and pipes for signals and redirected input. A test
 * writes bytes at the far end; the detector thread turns them into key presses for the Keyboard or
 * into callbacks noted in Reports, and the test thread waits for them with takeKeys(),
 * atBoundaryUntil() or Reports::waitFor(). Those waits end at a deadline, so a missing event shows
 * up as a failed comparison and not as a hang.
 */
#include "terminal/terminal_input.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/key_codes.h"
#include "support/key_press_printer.h"

namespace lumavorn {
namespace {

using namespace std::chrono_literals;

// Only a guard against a hang: a working detector answers in microseconds.
constexpr auto kPatience = 10s;

// Scan code first, then the character, with -1 for a key that has none.
const KeyPress kF1{0x3B, -1, 0};
const KeyPress kF2{0x3C, -1, 0};
const KeyPress kEscKey{0x01, 27, 0};
KeyPress letter(char c, std::uint8_t scan) {
    return {scan, c, 0};
}

// ASSERT_EQ leaves only this function: after a failed or short write the test counts as failed,
// but the caller goes on.
void writeAll(int fd, std::string_view bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Returns what is there without waiting, at most 256 bytes, and an empty string when there is
// nothing. recv needs a socket, so this does not work on the pipes.
std::string readAvailable(int fd) {
    std::string bytes(256, '\0');
    const ssize_t n = ::recv(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

// What the callbacks reported, in order.
class Reports {
  public:
    // Runs on the detector thread while the test thread sits in waitFor(), hence the lock.
    void note(std::string what) {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(what));
        changed_.notify_all();
    }
    // Returns everything seen so far, not just count entries, so comparing the whole list also
    // catches a report too many. After a timeout the list is shorter than count.
    std::vector<std::string> waitFor(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kPatience, [&] { return seen_.size() >= count; });
        return seen_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> seen_;
};

// A detector wired to a socket pair standing in for the terminal, a signal
// pipe and, when asked, a pipe standing in for redirected standard input.
class Rig {
  public:
    // A ttyFd of -2 means the rig's own socket pair, because -1 already tells TerminalInput that
    // there is no terminal. Another descriptor stays the caller's to close. A socket pair carries
    // both ways, so the test can type keys and also read the queries sent to the terminal.
    explicit Rig(bool redirected = false, int ttyFd = -2) {
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, tty_);
        ::pipe2(signals_, O_CLOEXEC);
        // Otherwise stdin_[0] stays -1 and start() runs no stdin thread.
        if (redirected) ::pipe2(stdin_, O_CLOEXEC);
        input = std::make_unique<TerminalInput>(keyboard, ttyFd == -2 ? tty_[0] : ttyFd, stdin_[0],
                                                signals_[0], callbacks());
    }
    ~Rig() {
        // Joins the threads first; closing a descriptor while they still poll it could let them
        // read from whatever reuses its number.
        input.reset();
        for (int fd : {tty_[0], tty_[1], signals_[0], signals_[1], stdin_[0], stdin_[1]}) {
            if (fd >= 0) ::close(fd);
        }
    }

    // The end TerminalInput reads from. What is written to it comes out at the other end, in
    // written().
    int terminalSide() const { return tty_[0]; }
    void type(std::string_view bytes) { writeAll(tty_[1], bytes); }
    // No real signal is sent: the number goes into the pipe as one byte, as a signal handler would
    // put it there. Even SIGRTMAX (64 on Linux) fits.
    void raise(int signal) { writeAll(signals_[1], std::string(1, static_cast<char>(signal))); }
    void pipeIn(std::string_view bytes) { writeAll(stdin_[1], bytes); }
    // Closes the only write end, so the reader gets end of file once it has taken the bytes still
    // in the pipe.
    void endInput() { closeFd(stdin_[1]); }
    void hangUp() { closeFd(tty_[1]); }
    std::string written() { return readAvailable(tty_[1]); }

    // Takes keys from the keyboard until count have come.
    std::vector<KeyPress> takeKeys(std::size_t count) {
        std::vector<KeyPress> keys;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (keys.size() < count && std::chrono::steady_clock::now() < deadline) {
            // Read before the keys are taken. Read afterwards, it could already count a key that
            // came after the last takeKey(), and the wait would sit out its 50 ms.
            const auto seen = keyboard.activity();
            KeyPress key;
            while (keys.size() < count && keyboard.takeKey(key) == Keyboard::Next::Key) {
                keys.push_back(key);
            }
            if (keys.size() < count) keyboard.waitForActivity(seen, 50ms);
        }
        return keys;
    }

    // Runs the step boundary until pred holds.
    template <typename Pred>
    bool atBoundaryUntil(Pred pred) {
        // pred is called several times a round and once more after it has returned true, so it
        // must keep giving true from then on.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (!pred() && std::chrono::steady_clock::now() < deadline) {
            const auto seen = keyboard.activity();
            keyboard.runPendingTraps();
            if (!pred()) keyboard.waitForActivity(seen, 50ms);
        }
        return pred();
    }

    // Declared before input, which keeps a reference to the keyboard and calls back into reports.
    Keyboard keyboard;
    Reports reports;
    std::unique_ptr<TerminalInput> input;

  private:
    TerminalInputCallbacks callbacks() {
        return {[this] { reports.note("resize"); },
                [this](int signal) { reports.note("terminate " + std::to_string(signal)); },
                [this] { reports.note("continue"); },
                [this](int signal) { reports.note("suspend " + std::to_string(signal)); }};
    }
    // Takes the descriptor by reference, so the -1 is stored in the member and the destructor
    // skips it.
    static void closeFd(int& fd) {
        ::close(fd);
        fd = -1;
    }

    int tty_[2] = {-1, -1};
    int signals_[2] = {-1, -1};
    int stdin_[2] = {-1, -1};
};

// ---- keys from the terminal ----

TEST(TerminalInput, KeysReachTheKeyboardInOrder) {
    Rig rig;
    rig.input->start();
    // F2, two letters and Ctrl+Left, 11 bytes in one write: a single read can hold several keys,
    // and each has to come out in its place.
    rig.type(
        "\x1bOQ"
        "ab"
        "\x1b[1;5D");
    EXPECT_EQ(rig.takeKeys(4), (std::vector<KeyPress>{kF2, letter('a', 0x1E), letter('b', 0x30),
                                                      KeyPress{0x4B, -1, 0x84}}));
}

TEST(TerminalInput, LoneEscBecomesTheEscKeyWhenNothingFollows) {
    Rig rig;
    rig.input->start();
    // These bytes could begin a longer sequence, so the decoder holds them back until kEscTimeout
    // (40 ms) has passed and flushPending() gives them out.
    rig.type("\x1b");
    EXPECT_EQ(rig.takeKeys(1), std::vector<KeyPress>{kEscKey});
}

TEST(TerminalInput, HotKeyIsWithheldAndItsActionRunsAtTheBoundary) {
    Rig rig;
    int ran = 0;
    rig.keyboard.enableTrap(1);
    rig.keyboard.bindTrap(1, [&] { ++ran; });
    rig.input->start();
    rig.type(
        "\x1bOP"
        "x");
    // F1 and x pass through the same thread in order, so once x has arrived the F1 before it has
    // been dealt with. That is why one runPendingTraps() is enough below.
    EXPECT_EQ(rig.takeKeys(1), std::vector<KeyPress>{letter('x', 0x2D)});
    rig.keyboard.runPendingTraps();
    EXPECT_EQ(ran, 1);
}

TEST(TerminalInput, BreakKeyIsNotedNotBuffered) {
    Rig rig;
    rig.input->start();
    // The y comes behind the break on the same thread; taking it shows that the break has already
    // been handled.
    rig.type(
        "\x1b\x03"
        "y");
    EXPECT_EQ(rig.takeKeys(1), std::vector<KeyPress>{letter('y', 0x15)});
    EXPECT_TRUE(rig.keyboard.breakNoted());
}

// ---- signals and hang-up ----

TEST(TerminalInput, SignalsBecomeCallbacks) {
    const auto terminate = [](int signal) { return "terminate " + std::to_string(signal); };
    const std::vector<std::pair<int, std::string>> table = {
        {SIGWINCH, "resize"},
        {SIGCONT, "continue"},
        {SIGTERM, terminate(SIGTERM)},
        {SIGHUP, terminate(SIGHUP)},
        {SIGINT, terminate(SIGINT)},
        {SIGQUIT, terminate(SIGQUIT)},
        {SIGTSTP, "suspend 20"},
        // Every other signal that ends a program by default ends it too.
        {SIGUSR1, terminate(SIGUSR1)},
        {SIGALRM, terminate(SIGALRM)},
        {SIGXFSZ, terminate(SIGXFSZ)},
        {SIGRTMIN, terminate(SIGRTMIN)},
        {SIGRTMAX, terminate(SIGRTMAX)},
    };
    // Each signal gets a new rig, since a detector reports a termination only once.
    for (const auto& [signal, expected] : table) {
        Rig rig;
        rig.input->start();
        // Sent first, so a report for it would stand ahead of the expected one and fail the
        // comparison.
        rig.raise(SIGURG);  // ignored by default: not an end
        rig.raise(signal);
        EXPECT_EQ(rig.reports.waitFor(1), std::vector<std::string>{expected}) << signal;
    }
}

// The game's output is a pipe or a socket whose reader goes away (`| head`
// has read enough): the program ends at once, though nothing is written.
TEST(TerminalInput, OutputWhoseReaderGoesAwayEndsTheProgram) {
    struct Case {
        const char* name;
        int (*make)(int fds[2]);
    };
    const Case cases[] = {
        {"pipe", [](int fds[2]) { return ::pipe2(fds, O_CLOEXEC); }},
        {"socket",
         [](int fds[2]) { return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fds[2] = {-1, -1};
        ASSERT_EQ(c.make(fds), 0);
        Rig rig;
        // Has to come before start(): once the detector runs, watchOutput() changes nothing.
        rig.input->watchOutput(fds[1]);
        rig.input->start();
        // Watched and still read: the detector goes on as before.
        rig.raise(SIGWINCH);
        EXPECT_EQ(rig.reports.waitFor(1), std::vector<std::string>{"resize"});
        ::close(fds[0]);
        // With fds[0] closed, poll reports POLLERR on the pipe and POLLHUP on the socket, and both
        // become SIGPIPE. The list is cumulative, so "resize" is still in front.
        EXPECT_EQ(rig.reports.waitFor(2),
                  (std::vector<std::string>{"resize", "terminate " + std::to_string(SIGPIPE)}));
        rig.raise(SIGCONT);  // reported once, and the detector still runs
        EXPECT_EQ(rig.reports.waitFor(3).back(), "continue");
        // Ends the detector before the descriptor it was given is closed.
        rig.input.reset();
        ::close(fds[1]);
    }
}

TEST(TerminalInput, TerminatesOnlyOnce) {
    Rig rig;
    rig.input->start();
    // SIGTERM, SIGHUP and the hang-up each ask for the end, but only the first is reported. The
    // resize and continue between them show that the loop keeps serving other signals.
    rig.raise(SIGTERM);
    rig.raise(SIGHUP);
    rig.raise(SIGWINCH);
    rig.hangUp();
    rig.raise(SIGCONT);
    EXPECT_EQ(rig.reports.waitFor(3),
              (std::vector<std::string>{"terminate 15", "resize", "continue"}));
}

TEST(TerminalInput, TerminalEndOfFileIsAHangUp) {
    Rig rig;
    rig.input->start();
    rig.type("k");
    // The k is still in the socket when the far end closes. It is read first, and only the next
    // read returns 0, which counts as SIGHUP (1).
    rig.hangUp();
    EXPECT_EQ(rig.takeKeys(1), std::vector<KeyPress>{letter('k', 0x25)});
    EXPECT_EQ(rig.reports.waitFor(1), std::vector<std::string>{"terminate 1"});
}

TEST(TerminalInput, PseudoTerminalHangUp) {
    // O_NOCTTY keeps this terminal from becoming the test's controlling terminal, whose hang-up
    // would send the process a real SIGHUP.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    // Raw mode, because by default the terminal driver holds input back until a whole line has
    // come, and the F1 sequence has no line end.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    {
        // The inner block joins the detector before the slave is closed. Closing the master makes
        // reads on the slave fail with EIO, which is treated like end of file.
        Rig rig(false, slave);
        rig.input->start();
        writeAll(master, "\x1bOP");
        EXPECT_EQ(rig.takeKeys(1), std::vector<KeyPress>{kF1});
        ::close(master);
        EXPECT_EQ(rig.reports.waitFor(1), std::vector<std::string>{"terminate 1"});
    }
    ::close(slave);
}

// ---- redirected standard input ----

TEST(TerminalInput, RedirectedInputIsStreamedWhileTheTerminalOnlyTraps) {
    Rig rig(true);
    bool ran = false;
    rig.keyboard.enableTrap(1);
    rig.keyboard.bindTrap(1, [&] { ran = true; });
    rig.input->start();
    rig.pipeIn("ok\r");
    rig.endInput();
    // With redirected input the terminal still works the hot keys, but its plain keys must not mix
    // with the stream. The z goes ahead of F1, so it has been handled by the time the trap has
    // run.
    rig.type(
        "z"
        "\x1bOP");
    EXPECT_EQ(rig.takeKeys(3),
              (std::vector<KeyPress>{keyForByte('o'), keyForByte('k'), keyForByte('\r')}));
    EXPECT_TRUE(rig.atBoundaryUntil([&] { return ran; }));
    KeyPress key;
    // The end of the input takes a read of its own on the stdin thread and may come later than the
    // last key, so this looks again until it is there.
    EXPECT_TRUE(rig.atBoundaryUntil([&] {
        return rig.keyboard.takeKey(key) == Keyboard::Next::Ended;
    })) << "the z typed on the terminal must not be in the key buffer";
}

// A folder as standard input: reading fails, which is not its end.
TEST(TerminalInput, RedirectedInputThatCannotBeReadIsAFailureNotAnEnd) {
    Keyboard keyboard;
    // A directory can be opened but not read: read() returns -1, which leads to streamFailed()
    // instead of streamEnded().
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    {
        // No terminal, no signals and no callbacks: the detector only watches its wake pipe. The
        // block joins both threads before the folder is closed.
        TerminalInput input(keyboard, -1, folder, -1, {});
        input.start();
        KeyPress key;
        Keyboard::Next next = Keyboard::Next::Empty;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // Stops at the first answer other than Empty, so a wrong Ended fails at once instead of
        // after kPatience.
        while (next == Keyboard::Next::Empty && std::chrono::steady_clock::now() < deadline) {
            const auto seen = keyboard.activity();
            next = keyboard.takeKey(key);
            if (next == Keyboard::Next::Empty) keyboard.waitForActivity(seen, 50ms);
        }
        EXPECT_EQ(next, Keyboard::Next::Failed);
    }
    ::close(folder);
}

TEST(TerminalInput, StopReleasesAReaderWaitingForRoom) {
    Rig rig(true);
    // 100 bytes more than the backlog holds, so streamByte() has to wait with input left over.
    // They are written before a reader exists and must therefore fit in the pipe.
    rig.pipeIn(std::string(Keyboard::kStreamBacklog + 100, 'a'));
    rig.input->start();
    // Wait until the reader has filled the backlog and must wait.
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (rig.keyboard.activity() < Keyboard::kStreamBacklog &&
           std::chrono::steady_clock::now() < deadline) {
        rig.keyboard.waitForActivity(rig.keyboard.activity(), 50ms);
    }
    // stop() must shut the Keyboard down before it joins, or the reader would stay in streamByte()
    // for good. It runs in a task so that the test can notice a hang.
    auto stopped = std::async(std::launch::async, [&] { rig.input->stop(); });
    if (stopped.wait_for(kPatience) != std::future_status::ready) {
        std::fputs("TerminalInput::stop hangs on a full stream backlog\n", stderr);
        // Returning would not help, since the future's destructor waits for the same stop(); _Exit
        // runs no destructors.
        std::_Exit(1);  // a hang would stop the whole run
    }
}

// ---- probing the terminal ----

struct ProbeCase {
    // The replies are everything the terminal sends; earlyKeys are the key presses expected out of
    // them once the detector starts.
    const char* name;
    std::string replies;
    bool kitty;
    bool sync;
    std::vector<KeyPress> earlyKeys;
};

TEST(TerminalInput, ProbeReadsTheRepliesAndKeepsEarlyKeys) {
    // In the report for mode 2026 the number before $y is its state: 1 and 2 count as support, 0
    // and 4 do not. In the last row w follows the device attributes in the same read and is still
    // kept, because probe() goes through the whole chunk before it stops.
    const std::vector<ProbeCase> table = {
        {"kitty", "\x1b[?0u\x1b[?2026;2$y\x1b[?62;c", true, true, {}},
        {"tmux: no kitty reply", "\x1b[?2026;1$y\x1b[?1;2c", false, true, {}},
        {"plain xterm", "\x1b[?1;2c", false, false, {}},
        {"mode unknown", "\x1b[?2026;0$y\x1b[?62c", false, false, {}},
        {"mode permanently reset", "\x1b[?2026;4$y\x1b[?62c", false, false, {}},
        {"keys typed early",
         "q\x1b[?0u\x1b[?62cw",
         true,
         false,
         {letter('q', 0x10), letter('w', 0x11)}},
    };
    for (const ProbeCase& c : table) {
        Rig rig;
        // Put in the socket before the question is asked, so probe() finds the answers at its
        // first poll.
        rig.type(c.replies);
        const TerminalFeatures features = rig.input->probe(rig.terminalSide(), kPatience);
        EXPECT_EQ(rig.written(), TerminalInput::kProbeQueries) << c.name;
        EXPECT_EQ(features.kittyKeyboard, c.kitty) << c.name;
        EXPECT_EQ(features.syncUpdates, c.sync) << c.name;
        rig.input->start();
        // A key typed after the start has to come behind the early ones. It also shows that no
        // part of a reply was taken for a key.
        rig.type("!");
        auto keys = c.earlyKeys;
        keys.push_back(KeyPress{0x02, '!', 0x03});
        EXPECT_EQ(rig.takeKeys(keys.size()), keys) << c.name;
    }
}

TEST(TerminalInput, ProbeGivesUpWhenNothingAnswers) {
    Rig rig;
    // The far end is open but silent, so the probe runs into its 30 ms limit and both features
    // stay false.
    const TerminalFeatures features = rig.input->probe(rig.terminalSide(), 30ms);
    EXPECT_FALSE(features.kittyKeyboard);
    EXPECT_FALSE(features.syncUpdates);
}

TEST(TerminalInput, ProbeReplySplitAcrossReads) {
    Rig rig;
    auto answered = std::async(std::launch::async, [&] {
        // Cuts the kitty reply before its final u, so the decoder has to carry the unfinished
        // sequence over to the next read.
        rig.type("\x1b[?1");
        // The rest only once the probe has read the first part on its own.
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        // FIONREAD tells how many bytes the probe has not read yet; 0 means the first part is
        // gone. unread starts at 1 only to enter the loop.
        for (int unread = 1; unread > 0 && std::chrono::steady_clock::now() < deadline;) {
            if (::ioctl(rig.terminalSide(), FIONREAD, &unread) != 0) break;
            if (unread > 0) std::this_thread::sleep_for(1ms);  // no spinning on a busy machine
        }
        rig.type("u\x1b[?62c");
    });
    const TerminalFeatures features = rig.input->probe(rig.terminalSide(), kPatience);
    answered.get();
    EXPECT_TRUE(features.kittyKeyboard);
}

// 1+2+4+8+16: flag 4 makes kitty name a key of another layout by its place
// (the base-layout key), which hot keys and the break go by.
TEST(TerminalInput, EnableKittyPushesTheFlags) {
    Rig rig;
    EXPECT_TRUE(rig.input->enableKitty(rig.terminalSide()));
    // The flags add up to 31, sent as one push sequence.
    EXPECT_EQ(rig.written(), "\x1b[>31u");
}

}  // namespace
}  // namespace lumavorn
