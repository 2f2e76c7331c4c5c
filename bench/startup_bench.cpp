// Start-up time, title frame pacing and peak memory of the real game in a
// pseudo-terminal, and the peak memory of a soak over the largest bank.
// Answers the terminal queries the game makes at start-up the way a terminal
// without the kitty keyboard protocol does.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "support/bank_folder.h"
#include "support/game_run.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int master = -1;
};

Child spawn(const std::string& program, const std::string& workDir) {
    Child child;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    child.pid = ::forkpty(&child.master, nullptr, nullptr, &size);
    if (child.pid == 0) {
        if (!workDir.empty() && ::chdir(workDir.c_str()) != 0) ::_exit(127);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return child;
}

// Reads what is there within `wait`; answers the primary device attributes query.
std::string readSome(const Child& child, int waitMs) {
    pollfd pfd{child.master, POLLIN, 0};
    if (::poll(&pfd, 1, waitMs) <= 0) return {};
    char buffer[65536];
    const ssize_t n = ::read(child.master, buffer, sizeof buffer);
    if (n <= 0) return {};
    std::string bytes(buffer, static_cast<std::size_t>(n));
    if (bytes.find("\x1b[c") != std::string::npos) {
        static const char kReply[] = "\x1b[?62;c";
        (void)!::write(child.master, kReply, sizeof kReply - 1);
    }
    return bytes;
}

void finish(Child& child) {
    ::kill(child.pid, SIGKILL);
    ::waitpid(child.pid, nullptr, 0);
    ::close(child.master);
}

// Milliseconds from fork+exec to the first bytes that show " Dorian" (the floor
// writes exactly that; the game writes its first title frame).
double timeToFirstFrame(const std::string& program, const std::string& workDir) {
    const auto start = Clock::now();
    Child child = spawn(program, workDir);
    std::string seen;
    double ms = -1;
    while (Clock::now() - start < std::chrono::seconds(5)) {
        seen += readSome(child, 50);
        if (seen.find("Dorian") != std::string::npos) {
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
    }
    finish(child);
    return ms;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(std::ceil(p * values.size())) - 1;
    return values[std::min(index, values.size() - 1)];
}

// Intervals between the title's frames as the terminal receives them.
std::vector<double> frameIntervals(const std::string& program, const std::string& workDir) {
    Child child = spawn(program, workDir);
    std::vector<Clock::time_point> arrivals;
    std::string seen;
    const auto start = Clock::now();
    while (Clock::now() - start < std::chrono::seconds(10)) {
        const std::string bytes = readSome(child, 200);
        if (bytes.empty() && !arrivals.empty()) break;  // the animation is over
        seen += bytes;
        if (seen.find("Dorian") != std::string::npos && !bytes.empty())
            arrivals.push_back(Clock::now());
        if (seen.find("sound?") != std::string::npos) break;
    }
    finish(child);
    // A frame of the rising word is four console operations, so up to four
    // writes: reads less than 4 ms apart belong to one frame. (The game sends
    // each frame in one write as a rule.)
    std::vector<double> intervals;
    Clock::time_point frameStart = arrivals.empty() ? Clock::time_point{} : arrivals.front();
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        const double gap =
            std::chrono::duration<double, std::milli>(arrivals[i] - arrivals[i - 1]).count();
        if (gap < 4.0) continue;
        intervals.push_back(
            std::chrono::duration<double, std::milli>(arrivals[i] - frameStart).count());
        frameStart = arrivals[i];
    }
    return intervals;
}

struct GameMemory {
    long peakKib = -1;  // peak resident memory
    long anonKib = -1;  // of the resident memory now: the game's own (heap, stacks)
    long fileKib = -1;  // and pages of the program and its libraries, shared
};

// A whole game with sound on the shipped bank: title, notes, credits with
// the theme, appeal, one question, end; memory read at the last prompt.
GameMemory gameMemory(const std::string& program, const std::string& workDir) {
    Child child = spawn(program, workDir);
    std::string seen;
    auto waitFor = [&](const char* text, int seconds) {
        const auto until = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < until) {
            seen += readSome(child, 100);
            if (seen.find(text) != std::string::npos) {
                seen.clear();
                return true;
            }
        }
        return false;
    };
    auto type = [&](const char* bytes) { (void)!::write(child.master, bytes, std::strlen(bytes)); };
    GameMemory memory;
    if (waitFor("sound?", 10)) {
        type("y");
        if (waitFor("continue", 5)) type("\r");
        if (waitFor("continue", 60)) type("\r");
        if (waitFor("(Y or N)", 5)) type("n");
        if (waitFor(">> ", 5)) type("x\r");
        if (waitFor("'end'", 5)) type("end\r");
        if (waitFor("Press Enter to end", 15))
            memory = {lumavorn::testing::statusKilobytes(child.pid, "VmHWM"),
                      lumavorn::testing::statusKilobytes(child.pid, "RssAnon"),
                      lumavorn::testing::statusKilobytes(child.pid, "RssFile")};
    }
    finish(child);
    return memory;
}

