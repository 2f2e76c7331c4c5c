#pragma once
// The sound card: SDL audio, 48000 Hz mono signed 16-bit (SDL converts to
// whatever the device wants), its callback rendering the playback engine.
// Where no device opens (no sound card, a server, SDL_AUDIODRIVER=dummy) a
// silent sink keeps the music's timing instead. Construct it before the game
// flow runs and destroy it after; the engine must outlive it.
#include <cstdint>
#include <memory>

#include "audio/sdl_audio_library.h"
#include "audio/silent_sink.h"
#include "audio/stderr_to_null.h"
#include "sound/playback_engine.h"

namespace lumavorn {

class AudioOutput {
  public:
    explicit AudioOutput(PlaybackEngine& engine);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // True when a real (or SDL's disk) device plays the engine.
    bool usesDevice() const { return device_ != 0; }

    // Stops the device playing at once, from any thread, when the program
    // is about to end under a signal. The note queue is left alone: only
    // the game flow empties it.
    void silence();

  private:
    bool openDevice();

    PlaybackEngine& engine_;
    // Standard error stays on /dev/null while SDL is in use: the audio
    // libraries may write to it from their own threads at any time.
    std::unique_ptr<StderrToNull> quiet_;
    SdlAudioLibrary sdl_;
    std::uint32_t device_ = 0;
    std::unique_ptr<SilentSink> silentSink_;
};

}  // namespace lumavorn
