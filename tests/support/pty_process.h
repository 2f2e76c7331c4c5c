#pragma once
// Runs a program of the build in a pseudo-terminal (80 x 25 unless told
// otherwise) and shows its output through VtScreen. Every wait has a
// timeout, and the child is killed when the object goes.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/vt_screen.h"

namespace lumavorn::testing {

using std::chrono::milliseconds;

struct ProcessOptions {
    std::vector<std::string> argv;  // argv[0]: the program's path
    std::string workDir;            // empty: the test's working directory
    std::vector<std::string> env;   // "NAME=value" added to (or replacing in) the environment
    int rows = 25;
    int columns = 80;
    bool stdinPipe = false;      // standard input from a pipe (redirected input)
    bool stdoutPipe = false;     // standard output to a pipe (a transcript)
    bool kittyKeyboard = false;  // the terminal answers the kitty keyboard query
};

struct ExitStatus {
    bool exited = false;  // ended by exit(), with code
    int code = -1;
    int signal = 0;  // else killed by this signal
};

class PtyProcess {
  public:
    explicit PtyProcess(ProcessOptions options);
    ~PtyProcess();
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;

    // The path of a program built beside the tests (LUMAVORN_BUILD_DIR).
    static std::string buildPath(std::string_view program);

    // Bytes typed on the terminal (or written to the input pipe).
    void send(std::string_view bytes);
    void closeInput();  // end of the redirected input
    // Reads what the program wrote, waiting up to `wait` for the first bytes.
    void pump(milliseconds wait = milliseconds(0));

    const VtScreen& screen() const { return *screen_; }
    // Everything written to the terminal, and to the output pipe.
    const std::string& terminalBytes() const { return terminalBytes_; }
    const std::string& pipeBytes() const { return pipeBytes_; }

    bool waitForText(std::string_view utf8, milliseconds timeout);
    bool waitUntil(const std::function<bool(const VtScreen&)>& done, milliseconds timeout);
    std::optional<ExitStatus> waitForExit(milliseconds timeout);

    // The modes of the terminal as the program left them.
    termios slaveModes() const;
    void signal(int signal);
    // Resizes the terminal; the kernel sends SIGWINCH.
    void resize(int rows, int columns);
    // Closes the terminal: the program gets SIGHUP.
    void hangUp();
    pid_t pid() const { return pid_; }

  private:
    void readAvailable();

    pid_t pid_ = -1;
    int master_ = -1;
    int input_ = -1;   // write end of the input pipe
    int output_ = -1;  // read end of the output pipe
    std::optional<ExitStatus> status_;
    std::unique_ptr<VtScreen> screen_;
    std::string terminalBytes_;
    std::string pipeBytes_;
};

}  // namespace lumavorn::testing
