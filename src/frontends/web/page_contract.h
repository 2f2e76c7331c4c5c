#pragma once
// What the page's script and its exports (web_main.cpp) agree on besides the
// exports themselves: the bits of lv_key's flags, the names of lv_play's
// answers and the room for a key's name. The build writes these tables into
// the script's modules/constants.js (page_constants.cpp), so the script holds
// no copy of its own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "game/run_game.h"

namespace lumavorn::page {

// The held keys and locks of a key event, as bits of lv_key's flags.
enum KeyFlag : std::uint32_t {
    kShift = 1,
    kCtrl = 2,
    kAlt = 4,
    kAltGr = 8,
    kCapsLock = 16,
    kNumLock = 32,
    kMeta = 64,
};

// The flags by the names the script uses.
inline constexpr std::array<std::pair<std::string_view, KeyFlag>, 7> kKeyFlagNames{{
    {"shift", kShift},
    {"ctrl", kCtrl},
    {"alt", kAlt},
    {"altGr", kAltGr},
    {"capsLock", kCapsLock},
    {"numLock", kNumLock},
    {"meta", kMeta},
}};

// What lv_key answers: the key is the browser's, the game's, or the game's
// with text the PC cannot type (the page rings the bell).
enum KeyAnswer : int {
    kKeyBrowsers = 0,
    kKeyTaken = 1,
    kKeyUntypable = 2,
};
inline constexpr std::array<std::pair<std::string_view, KeyAnswer>, 3> kKeyAnswerNames{{
    {"browsers", kKeyBrowsers},
    {"taken", kKeyTaken},
    {"untypable", kKeyUntypable},
}};

// lv_play answers a game's end as its kind's number; the script names it.
inline constexpr std::array<std::pair<GameEnd::Kind, std::string_view>, 4> kGameEndNames{{
    {GameEnd::Kind::Returned, "returned"},
    {GameEnd::Kind::InputExhausted, "closed"},
    {GameEnd::Kind::Fatal, "fatal"},
    {GameEnd::Kind::Break, "break"},
}};

// Each kind stands at its own number, so the script's list is indexed by it.
inline constexpr bool gameEndsInOrder() {
    for (std::size_t i = 0; i < kGameEndNames.size(); ++i) {
        if (static_cast<std::size_t>(kGameEndNames[i].first) != i) return false;
    }
    return true;
}
static_assert(gameEndsInOrder());

// Each of a key's two names (KeyboardEvent.code and .key) in lv_key_names'
// buffer, with its terminating NUL.
inline constexpr int kKeyNameBytes = 64;

// lv_result_from_code answers a refused code with its reason after this
// prefix; a result's text never starts with it.
inline constexpr std::string_view kResultRefused = "!";

}  // namespace lumavorn::page
