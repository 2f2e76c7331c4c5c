#pragma once
// The real game (lumavorn of the build) started in a bank folder inside a
// pseudo-terminal, and the checks that every end of the program shares.
#include <termios.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/bank_folder.h"
#include "support/pty_process.h"

namespace lumavorn::testing {

// Texts of the game that the tests wait for.
inline const std::string kSoundQuestion = "Do you want sound?";
inline const std::string kSoundNote = "Note: Sound may be toggled on and off with F3 or Ctrl-S.";
inline const std::string kNotesPrompt = "Press enter to continue?";
inline const std::string kMusicWait = "Please Wait For Music To End";
inline const std::string kInstructionsQuestion = "Would you like instructions (Y or N)?";
inline const std::string kAnswerLine = "Enter the answer for this question.";
inline const std::string kContinuePrompt = "Press enter to continue, or enter 'end' to end?";
inline const std::string kHitAnyKey = "Hit any key to return to system";
inline const std::string kReportTail = " in line No line number in module ZELMARK  at address ";

struct GameRunOptions {
    bool paced = false;          // keep the title's four-second pacing
    bool stdinPipe = false;      // keys from a pipe (redirected input)
    bool stdoutPipe = false;     // the screen as a plain transcript on a pipe
    bool kittyKeyboard = false;  // the terminal answers the kitty keyboard query
    std::vector<std::string> env = {};
    std::vector<std::string> args = {};  // after the program's path
};

// Without a sound card (SDL's dummy driver) and, unless asked, without pacing.
std::unique_ptr<PtyProcess> startGame(const BankFolder& bank, const GameRunOptions& options = {});

// A PC colour number as the terminal's indexed colour (SGR order: red and
// blue swap places).
int sgrIndex(int pcColour);
bool showsPcColour(const VtColour& shown, int pcColour);

// The last SGR sequence in bytes ("" when there is none).
std::string lastSgr(const std::string& bytes);
// The modes of a fresh pseudo-terminal that are not on: empty when the
// shell's modes are back.
std::string cookedModesMissing(const termios& modes);

// A figure of /proc/<pid>/status in kB ("VmHWM", "RssAnon" ...), or -1.
long statusKilobytes(pid_t pid, const std::string& field);

// Keys hit right after a report are thrown away: types key again and again
// until the program ends or the time is up.
std::optional<ExitStatus> pressUntilExit(PtyProcess& process, std::string_view key,
                                         milliseconds timeout);

}  // namespace lumavorn::testing
