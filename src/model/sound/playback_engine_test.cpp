/*
 * Checks the engine by rendering into plain buffers and examining the samples. The fixture's
 * render() plays the part of the audio callback, in chunks, on the test's own thread, so time
 * passes only when a test asks for frames. Expected positions come from boundaryFrame(), which is
 * itself checked against fixed numbers. Timing is judged by the first nonzero sample and by
 * stretches of zeros, pitch by counting sign changes, and spectrum by level() and decibels().
 */
#include "sound/playback_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace lumavorn {
namespace {

// A rest still carries the last note's fade this long, so zeros are expected only after it: 1 ms
// at 48000 Hz.
constexpr std::size_t kRamp = 48;  // the engine's fade length in samples

class EngineTest : public ::testing::Test {
  protected:
    std::vector<std::int16_t> render(std::size_t frames, std::size_t chunk = 480) {
        std::vector<std::int16_t> out(frames);
        for (std::size_t at = 0; at < frames; at += chunk) {
            engine.render(out.data() + at, std::min(chunk, frames - at));
        }
        return out;
    }
    // ASSERT_TRUE returns from this helper only, so a failed push skips start() and the calling
    // test goes on.
    void queueAndStart(const std::vector<QueueEntry>& entries) {
        for (const QueueEntry& e : entries) ASSERT_TRUE(queue.tryPush(e));
        engine.start();
    }

    // Declared before the engine, which keeps a reference to it.
    NoteQueue queue;
    PlaybackEngine engine{queue};
};

std::size_t firstNonZero(const std::vector<std::int16_t>& s, std::size_t from = 0) {
    // Gives s.size() when all the samples from there on are zero.
    const auto it = std::find_if(s.begin() + static_cast<std::ptrdiff_t>(from), s.end(),
                                 [](std::int16_t v) { return v != 0; });
    return static_cast<std::size_t>(it - s.begin());
}

bool allZero(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from),
                       s.begin() + static_cast<std::ptrdiff_t>(to),
                       [](std::int16_t v) { return v == 0; });
}

// Magnitude of one frequency in a Hann-windowed stretch, relative to full scale.
double level(const std::vector<std::int16_t>& s, std::size_t from, std::size_t n, double hz) {
    double re = 0, im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n);
        const double angle = 2 * std::numbers::pi * hz * i / PlaybackEngine::kSampleRate;
        re += w * s[from + i] * std::cos(angle);
        im += w * s[from + i] * std::sin(angle);
    }
    // The window averages 1/2 and a sine of amplitude A contributes A/2 to the correlation, so a
    // sum of n * A / 4 is scaled back by 4 / n.
    return 4 * std::hypot(re, im) / n / 32768;
}

double decibels(double ratio) {
    return 20 * std::log10(ratio);
}

TEST(EngineClock, UnitBoundariesAreRoundedToTheNearestSampleWithoutDrift) {
    struct Case {
        std::uint64_t units, frame;
    };
    // Two units end at 247.16, so 247; adding the rounded 124 twice would give 248.
    const Case cases[] = {{0, 0},
                          {1, 124},
                          {2, 247},
                          {400, 49433},
                          {17002, 2101147},
                          {65535, 8098970},
                          {1000000, 123582360}};
    for (const Case& c : cases)
        EXPECT_EQ(PlaybackEngine::boundaryFrame(c.units), c.frame) << c.units;
}

