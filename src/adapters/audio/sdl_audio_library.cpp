/*
 * Opens libSDL2 at run time and fills the function pointers by name.
 */
#include "audio/sdl_audio_library.h"

#include <dlfcn.h>

namespace lumavorn {
namespace {

// The pointer type is deduced from the member passed in, so each symbol is cast to the signature
// SDL's header declares.
template <typename Function>
bool lookUp(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(::dlsym(library, name));
    return function != nullptr;
}

}  // namespace

bool SdlAudioLibrary::load() {
    // Kept loaded for the rest of the run: SDL's own threads live in it.
    void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    // The chain stops at the first missing symbol and leaves later pointers null, so call none of
    // them after false.
    return lookUp(library, "SDL_SetHint", setHint) &&
           lookUp(library, "SDL_InitSubSystem", initSubSystem) &&
           lookUp(library, "SDL_QuitSubSystem", quitSubSystem) &&
           lookUp(library, "SDL_GetCurrentAudioDriver", currentAudioDriver) &&
           lookUp(library, "SDL_OpenAudioDevice", openAudioDevice) &&
           lookUp(library, "SDL_PauseAudioDevice", pauseAudioDevice) &&
           lookUp(library, "SDL_CloseAudioDevice", closeAudioDevice);
}

}  // namespace lumavorn
