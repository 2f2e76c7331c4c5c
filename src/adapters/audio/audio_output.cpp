#include "audio/audio_output.h"

#include <SDL.h>

#include <string_view>

namespace lumavorn {

namespace {

constexpr Uint16 kBufferFrames = 512;  // about 11 ms

void fillBuffer(void* userdata, Uint8* stream, int bytes) {
    static_cast<PlaybackEngine*>(userdata)->render(reinterpret_cast<std::int16_t*>(stream),
                                                   static_cast<std::size_t>(bytes) / 2);
}

// Exactly what the engine renders; SDL converts where the device differs.
SDL_AudioSpec engineSpec(PlaybackEngine& engine) {
    SDL_AudioSpec spec{};
    spec.freq = static_cast<int>(PlaybackEngine::kSampleRate);
    spec.format = AUDIO_S16SYS;
    spec.channels = 1;
    spec.samples = kBufferFrames;
    spec.callback = fillBuffer;
    spec.userdata = &engine;
    return spec;
}

}  // namespace

AudioOutput::AudioOutput(PlaybackEngine& engine) : engine_(engine) {
    if (!openDevice()) silentSink_ = std::make_unique<SilentSink>(engine_);
}

AudioOutput::~AudioOutput() {
    silentSink_.reset();
    if (device_ != 0) {
        sdl_.closeAudioDevice(device_);
        sdl_.quitSubSystem(SDL_INIT_AUDIO);
    }
    quiet_.reset();
}

void AudioOutput::silence() {
    if (device_ != 0) sdl_.pauseAudioDevice(device_, 1);
}

bool AudioOutput::openDevice() {
    quiet_ = std::make_unique<StderrToNull>();
    if (!sdl_.load()) {
        quiet_.reset();
        return false;
    }
    sdl_.setHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl_.initSubSystem(SDL_INIT_AUDIO) != 0) {
        quiet_.reset();
        return false;
    }
    // SDL's dummy driver would swallow the samples at its own pace; the
    // silent sink does that job with the engine asleep while idle.
    const char* driver = sdl_.currentAudioDriver();
    if (driver != nullptr && std::string_view(driver) != "dummy") {
        const SDL_AudioSpec want = engineSpec(engine_);
        SDL_AudioSpec have{};
        device_ = sdl_.openAudioDevice(nullptr, 0, &want, &have, 0);
    }
    if (device_ == 0) {
        sdl_.quitSubSystem(SDL_INIT_AUDIO);
        quiet_.reset();
        return false;
    }
    sdl_.pauseAudioDevice(device_, 0);
    return true;
}

}  // namespace lumavorn
