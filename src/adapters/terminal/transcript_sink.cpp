#include "terminal/transcript_sink.h"

#include <cerrno>

#include "console/cp437.h"
#include "terminal/fd_output.h"

namespace lumavorn {
namespace {

bool isBlank(std::uint8_t ch) {
    return ch == 0 || ch == ' ';
}

}  // namespace

std::string TranscriptSink::screenText(const Screen& screen, bool asciiGlyphs) {
    std::string text;
    std::size_t keptLength = 0;  // up to the end of the last row with text
    bool carried = false;        // the line has text from a row that ran on
    for (int r = 1; r <= kRows; ++r) {
        // A row that runs on is whole, blanks and all, and has no line end.
        const bool runsOn = r < kRows && screen.runsOn[static_cast<std::size_t>(r - 1)];
        int last = kColumns;
        while (!runsOn && last >= 1 && isBlank(screen.at(r, last).ch)) --last;
        for (int c = 1; c <= last; ++c) {
            const std::uint8_t ch = screen.at(r, c).ch;
            text += asciiGlyphs ? cp437::ascii(ch) : cp437::utf8(ch);
        }
        if (runsOn) {
            carried = true;
            continue;
        }
        text += '\n';
        if (last >= 1 || carried) keptLength = text.size();
        carried = false;
    }
    text.resize(keptLength);
    return text;
}

void TranscriptSink::present(const Screen& screen) {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    last_ = screen;
    lastKept_ = false;
}

void TranscriptSink::beforeClear(const Screen& screen) {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    last_ = screen;
    lastKept_ = true;
    keep(screen);
}

void TranscriptSink::finish() {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
    if (!lastKept_) keep(last_);
    lastKept_ = true;
}

// An empty screen (the one before the first clear) is not worth a page.
void TranscriptSink::keep(const Screen& screen) {
    const std::string text = screenText(screen, ascii_);
    if (text.empty() || failure_ != 0) return;
    const std::string page = (anyKept_ ? std::string(kSeparator) : std::string()) + text;
    anyKept_ = true;
    errno = 0;
    if (writeAll(fd_, page) || errno == EPIPE) return;
    failure_ = errno != 0 ? errno : EIO;
    if (onFailure_) onFailure_(failure_);
}

int TranscriptSink::failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

}  // namespace lumavorn
