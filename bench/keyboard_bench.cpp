// The keyboard side of the real game in a pseudo-terminal: the CPU it uses
// while it waits (a key wait, a line entry, and a prompt with the theme still
// playing) and how fast a key typed at a line entry comes back on the screen,
// against cat in a raw-mode pseudo-terminal. Prints a table; it tests nothing.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "support/bank_folder.h"
#include "support/game_run.h"
#include "support/pty_process.h"

namespace lumavorn::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::BankFolder;
using testing::PtyProcess;
using testing::VtScreen;

constexpr auto kPatience = 30s;
constexpr auto kThemePatience = 300s;
constexpr auto kIdleWindow = 10s;
constexpr int kEchoKeys = 1000;
constexpr int kKeysPerLine = 25;  // then the entry is emptied, so it stays on one row

// utime + stime of every thread of the process, in seconds.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Fields after the command name (which may hold blanks) start at ") ".
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> field{std::istream_iterator<std::string>(fields), {}};
    if (field.size() < 13) return -1;
    const double ticks = std::stod(field[11]) + std::stod(field[12]);  // fields 14 and 15
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

// Time on a CPU of each thread now alive, in nanoseconds, by thread id
// (the ticks of /proc/PID/stat are 10 ms: 0.1 % of a 10 s window).
std::map<std::string, double> schedNanoseconds(pid_t pid) {
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    std::map<std::string, double> byThread;
    // Threads may come and go meanwhile: no throwing increments.
    for (std::filesystem::directory_iterator task(tasks, error), end; !error && task != end;
         task.increment(error)) {
        std::ifstream in(task->path() / "schedstat");
        double nanoseconds = 0;
        if (in >> nanoseconds) byThread[task->path().filename().string()] = nanoseconds;
    }
    return byThread;
}

// On-CPU seconds between two readings: what each thread alive at the end used
// since the first (all of it for a thread started meanwhile). A thread that
// ended meanwhile is not counted; /proc/PID/stat's total keeps it.
double schedSecondsBetween(const std::map<std::string, double>& before,
                           const std::map<std::string, double>& after) {
    double total = 0;
    for (const auto& [thread, nanoseconds] : after) {
        const auto earlier = before.find(thread);
        total += nanoseconds - (earlier == before.end() ? 0 : earlier->second);
    }
    return total / 1e9;
}

struct CpuUse {
    double percent = 0;          // utime + stime, % of one core
    double microsPerSecond = 0;  // on-CPU time from schedstat
};

// CPU used over the window; the screen is read meanwhile.
CpuUse cpuWhileWaiting(PtyProcess& process) {
    const double before = cpuSeconds(process.pid());
    const auto schedBefore = schedNanoseconds(process.pid());
    const auto start = Clock::now();
    while (Clock::now() - start < kIdleWindow) process.pump(200ms);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {100.0 * (cpuSeconds(process.pid()) - before) / seconds,
            1e6 * schedSecondsBetween(schedBefore, schedNanoseconds(process.pid())) / seconds};
}

bool waitForRow(PtyProcess& process, int row, const std::string& text) {
    return process.waitUntil([&](const VtScreen& s) { return s.rowUtf8(row) == text; }, kPatience);
}

bool waitForCredits(PtyProcess& process, Clock::duration patience = kPatience) {
    return process.waitUntil(
        [](const VtScreen& s) {
            return s.rowUtf8(1).find("v2.1") != std::string::npos &&
                   s.rowUtf8(23) == "Press enter to continue?";
        },
        std::chrono::duration_cast<std::chrono::milliseconds>(patience));
}

// From the title to the continue prompt of the first question.
bool reachContinuePrompt(PtyProcess& game) {
    if (!waitForRow(game, 18, "Do you want sound?")) return false;
    game.send("n");
    if (!waitForRow(game, 23, "Press enter to continue?")) return false;
    game.send("\r");
    if (!waitForCredits(game)) return false;
    game.send("\r");
    if (!waitForRow(game, 20, "Would you like instructions (Y or N)?")) return false;
    game.send("n\r");
    return waitForRow(game, 21, "Press enter to continue, or enter 'end' to end?");
}

