// What the page's script calls: one session for the page's life, the game
// started and ended, keys, the picture and the sound. Only this file (and a
// test build's hooks, tests/web/page_test_hooks.cpp) knows emscripten.
#include <emscripten/em_js.h>
#include <emscripten/emscripten.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "keymap/browser_keys.h"
#include "platform/local_time.h"
#include "vga/raster.h"
#include "web/page_contract.h"
#include "web/page_session.h"
#include "web/vga_font.h"
#include "web/web_session.h"

using lumavorn::WebSession;
using std::chrono::milliseconds;

// Gives way to the browser until the time is up (never, for a negative
// time: a key wait) or the page wakes the flow (Module.lvWake, called after
// each key). The flow resumes from here.
// (Plain functions and == only: the C preprocessor splits => and ===.)
EM_ASYNC_JS(void, pageSleep, (int ms), {
    await new Promise(function(resolve) {
        var timer = 0;
        function done() {
            clearTimeout(timer);
            if (Module.lvWake == done) Module.lvWake = null;
            resolve();
        }
        if (ms >= 0) timer = setTimeout(done, ms);
        Module.lvWake = done;
    });
});

// A new screen waits to be drawn: the page draws it at its next frame.
EM_JS(void, pageScreenChanged, (), {
    if (Module.lvScreenChanged) Module.lvScreenChanged();
});

// The game started a sound: the page starts its audio output if it has stopped.
EM_JS(void, pageSoundStarted, (), {
    if (Module.lvSoundStarted) Module.lvSoundStarted();
});

namespace {

// The page has one session; the exports below reach it here.
std::unique_ptr<WebSession> session;
std::function<lumavorn::TimeOfDay()> gameClock = lumavorn::readLocalTimeOfDay;
int drawnRect[4];
char keyNames[2 * lumavorn::page::kKeyNameBytes];

lumavorn::HeldKeys heldFrom(int flags) {
    using namespace lumavorn::page;
    constexpr lumavorn::HeldKeyMasks kPageMasks{kShift,    kCtrl,    kAlt, kAltGr,
                                                kCapsLock, kNumLock, kMeta};
    return lumavorn::heldKeysFrom(static_cast<std::uint32_t>(flags), kPageMasks);
}

}  // namespace

namespace lumavorn::page {

WebSession* session() {
    return ::session.get();
}

void setClock(std::function<TimeOfDay()> clock) {
    gameClock = std::move(clock);
}

}  // namespace lumavorn::page

