#pragma once
// The screen for a standard output that is not a terminal: plain text, no
// escape sequences. Each screen is kept just before it is cleared, and the
// last one at the end; screens are separated by a line holding a form feed.
#include <mutex>
#include <string>

#include "console/screen.h"

namespace lumavorn {

class TranscriptSink : public ScreenSink {
  public:
    // asciiGlyphs: code page 437 glyphs as ASCII stand-ins instead of UTF-8.
    explicit TranscriptSink(int fd, bool asciiGlyphs = false) : fd_(fd), ascii_(asciiGlyphs) {}

    void present(const Screen& screen) override;
    void beforeClear(const Screen& screen) override;
    // Writes the last screen; nothing is written after it. May come from
    // another thread than the game's (a signal ends the program).
    void finish();

    // 25 rows as UTF-8 glyph text (or ASCII stand-ins), trailing blanks and
    // trailing empty rows removed.
    static std::string screenText(const Screen& screen, bool asciiGlyphs = false);
    static constexpr std::string_view kSeparator = "\f\n";

  private:
    void keep(const Screen& screen);

    int fd_;
    bool ascii_;
    std::mutex mutex_;
    Screen last_{};
    bool anyKept_ = false;
    bool lastKept_ = false;
    bool finished_ = false;
};

}  // namespace lumavorn