std::unique_ptr<PtyProcess> startCat() {
    testing::ProcessOptions options;
    options.argv = {"/bin/sh", "-c", "stty raw -echo && echo ready && exec cat"};
    return std::make_unique<PtyProcess>(std::move(options));
}

// Whether key number i (typed as key) is back.
using Arrived = std::function<bool(const PtyProcess&, int i, char key)>;

// A program that echoes keys, and how to tell and to begin a new line.
struct EchoTarget {
    PtyProcess& process;
    std::function<void()> newLine;  // empties the entry, outside the clock
    Arrived arrived;
    std::vector<double> times{};
};

// Milliseconds from writing one byte to the master until it is back.
double echoMilliseconds(EchoTarget& target, int i, char key) {
    PtyProcess& process = target.process;
    process.pump();  // nothing left over from before
    const auto start = Clock::now();
    process.send(std::string(1, key));
    const bool back = process.waitUntil(
        [&](const VtScreen&) { return target.arrived(process, i, key); }, kPatience);
    return back ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : -1;
}

// kEchoKeys letters to each, taking turns, so that both see the same machine.
bool measureEchoes(EchoTarget& game, EchoTarget& floor) {
    for (int i = 0; i < kEchoKeys; ++i) {
        const char key = static_cast<char>('a' + i % kKeysPerLine);
        for (EchoTarget* target : {&game, &floor}) {
            if (i % kKeysPerLine == 0) target->newLine();
            target->times.push_back(echoMilliseconds(*target, i, key));
            if (target->times.back() < 0) return false;  // lost: stop here
        }
    }
    return true;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(rank == 0 ? 0 : rank - 1, values.size() - 1)];
}

struct Figures {
    CpuUse atKeyWait;
    CpuUse atLineEntry;
    CpuUse duringTheme;
    CpuUse withMusic;
    double handOver = 0;  // seconds until the theme was handed over
    std::vector<double> echo;
    std::vector<double> floor;
};

bool measureKeyWait(const BankFolder& bank, Figures& figures) {
    auto game = testing::startGame(bank);
    if (!waitForRow(*game, 18, "Do you want sound?")) return false;
    figures.atKeyWait = cpuWhileWaiting(*game);
    return true;
}

// CPU at the continue prompt, then the echo of keys typed into it.
bool measureLineEntry(const BankFolder& bank, Figures& figures) {
    auto game = testing::startGame(bank);
    if (!reachContinuePrompt(*game)) return false;
    figures.atLineEntry = cpuWhileWaiting(*game);
    const std::string prompt = "Press enter to continue, or enter 'end' to end?";  // then a blank
    const int firstColumn = static_cast<int>(prompt.size()) + 2;
    // The echo is one present: it is back once the letter stands in its cell.
    EchoTarget echo{*game,
                    [&] {
                        game->send("\x15");  // Ctrl+U empties the entry
                        waitForRow(*game, 21, prompt);
                    },
                    [&](const PtyProcess& p, int i, char key) {
                        return p.screen().cell(21, firstColumn + i % kKeysPerLine).ch ==
                               static_cast<char32_t>(key);
                    }};
    auto cat = startCat();
    if (!cat->waitUntil(
            [&](const VtScreen&) {
                return cat->terminalBytes().find("ready") != std::string::npos;
            },
            kPatience))
        return false;
    std::size_t catSeen = cat->terminalBytes().size();
    EchoTarget floor{*cat, [] {},
                     [&](const PtyProcess& p, int, char key) {
                         const std::size_t at = p.terminalBytes().find(key, catSeen);
                         if (at == std::string::npos) return false;
                         catSeen = at + 1;
                         return true;
                     }};
    if (!measureEchoes(echo, floor)) return false;
    figures.echo = echo.times;
    figures.floor = floor.times;
    return true;
}

