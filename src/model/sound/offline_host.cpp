/*
 * Advances music time by rendering samples wherever a live host would sleep. Both waiting calls go
 * through render, which works in chunks and appends to the recording when that is on.
 */
#include "sound/offline_host.h"

#include <algorithm>

namespace lumavorn {

void OfflineHost::waitPass(std::chrono::milliseconds upTo) {
    if (beforePass_) beforePass_(upTo);
    const auto ms = static_cast<std::uint64_t>(std::max<std::int64_t>(upTo.count(), 0));
    // At least one frame is rendered even for a zero or negative wait, so a caller looping on
    // engine state still moves time forward.
    render(static_cast<std::size_t>(
        std::max<std::uint64_t>(1, ms * PlaybackEngine::kSampleRate / 1000)));
}

void OfflineHost::renderUntilSilent(std::uint64_t maxFrames) {
    for (std::uint64_t done = 0; engine_.isPlaying() && done < maxFrames; done += chunkFrames_) {
        render(chunkFrames_);
    }
}

void OfflineHost::render(std::size_t frames) {
    // A chunk size of 0 would make the loop below render nothing forever.
    scratch_.resize(std::max<std::size_t>(chunkFrames_, 1));
    while (frames > 0) {
        const std::size_t n = std::min(frames, scratch_.size());
        engine_.render(scratch_.data(), n);
        if (recording_) recorded_.insert(recorded_.end(), scratch_.begin(), scratch_.begin() + n);
        frames -= n;
    }
}

}  // namespace lumavorn
