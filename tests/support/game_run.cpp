/*
 * Launches the built game in a bank folder on a pseudo-terminal, and gives tests the means to
 * judge its colours, escape sequences, terminal modes, memory use and exit. startGame translates
 * the game's options into those of PtyProcess; the other functions work on what a test has
 * collected from the run or on the running process.
 */
#include "support/game_run.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace lumavorn::testing {

std::unique_ptr<PtyProcess> startGame(const BankFolder& bank, const GameRunOptions& options) {
    ProcessOptions process;
    // Absolute: the program starts in the bank folder.
    process.argv = {std::filesystem::absolute(PtyProcess::buildPath("lumavorn")).string()};
    process.argv.insert(process.argv.end(), options.args.begin(), options.args.end());
    process.workDir = bank.path().string();
    process.env = {"SDL_AUDIODRIVER=dummy"};
    if (!options.paced) process.env.emplace_back("LUMAVORN_NO_PACING=1");
    process.env.insert(process.env.end(), options.env.begin(), options.env.end());
    process.stdinPipe = options.stdinPipe;
    process.stdoutPipe = options.stdoutPipe;
    process.kittyKeyboard = options.kittyKeyboard;
    return std::make_unique<PtyProcess>(std::move(process));
}

int sgrIndex(int pcColour) {
    // Bits 0 and 2 of the colour trade places and the bright bit 8 is kept: 12 is 8 + 4, which
    // gives 8 + 1 = 9.
    constexpr std::array<int, 8> kOrder = {0, 4, 2, 6, 1, 5, 3, 7};
    return (pcColour & 8) + kOrder[static_cast<std::size_t>(pcColour & 7)];
}

bool showsPcColour(const VtColour& shown, int pcColour) {
    return !shown.isDefault && shown.indexed && shown.index == sgrIndex(pcColour);
}

std::string lastSgr(const std::string& bytes) {
    constexpr std::string_view kFinals = "@ABCDEFGHJKLMPSTXfhlmnqr";
    // Searches backwards and takes the first final byte after each introducer, so a sequence such
    // as a clear ending in J is passed over even if an m follows in later text. At position 0 the
    // search must stop, because at - 1 would wrap round and start again from the end.
    for (auto at = bytes.rfind("\x1b["); at != std::string::npos;
         at = at == 0 ? std::string::npos : bytes.rfind("\x1b[", at - 1)) {
        const auto end = bytes.find_first_of(kFinals, at + 2);
        if (end != std::string::npos && bytes[end] == 'm') return bytes.substr(at, end - at + 1);
    }
    return {};
}

std::string cookedModesMissing(const termios& modes) {
    struct Mode {
        const char* name;
        bool on;
    };
    const Mode wanted[] = {
        {"ECHO", (modes.c_lflag & ECHO) != 0},   {"ICANON", (modes.c_lflag & ICANON) != 0},
        {"ISIG", (modes.c_lflag & ISIG) != 0},   {"IXON", (modes.c_iflag & IXON) != 0},
        {"ICRNL", (modes.c_iflag & ICRNL) != 0}, {"OPOST", (modes.c_oflag & OPOST) != 0},
    };
    std::string missing;
    for (const Mode& mode : wanted) {
        if (!mode.on) missing += std::string(missing.empty() ? "" : " ") + mode.name;
    }
    return missing;
}

std::optional<ExitStatus> pressUntilExit(PtyProcess& process, std::string_view key,
                                         milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The key is sent at least once, even with a zero timeout, and the deadline is checked
        // only after each wait, so the call can overrun it by about 300 ms.
        process.send(key);
        if (auto status = process.waitForExit(milliseconds(300))) return status;
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    }
}

long statusKilobytes(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        // The colon makes the whole field name match, so "VmH" does not find "VmHWM"; stol skips
        // the blanks before the number and stops at the unit.
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    }
    return -1;
}

}  // namespace lumavorn::testing
