// The page's test hooks, linked only into the page's test build
// (scripts/build-web --test): the latest screen as the saved reference
// screens hold it, a fixed clock for the question draw, and the theme's first
// notes on an engine of their own for the sound's tests.
#include <emscripten/emscripten.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sound/music_player.h"
#include "sound/playback_engine.h"
#include "sound/tunes.h"
#include "support/reference_format.h"
#include "web/page_session.h"

namespace {

// The theme's first notes, queued on an engine of their own at the given
// rate, for an offline audio context to render through the page's sound node.
struct ThemeRig {
    struct NoWait final : lumavorn::MusicWaitHost {
        void waitPass(std::chrono::milliseconds) override {}
    };
    explicit ThemeRig(int rate) : engine(queue, static_cast<std::uint32_t>(rate)) {}
    lumavorn::NoteQueue queue;
    lumavorn::PlaybackEngine engine;
    NoWait host;
    lumavorn::MusicPlayer player{engine, host};
    lumavorn::AudioScratch audio;
};
std::unique_ptr<ThemeRig> themeRig;

// The first phrase up to (not including) its note number `notes` + 1.
std::string_view openingNotes(int notes) {
    const std::string_view phrase = lumavorn::tunes::themePhrases[0];
    std::size_t end = 0;
    for (int seen = 0; end < phrase.size(); ++end) {
        if (phrase[end] >= 'a' && phrase[end] <= 'g' && ++seen > notes) break;
    }
    return phrase.substr(0, end);
}

}  // namespace

extern "C" {

// The latest screen as the saved reference screens hold it: 25 rows of
// glyphs in UTF-8, then 25 rows of attribute bytes in hex.
EMSCRIPTEN_KEEPALIVE const char* lv_test_screen() {
    using namespace lumavorn::testing;
    static std::string text;
    text = formatReference(referenceOf(lumavorn::page::session()->latestScreen()));
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE void lv_test_clock(int hours, int minutes, int seconds, int hundredths) {
    const lumavorn::TimeOfDay fixed{hours, minutes, seconds, hundredths};
    lumavorn::page::setClock([fixed] { return fixed; });
}

EMSCRIPTEN_KEEPALIVE void lv_test_theme(int rate, int notes) {
    themeRig = std::make_unique<ThemeRig>(rate);
    themeRig->player.play(lumavorn::tunes::themePrelude);  // background: returns at once
    themeRig->player.play(openingNotes(notes));
}

EMSCRIPTEN_KEEPALIVE const float* lv_test_theme_audio(int frames) {
    return themeRig->audio.render(&themeRig->engine, static_cast<std::size_t>(frames));
}
}
