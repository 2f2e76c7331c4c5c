#pragma once
// The console's screen on a real terminal: each present() sends only what
// changed, in one write. present() runs on the game thread; resized() and
// redraw() may come from the input thread.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>

#include "console/screen.h"
#include "terminal/frame_encoder.h"

namespace lumavorn {

class ScreenRenderer : public ScreenSink {
  public:
    // Output goes to fd (not owned). SIGPIPE must be ignored (TerminalSession
    // does) so that a closed reader only drops output.
    explicit ScreenRenderer(int fd, RendererOptions options = {});

    // Reads the terminal size (when fd is a terminal) and sets up the first
    // frame: default colours, cursor hidden, terminal cleared.
    void start();
    // Shows the screen. While the terminal is smaller than 80 x 25 it shows a
    // notice instead and waits until resized() reports enough room.
    void present(const Screen& screen) override;
    void bell() override;
    // The terminal's new size (after SIGWINCH); redraws everything.
    void resized(int rows, int columns);
    // Draws the last screen again from scratch (after SIGCONT, say).
    void redraw();
    // Job control: suspend() leaves the terminal as finish() does (cursor on a
    // fresh row, default colours) and draws nothing more until resume(),
    // which draws everything anew at the terminal's size then.
    void suspend();
    void resume(int rows, int columns);
    // Stops waiting for a larger terminal: a waiting present() returns, later
    // ones are dropped while the terminal stays too small.
    void release();
    // Program end: the last screen stays, default colours, the cursor after
    // the last output and shown in its default shape. From then on nothing
    // more is drawn, whichever thread still asks (a signal ends the program
    // from the key detector's thread while the game may be drawing).
    void finish();

    std::uint64_t bytesWritten() const;

  private:
    void send(std::string_view bytes);
    void showNotice();
    void sendEnd();

    int fd_;
    mutable std::mutex mutex_;
    std::condition_variable roomy_;
    FrameEncoder encoder_;
    Screen last_{};
    bool hasScreen_ = false;
    bool released_ = false;
    bool finished_ = false;
    bool suspended_ = false;
    std::uint64_t written_ = 0;
};

}  // namespace lumavorn
