#pragma once
// Owns the terminal's modes for the life of the game: raw mode on the
// keyboard terminal, signals turned into bytes on a pipe, and the way back to
// the shell's settings on every end, a crash included. Every signal that ends
// a program by default gives the terminal back before the program goes.
#include <signal.h>
#include <termios.h>

#include <array>
#include <bitset>
#include <string>
#include <string_view>

namespace lumavorn {

class TerminalSession {
  public:
    // ttyFd: the terminal the keys come from (raw mode when it is a terminal).
    // outFd: the game's output. Only when it is a terminal does the game draw
    // on it: then the reset sequences go there, and raw mode covers the
    // terminal's output settings too; otherwise those are left as they are.
    TerminalSession(int ttyFd, int outFd);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Read end (non-blocking) of the pipe that receives one byte, the signal
    // number, for each SIGWINCH, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGCONT and
    // SIGTSTP, and for each of the other signals that end a program by
    // default (SIGUSR1, SIGALRM, the real-time signals ...; those the program
    // was started with ignored stay ignored).
    int signalPipe() const { return pipe_[0]; }
    // Whether a signal on the pipe (or SIGPIPE, the output's reader gone)
    // means the program is to end.
    static bool endsTheProgram(int signal);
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
    // Ends the program for a signal that endsTheProgram, after restore():
    // SIGTERM, SIGHUP, SIGINT and SIGQUIT with exit status 128 + signal, as
    // the game always has; every other one by the signal itself, as it would
    // have ended the program without us.
    [[noreturn]] void endProgram(int signal);

    static constexpr std::size_t kMaxExitSequence = 64;

  private:
    friend struct SessionSignals;
    void installHandlers();
    void installEndingHandler(int signal, const struct sigaction& action);
    void removeCrashHandlers();
    void removeNotedHandlers();

    int ttyFd_;
    int terminalFd_;  // the game draws here (and the reset sequences go here), or -1
    int pipe_[2] = {-1, -1};
    bool raw_ = false;
    bool restored_ = false;
    bool suspended_ = false;
    bool notedInstalled_ = false;  // the handlers of the noted signals are ours
    termios saved_{};
    std::array<char, kMaxExitSequence> exitSequence_{};
    std::size_t exitLength_ = 0;
    std::string resumeSequence_;
    // Dispositions found at start, by signal number: those of every signal
    // the session catches, and of SIGPIPE.
    std::array<struct sigaction, NSIG> savedActions_{};
    std::bitset<NSIG> endingCaught_;  // the ending signals whose handler is ours
};

}  // namespace lumavorn
