/*
 * Keeps one picture in step with a screen by drawing only the differences from the screen and
 * phase remembered at the last call.
 */
#include "vga/picture_keeper.h"

namespace lumavorn {

PixelRect PictureKeeper::show(const Screen& screen, std::chrono::milliseconds sinceStart) {
    const BlinkPhase phase = blinkPhaseAt(sinceStart);
    const PixelRect drawn = rasteriseChanges(shown_, phase_, screen, phase, font_, image_);
    // Replaced only after drawing, which compares against the old pair.
    shown_ = screen;
    phase_ = phase;
    return drawn;
}

std::optional<std::chrono::milliseconds> PictureKeeper::untilChange(
    std::chrono::milliseconds sinceStart) const {
    if (!screenBlinks(shown_)) return std::nullopt;
    return untilBlinkChange(sinceStart);
}

}  // namespace lumavorn
