/*
 * Turns queued entries into samples, placing each entry on a frame clock. start() records how far
 * the queue may be played; an idle render() that finds such an entry takes it, then alternates
 * between synthesizing up to the entry's end and taking the next one, until the queue is empty or
 * has been cleared. The methods that start, stop and poll never touch the render state: they use
 * the published index, end frame and clock, and the queue's own marks.
 */
#include "sound/playback_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace lumavorn {

namespace {

constexpr float kAmplitude = 8192;                  // a quarter of full scale
constexpr std::uint32_t kQuarterPeriod = 1u << 30;  // onsets start on the plateau
// The phase counts a period as 2^32: its top 11 bits pick a table sample and the low 21 bits
// interpolate towards the next.
constexpr int kFractionBits = 32 - SquareWaveTables::kPeriodBits;
constexpr float kFractionScale = 1.0f / (1u << kFractionBits);

}  // namespace

PlaybackEngine::PlaybackEngine(NoteQueue& queue, std::uint32_t sampleRate)
    : queue_(queue), rate_(sampleRate), rampStep_(1000.0f / static_cast<float>(sampleRate)) {}

std::uint64_t PlaybackEngine::boundaryFrame(std::uint64_t units, std::uint32_t rate) {
    // Rounded to the nearest sample, in integers, so no error ever builds up.
    const std::uint64_t scaled = units * rate * kTimerTicksPerUnit;
    // One unit at 48000 Hz: 147456000 / 1193180 is 123.58, which becomes 124.
    return (scaled + kTimerHz / 2) / kTimerHz;
}

void PlaybackEngine::start() {
    // Stored before the listener is told, so an output woken by it finds the entries already
    // authorized.
    authorizedEnd_.store(queue_.endIndex());
    if (StartListener* listener = listener_.load()) listener->playbackStarted();
}

void PlaybackEngine::stop() {
    queue_.clear();
}

bool PlaybackEngine::isPlaying() const {
    // The engine publishes the entry it plays before taking it off the
    // queue, so the queue is read first.
    const std::uint64_t start = queue_.startIndex();
    const std::uint64_t playing = playingIndex_.load();
    if (playing != kIdle && playing >= queue_.discardMark()) return true;
    return authorizedEnd_.load() > start;
}

std::chrono::milliseconds PlaybackEngine::timeUntilProgress() const {
    if (playingIndex_.load() == kIdle) return kShortestWait;
    const std::uint64_t end = entryEnd_.load();
    const std::uint64_t now = clock_.load();
    if (end <= now) return kShortestWait;
    // Rounded up so the wait is not cut short: 480 frames at 48000 Hz give 10 ms, 481 give 11.
    const auto ms = static_cast<std::int64_t>(((end - now) * 1000 + rate_ - 1) / rate_);
    return std::clamp(std::chrono::milliseconds(ms), kShortestWait, kLongestWait);
}

void PlaybackEngine::render(std::int16_t* out, std::size_t frames) {
    if (active_ && queue_.discardMark() > index_) goIdle();  // stopped by the game flow
    std::size_t done = 0;
    while (done < frames) {
        const std::uint64_t now = frame_ + done;
        if (!active_ && !beginPlayback(now)) {
            // Still called when idle, to finish the last note's fade and zero the rest of the
            // buffer.
            synthesize(out + done, frames - done);
            break;
        }
        const auto n =
            static_cast<std::size_t>(std::min<std::uint64_t>(frames - done, endFrame_ - now));
        synthesize(out + done, n);
        done += n;
        if (frame_ + done == endFrame_ && !takeEntry()) goIdle();
    }
    frame_ += frames;
    clock_.store(frame_);
}

bool PlaybackEngine::beginPlayback(std::uint64_t frame) {
    if (authorizedEnd_.load() <= queue_.startIndex()) return false;
    origin_ = frame;
    unitsDone_ = 0;
    if (takeEntry()) return true;
    goIdle();
    return false;
}

bool PlaybackEngine::takeEntry() {
    const auto front = queue_.front();
    if (!front) return false;
    playingIndex_.store(front->index);
    queue_.popFront(front->index);
    // playingIndex_ is already set here; both callers answer false with goIdle(), which resets it.
    if (queue_.discardMark() > front->index) return false;  // emptied while we looked
    active_ = true;
    index_ = front->index;
    unitsDone_ += front->entry.units;
    endFrame_ = origin_ + boundaryFrame(unitsDone_, rate_);
    entryEnd_.store(endFrame_);
    setVoice(front->entry.frequency);
    return true;
}

void PlaybackEngine::goIdle() {
    active_ = false;
    sounding_ = false;
    playingIndex_.store(kIdle);
}

void PlaybackEngine::setVoice(std::uint16_t hz) {
    const float* wave = tables_.forFrequency(hz);
    sounding_ = wave != nullptr;
    if (!sounding_) return;  // the last wave fades out on its own
    // Restarting the phase under a note that still sounds would make a jump, so it happens only
    // from silence.
    if (gain_ == 0) phase_ = kQuarterPeriod;
    wave_ = wave;
    phaseStep_ =
        static_cast<std::uint32_t>(std::llround(static_cast<double>(hz) * 4294967296.0 / rate_));
}

void PlaybackEngine::synthesize(std::int16_t* out, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) {
        gain_ = sounding_ ? std::min(1.0f, gain_ + rampStep_) : std::max(0.0f, gain_ - rampStep_);
        if (gain_ == 0) {
            // A sounding voice has a gain above zero, so silence lasts for the rest of this call.
            std::memset(out + i, 0, (frames - i) * sizeof(std::int16_t));
            return;
        }
        const std::uint32_t at = phase_ >> kFractionBits;
        const float fraction =
            static_cast<float>(phase_ & ((1u << kFractionBits) - 1)) * kFractionScale;
        const float sample = wave_[at] + fraction * (wave_[at + 1] - wave_[at]);
        out[i] = static_cast<std::int16_t>(std::lrint(sample * gain_ * kAmplitude));
        phase_ += phaseStep_;
    }
}

}  // namespace lumavorn
