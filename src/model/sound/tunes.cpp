/*
 * Plays each sound through the music player, sending a prelude string first where one is defined.
 */
#include "sound/tunes.h"

namespace lumavorn::tunes {

void playTheme(MusicPlayer& player, const std::function<bool()>& soundIsOn) {
    player.play(themePrelude);
    for (const std::string_view phrase : themePhrases) {
        // Phrases already handed over are not cut off and play to their end.
        if (!soundIsOn()) return;
        player.play(phrase);
    }
}

void playCoda(MusicPlayer& player) {
    player.play(codaPrelude);
    player.play(codaPhrase);
}

void playCorrectJingle(MusicPlayer& player, std::string_view jingle) {
    player.play(jingle);
}

void playWrongBuzz(MusicPlayer& player) {
    player.tone(kBuzzFrequency, kBuzzTicks);
}

}  // namespace lumavorn::tunes
