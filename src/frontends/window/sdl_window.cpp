#include "window/sdl_window.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "audio/stderr_to_null.h"

namespace lumavorn {
namespace {

// The largest whole scale whose window fits comfortably on the display.
int startingScale() {
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    const int byWidth = usable.w * 9 / 10 / kImageWidth;
    const int byHeight = usable.h * 9 / 10 / kImageHeight;
    return std::max(1, std::min(byWidth, byHeight));
}

// With no display to reach, SDL falls back to drawing off screen, and the
// game would run where nobody can see it. Those drivers serve only when they
// are asked for by name (the tests do).
bool drawsNowhere(const char* driver) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked != nullptr && *asked != '\0') return false;
    const std::string_view name = driver != nullptr ? driver : "";
    return name == "offscreen" || name == "dummy";
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::open(const char* title, std::string& why) {
    std::unique_ptr<SdlWindow> window(new SdlWindow());
    if (!window->create(title, why)) return nullptr;
    return window;
}

bool SdlWindow::create(const char* title, std::string& why) {
    int started = 0;
    {
        // The display libraries SDL probes may print their own complaints
        // (a Wayland library without XDG_RUNTIME_DIR); what went wrong is
        // said once, below, in the program's own words.
        const StderrToNull quiet;
        started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        why = std::string("no display: ") + SDL_GetError();
        return false;
    }
    videoStarted_ = true;
    if (drawsNowhere(SDL_GetCurrentVideoDriver())) {
        why = "no display: set DISPLAY (X11) or WAYLAND_DISPLAY to one that is running";
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // sharp pixels at every scale
    const int scale = startingScale();
    window_ =
        SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kImageWidth * scale,
                         kImageHeight * scale, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ != nullptr) {
        SDL_SetWindowMinimumSize(window_, kImageWidth, kImageHeight);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        // No graphics acceleration (a virtual display, a remote session): draw in software.
        if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    }
    if (renderer_ != nullptr) {
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, kImageWidth, kImageHeight);
    }
    if (texture_ == nullptr) {
        why = std::string("cannot open the window: ") + SDL_GetError();
        return false;
    }
    SDL_StartTextInput();  // the layout's characters arrive as text events
    return true;
}

SdlWindow::~SdlWindow() {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void SdlWindow::show(const FrameImage& image) {
    SDL_UpdateTexture(texture_, nullptr, image.pixels.data(),
                      image.width * static_cast<int>(sizeof(std::uint32_t)));
    redraw();
}

void SdlWindow::render() {
    const Placement at = placement();
    const SDL_Rect target{at.x, at.y, at.width, at.height};
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, &target);
}

void SdlWindow::redraw() {
    render();
    SDL_RenderPresent(renderer_);
}

void SdlWindow::toggleFullscreen() {
    fullscreen_ = !fullscreen_;
    SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    redraw();
}

void SdlWindow::hide() {
    SDL_HideWindow(window_);
}

void SdlWindow::resize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    redraw();
}

Placement SdlWindow::placement() const {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return placeImage(width, height);
}

FrameImage SdlWindow::readPixels() {
    int width = 0;
    int height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    FrameImage shown{width, height, {}};
    shown.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // Read back before the frame is presented, while its contents are defined.
    render();
    SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shown.pixels.data(),
                         width * static_cast<int>(sizeof(std::uint32_t)));
    SDL_RenderPresent(renderer_);
    return shown;
}

}  // namespace lumavorn