// The soak: a bank of 16,383 questions (the most the game can ask), every
// one answered right from redirected input, the transcript going to
// /dev/null; peak memory from the kernel's account of the ended game.
long soakPeakMemory(const std::string& program) {
    using namespace lumavorn::testing;
    BankFolder bank(soakQuestions());
    const std::string keysPath = (bank / "keys").string();
    {
        std::ofstream keys(keysPath, std::ios::binary);
        keys << "n\r\rn";
        for (int n = 0; n < kSoakRecords; ++n) keys << kSoakAnswerKeys;
        keys << "\r";
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: the game reads and writes only its pipes
        const int keys = ::open(keysPath.c_str(), O_RDONLY);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        if (keys < 0 || nowhere < 0 || ::chdir(bank.path().c_str()) != 0) ::_exit(127);
        ::dup2(keys, STDIN_FILENO);
        ::dup2(nowhere, STDOUT_FILENO);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("LUMAVORN_NO_PACING", "1", 1);
        ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    // Absolute paths: the programs run with the bank's folder as their directory.
    const std::string build = std::filesystem::absolute(argc > 1 ? argv[1] : ".");
    const std::string data = std::filesystem::absolute(argc > 2 ? argv[2] : "data");
    const std::string game = build + "/lumavorn";
    const std::string floor = build + "/minimal_screen";

    std::vector<double> ours, theirs;
    for (int i = 0; i < 15; ++i) {
        ours.push_back(timeToFirstFrame(game, data));
        theirs.push_back(timeToFirstFrame(floor, data));
    }
    const double oursMs = median(ours), floorMs = median(theirs);
    std::printf("start-up to the first title frame: %.2f ms (floor %.2f ms, +%.2f ms)\n", oursMs,
                floorMs, oursMs - floorMs);
    lumavorn::bench::differenceRow("Start-up to first frame, median ms (vs a minimal program)",
                                   oursMs, floorMs, "within 10 ms of the floor");

    // Pacing over three showings of the title. One frame of the rising word
    // changes nothing on the screen (the window has just scrolled the word
    // to where that frame puts it) and so sends nothing: its neighbours
    // arrive two periods apart. Each interval is therefore measured against
    // the nearest whole number of periods.
    constexpr double kPeriodMs = 17.0;
    std::vector<double> intervals, deviation;
    int skipped = 0;
    for (int showing = 0; showing < 3; ++showing) {
        for (double interval : frameIntervals(game, data)) {
            const double periods = std::max(1.0, std::round(interval / kPeriodMs));
            if (periods > 1) ++skipped;
            intervals.push_back(interval);
            deviation.push_back(std::fabs(interval - periods * kPeriodMs));
        }
    }
    if (!intervals.empty()) {
        std::printf(
            "title frames: %zu intervals over 3 showings (%d of them over a frame that sends "
            "nothing), median %.2f ms, deviation from the schedule: median %.3f ms, p99 %.3f ms, "
            "largest %.3f ms\n",
            intervals.size(), skipped, median(intervals), median(deviation),
            percentile(deviation, 0.99), percentile(deviation, 1.0));
        lumavorn::bench::row("Title frame pacing, p99 of abs(interval - 17 ms) (ms)",
                             percentile(deviation, 0.99), 0, "at most 2 ms");
    }

    const GameMemory memory = gameMemory(game, data);
    std::printf(
        "peak resident memory of a game with sound: %ld KiB; at its end %ld KiB of its "
        "own and %ld KiB of program and library pages\n",
        memory.peakKib, memory.anonKib, memory.fileKib);
    lumavorn::bench::row("Peak memory, game with sound (KiB)", static_cast<double>(memory.peakKib),
                         0, "report");
    lumavorn::bench::row("Memory of its own at the end of that game (KiB)",
                         static_cast<double>(memory.anonKib), 0, "report");

    const long soakKib = soakPeakMemory(game);
    std::printf("peak resident memory of the soak over 16,383 questions: %ld KiB\n", soakKib);
    lumavorn::bench::row("Peak memory, soak over 16,383 questions (KiB)",
                         static_cast<double>(soakKib), 0, "report");
    return 0;
}