// An output at another rate (a browser's audio context runs at 44100 Hz on
// many machines): the same music, with its boundaries and pitch at that rate.
TEST(EngineRate, BoundariesAndPitchFollowTheOutputsRate) {
    constexpr std::uint32_t kRate = 44100;
    EXPECT_EQ(PlaybackEngine::boundaryFrame(400, kRate), 45417u);  // 400 * 3072 / 1193180 s
    NoteQueue queue;
    PlaybackEngine engine(queue, kRate);
    const std::vector<QueueEntry> entries = {{5, 0}, {800, 440}};
    for (const QueueEntry& e : entries) ASSERT_TRUE(queue.tryPush(e));
    engine.start();
    std::vector<std::int16_t> out(2 * kRate);
    // 441 divides the 88200 frames evenly, so no chunk runs past the buffer.
    for (std::size_t at = 0; at < out.size(); at += 441) engine.render(out.data() + at, 441);
    EXPECT_EQ(firstNonZero(out), PlaybackEngine::boundaryFrame(5, kRate));
    int crossings = 0;
    // One second from the steady middle of the note: 440 periods cross zero 880 times.
    for (std::size_t i = kRate / 2; i < kRate * 3 / 2; ++i) {
        crossings += (out[i - 1] < 0) != (out[i] < 0);
    }
    EXPECT_NEAR(crossings, 880, 2);
}

TEST_F(EngineTest, EntriesFollowEachOtherToTheSample) {
    // Sounds separated by rests of odd lengths, rendered in awkward chunks.
    const std::vector<QueueEntry> entries = {{3, 440}, {7, 0},      {1, 880}, {2, 0},   {65, 262},
                                             {9, 0},   {300, 1760}, {5, 0},   {11, 523}};
    queueAndStart(entries);
    // The entries add up to 403 units, so 97 units of silence follow the last note.
    const auto out = render(PlaybackEngine::boundaryFrame(500), 997);
    std::uint64_t units = 0;
    for (const QueueEntry& e : entries) {
        const std::size_t from = PlaybackEngine::boundaryFrame(units);
        units += e.units;
        const std::size_t to = PlaybackEngine::boundaryFrame(units);
        if (e.frequency != 0) {
            // Starting the search one sample early also catches a note that begins too soon or a
            // fade that has not ended; the first note has no sample before it.
            EXPECT_EQ(firstNonZero(out, from ? from - 1 : 0), from) << "onset at unit " << units;
        } else {
            EXPECT_TRUE(allZero(out, from + kRamp, to)) << "rest ending at unit " << units;
        }
    }
    EXPECT_TRUE(allZero(out, PlaybackEngine::boundaryFrame(units) + kRamp, out.size()));
    EXPECT_FALSE(engine.isPlaying());
}

