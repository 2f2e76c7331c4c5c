/*
 * Exercises the audio output with SDL's dummy and disk drivers, so no sound card is needed. The
 * device tests set the driver variable before building the output, because its constructor opens
 * the device, then queue a note, start the engine and poll until it is idle. Comparing what fd 2
 * refers to shows whether standard error is redirected, and the disk driver's raw capture lets the
 * tone itself be measured. The last test drives a silent sink directly, with a music player
 * filling the queue.
 */
#include "audio/audio_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sound/mml_parser.h"
#include "sound/music_player.h"

namespace lumavorn {
namespace {

using namespace std::chrono_literals;

// Device and inode together identify a file, so two descriptors can be compared without knowing
// any path.
struct FileId {
    dev_t device;
    ino_t inode;
    bool operator==(const FileId&) const = default;
};

FileId stderrTarget() {
    struct stat st {};
    ::fstat(STDERR_FILENO, &st);
    return {st.st_dev, st.st_ino};
}

FileId devNull() {
    struct stat st {};
    ::stat("/dev/null", &st);
    return {st.st_dev, st.st_ino};
}

// Polls until the music is over; gives up after a generous limit.
bool waitUntilSilent(const PlaybackEngine& engine, std::chrono::seconds limit = 20s) {
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    while (engine.isPlaying()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

class AudioOutputTest : public ::testing::Test {
  protected:
    // Runs even after a failed assertion, so one test's driver choice cannot leak into the next.
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
    }
    NoteQueue queue;
    PlaybackEngine engine{queue};
};

TEST_F(AudioOutputTest, WithoutADeviceASilentSinkPlaysInRealTime) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    const FileId before = stderrTarget();
    AudioOutput output(engine);
    EXPECT_FALSE(output.usesDevice());
    EXPECT_EQ(stderrTarget(), before);  // nothing to keep quiet

    queue.tryPush({80, 440});  // about 206 ms
    const auto started = std::chrono::steady_clock::now();
    engine.start();
    ASSERT_TRUE(waitUntilSilent(engine));
    // One chunk early would be about 196 ms, so the 190 ms bound leaves a little slack.
    const auto took = std::chrono::steady_clock::now() - started;
    // Rendering runs at most one 10 ms chunk ahead of the clock.
    EXPECT_GE(took, 190ms);
    EXPECT_GE(engine.framesRendered(), PlaybackEngine::boundaryFrame(80));

    // Idle in between, then woken again by the next start.
    queue.tryPush({20, 880});
    engine.start();
    EXPECT_TRUE(waitUntilSilent(engine));
}

TEST_F(AudioOutputTest, DiskDeviceCapturesTheToneAndStandardErrorIsQuietMeanwhile) {
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("lumavorn-audio-" + std::to_string(::getpid()) + ".raw"))
                                 .string();
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    const FileId before = stderrTarget();
    {
        // The inner scope destroys the output before the capture is read, which closes the device
        // and puts standard error back.
        AudioOutput output(engine);
        ASSERT_TRUE(output.usesDevice());
        EXPECT_EQ(stderrTarget(), devNull());
        queue.tryPush({100, 440});
        engine.start();
        ASSERT_TRUE(waitUntilSilent(engine));
    }
    EXPECT_EQ(stderrTarget(), before);

    std::ifstream in(file, std::ios::binary);
    std::vector<std::int16_t> samples;
    for (std::int16_t s; in.read(reinterpret_cast<char*>(&s), sizeof s);) samples.push_back(s);
    std::filesystem::remove(file);

    // Only the outermost non-zero samples matter: zeros inside the wave are harmless, and silence
    // around the tone is left out.
    std::optional<std::size_t> first, last;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0) continue;
        if (!first) first = i;
        last = i;
    }
    ASSERT_TRUE(first.has_value());
    // 100 units, plus the fade after the last sample of the tone.
    const std::size_t length = *last + 1 - *first;
    EXPECT_GE(length, PlaybackEngine::boundaryFrame(100));
    EXPECT_LE(length, PlaybackEngine::boundaryFrame(100) + 48);
    int crossings = 0;
    // Starts 1000 frames in and spans 9600, ending well inside a tone of roughly 12360 frames.
    // Each cycle changes sign twice, so 88 cycles give 176 crossings.
    const std::size_t from = *first + 1000;
    const std::size_t to = from + PlaybackEngine::kSampleRate / 5;
    for (std::size_t i = from; i < to; ++i) crossings += (samples[i - 1] < 0) != (samples[i] < 0);
    EXPECT_NEAR(crossings, 176, 2);  // 440 Hz for 0.2 s
}

// The player on the game's side, the sink's thread on the other: a string
// longer than the queue is handed over while the engine drains it.
TEST_F(AudioOutputTest, PlayerAndSilentSinkShareTheQueueAcrossThreads) {
    class SleepingHost final : public MusicWaitHost {
      public:
        void waitPass(std::chrono::milliseconds upTo) override {
            ++passes;
            std::this_thread::sleep_for(upTo);
        }
        int passes = 0;
    } host;
    SilentSink sink(engine);
    MusicPlayer player(engine, host);
    std::string text = "t255 l32 mb";
    for (int i = 0; i < 10; ++i) text += " c d e f";  // 80 entries of 9 and 1 units
    // Summed from the parser's own entries: 40 notes of 9 + 1 units make 400.
    std::uint64_t units = 0;
    for (const QueueEntry& e : parseMml(text).entries) units += e.units;

    player.play(text);
    // At least one pass shows that play had to wait while the sink drained the queue.
    EXPECT_GT(host.passes, 0);
    // The checks below do not poll, so the earlier music must be over by the time this call
    // returns.
    player.play("mf");
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(queue.empty());
    EXPECT_GE(engine.framesRendered(), PlaybackEngine::boundaryFrame(units));
}

}  // namespace
}  // namespace lumavorn
