/*
 * Runs MusicPlayer against a real queue and engine, with OfflineHost turning every wait into
 * rendered samples. Time therefore moves only inside a wait or an explicit render, which makes the
 * number of passes and the frames rendered exact evidence of when the player blocked. Expected end
 * times come from summing entry units and converting them with boundaryFrame. Tests in the fixture
 * share one player per test, while table tests build a fresh set for each row so that settings and
 * frame counts start from zero.
 */
#include "sound/music_player.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "sound/mml_parser.h"
#include "sound/offline_host.h"

namespace lumavorn {
namespace {

using Entries = std::vector<QueueEntry>;
// Frames in one millisecond, used as slack in upper bounds: waits are asked for in whole
// milliseconds, so the player may notice an event slightly late.
constexpr std::uint64_t kOneMs = PlaybackEngine::kSampleRate / 1000;

// The default end lies beyond the end of the list and is cut to its size, so leaving it out sums
// to the end.
std::uint64_t unitsOf(const Entries& entries, std::size_t from = 0, std::size_t to = ~0u) {
    std::uint64_t units = 0;
    for (std::size_t i = from; i < std::min(to, entries.size()); ++i) units += entries[i].units;
    return units;
}

std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// The engine advances only while the player waits: each pass renders the
// time the player asked to sleep.
class PlayerTest : public ::testing::Test {
  protected:
    // The small odd chunk size makes chunk edges fall at irregular places relative to note
    // boundaries, so results must not depend on how rendering is sliced.
    PlayerTest() {
        host.setChunkFrames(331);
        host.setBeforePass([this](std::chrono::milliseconds upTo) {
            passes.push_back(upTo);
            // A wait loop that makes no progress would hang the test run; throwing out of the pass
            // turns it into a failure.
            if (passes.size() > 100000) throw std::runtime_error("the player never stops waiting");
            if (onPass) onPass();
        });
    }
    // Takes the consumer's role on the test thread, which is sound only because the engine renders
    // on this same thread and not during the loop. Entries the engine has already taken are
    // missing from the result.
    Entries drainQueue() {
        Entries entries;
        while (auto front = queue.front()) {
            queue.popFront(front->index);
            entries.push_back(front->entry);
        }
        return entries;
    }
    std::uint64_t frames() const { return engine.framesRendered(); }

