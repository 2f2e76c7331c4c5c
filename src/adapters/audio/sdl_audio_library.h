#pragma once
// The few SDL audio functions the game uses, loaded when sound is first
// needed rather than at start-up: libSDL2 brings in dozens of shared
// libraries (X11, Wayland, PulseAudio...), and loading them at exec time
// delays the first frame of the title by several milliseconds.
#include <SDL.h>

namespace lumavorn {

struct SdlAudioLibrary {
    decltype(&SDL_SetHint) setHint = nullptr;
    decltype(&SDL_InitSubSystem) initSubSystem = nullptr;
    decltype(&SDL_QuitSubSystem) quitSubSystem = nullptr;
    decltype(&SDL_GetCurrentAudioDriver) currentAudioDriver = nullptr;
    decltype(&SDL_OpenAudioDevice) openAudioDevice = nullptr;
    decltype(&SDL_PauseAudioDevice) pauseAudioDevice = nullptr;
    decltype(&SDL_CloseAudioDevice) closeAudioDevice = nullptr;

    // Loads libSDL2 and looks the functions up; false when either fails
    // (the game then plays in silence, keeping the music's timing).
    bool load();
};

}  // namespace lumavorn
