#include "web/web_session.h"

#include <algorithm>

#include "console/cp437.h"
#include "game/game_assembly.h"
#include "platform/steady_frame_pacer.h"
#include "sound/keyboard_wait_host.h"

namespace lumavorn {

namespace {
// The PC's beep: 800 Hz for a quarter of a second (clock ticks of 1/18.2 s).
constexpr int kBellHz = 800;
constexpr double kBellTicks = 0.25 * 18.2;
constexpr float kFullScale = 32768.0f;
}  // namespace

// One game with everything it owns: its keyboard, the sink that hands its
// screens to the session, its note queue and engine, and the game assembled.
struct WebGame final : ScreenSink, StartListener {
    WebGame(WebSession& session, const std::filesystem::path& bankFolder,
            std::function<TimeOfDay()> timeOfDay)
        : session_(session),
          engine(queue, session.sampleRate_),
          waits_(keyboard, session.closing_),
          pacer_(true, session.closing_, session.sleep_),
          assembly(
              FrontEnd{*this, keyboard, engine, waits_, pacer_, std::move(timeOfDay), bankFolder}) {
        keyboard.setSleeper(session.sleep_);
        engine.setStartListener(this);
        assembly.console.setInteractive(true);  // the page is the keyboard and the screen
    }

    void present(const Screen& screen) override { session_.present(screen); }
    void bell() override { assembly.player.tone(kBellHz, kBellTicks); }
    void playbackStarted() override {
        if (session_.soundStarted_) session_.soundStarted_();
    }

    WebSession& session_;
    Keyboard keyboard;
    NoteQueue queue;
    PlaybackEngine engine;
    ClosingWaitHost waits_;
    ClosingFramePacer pacer_;
    GameAssembly assembly;
};

WebSession::WebSession(const GlyphFont& font, std::uint32_t sampleRate, Sleep sleep,
                       std::function<void()> presented)
    : font_(font),
      sampleRate_(sampleRate),
      sleep_(std::move(sleep)),
      presented_(std::move(presented)) {
    rgba_.resize(static_cast<std::size_t>(kImageWidth) * kImageHeight * 4);
}

WebSession::~WebSession() = default;

GameEnd WebSession::play(const std::filesystem::path& bankFolder,
                         std::function<TimeOfDay()> timeOfDay) {
    closing_ = false;
    game_ = std::make_unique<WebGame>(*this, bankFolder, std::move(timeOfDay));
    const GameEnd end = game_->assembly.play();
    game_.reset();
    return end;
}

void WebSession::close() {
    closing_ = true;
    // Every key read from now on finds the input at its end.
    if (game_) game_->keyboard.streamEnded();
}

void WebSession::keyPressed(const KeyPress& press) {
    if (game_ && !closing_) game_->keyboard.keyPressed(press);
}

PixelRect WebSession::draw(std::chrono::milliseconds sinceStart) {
    const BlinkPhase phase = blinkPhaseAt(sinceStart);
    const PixelRect drawn = rasteriseChanges(shown_, phase_, latest_, phase, font_, image_);
    shown_ = latest_;
    phase_ = phase;
    // The canvas takes bytes in R, G, B, A order.
    for (int y = drawn.y; y < drawn.y + drawn.height; ++y) {
        for (int x = drawn.x; x < drawn.x + drawn.width; ++x) {
            const std::uint32_t pixel = image_.at(x, y);
            std::uint8_t* out = &rgba_[(static_cast<std::size_t>(y) * kImageWidth + x) * 4];
            out[0] = static_cast<std::uint8_t>(pixel >> 16);
            out[1] = static_cast<std::uint8_t>(pixel >> 8);
            out[2] = static_cast<std::uint8_t>(pixel);
            out[3] = static_cast<std::uint8_t>(pixel >> 24);
        }
    }
    return drawn;
}

std::optional<std::chrono::milliseconds> WebSession::untilBlink(
    std::chrono::milliseconds sinceStart) const {
    if (!screenBlinks(shown_)) return std::nullopt;
    return untilBlinkChange(sinceStart);
}

const float* AudioScratch::render(PlaybackEngine* engine, std::size_t frames) {
    samples.assign(frames, 0);
    floats.resize(frames);
    if (engine != nullptr) engine->render(samples.data(), frames);
    std::transform(samples.begin(), samples.end(), floats.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / kFullScale; });
    return floats.data();
}

bool WebSession::soundPlaying() const {
    return game_ != nullptr && game_->engine.isPlaying();
}

std::string WebSession::screenText() const {
    std::string text;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column)
            text += cp437::utf8(latest_.at(row, column).ch);
        text += '\n';
    }
    return text;
}

const float* WebSession::renderAudio(std::size_t frames) {
    return audio_.render(game_ ? &game_->engine : nullptr, frames);
}

}  // namespace lumavorn
