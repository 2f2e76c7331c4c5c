// Music strings and tones of any kind into the music player, whose playback
// engine runs on a clock the fuzzer turns by hand. Each call must fail
// exactly when the parser finds a fault, leave the same settings as the
// parser, queue exactly the parser's entries, and a foreground call must
// return only once everything has been heard.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/program_end.h"
#include "fuzz_check.h"
#include "sound/mml_parser.h"
#include "sound/music_player.h"

namespace lumavorn {
namespace {

// Renders the engine instead of sleeping. Music can run for minutes, so past
// a budget of frames the host empties the queue, as the program's end would.
class HandClock final : public MusicWaitHost {
  public:
    explicit HandClock(PlaybackEngine& engine) : engine_(engine) {}

    // A new input: silence, and a fresh budget.
    void reset() {
        engine_.stop();
        render(kSettleFrames);
        FUZZ_CHECK(!engine_.isPlaying());
        budget_ = kBudget;
    }

    void waitPass(std::chrono::milliseconds upTo) override {
        FUZZ_CHECK(upTo >= PlaybackEngine::kShortestWait && upTo <= PlaybackEngine::kLongestWait);
        if (budget_ == 0) {
            engine_.stop();
            render(1);
            return;
        }
        const auto wanted =
            static_cast<std::size_t>(upTo.count()) * PlaybackEngine::kSampleRate / 1000;
        render(std::min(wanted, budget_));
    }

    void render(std::size_t frames) {
        budget_ -= std::min(frames, budget_);
        samples_.resize(frames);
        const std::uint64_t before = engine_.framesRendered();
        engine_.render(samples_.data(), frames);
        FUZZ_CHECK(engine_.framesRendered() == before + frames);
    }

  private:
    static constexpr std::size_t kBudget = 24'000;    // half a second of sound per input
    static constexpr std::size_t kSettleFrames = 96;  // longer than the fade-out
    PlaybackEngine& engine_;
    std::size_t budget_ = kBudget;
    std::vector<std::int16_t> samples_;
};

bool settingsInRange(const MusicSettings& s) {
    return s.tempo >= 32 && s.tempo <= 255 && s.octave >= 0 && s.octave <= 6 &&
           s.defaultLength >= 1 && s.defaultLength <= 64;
}

void playOnce(MusicPlayer& player, NoteQueue& queue, const std::string& mml) {
    const MmlResult expected = parseMml(mml, player.settings());
    const std::uint64_t queuedBefore = queue.endIndex();
    bool failed = false;
    try {
        player.play(mml);
    } catch (const FatalError&) {
        failed = true;
    }
    FUZZ_CHECK(failed == expected.fault.has_value());
    FUZZ_CHECK(player.settings() == expected.settings);
    FUZZ_CHECK(settingsInRange(player.settings()));
    FUZZ_CHECK(queue.endIndex() - queuedBefore == expected.entries.size());
    if (!failed && player.settings().playMode == PlayMode::Foreground) {
        FUZZ_CHECK(!player.isPlaying());
    }
}

double ticksFrom(FuzzedDataProvider& input) {
    constexpr double kOdd[] = {0.0,
                               -0.0,
                               0.02,
                               0.5,
                               65535.4,
                               65535.5,
                               -1e-9,
                               1e300,
                               std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()};
    if (input.ConsumeBool()) return input.PickValueInArray(kOdd);
    return input.ConsumeFloatingPointInRange(-10.0, 70000.0);
}

// Whether tone() must refuse: ticks not 0..65535 once rounded, or a
// frequency other than 0 and 37..32767 for a tone that would sound at all.
bool toneRefused(int frequency, double ticks) {
    if (!(ticks >= 0) || std::nearbyint(ticks) > 65535) return true;
    const bool sounds = ticks != 0 && std::nearbyint(ticks * 22) != 0;
    return sounds && frequency != 0 && (frequency < 37 || frequency > 32767);
}

void toneOnce(MusicPlayer& player, FuzzedDataProvider& input) {
    const int frequency = input.ConsumeIntegralInRange(-40000, 40000);
    const double ticks = ticksFrom(input);
    bool refused = false;
    try {
        player.tone(frequency, ticks);
    } catch (const FatalError&) {
        refused = true;
    }
    FUZZ_CHECK(refused == toneRefused(frequency, ticks));
    if (ticks == 0) FUZZ_CHECK(!player.isPlaying());
}

}  // namespace
}  // namespace lumavorn

namespace {

// Building the wave tables takes far longer than one input, so the engine
// lives for the whole run; each input starts from silence.
struct Rig {
    lumavorn::NoteQueue queue;
    lumavorn::PlaybackEngine engine{queue};
    lumavorn::HandClock clock{engine};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumavorn;
    static Rig rig;
    rig.clock.reset();
    NoteQueue& queue = rig.queue;
    HandClock& clock = rig.clock;
    PlaybackEngine& engine = rig.engine;
    MusicPlayer player(engine, clock);  // fresh settings for each input
    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange(0, 7)) {
            case 0:
                toneOnce(player, input);
                break;
            case 1:
                clock.render(input.ConsumeIntegralInRange<std::size_t>(1, 4096));
                break;
            default:
                playOnce(player, queue, input.ConsumeRandomLengthString(200));
                break;
        }
        FUZZ_CHECK(queue.size() <= NoteQueue::kCapacity);
    }
    engine.stop();
    return 0;
}
