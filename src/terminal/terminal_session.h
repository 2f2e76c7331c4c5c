#pragma once
// Owns the terminal's modes for the life of the game: raw mode on the
// keyboard terminal, signals turned into bytes on a pipe, and the way back to
// the shell's settings on every end, a crash included.
#include <signal.h>
#include <termios.h>

#include <array>
#include <string>
#include <string_view>

namespace lumavorn {

class TerminalSession {
  public:
    // ttyFd: the terminal the keys come from (raw mode when it is a terminal).
    // outFd: the game's output; the reset sequences go to whichever of the two
    // is a terminal, outFd first.
    TerminalSession(int ttyFd, int outFd);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Read end (non-blocking) of the pipe that receives one byte, the signal
    // number, for each SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGCONT and
    // SIGTSTP.
    int signalPipe() const { return pipe_[0]; }
    bool rawMode() const { return raw_; }
    // Sent before the termios settings are restored (e.g. pop keyboard flags).
    // Longer sequences are cut to the buffer.
    void setExitSequence(std::string_view sequence);
    // Sent after raw mode is taken again on resume (e.g. push keyboard flags).
    void setResumeSequence(std::string_view sequence);
    // Raw mode again, after the shell may have changed the modes (SIGCONT).
    void reenterRawMode();

    // Job control. suspend() gives the terminal back as restore() does, but
    // the program goes on; stopProcess() then stops it the way the shell
    // asked; resume() takes the terminal again. All on one thread.
    void suspend();
    // Stops the process by signal's default action and returns once it has
    // been continued. False when no SIGCONT was seen: the kernel refused the
    // stop (a process group with no shell to continue it), or the SIGCONT is
    // still on its way.
    bool stopProcess(int signal);
    void resume();
    bool suspended() const { return suspended_; }
    // Exit sequence, default colours and cursor, termios restored, crash
    // handlers put back. Safe to call more than once. The program is ending:
    // until the session goes, SIGTERM, SIGHUP, SIGINT and SIGQUIT are still
    // caught (and now ignored), so a second one cannot cut the end short.
    void restore();

    static constexpr std::size_t kMaxExitSequence = 64;

  private:
    friend struct SessionSignals;
    void installHandlers();
    void removeCrashHandlers();
    void removeNotedHandlers();

    int ttyFd_;
    int terminalFd_;  // where the reset sequences go, or -1
    int pipe_[2] = {-1, -1};
    bool raw_ = false;
    bool restored_ = false;
    bool suspended_ = false;
    bool notedInstalled_ = false;  // the handlers of the noted signals are ours
    termios saved_{};
    std::array<char, kMaxExitSequence> exitSequence_{};
    std::size_t exitLength_ = 0;
    std::string resumeSequence_;
    // Dispositions found at start: the seven noted, five crash signals and SIGPIPE.
    std::array<struct sigaction, 13> savedActions_{};
};

}  // namespace lumavorn
