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

struct GameRunOptions {
    bool paced = false;          // keep the title's four-second pacing
    bool stdinPipe = false;      // keys from a pipe (redirected input)
    bool stdoutPipe = false;     // the screen as a plain transcript on a pipe
    bool kittyKeyboard = false;  // the terminal answers the kitty keyboard query
    std::vector<std::string> env = {};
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

// Keys hit right after a report are thrown away: types key again and again
// until the program ends or the time is up.
std::optional<ExitStatus> pressUntilExit(PtyProcess& process, std::string_view key,
                                         milliseconds timeout);

}  // namespace lumavorn::testing
