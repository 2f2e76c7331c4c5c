// Renders the whole theme at 48000 Hz as the sound card would (512-frame
// buffers) and prints how far each note's first sample lies from its exact
// position, and the CPU time the engine needs per second of audio.
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/bench_table.h"
#include "sound/mml_parser.h"
#include "sound/music_player.h"
#include "sound/offline_host.h"
#include "sound/tunes.h"

namespace {

using namespace lumavorn;

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::vector<QueueEntry> themeEntries() {
    std::vector<QueueEntry> all;
    MusicSettings settings = parseMml(tunes::themePrelude).settings;
    for (const auto phrase : tunes::themePhrases) {
        const MmlResult result = parseMml(phrase, settings);
        all.insert(all.end(), result.entries.begin(), result.entries.end());
        settings = result.settings;
    }
    return all;
}

// The exact sample of a unit count, worked out in floating point on its own.
long long exactFrame(unsigned long long units) {
    return std::llround(static_cast<long double>(units) * 48000.0L * 3072.0L / 1193180.0L);
}

void reportBoundaryErrors(const std::vector<std::int16_t>& out) {
    unsigned long long units = 0;
    long long worst = 0;
    int notes = 0;
    for (const QueueEntry& e : themeEntries()) {
        const long long exact = exactFrame(units);
        units += e.units;
        if (e.frequency == 0) continue;
        auto it = std::find_if(out.begin() + std::max(0LL, exact - 200), out.end(),
                               [](std::int16_t v) { return v != 0; });
        worst = std::max(worst, std::llabs(static_cast<long long>(it - out.begin()) - exact));
        ++notes;
    }
    std::printf("theme: %d notes, %llu units, ends at sample %lld (%.3f s)\n", notes, units,
                exactFrame(units), static_cast<double>(exactFrame(units)) / 48000);
    std::printf("largest note-onset error against the exact position: %lld samples\n", worst);
    lumavorn::bench::row("Audio: largest entry-boundary error (samples)",
                         static_cast<double>(worst), 0, "at most 1 sample, no drift");
}

}  // namespace

int main() {
    double before = cpuSeconds();
    NoteQueue queue;
    PlaybackEngine engine{queue};
    std::printf("engine set-up (wave tables): %.2f ms CPU\n", (cpuSeconds() - before) * 1e3);

    OfflineHost host{engine};
    host.setChunkFrames(512);
    host.setRecording(true);
    MusicPlayer player{engine, host};
    before = cpuSeconds();
    tunes::playTheme(player, [] { return true; });
    host.renderUntilSilent(PlaybackEngine::boundaryFrame(20000));
    const double cpu = cpuSeconds() - before;
    const double audioSeconds = static_cast<double>(engine.framesRendered()) / 48000;
    reportBoundaryErrors(host.recorded());
    std::printf("rendered %.2f s of audio in %.2f ms CPU: %.3f ms CPU per second of audio\n",
                audioSeconds, cpu * 1e3, cpu * 1e3 / audioSeconds);
    lumavorn::bench::row("Audio: engine CPU per second of music (ms)", cpu * 1e3 / audioSeconds, 0,
                         "report");

    // The idle engine, as the sound card keeps calling it between tunes.
    std::vector<std::int16_t> buffer(512);
    before = cpuSeconds();
    for (int i = 0; i < 9375; ++i) engine.render(buffer.data(), buffer.size());  // 100 s
    std::printf("idle: %.4f ms CPU per second of audio\n", (cpuSeconds() - before) * 1e3 / 100);
    return 0;
}
