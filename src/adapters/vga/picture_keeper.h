#pragma once
// The picture a front end shows: the last screen drawn, the blink phase it was
// drawn in, and its pixels. The window shows the whole picture whenever it
// changed; the page copies out only the rectangle that changed. Both learn
// here when the picture next changes by itself. Pure: the caller says what
// time it is.
#include <chrono>
#include <optional>

#include "console/screen.h"
#include "vga/raster.h"

namespace lumavorn {

class PictureKeeper {
  public:
    explicit PictureKeeper(const GlyphFont& font) : font_(font) {}

    // Brings the picture up to screen as it looks the given time after
    // start-up: only the cells that look different are drawn again (all of
    // them the first time). Returns the rectangle drawn; empty when the
    // picture is as it was.
    PixelRect show(const Screen& screen, std::chrono::milliseconds sinceStart);
    // The same for the screen already shown: the blink phase may have moved on.
    PixelRect show(std::chrono::milliseconds sinceStart) { return show(shown_, sinceStart); }

    // How long after sinceStart the picture next changes by itself (blinking);
    // nullopt when nothing on it blinks.
    std::optional<std::chrono::milliseconds> untilChange(
        std::chrono::milliseconds sinceStart) const;

    const FrameImage& image() const { return image_; }
    const Screen& screen() const { return shown_; }

  private:
    const GlyphFont& font_;
    Screen shown_{};
    BlinkPhase phase_{};
    FrameImage image_;  // empty until the first show
};

}  // namespace lumavorn
