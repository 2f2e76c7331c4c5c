#pragma once
// An author's files are not left half replaced by Ctrl+C or a kill. While
// the tool writes, each temporary it makes is noted here, and SIGINT,
// SIGTERM, SIGHUP and SIGQUIT remove every noted file before the program
// ends by that signal. While the renames that put new files in place run,
// those signals and SIGTSTP are held off (SignalsHeld) and acted on once the
// renames are done, so a bank is all old or all new unless the machine
// itself stops between two renames.
#include <signal.h>

#include <filesystem>

namespace lumavorn::banktool {

// Installs the handlers, once, at the start of the program. A signal the
// program was started with ignored (nohup, a background job) stays ignored.
void removeTemporariesOnSignals();

// While one lives, the signals above wait; when it goes, the ones that came
// are acted on. Nests.
class SignalsHeld {
  public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_{};
};

// A file that a signal removes, until it has been renamed into place or
// removed by the writer (then forgotten). A writer holds the signals from
// the moment it makes a file until it has noted it.
void noteTemporary(const std::filesystem::path& path);
void forgetTemporary(const std::filesystem::path& path);

}  // namespace lumavorn::banktool
