#pragma once
// The game's sounds: the theme on the credits screen, the coda before the
// final prompt, the jingle after a correct answer and the buzz after a wrong
// one. The caller tests the sound flag; the theme also stops at the next
// phrase once the flag goes off.
#include <array>
#include <functional>
#include <string_view>

#include "sound/music_player.h"

namespace lumavorn::tunes {

inline constexpr std::string_view themePrelude = "t160 o2 mb";
inline constexpr std::string_view codaPrelude = "o3 t160 mf";
inline constexpr std::string_view correctJingle = "t160 mb o4 l8a f d f a ff";

// Played one per call, each from the settings the one before left behind:
// phrases 1, 2 and 8 have no octave command before their first note.
inline constexpr std::array<std::string_view, 8> themePhrases = {
    "d4.. a8    >d4.. c8    <a8 f8 g8 a4.    a2..    d8 e8 f8 g8    a4.. g8    f8 e4.    d2.. p8",
    "d4.. a8    >d4.. e8    f8 e8 d8 c4.    <a2..    a8 b-8 >c8 d8    e4.. f8   e8 c4.   d2.. p8",
    "o2    g8 a8    >f4........    <g8 a8    >e4......   <f8 g8   >d4.......   <a2.",
    "o3   d4. c8   d4. e8  f4. e8  d4.  <a2..",
    "o3     f4.. e8    d8 c8 <b-8 a8    >c4.. <a8    g8    a2..",
    "o3 f4. e8   f4. g8   a4. g8  <a4.  >d2.. p8",
    "o2    d4.. f8    a8 >d8 c8 <a8    f8 g4..   a2..   b-8 >c8 d8   e4. f4.   e4. c4.",
    "d2 c8 d8   ms f8 e8 p8 d8..  ms a4 p8.  <a8 f8 e8 d8",
};
inline constexpr std::string_view codaPhrase = themePhrases[7];

inline constexpr int kBuzzFrequency = 43;
inline constexpr double kBuzzTicks = 10;

// soundIsOn is asked before each phrase; the theme returns as soon as it is false.
void playTheme(MusicPlayer& player, const std::function<bool()>& soundIsOn);
void playCoda(MusicPlayer& player);
void playCorrectJingle(MusicPlayer& player, std::string_view jingle);
void playWrongBuzz(MusicPlayer& player);

}  // namespace lumavorn::tunes
