#pragma once
// The player's settings, kept for the whole run and changed only by the
// commands of the music language.
#include <cstdint>

namespace lumavorn {

enum class Articulation : std::uint8_t { Normal, Staccato, Legato };
enum class PlayMode : std::uint8_t { Foreground, Background };

struct MusicSettings {
    int tempo = 120;        // quarter notes per minute, 32..255
    int octave = 4;         // 0..6
    int defaultLength = 4;  // 1..64
    Articulation articulation = Articulation::Normal;
    PlayMode playMode = PlayMode::Foreground;

    bool operator==(const MusicSettings&) const = default;
};

}  // namespace lumavorn