// CPU at the credits prompt, which comes once the theme has been handed over.
bool measureMusic(const BankFolder& bank, Figures& figures) {
    auto game = testing::startGame(bank);
    if (!waitForRow(*game, 18, "Do you want sound?")) return false;
    game->send("y");
    if (!waitForRow(*game, 23, "Press enter to continue?")) return false;
    game->send("\r");
    const auto handing = Clock::now();
    figures.duringTheme = cpuWhileWaiting(*game);  // the theme is surely still going
    if (!waitForCredits(*game, kThemePatience)) return false;
    figures.handOver = std::chrono::duration<double>(Clock::now() - handing).count();
    figures.withMusic = cpuWhileWaiting(*game);
    return true;
}

void printCpu(const char* what, const CpuUse& use) {
    std::printf("%-50s %8.2f%% %8.1f us/s\n", what, use.percent, use.microsPerSecond);
}

void printTable(const Figures& f) {
    const double median = percentile(f.echo, 0.5), floorMedian = percentile(f.floor, 0.5);
    const double p99 = percentile(f.echo, 0.99), floorP99 = percentile(f.floor, 0.99);
    std::printf("%-50s %9s %13s\n", "CPU, 10 s each (SDL_AUDIODRIVER=dummy)", "stat", "schedstat");
    printCpu("at a key wait (the sound question)", f.atKeyWait);
    printCpu("at a line entry (a continue prompt)", f.atLineEntry);
    printCpu("while the theme is handed over (first 10 s)", f.duringTheme);
    printCpu("at the credits prompt, theme just handed over", f.withMusic);
    std::printf("%-50s %8.1fs\n", "  (Enter to the credits prompt: the theme's hand-over)",
                f.handOver);
    std::printf("\n%-50s %9s %13s\n", "key echo at a line entry", "lumavorn", "cat (floor)");
    std::printf("%-50s %7.3fms %11.3fms\n", "median", median, floorMedian);
    std::printf("%-50s %7.3fms %11.3fms\n", "99th percentile", p99, floorP99);
    std::printf(
        "(%d keys each, taking turns; stat: utime+stime of all threads, %% of a core;\n"
        " schedstat: on-CPU microseconds per second)\n",
        kEchoKeys);
    // The table takes the on-CPU time, which is exact; stat's ticks agree
    // within their 0.1 % steps.
    const auto percent = [](const CpuUse& use) { return use.microsPerSecond / 1e4; };
    row("CPU % at a key wait", percent(f.atKeyWait), 0, "under 0.5 % of a core");
    row("CPU % at a line entry", percent(f.atLineEntry), 0, "under 0.5 % of a core");
    row("CPU % while the theme is handed over", percent(f.duringTheme), 0, "under 2 % of a core");
    row("CPU % at a prompt, theme handed over", percent(f.withMusic), 0, "under 2 % of a core");
    row("key echo median ms (vs cat)", median, floorMedian, "within 2x of cat; under 1 ms");
    row("key echo p99 ms (vs cat)", p99, floorP99, "within 2x of cat");
}

int run() {
    BankFolder bank(testing::numberedQuestions(5));
    Figures figures;
    if (!measureKeyWait(bank, figures)) return std::puts("no sound question"), 1;
    if (!measureLineEntry(bank, figures)) return std::puts("no echo at the line entry"), 1;
    if (!measureMusic(bank, figures)) return std::puts("no credits prompt after the theme"), 1;
    printTable(figures);
    return 0;
}

}  // namespace
}  // namespace lumavorn::bench

// keyboard_bench [build folder]: the game is taken from the folder given, else
// from LUMAVORN_BUILD_DIR, else from beside this program. Further arguments
// (scripts/bench passes the data folder) are not used: the bench brings its own bank.
int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    if (argc > 1) {
        ::setenv("LUMAVORN_BUILD_DIR", fs::absolute(argv[1]).c_str(), 1);
    } else if (std::getenv("LUMAVORN_BUILD_DIR") == nullptr) {
        ::setenv("LUMAVORN_BUILD_DIR", fs::read_symlink("/proc/self/exe").parent_path().c_str(), 1);
    }
    return lumavorn::bench::run();
}
