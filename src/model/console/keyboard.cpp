/*
 * Sorts incoming key presses into trap marks, a break note and buffered keys, and hands them to
 * the game flow at moments it chooses. keyPressed and streamByte feed one state under one mutex;
 * runPendingTraps turns marks into action calls at a step boundary, and takeKey empties the
 * buffer. Accepted events move a serial number and wake the waiters. A waiting loop has to read
 * activity() first, then look for work, then wait on the value it read, or an event between the
 * look and the wait goes unnoticed.
 */
#include "console/keyboard.h"

#include <utility>

#include "console/failure_sites.h"
#include "console/key_codes.h"
#include "console/messages.h"
#include "console/program_end.h"

namespace lumavorn {
namespace {

constexpr int kFirstGameTrap = 15;
constexpr int kLastGameTrap = 25;
constexpr std::uint8_t kNeverCompared = 0x10;  // Scroll Lock

// A trap number the table has: 1..25, 30 and 31.
bool isTrapNumber(int number) {
    return (number >= 1 && number <= kLastGameTrap) || number == 30 || number == 31;
}

// Stored definitions and pressed keys both pass through here, so they can be compared bit for bit:
// right Shift alone, 0x01, becomes 0x03, and 0x14 becomes 0x04.
std::uint8_t normalisedModifiers(std::uint8_t modifiers) {
    if (modifiers & mods::Shift) modifiers |= mods::Shift;
    return static_cast<std::uint8_t>(modifiers & ~kNeverCompared);
}

// The built-in trap a key fires whatever the modifiers, or 0.
int builtInTrap(const KeyPress& key) {
    const bool extended = (key.modifiers & mods::Extended) != 0;
    if (!extended && key.scanCode >= scan::F1 && key.scanCode <= scan::F10) {
        return key.scanCode - scan::F1 + 1;
    }
    // Tested ahead of the extended check, so these two fire with or without the prefix, unlike F1
    // to F10 and the cursor keys.
    if (key.scanCode == scan::F11) return 30;
    if (key.scanCode == scan::F12) return 31;
    if (extended) return 0;
    switch (key.scanCode) {
        case scan::Up:
            return 11;
        case scan::Left:
            return 12;
        case scan::Right:
            return 13;
        case scan::Down:
            return 14;
        default:
            return 0;
    }
}

bool isBreakKey(const KeyPress& key) {
    return key.scanCode == scan::ScrollLockBreak && (key.modifiers & mods::Ctrl) &&
           !(key.modifiers & mods::Alt);
}

}  // namespace

// ---- detector side ----

void Keyboard::keyPressed(const KeyPress& key) {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    if (trapsActive_ && recognise(key)) {
        signal();
        return;
    }
    // With redirected input the keyboard only supplies traps and the break.
    if (streamInput_ && trapsActive_) return;
    // A full buffer drops the new key and keeps the older ones; the caller is not made to wait,
    // unlike in streamByte.
    if (buffer_.size() >= kTypeAhead) return;
    buffer_.push_back(key);
    signal();
}

// The caller holds the mutex. A built-in key whose trap is not enabled still goes on to the
// defined game traps, where the lowest matching number wins.
bool Keyboard::recognise(const KeyPress& key) {
    Trap* fired = nullptr;
    if (const int number = builtInTrap(key); number != 0 && traps_[number].enabled) {
        fired = &traps_[number];
    } else {
        const std::uint8_t modifiers = normalisedModifiers(key.modifiers);
        for (int n = kFirstGameTrap; n <= kLastGameTrap && !fired; ++n) {
            const Trap& trap = traps_[n];
            if (trap.defined && trap.enabled && trap.definedModifiers == modifiers &&
                trap.definedScanCode == key.scanCode) {
                fired = &traps_[n];
            }
        }
    }
    if (fired) {
        // Presses are not counted; one made while the action runs is kept.
        fired->pending = true;
    } else if (isBreakKey(key)) {
        breakNoted_ = true;
    } else {
        return false;
    }
    attention_.store(true);
    return true;
}

void Keyboard::streamByte(std::uint8_t byte) {
    std::unique_lock lock(mutex_);
    // The wait releases the mutex, so takeKey can make room; the test of closed_ lets shutDown end
    // it when no more keys are taken.
    roomInBuffer_.wait(lock, [this] { return closed_ || buffer_.size() < kStreamBacklog; });
    if (closed_) return;
    buffer_.push_back(keyForByte(byte));
    signal();
}

void Keyboard::streamEnded() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    signal();
}

void Keyboard::streamFailed() {
    std::lock_guard lock(mutex_);
    ended_ = true;
    failed_ = true;
    signal();
}

void Keyboard::setStreamInput(bool on) {
    std::lock_guard lock(mutex_);
    streamInput_ = on;
}

void Keyboard::wake() {
    std::lock_guard lock(mutex_);
    signal();
}

void Keyboard::shutDown() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    roomInBuffer_.notify_all();
    signal();
}

// Call with the mutex held: waiters test the serial under the same mutex, so a change cannot slip
// in between their test and their sleep.
void Keyboard::signal() {
    ++serial_;
    changed_.notify_all();
}

// ---- game-flow side: the trap table ----

void Keyboard::defineTrapKey(int number, std::string_view definition) {
    using messages::IllegalFunctionCall;
    if (number < kFirstGameTrap || number > kLastGameTrap) {
        raiseFatal(IllegalFunctionCall, site::TrapDefineNumber);
    }
    if (definition.size() != 2) {
        raiseFatal(IllegalFunctionCall, site::TrapDefineLength);
    }
    std::lock_guard lock(mutex_);
    Trap& trap = traps_[number];
    trap.definedModifiers = normalisedModifiers(static_cast<std::uint8_t>(definition[0]));
    trap.definedScanCode = static_cast<std::uint8_t>(definition[1]);
    trap.defined = true;
}

