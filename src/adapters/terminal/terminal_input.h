#pragma once
// The key detector: a thread that reads the terminal, decodes its bytes and
// hands each key press to the Keyboard the moment it arrives, so hot keys
// and the break are seen while the game flow is busy. It also reads the
// signal pipe, and (in a second small thread, since Keyboard::streamByte
// may wait for room) redirected standard input.
#include <atomic>
#include <chrono>
#include <functional>
#include <string_view>
#include <thread>
#include <vector>

#include "console/keyboard.h"
#include "terminal/escape_sequences.h"
#include "terminal/key_decoder.h"

namespace lumavorn {

struct TerminalFeatures {
    bool kittyKeyboard = false;  // answered the kitty keyboard query
    bool syncUpdates = false;    // knows synchronized updates (seq::SYNC_UPDATE_MODE)
};

// Called on the detector thread.
struct TerminalInputCallbacks {
    std::function<void()> onResize;  // SIGWINCH
    // SIGTERM, SIGHUP, SIGINT, SIGQUIT, a tty hang-up (as SIGHUP), the other
    // signals that end a program (TerminalSession::endsTheProgram), and the
    // watched output's reader gone (as SIGPIPE).
    std::function<void(int signal)> onTerminate;
    std::function<void()> onContinue;  // SIGCONT
    // SIGTSTP: give the terminal back, stop, and take it again once continued.
    std::function<void(int signal)> onSuspend;
};

class TerminalInput {
  public:
    static constexpr std::chrono::milliseconds kProbeTimeout{300};
    // How long a lone ESC waits for the rest of a sequence before it counts
    // as the Esc key.
    static constexpr std::chrono::milliseconds kEscTimeout{40};
    // seq::KITTY_QUERY, seq::DECRQM_SYNC and seq::DA1 in one write: the
    // device attributes answer last, so its reply ends the probe.
    static constexpr std::string_view kProbeQueries =
        seq::joined<seq::KITTY_QUERY, seq::DECRQM_SYNC, seq::DA1>;
    // kitty keyboard flags 1+2+4+8+16: disambiguated keys, key events, the
    // base-layout key, every key as an escape code, with its text.
    static constexpr std::string_view kKittyPush = seq::KITTY_PUSH;
    static constexpr std::string_view kKittyPop = seq::KITTY_POP;  // for the exit sequence

    // ttyFd: where keys are read (-1: none). stdinFd: redirected standard
    // input (-1 when standard input is the terminal). signalFd: one byte per
    // caught signal, the signal number (-1: none). The descriptors stay the
    // caller's.
    TerminalInput(Keyboard& keyboard, int ttyFd, int stdinFd, int signalFd,
                  TerminalInputCallbacks callbacks);
    ~TerminalInput();
    TerminalInput(const TerminalInput&) = delete;
    TerminalInput& operator=(const TerminalInput&) = delete;

    // Before start: asks the terminal what it supports and waits for the
    // answers (at most timeout; the device attributes come last). Keys typed
    // meanwhile are kept and delivered when the thread starts.
    TerminalFeatures probe(int outFd, std::chrono::milliseconds timeout = kProbeTimeout);
    // Pushes the kitty keyboard flags; pop them with kKittyPop on exit.
    bool enableKitty(int outFd);

    // Before start: the game's output when it is not the terminal. Should its
    // reader go away (a pipe into `head` that has read enough, a socket's
    // peer), the program ends at once with SIGPIPE, even while nothing is
    // being written. Only a pipe or a socket is watched.
    void watchOutput(int outFd);

    void start();
    // Stops and joins the threads. With redirected input this also shuts the
    // Keyboard down, so a reader waiting in streamByte is released: call it
    // when the program ends.
    void stop();

  private:
    using Clock = std::chrono::steady_clock;

    void runDetector();
    void runStdinReader();
    void readTty(short revents);
    void readSignals();
    void outputGone(short revents);
    void onSignal(int signal);
    void terminate(int signal);
    void deliver(const TerminalEvents& events);
    int pollTimeout() const;
    bool noteProbeReply(const TerminalEvent& event, TerminalFeatures& features);

    Keyboard& keyboard_;
    int ttyFd_;
    int stdinFd_;
    int signalFd_;
    int outputFd_ = -1;  // watched for its reader going away
    TerminalInputCallbacks callbacks_;
    int wakeRead_ = -1;  // stop() writes a byte here; nobody drains it
    int wakeWrite_ = -1;
    KeyDecoder decoder_;
    std::vector<KeyPress> earlyKeys_;  // typed during the probe
    Clock::time_point escDeadline_{};
    bool terminated_ = false;
    std::atomic<bool> stopping_{false};
    std::thread detector_;
    std::thread stdinReader_;
};

}  // namespace lumavorn
