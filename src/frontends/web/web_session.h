#pragma once
// The game in a browser page, on the page's one thread. The flow runs until it
// waits; then it gives way to the browser (the page's sleep), which delivers
// keys, draws the canvas and feeds the audio output meanwhile, and wakes the
// flow when a key has come. Everything here is called from the page's script
// through the exports in web_main.cpp.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/key_press.h"
#include "console/screen.h"
#include "flow/game_result.h"
#include "game/run_game.h"
#include "quiz/result_code.h"
#include "state/time_of_day.h"
#include "vga/picture_keeper.h"
#include "vga/raster.h"

namespace lumavorn {

class EmulatedPc;
class PlaybackEngine;

// Sound for the page's audio output: the engine's samples as floats (-1..1).
struct AudioScratch {
    std::vector<std::int16_t> samples;
    std::vector<float> floats;
    // Renders frames from engine (silence without one).
    const float* render(PlaybackEngine* engine, std::size_t frames);
};

class WebSession {
  public:
    using Sleep = std::function<void(std::chrono::milliseconds)>;

    // sleep gives way to the browser for at most the time asked (with no limit
    // for Keyboard::kUntilWoken, a key wait), or until the page wakes the
    // flow; presented tells the page a new screen is waiting to be drawn; the
    // audio output runs at sampleRate.
    WebSession(const GlyphFont& font, std::uint32_t sampleRate, Sleep sleep,
               std::function<void()> presented);
    ~WebSession();

    // Plays one whole game from the bank in bankFolder (returns when it has ended).
    GameEnd play(const std::filesystem::path& bankFolder, std::function<TimeOfDay()> timeOfDay);
    // Ends the game in progress quietly, at its next wait.
    void close();
    bool playing() const { return pc_ != nullptr; }

    // A key went down: handed to the keyboard of the game in progress.
    void keyPressed(const KeyPress& press);

    // Brings the picture up to the latest screen at the given time since the
    // page started; returns what was drawn (empty: nothing changed).
    PixelRect draw(std::chrono::milliseconds sinceStart);
    // When the picture next changes by itself (blinking), from that time;
    // nullopt when nothing on it blinks.
    std::optional<std::chrono::milliseconds> untilBlink(std::chrono::milliseconds sinceStart) const;
    // The picture as RGBA bytes, kImageWidth x kImageHeight.
    const std::uint8_t* rgba() const { return rgba_.data(); }
    std::uint8_t border() const { return picture_.screen().border; }

    // Renders frames of sound (mono floats, -1..1) for the audio output.
    const float* renderAudio(std::size_t frames);

    // Whether the game's music or bell is sounding or queued to sound.
    bool soundPlaying() const;
    // Called (on the page's thread) when the game starts a sound, so an audio
    // output that stops between sounds can start again in time.
    void setSoundStarted(std::function<void()> started) { soundStarted_ = std::move(started); }

    // The result of the game that ended last, as text and as code with the
    // player's name: empty when that game reached no final score (or none
    // has ended).
    std::string resultText(std::string_view name) const;
    std::string resultCode(std::string_view name) const;
    // A pasted code read against the bank played last: the result's text,
    // or why it is refused.
    CodeReading readCode(std::string_view code) const;
    // What the results are dated with (the local date unless set).
    void setToday(std::function<CalendarDate()> today) { today_ = std::move(today); }

    // The screen the game presented last (what tests compare).
    const Screen& latestScreen() const { return latest_; }
    // Its 25 rows as text, each byte as its glyph (UTF-8), rows ended by '\n'.
    std::string screenText() const;

  private:
    // The PC's screen port: keeps the latest screen for the page to draw.
    class PageScreen final : public ScreenSink {
      public:
        explicit PageScreen(WebSession& session) : session_(session) {}
        void present(const Screen& screen) override {
            session_.latest_ = screen;
            session_.presented_();
        }

      private:
        WebSession& session_;
    };

    const GlyphFont& font_;
    const std::uint32_t sampleRate_;
    Sleep sleep_;
    std::function<void()> presented_;
    std::function<void()> soundStarted_;
    PageScreen screen_{*this};
    std::unique_ptr<EmulatedPc> pc_;  // the game in progress
    std::function<CalendarDate()> today_;
    std::filesystem::path bankFolder_;  // of the game in progress, or the last one
    GameResult lastResult_;             // of the game that ended last
    std::uint64_t lastQuiz_ = 0;        // its bank's identity

    Screen latest_{};
    PictureKeeper picture_{font_};
    std::vector<std::uint8_t> rgba_;
    AudioScratch audio_;
};

}  // namespace lumavorn