    // Order matters: engine, host and player each keep a reference to something declared above
    // them, so these are built first and destroyed last.
    NoteQueue queue;
    PlaybackEngine engine{queue};
    OfflineHost host{engine};
    MusicPlayer player{engine, host};
    std::vector<std::chrono::milliseconds> passes;
    std::function<void()> onPass;
};

// Another exception type passes through and fails the test by itself. The fault number is not
// compared, so a case shows only that the music module refused the call.
void expectIllegalFunctionCall(const std::function<void()>& call) {
    try {
        call();
        ADD_FAILURE() << "no error";
    } catch (const FatalError& error) {
        EXPECT_EQ(error.message, "Illegal function call");
        EXPECT_EQ(error.module, FailureModule::Music);
    }
}

// With nothing queued, play skips the start, and the mb it has just read makes it skip the final
// wait as well.
TEST_F(PlayerTest, SettingsOnlyStringQueuesNothingAndReturnsAtOnce) {
    player.play("t160 o2 mb");
    EXPECT_TRUE(passes.empty());
    EXPECT_TRUE(queue.empty());
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.settings(),
              (MusicSettings{160, 2, 4, Articulation::Normal, PlayMode::Background}));
}

TEST_F(PlayerTest, BackgroundPlayStartsAtTheEndOfAShortString) {
    player.play("mb c d e");
    EXPECT_TRUE(passes.empty());
    EXPECT_TRUE(player.isPlaying());
    // Starting the engine takes no entry by itself; that happens on rendering, so all three notes
    // still count with their silent parts.
    EXPECT_EQ(queue.size(), 6u);
}

// Nineteen notes give exactly 38 entries. Fullness matters only when another push is attempted, so
// the last entry goes in without a wait and the start at the end of play sets the music going.
TEST_F(PlayerTest, ThirtyEightEntriesFitWithoutWaiting) {
    player.play("mb " + repeat("c8", 19));
    EXPECT_TRUE(passes.empty());
    EXPECT_TRUE(queue.full());
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(PlayerTest, LongBackgroundStringStartsWhenFullAndReturnsWith38Left) {
    const std::string text = "mb " + repeat("c8d16", 10);  // 40 entries
    const Entries expected = parseMml(text).entries;
    std::optional<std::size_t> sizeAtFirstPass;
    // Entry 39 finds the queue full, which must start the engine before the first wait; a stopped
    // engine would never free a slot.
    onPass = [&] {
        if (!sizeAtFirstPass) sizeAtFirstPass = queue.size();
        EXPECT_TRUE(player.isPlaying());
    };
    player.play(text);
    EXPECT_EQ(sizeAtFirstPass, 38u);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_EQ(queue.endIndex(), 40u);
    // Two entries have been taken (the second is playing); a note split
    // across the wait went on with its silent part.
    EXPECT_EQ(drainQueue(), Entries(expected.begin() + 2, expected.end()));
    // The second slot is freed when the engine goes from the first entry to the next, so play has
    // to return about 87 units in, not at the end of the string.
    EXPECT_LT(frames(), PlaybackEngine::boundaryFrame(expected[0].units) + 2 * kOneMs);
}

TEST_F(PlayerTest, ForegroundPlayReturnsWhenEverythingHasBeenHeard) {
    const Entries expected = parseMml("c8 d8 e8").entries;
    player.play("c8 d8 e8");
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(queue.empty());
    const std::uint64_t end = PlaybackEngine::boundaryFrame(unitsOf(expected));
    EXPECT_GE(frames(), end);
    EXPECT_LT(frames(), end + 2 * kOneMs);  // no time wasted after the music
}

// The wait depends on the mode after the whole string has been read, not on whether it queued
// anything. Three quarters at tempo 120 make the 600 units that must pass.
TEST_F(PlayerTest, ForegroundCallsWaitForEarlierMusicEvenWhenTheyQueueNothing) {
    struct Case {
        std::string_view before;
        std::string_view call;
    };
    const Case cases[] = {{"mb c d e", "mf"}, {"mb c d e", "o3 mf"}, {"mb c d e", "mf p0"}};
    for (const Case& c : cases) {
        NoteQueue q;
        PlaybackEngine e{q};
        OfflineHost h{e};
        MusicPlayer p{e, h};
        p.play(c.before);
        EXPECT_EQ(e.framesRendered(), 0u);
        p.play(c.call);
        EXPECT_FALSE(p.isPlaying()) << c.call;
        EXPECT_GE(e.framesRendered(), PlaybackEngine::boundaryFrame(600)) << c.call;
    }
}

// Tone waits before it queues, play after. Each tone lasts 10 x 22 = 220 units, so the second call
// returns near 220 with its own tone still ahead, and silence comes at 440.
TEST_F(PlayerTest, ForegroundToneWaitsForQueuedMusicThenReturnsWhileSounding) {
    player.tone(440, 10);  // nothing queued before: no wait
    EXPECT_TRUE(passes.empty());
    EXPECT_TRUE(player.isPlaying());
    player.tone(880, 10);
    const std::uint64_t firstEnd = PlaybackEngine::boundaryFrame(220);
    EXPECT_GE(frames(), firstEnd);
    EXPECT_LT(frames(), firstEnd + 2 * kOneMs);
    EXPECT_TRUE(player.isPlaying());
    // A following foreground play, even an empty one, waits for that tone.
    player.play("");
    EXPECT_FALSE(player.isPlaying());
    EXPECT_GE(frames(), PlaybackEngine::boundaryFrame(440));
}

// The background mode set by play stays in force for tone, which skips its wait. A tone is a
// single entry without a silent part.
TEST_F(PlayerTest, BackgroundToneIsQueuedBehindTheMusic) {
    player.play("mb c d");
    player.tone(43, 10);
    EXPECT_TRUE(passes.empty());
    EXPECT_EQ(drainQueue(), (Entries{{175, 1047}, {25, 0}, {175, 1175}, {25, 0}, {220, 43}}));
}

TEST(PlayerTone, QueuesOneEntryOfTheRoundedDuration) {
    struct Case {
        int frequency;
        double ticks;
        std::optional<QueueEntry> entry;
    };
    // Ticks are multiplied by 22 and rounded: 0.03 gives 0.66, so 1 unit, while 0.02 gives 0.44
    // and queues nothing. 3000 ticks would be 66000 units and are capped at 65535. The row with 36
    // Hz does not fault because a duration of 0 units returns before the frequency is checked.
    const Case cases[] = {
        {43, 10, QueueEntry{220, 43}},       {0, 10, QueueEntry{220, 0}},
        {37, 1, QueueEntry{22, 37}},         {32767, 1, QueueEntry{22, 32767}},
        {440, 2.5, QueueEntry{55, 440}},     {440, 0.03, QueueEntry{1, 440}},
        {440, 0.02, std::nullopt},           {440, 65535.4, QueueEntry{65535, 440}},
        {440, 3000, QueueEntry{65535, 440}}, {36, 0.01, std::nullopt},
    };
    for (const Case& c : cases) {
        NoteQueue q;
        PlaybackEngine e{q};
        OfflineHost h{e};
        MusicPlayer p{e, h};
        p.tone(c.frequency, c.ticks);
        const auto front = q.front();
        EXPECT_EQ(front ? std::optional(front->entry) : std::nullopt, c.entry)
            << c.frequency << " Hz, " << c.ticks << " ticks";
        EXPECT_EQ(p.isPlaying(), c.entry.has_value());
        EXPECT_LE(q.size(), 1u);
    }
}

TEST(PlayerTone, BadFrequencyOrTicksIsAnIllegalFunctionCall) {
    struct Case {
        int frequency;
        double ticks;
    };
    // The tick limit applies to the rounded value: 65535.5 rounds to 65536 and is refused, while
    // 65535.4 in the table above passes.
    const Case cases[] = {{36, 10},    {1, 10},        {-1, 10},     {32768, 10},
                          {440, -0.5}, {440, 65535.5}, {440, 70000}, {-440, 10}};
    for (const Case& c : cases) {
        NoteQueue q;
        PlaybackEngine e{q};
        OfflineHost h{e};
        MusicPlayer p{e, h};
        SCOPED_TRACE(std::to_string(c.frequency) + " Hz, " + std::to_string(c.ticks) + " ticks");
        expectIllegalFunctionCall([&] { p.tone(c.frequency, c.ticks); });
        EXPECT_TRUE(q.empty());
    }
}

TEST_F(PlayerTest, ZeroTicksSilenceEverythingAtOnceWhateverTheFrequency) {
    player.play("mb " + repeat("c d e f ", 8));
    host.render(4800);
    // Zero ticks are handled before the frequency check, so 36 Hz, refused for a real tone, is
    // accepted here.
    player.tone(36, 0);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(queue.empty());
    host.setRecording(true);
    // Thirty-two quarters are 6400 units, so this covers the full length of the music and would
    // catch a leftover note. The first 48 samples are left out of the comparison, so silence is
    // required only after them.
    host.render(PlaybackEngine::boundaryFrame(6400));
    const auto& out = host.recorded();
    EXPECT_TRUE(std::all_of(out.begin() + 48, out.end(), [](std::int16_t v) { return v == 0; }));
}

TEST_F(PlayerTest, ABadStringFailsAfterTheCommandsBeforeItTookEffect) {
    expectIllegalFunctionCall([&] { player.play("mb o3 c d x e"); });
    EXPECT_EQ(player.settings().playMode, PlayMode::Background);
    EXPECT_EQ(player.settings().octave, 3);
    // The fault leaves play before its closing start, yet the entries pushed earlier stay in the
    // queue.
    EXPECT_EQ(drainQueue(), (Entries{{175, 523}, {25, 0}, {175, 587}, {25, 0}}));
}

// Covers both wait loops: the foreground string breaks while waiting for silence, and the 60
// entries of the background string break while waiting for room. The stop in between clears what
// the first call left behind, since an exception does not empty the queue.
TEST_F(PlayerTest, TheBreakNotedDuringAWaitLeavesThePlayer) {
    onPass = [] { throw BreakRequested{}; };
    EXPECT_THROW(player.play("mf c"), BreakRequested);
    player.stop();
    EXPECT_THROW(player.play("mb " + repeat("c", 30)), BreakRequested);
    player.stop();
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(PlayerTest, WaitUntilSilentWaitsOnlyWhileMusicPlays) {
    player.waitUntilSilent();
    EXPECT_TRUE(passes.empty());
    player.play("mb c d");
    player.waitUntilSilent();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_GE(frames(), PlaybackEngine::boundaryFrame(400));
}

// The tone returns at once because nothing played before it; the empty foreground string does the
// waiting. The lower bound on each pass and the cap on their number together rule out both busy
// polling and oversleeping at the end.
TEST_F(PlayerTest, ALongWaitSleepsInFewPassesUntilTheEngineIsDue) {
    player.tone(440, 182);  // 4004 units, over ten seconds
    player.play("");
    EXPECT_FALSE(player.isPlaying());
    for (const auto pass : passes) EXPECT_GE(pass, PlaybackEngine::kShortestWait);
    EXPECT_LE(passes.size(), 50u);  // a quarter second at a time at most, never a spin
    EXPECT_LT(frames(), PlaybackEngine::boundaryFrame(4004) + 2 * kOneMs);
}

TEST_F(PlayerTest, StopEmptiesTheQueueAndSilences) {
    player.play("mb " + repeat("c", 30));
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(queue.empty());
    // Sixty entries do not fit at once, so the first play has already made passes; only the
    // difference tells whether the last call waited.
    const std::size_t passesBefore = passes.size();
    player.play("mf");  // nothing left to wait for
    EXPECT_EQ(passes.size(), passesBefore);
}

}  // namespace
}  // namespace lumavorn