TEST_F(EngineTest, PlaysASquareWaveOfTheEntrysFrequencyAtModerateVolume) {
    queueAndStart({{800, 440}});
    const auto out = render(96000);
    int crossings = 0;
    for (std::size_t i = 24000; i < 72000; ++i) crossings += (out[i - 1] < 0) != (out[i] < 0);
    EXPECT_NEAR(crossings, 880, 2);
    const int peak = std::abs(*std::max_element(
        out.begin(), out.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
    // Full gain is 8192, or 0.25 of full scale; the truncated series overshoots at its edges by
    // about 18 percent, to roughly 0.295.
    EXPECT_GT(peak, 32768 * 0.15);
    EXPECT_LT(peak, 32768 * 0.4);
    // A square wave: odd harmonics at 1/k of the fundamental, no even ones.
    const double fundamental = level(out, 24000, 48000, 440);
    EXPECT_NEAR(decibels(level(out, 24000, 48000, 1320) / fundamental), decibels(1.0 / 3), 0.5);
    // -60 dB is a thousandth of the fundamental's amplitude.
    EXPECT_LT(decibels(level(out, 24000, 48000, 880) / fundamental), -60);
}

TEST_F(EngineTest, HighNotesHaveNoAliases) {
    struct Case {
        std::uint16_t hz;
        double alias;  // where a harmonic above 24 kHz would fold back to
    };
    // A harmonic above 24000 Hz is mirrored around the sample rate: 5 * 7902 = 39510 would be
    // heard at 48000 - 39510 = 8490.
    const Case cases[] = {{7902, 48000 - 5 * 7902.0}, {7902, 7 * 7902.0 - 48000},
                          {5274, 48000 - 5 * 5274.0}, {5274, 48000 - 7 * 5274.0},
                          {3951, 48000 - 7 * 3951.0}, {1109, 48000 - 23 * 1109.0}};
    for (const Case& c : cases) {
        NoteQueue q;
        PlaybackEngine e{q};
        q.tryPush({800, c.hz});
        e.start();
        std::vector<std::int16_t> out(72000);
        e.render(out.data(), out.size());
        const double fundamental = level(out, 12000, 48000, c.hz);
        EXPECT_LT(decibels(level(out, 12000, 48000, c.alias) / fundamental), -60)
            << c.hz << " Hz, alias at " << c.alias;
    }
}

TEST_F(EngineTest, FrequenciesWhoseFundamentalIsNotBelowNyquistAreSilent) {
    // 24000 is exactly the Nyquist frequency and must already be silent, while 23999 sounds.
    // Silent entries still take their time, so the last starts after 300 units.
    queueAndStart({{100, 24000}, {100, 32767}, {100, 0}, {100, 23999}});
    const auto out = render(PlaybackEngine::boundaryFrame(400));
    EXPECT_TRUE(allZero(out, 0, PlaybackEngine::boundaryFrame(300)));
    EXPECT_EQ(firstNonZero(out), PlaybackEngine::boundaryFrame(300));
}

TEST_F(EngineTest, WaitsForStartAndGoesIdleWhenTheQueueRunsDry) {
    queue.tryPush({50, 440});
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_TRUE(allZero(render(20000), 0, 20000));  // queued but not started

    engine.start();
    EXPECT_TRUE(engine.isPlaying());
    auto out = render(10000);
    EXPECT_EQ(firstNonZero(out), 0u);  // playback starts where the next buffer begins
    render(PlaybackEngine::boundaryFrame(50));
    EXPECT_FALSE(engine.isPlaying());

    // Idle again: a new entry waits for a new start, then plays from there.
    queue.tryPush({50, 880});
    EXPECT_TRUE(allZero(render(1000), 0, 1000));
    engine.start();
    out = render(PlaybackEngine::boundaryFrame(50) + 1000, 333);
    EXPECT_EQ(firstNonZero(out), 0u);
    EXPECT_TRUE(allZero(out, PlaybackEngine::boundaryFrame(50) + kRamp, out.size()));
}

TEST_F(EngineTest, StoppingSilencesAtTheNextRenderAndDropsTheQueue) {
    queueAndStart({{400, 440}, {400, 880}, {400, 262}});
    // 4800 frames end inside the first note, which lasts 49433, so the stop has a sounding wave to
    // fade.
    render(4800);
    engine.stop();
    // False before any further render(), because the discard mark has passed the entry playing.
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_TRUE(queue.empty());
    const auto out = render(PlaybackEngine::boundaryFrame(1200));
    EXPECT_TRUE(allZero(out, kRamp, out.size()));
    EXPECT_FALSE(engine.isPlaying());
    // Starting again plays only what is queued afterwards.
    queueAndStart({{10, 523}});
    EXPECT_TRUE(engine.isPlaying());
    EXPECT_EQ(firstNonZero(render(2000)), 0u);
}

TEST_F(EngineTest, TellsTheFlowWhenItWillNextTakeAnEntry) {
    EXPECT_EQ(engine.timeUntilProgress(), PlaybackEngine::kShortestWait);
    queueAndStart({{200, 440}, {20, 0}});
    render(1);
    EXPECT_EQ(engine.timeUntilProgress(), PlaybackEngine::kLongestWait);  // 515 ms away
    // Leaves 480 of the entry's 24716 frames.
    render(PlaybackEngine::boundaryFrame(200) - 1 - 480);
    EXPECT_EQ(engine.timeUntilProgress(), std::chrono::milliseconds(10));
    render(479);
    // One frame rounds up to 1 ms and is then raised to the 2 ms minimum.
    EXPECT_EQ(engine.timeUntilProgress(), PlaybackEngine::kShortestWait);  // one frame away
}

}  // namespace
}  // namespace lumavorn