void Keyboard::enableTrap(int number) {
    if (!isTrapNumber(number)) {
        raiseFatal(messages::IllegalFunctionCall, site::TrapEnableNumber);
    }
    std::lock_guard lock(mutex_);
    traps_[number].enabled = true;
}

void Keyboard::bindTrap(int number, Action action) {
    if (!isTrapNumber(number)) {
        raiseFatal(messages::IllegalFunctionCall, site::TrapBindNumber);
    }
    std::lock_guard lock(mutex_);
    traps_[number].action = std::move(action);
    // A press made before the binding becomes due at the next boundary.
    if (traps_[number].pending) attention_.store(true);
}

bool Keyboard::isDue(const Trap& trap) const {
    return trap.pending && trap.enabled && !trap.held && trap.action;
}

// The caller holds the mutex. A pending trap counts even if it is not due, such as one with no
// action yet, so later boundaries keep looking at it.
bool Keyboard::needsAttention() const {
    if (breakNoted_) return true;
    for (const Trap& trap : traps_) {
        if (trap.pending) return true;
    }
    return false;
}

void Keyboard::runPendingTraps() {
    // An action that calls a console operation reaches a boundary of its own:
    // the nested call must not run anything.
    if (running_ || !attention_.load()) return;
    running_ = true;
    // Resets the flag on a throw too: an action or honourBreak may leave by exception, and a flag
    // left set would stop later boundaries.
    struct Leave {
        bool& running;
        ~Leave() { running = false; }
    } leave{running_};
    for (int number = 1; number < kTrapSlots; ++number) runTrapIfDue(number);
    {
        std::lock_guard lock(mutex_);
        // Worked out under the mutex that recognise runs under when it sets the flag, so a mark
        // made at this moment is not wiped. When an action throws, this step is skipped and the
        // flag stays set for the traps not yet reached.
        attention_.store(needsAttention());
    }
    honourBreak();
}

void Keyboard::runTrapIfDue(int number) {
    Action action;
    {
        std::lock_guard lock(mutex_);
        Trap& trap = traps_[number];
        if (!isDue(trap)) return;
        // Cleared before the action starts, so a press during it sets a new mark for a later
        // boundary.
        trap.pending = false;
        trap.held = true;
        // A copy, because the action runs unlocked and may bind its own trap anew.
        action = trap.action;
    }
    // Released however the action ends, so the trap is never stuck held.
    struct Unhold {
        Keyboard& keyboard;
        int number;
        ~Unhold() {
            std::lock_guard lock(keyboard.mutex_);
            keyboard.traps_[number].held = false;
        }
    } unhold{*this, number};
    action();  // never under the mutex: the detector must not wait for it
}

void Keyboard::honourBreak() {
    {
        std::lock_guard lock(mutex_);
        if (!breakNoted_) return;
        breakNoted_ = false;  // taken: the report's own waits must not break again
    }
    throw BreakRequested{};
}

bool Keyboard::breakNoted() const {
    std::lock_guard lock(mutex_);
    return breakNoted_;
}

// ---- game-flow side: the key buffer ----

Keyboard::Next Keyboard::takeKey(KeyPress& key) {
    std::lock_guard lock(mutex_);
    if (buffer_.empty()) {
        // The end is told only once the buffer is empty, so keys read before it are still
        // delivered.
        if (!ended_) return Next::Empty;
        return failed_ ? Next::Failed : Next::Ended;
    }
    key = buffer_.front();
    buffer_.pop_front();
    roomInBuffer_.notify_all();
    return Next::Key;
}

void Keyboard::discardTypeAhead() {
    std::lock_guard lock(mutex_);
    buffer_.clear();
    roomInBuffer_.notify_all();
}

void Keyboard::setTrapsActive(bool on) {
    std::lock_guard lock(mutex_);
    trapsActive_ = on;
}

bool Keyboard::hasNews() const {
    std::lock_guard lock(mutex_);
    if (!buffer_.empty() || ended_ || breakNoted_) return true;
    for (const Trap& trap : traps_) {
        // Asks for a due trap, not just a pending one: a mark without an action would otherwise
        // keep a key-wait loop from sleeping.
        if (isDue(trap)) return true;
    }
    return false;
}

std::uint64_t Keyboard::activity() const {
    std::lock_guard lock(mutex_);
    return serial_;
}

void Keyboard::waitForActivity(std::uint64_t seen, std::chrono::milliseconds timeout) {
    if (sleeper_) {
        sleepUntilActivity(seen, timeout);
        return;
    }
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return serial_ != seen; });
}

void Keyboard::awaitActivity(std::uint64_t seen, std::chrono::milliseconds pass) {
    if (!sleeper_) {
        waitForActivity(seen, pass);
    } else if (activity() == seen) {
        sleeper_(kUntilWoken);  // the caller looks again and waits again if need be
    }
}

void Keyboard::sleepUntilActivity(std::uint64_t seen, std::chrono::milliseconds timeout) {
    // One fixed deadline covers the whole wait, however often the sleeper returns early.
    const auto deadline = sleeperClock_() + timeout;
    while (activity() == seen) {
        // Rounded up: 0.4 ms left asks for 1 ms, where rounding down would give 0 and end the wait
        // too soon.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - sleeperClock_());
        if (left <= std::chrono::milliseconds::zero()) return;
        sleeper_(left);  // never with the lock held: the keys come in meanwhile
    }
}

}  // namespace lumavorn
