#pragma once
// The desktop window: an SDL window whose renderer shows the console's
// picture at a whole-number scale, centred, on black. Main thread only.
#include <SDL.h>

#include <memory>
#include <string>

#include "vga/raster.h"

namespace lumavorn {

class SdlWindow {
  public:
    // Starts SDL's video and opens the window; nullptr, and why, when it cannot.
    static std::unique_ptr<SdlWindow> open(const char* title, std::string& why);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Shows the picture (kImageWidth x kImageHeight) and keeps it for redraws.
    void show(const FrameImage& image);
    // Draws the kept picture again, at the placement for the current size.
    void redraw();
    void toggleFullscreen();
    void hide();
    void resize(int width, int height);

    Placement placement() const;
    // The window's pixels as shown now.
    FrameImage readPixels();

  private:
    SdlWindow() = default;
    bool create(const char* title, std::string& why);
    void render();

    bool videoStarted_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    bool fullscreen_ = false;
};

}  // namespace lumavorn
