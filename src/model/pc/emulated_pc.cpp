/*
 * Joins the game to a front end's ports through small adapters for the screen, the music waits,
 * the title frames and the sound start. The first three consult one closing flag: once close()
 * sets it, the screen adapter passes nothing on and the other two make the flow leave.
 */
#include "pc/emulated_pc.h"

#include "bank/quiz_identity.h"
#include "console/program_end.h"
#include "quiz/result_code.h"

namespace lumavorn {

// Members are built in declaration order, so game_, declared last, gets devices that already exist
// and is destroyed before them. Settings are read from settings_ because the parameter has been
// moved from.
EmulatedPc::EmulatedPc(PcPorts ports, PcSettings settings)
    : ports_(std::move(ports)),
      settings_(std::move(settings)),
      engine_(queue_, settings_.sampleRate),
      game_(GameDevices{monitor_, keyboard_, engine_, waits_, pacer_, ports_.timeOfDay,
                        settings_.bankFolder, ports_.today}) {
    if (ports_.sharesThread) keyboard_.setSleeper(ports_.sleep, ports_.steadyNow);
    // playbackStarted() calls the port unchecked, and calling an empty std::function throws, so
    // the listener is set only when there is one.
    if (ports_.soundStarted) engine_.setStartListener(&soundStart_);
    game_.console.setInteractive(settings_.interactive);
}

void EmulatedPc::close() {
    // The flag goes up before the input ends, so a flow woken by the ended input already finds the
    // screen muted.
    closing_ = true;
    keyboard_.streamEnded();
}

std::optional<std::string> EmulatedPc::resultEntry() const {
    if (!game_.result.scored) return std::nullopt;
    return resultFileEntry(game_.result, "", quizIdentity(settings_.bankFolder));
}

void EmulatedPc::leaveIfClosed() const {
    leaveIfClosing(closing_);
}

// A game being closed ends without a word: what it would show on its way out
// ("Input past end of file") is not shown.
void EmulatedPc::Monitor::present(const Screen& screen) {
    if (!pc_.closing()) pc_.ports_.screen.present(screen);
}

void EmulatedPc::Monitor::beforeClear(const Screen& screen) {
    if (!pc_.closing()) pc_.ports_.screen.beforeClear(screen);
}

void EmulatedPc::Monitor::bell() {
    if (pc_.closing()) return;
    pc_.ports_.screen.bell();
    if (!pc_.ports_.screenRings) pc_.game_.player.tone(kBeepHz, kBeepTicks);
}

void EmulatedPc::Waits::waitPass(std::chrono::milliseconds upTo) {
    pc_.leaveIfClosed();
    keyboard_.waitPass(upTo);
    // Catches a close that came during the wait; the check above keeps a closed game from starting
    // one.
    pc_.leaveIfClosed();
}

void EmulatedPc::Pacer::frameDone() {
    pc_.leaveIfClosed();
    if (!pc_.settings_.pacedTitle) return;
    const PcPorts::SteadyTime now = pc_.ports_.steadyNow();
    // With next_ at 100 ms, a frame done at 110 sleeps 7 ms to 117, keeping the schedule; one done
    // at 130 restarts it and sleeps to 147.
    if (next_ < now - kFramePeriod) next_ = now;  // fell behind: do not rush to catch up
    next_ += kFramePeriod;
    // Rounded up so that the sleep asked for never falls short of next_; the next frame counts
    // from next_, so the rounding does not add up.
    if (next_ > now) pc_.ports_.sleep(std::chrono::ceil<std::chrono::milliseconds>(next_ - now));
}

void EmulatedPc::SoundStart::playbackStarted() {
    pc_.ports_.soundStarted();
}

}  // namespace lumavorn
