#include "sound/music_player.h"

#include <cmath>

#include "console/failure_sites.h"
#include "console/messages.h"
#include "console/program_end.h"
#include "sound/mml_parser.h"

namespace lumavorn {

namespace {

constexpr double kUnitsPerTick = 22;
constexpr double kMaxTicks = 65535;
constexpr double kMaxUnits = 65535;
constexpr int kLowestTone = 37;
constexpr int kHighestTone = 32767;

// The parser numbers its faults as the failure-site table numbers the
// music player's sites.
static_assert(static_cast<std::uint16_t>(MusicFault::UnknownCommand) ==
              site::MusicUnknownCommand.site);
static_assert(static_cast<std::uint16_t>(MusicFault::ToneFrequency) ==
              site::MusicToneFrequency.site);

[[noreturn]] void fail(MusicFault fault) {
    raiseFatal(messages::IllegalFunctionCall, FailureModule::Music,
               static_cast<std::uint16_t>(fault));
}

}  // namespace

void MusicPlayer::play(std::string_view mml) {
    MmlReader reader(mml, settings_);
    bool queuedAny = false;
    bool started = false;
    for (auto step = reader.next(); step.kind != MmlReader::Kind::End; step = reader.next()) {
        if (step.kind == MmlReader::Kind::Fault) fail(step.fault);
        queue(step.entry, started, queuedAny);
        queuedAny = true;
    }
    // Starting again at the end is harmless on a playing engine and keeps
    // entries from being stranded should the queue have run dry meanwhile.
    if (queuedAny) engine_.start();
    if (settings_.playMode == PlayMode::Foreground) waitUntilSilent();
}

// Appends one entry; the first time the queue is found full during a call
// that has already queued something, playback starts.
void MusicPlayer::queue(QueueEntry entry, bool& started, bool queuedBefore) {
    if (engine_.queue().full()) {
        if (queuedBefore && !started) {
            engine_.start();
            started = true;
        }
        waitUntilRoom();
    }
    engine_.queue().tryPush(entry);
}

void MusicPlayer::tone(int frequency, double ticks) {
    if (!(ticks >= 0)) fail(MusicFault::ToneTicks);
    if (ticks == 0) {
        engine_.stop();
        return;
    }
    if (std::nearbyint(ticks) > kMaxTicks) fail(MusicFault::ToneTicks);
    const double units = std::min(std::nearbyint(ticks * kUnitsPerTick), kMaxUnits);
    if (units == 0) return;
    if (settings_.playMode == PlayMode::Foreground) waitUntilSilent();
    if (frequency != 0 && (frequency < kLowestTone || frequency > kHighestTone)) {
        fail(MusicFault::ToneFrequency);
    }
    if (engine_.queue().full()) waitUntilRoom();
    engine_.queue().tryPush(
        QueueEntry{static_cast<std::uint16_t>(units), static_cast<std::uint16_t>(frequency)});
    engine_.start();
}

void MusicPlayer::waitUntilRoom() {
    while (engine_.queue().full()) host_.waitPass(engine_.timeUntilProgress());
}

void MusicPlayer::waitUntilSilent() {
    while (engine_.isPlaying()) host_.waitPass(engine_.timeUntilProgress());
}

}  // namespace lumavorn