extern "C" {

// Once, when the page has its audio context: the output's sample rate.
EMSCRIPTEN_KEEPALIVE void lv_start(int sampleRate) {
    session = std::make_unique<WebSession>(
        lumavorn::kVgaFont, static_cast<std::uint32_t>(sampleRate),
        [](milliseconds ms) { pageSleep(static_cast<int>(ms.count())); },
        [] { pageScreenChanged(); });
    session->setSoundStarted([] { pageSoundStarted(); });
}

// Plays a whole game (the page awaits it); returns how it ended, the
// number of its kind (named for the script by page_contract.h).
EMSCRIPTEN_KEEPALIVE int lv_play(const char* bankFolder) {
    return static_cast<int>(session->play(bankFolder, [] { return gameClock(); }).kind);
}

// Ends the game in progress quietly (another bank was chosen).
EMSCRIPTEN_KEEPALIVE void lv_close() {
    session->close();
}

EMSCRIPTEN_KEEPALIVE int lv_playing() {
    return session->playing() ? 1 : 0;
}

// Where the page writes a key's two names (KeyboardEvent.code and .key,
// each NUL-terminated, at most kKeyNameBytes) before calling lv_key.
EMSCRIPTEN_KEEPALIVE char* lv_key_names() {
    return keyNames;
}

// A key went down. Answers kKeyTaken when the game takes it (the page keeps
// it from the browser); a key the browser keeps (reload, new tab, developer
// tools) is the browser's alone and never reaches the game (kKeyBrowsers).
// Text the PC cannot type is answered kKeyUntypable, for the bell.
EMSCRIPTEN_KEEPALIVE int lv_key(const char* code, const char* key, int flags) {
    namespace page = lumavorn::page;
    const lumavorn::HeldKeys held = heldFrom(flags);
    const bool untypable = lumavorn::browserTextUntypable(key, held);
    if (lumavorn::browserKeepsKey(code, key, held)) {
        return untypable ? page::kKeyUntypable : page::kKeyBrowsers;
    }
    if (auto press = lumavorn::browserKeyPress(code, key, held)) session->keyPressed(*press);
    return untypable ? page::kKeyUntypable : page::kKeyTaken;
}

// Draws what changed; returns {x, y, width, height} of the pixels drawn.
EMSCRIPTEN_KEEPALIVE const int* lv_draw(double sinceStartMs) {
    const auto drawn = session->draw(milliseconds(static_cast<long long>(sinceStartMs)));
    drawnRect[0] = drawn.x;
    drawnRect[1] = drawn.y;
    drawnRect[2] = drawn.width;
    drawnRect[3] = drawn.height;
    return drawnRect;
}

EMSCRIPTEN_KEEPALIVE const std::uint8_t* lv_pixels() {
    return session->rgba();
}

// Milliseconds until the picture changes by itself, or -1.
EMSCRIPTEN_KEEPALIVE int lv_until_blink(double sinceStartMs) {
    const auto wait = session->untilBlink(milliseconds(static_cast<long long>(sinceStartMs)));
    return wait ? static_cast<int>(wait->count()) : -1;
}

// The start of the blink cycle under way then, when blinking text and the
// cursor are both shown: where the page lets a picture at rest stand still.
EMSCRIPTEN_KEEPALIVE double lv_shown_phase(double sinceStartMs) {
    const auto since = milliseconds(static_cast<long long>(sinceStartMs));
    return static_cast<double>(lumavorn::shownPhaseStart(since).count());
}

EMSCRIPTEN_KEEPALIVE const float* lv_audio(int frames) {
    return session->renderAudio(static_cast<std::size_t>(frames));
}

// Whether a sound is playing or queued (the page stops its output otherwise).
EMSCRIPTEN_KEEPALIVE int lv_sound_playing() {
    return session->soundPlaying() ? 1 : 0;
}

// Where the latest screen shows its cursor, (row - 1) * 80 + column - 1, or
// -1 while it is hidden: the page keeps that cell in view on a small screen.
EMSCRIPTEN_KEEPALIVE int lv_cursor() {
    const lumavorn::Screen& screen = session->latestScreen();
    if (screen.cursorShape == lumavorn::CursorShape::Hidden) return -1;
    const lumavorn::CellPlace at = lumavorn::shownCursorPlace(screen);
    return (at.row - 1) * lumavorn::kColumns + at.column - 1;
}

// The latest screen's 25 rows as text (UTF-8), for the page's text mirror.
EMSCRIPTEN_KEEPALIVE const char* lv_screen_text() {
    static std::string text;
    text = session->screenText();
    return text.c_str();
}

// Room for a text the page hands an export (a player's name, a pasted code),
// at least bytes long: the page writes it there, NUL-terminated.
EMSCRIPTEN_KEEPALIVE char* lv_text_room(int bytes) {
    static std::string room;
    room.assign(static_cast<std::size_t>(std::max(bytes, 1)), '\0');
    return room.data();
}

// The result of the game that ended last, with the player's name (UTF-8):
// its plain text, or its code; empty when that game reached no final score.
EMSCRIPTEN_KEEPALIVE const char* lv_result_text(const char* name) {
    static std::string text;
    text = session->resultText(name);
    return text.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* lv_result_code(const char* name) {
    static std::string code;
    code = session->resultCode(name);
    return code.c_str();
}

// A pasted code read against the bank played: the result's plain text, or
// kResultRefused followed by why it is refused.
EMSCRIPTEN_KEEPALIVE const char* lv_result_from_code(const char* code) {
    static std::string answer;
    lumavorn::CodeReading reading = session->readCode(code);
    answer = reading.refusal.empty()
                 ? std::move(reading.text)
                 : std::string(lumavorn::page::kResultRefused) + reading.refusal;
    return answer.c_str();
}
}
