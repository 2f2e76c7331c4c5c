/*
 * Draws screens on a terminal descriptor, with one mutex guarding the encoder, the last screen and
 * the state flags across threads. Operations update that state, ask the encoder for bytes and pass
 * them to send(). A terminal that is too small gets a notice instead, and present() blocks until
 * resized() or resume() makes room, or release() or finish() ends the wait.
 */
#include "terminal/screen_renderer.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <string>

#include "terminal/fd_output.h"

namespace lumavorn {

ScreenRenderer::ScreenRenderer(int fd, RendererOptions options) : fd_(fd), encoder_(options) {}

void ScreenRenderer::start() {
    std::lock_guard lock(mutex_);
    winsize size{};
    // A terminal may report 0 rows or columns; the encoder then keeps the size it had.
    if (::isatty(fd_) && ::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 &&
        size.ws_col > 0) {
        encoder_.setTerminalSize(size.ws_row, size.ws_col);
    }
    if (encoder_.tooSmall()) {
        showNotice();
    } else {
        send(encoder_.start());
    }
}

void ScreenRenderer::present(const Screen& screen) {
    std::unique_lock lock(mutex_);
    // Stored before the wait, so that resized() or resume() can draw this screen while its caller
    // is still blocked.
    last_ = screen;
    hasScreen_ = true;
    // Waiting unlocks the mutex, which lets the calls that end the wait get in.
    roomy_.wait(lock, [this] { return !encoder_.tooSmall() || released_; });
    // Checked after the wait, since release() can end it with the terminal still small and
    // finish() or suspend() may have run meanwhile.
    if (encoder_.tooSmall() || finished_ || suspended_) return;
    send(encoder_.frame(screen));
}

void ScreenRenderer::bell() {
    std::lock_guard lock(mutex_);
    if (finished_ || suspended_) return;
    send("\a");
}

void ScreenRenderer::resized(int rows, int columns) {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    encoder_.setTerminalSize(rows, columns);
    if (suspended_) return;  // resume() draws
    if (encoder_.tooSmall()) {
        showNotice();
        return;
    }
    // Terminals rearrange their contents on a resize: draw everything anew.
    if (hasScreen_) {
        send(encoder_.redraw(last_));
    } else {
        send(encoder_.start());
    }
    roomy_.notify_all();
}

void ScreenRenderer::redraw() {
    std::lock_guard lock(mutex_);
    if (finished_ || suspended_) return;
    if (encoder_.tooSmall()) {
        showNotice();
    } else if (hasScreen_) {
        send(encoder_.redraw(last_));
    }
}

void ScreenRenderer::suspend() {
    std::lock_guard lock(mutex_);
    if (finished_ || suspended_) return;
    suspended_ = true;
    sendEnd();
    encoder_.forget();  // the shell writes on the terminal meanwhile
}

void ScreenRenderer::resume(int rows, int columns) {
    std::lock_guard lock(mutex_);
    if (finished_ || !suspended_) return;
    suspended_ = false;
    // A size of 0 keeps the last one known, which resized() updates even during suspension.
    if (rows > 0 && columns > 0) encoder_.setTerminalSize(rows, columns);
    if (encoder_.tooSmall()) {
        showNotice();
        return;
    }
    send(hasScreen_ ? encoder_.redraw(last_) : encoder_.start());
    roomy_.notify_all();
}

void ScreenRenderer::release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    roomy_.notify_all();
}

void ScreenRenderer::finish() {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
    released_ = true;
    roomy_.notify_all();
    // When suspended, suspend() has already sent the ending.
    if (!suspended_) sendEnd();
}

// The last screen complete, then the cursor where the shell's output belongs.
void ScreenRenderer::sendEnd() {
    if (hasScreen_ && !encoder_.tooSmall()) {
        std::string out = encoder_.frame(last_);
        out += encoder_.finish(last_);
        send(out);
    } else {
        send(std::string(FrameEncoder::resetSequence()) + "\r\n");
    }
}

std::uint64_t ScreenRenderer::bytesWritten() const {
    std::lock_guard lock(mutex_);
    return written_;
}

// Callers hold mutex_. A failed write adds nothing to written_, even if some bytes went out.
void ScreenRenderer::send(std::string_view bytes) {
    if (bytes.empty()) return;
    if (writeAll(fd_, bytes)) {
        written_ += bytes.size();
    } else {
        encoder_.forget();  // what the terminal shows is unknown now
    }
}

void ScreenRenderer::showNotice() {
    send(encoder_.notice());
    encoder_.forget();  // the notice covered the screen
}

}  // namespace lumavorn
