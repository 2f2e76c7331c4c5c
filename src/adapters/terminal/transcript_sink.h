#pragma once
// The screen for a standard output that is not a terminal: plain text, no
// escape sequences. Each screen is kept just before it is cleared, and the
// last one at the end; screens are separated by a line holding a form feed.
#include <functional>
#include <mutex>
#include <string>

#include "console/screen.h"

namespace lumavorn {

class TranscriptSink : public ScreenSink {
  public:
    // Told once, with the system's reason, when a write fails for good (a
    // full disk, an I/O error): nothing more is written after it. A reader
    // that went away (EPIPE) is not reported here: the key detector watches
    // for it and ends the program by SIGPIPE.
    using FailureCall = std::function<void(int err)>;

    // asciiGlyphs: code page 437 glyphs as ASCII stand-ins instead of UTF-8.
    explicit TranscriptSink(int fd, bool asciiGlyphs = false, FailureCall onFailure = {})
        : fd_(fd), ascii_(asciiGlyphs), onFailure_(std::move(onFailure)) {}

    void present(const Screen& screen) override;
    void beforeClear(const Screen& screen) override;
    // Writes the last screen; nothing is written after it. May come from
    // another thread than the game's (a signal ends the program).
    void finish();

    // 25 rows as UTF-8 glyph text (or ASCII stand-ins), trailing blanks and
    // trailing empty rows removed.
    static std::string screenText(const Screen& screen, bool asciiGlyphs = false);
    static constexpr std::string_view kSeparator = "\f\n";

    // The errno of the write that failed, 0 while none has.
    int failure() const;

  private:
    void keep(const Screen& screen);

    int fd_;
    bool ascii_;
    FailureCall onFailure_;
    mutable std::mutex mutex_;
    int failure_ = 0;
    Screen last_{};
    bool anyKept_ = false;
    bool lastKept_ = false;
    bool finished_ = false;
};

}  // namespace lumavorn
