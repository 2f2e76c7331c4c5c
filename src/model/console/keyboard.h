#pragma once
// The keyboard side shared by the key detector (its own thread) and the game
// flow: the key buffer, the trap table with its pending and held marks, and
// the break note. The detector only ever sets marks and appends keys; trap
// actions run in the game flow, in runPendingTraps.
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>

#include "console/key_press.h"

namespace lumavorn {

struct Trap {
    std::uint8_t definedModifiers = 0;  // game traps 15..25 only
    std::uint8_t definedScanCode = 0;
    bool defined = false;
    bool enabled = false;
    bool pending = false;
    bool held = false;
    std::function<void()> action;
};

class Keyboard {
  public:
    using Action = std::function<void()>;
    static constexpr int kTrapSlots = 32;            // numbers 1..31 (26..29 unused)
    static constexpr std::size_t kTypeAhead = 4096;  // keys kept; more are dropped
    static constexpr std::size_t kStreamBacklog = 256;

    // ---- detector side (any thread) ----
    // A key pressed on the keyboard: fires a trap, notes the break, or is buffered.
    void keyPressed(const KeyPress& key);
    // One byte of redirected standard input, taken as a typed key (no trap
    // recognition). Blocks while kStreamBacklog keys are waiting.
    void streamByte(std::uint8_t byte);
    void streamEnded();
    // Reading it failed: the keys already read come first, then every take
    // finds Next::Failed.
    void streamFailed();
    // Keys typed on the keyboard are only watched for traps and the break
    // (standard input is redirected and supplies the ordinary keys).
    void setStreamInput(bool on);
    void wake();  // wake the flow without a key (resize, shutdown)
    // The program is ending: keys are no longer accepted and a blocked
    // streamByte returns (its byte is dropped). The flow's waits are unaffected.
    void shutDown();

    // ---- game-flow side ----
    void defineTrapKey(int number, std::string_view definition);
    void enableTrap(int number);
    void bindTrap(int number, Action action);
    // Runs the due trap actions in number order, then honours a noted break.
    void runPendingTraps();
    // Throws BreakRequested when the break has been noted.
    void honourBreak();
    bool breakNoted() const;

    enum class Next { Key, Empty, Ended, Failed };
    Next takeKey(KeyPress& key);
    void discardTypeAhead();
    // While off, every key press is buffered as it is (the report's key wait).
    void setTrapsActive(bool on);

    // A key is waiting, the input has ended, the break is noted or a trap
    // action is due: a key-wait loop has something to do without sleeping.
    bool hasNews() const;

    // A serial that changes with every event (key, trap, break, end, wake).
    std::uint64_t activity() const;
    // Returns when activity() differs from seen, or after the timeout.
    void waitForActivity(std::uint64_t seen, std::chrono::milliseconds timeout);
    // The same for a wait that only activity ends (a key wait): a flow on its
    // own thread looks again every pass; one with a sleeper sleeps until its
    // front end wakes it (kUntilWoken), so that front end does nothing meanwhile.
    void awaitActivity(std::uint64_t seen, std::chrono::milliseconds pass);

    // Where the flow cannot block on a condition (one thread, as in a browser,
    // where the keys arrive only while the flow has yielded): waits are handed
    // to sleep, which gives way for at most the time asked (kUntilWoken: no
    // limit), or less when its front end wakes it; the serial is checked after
    // each. The front end wakes it after every event it hands the keyboard. The
    // time left is read from now (the front end's steady clock). Set before the
    // game starts.
    using Sleeper = std::function<void(std::chrono::milliseconds)>;
    static constexpr std::chrono::milliseconds kUntilWoken{-1};
    using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;
    void setSleeper(Sleeper sleep, SteadyClock now = std::chrono::steady_clock::now) {
        sleeper_ = std::move(sleep);
        sleeperClock_ = std::move(now);
    }

  private:
    bool recognise(const KeyPress& key);  // true: withheld (trap or break)
    void signal();                        // bump the serial, wake waiters
    bool isDue(const Trap& trap) const;
    bool needsAttention() const;  // a trap is pending or the break is noted
    void runTrapIfDue(int number);
    void sleepUntilActivity(std::uint64_t seen, std::chrono::milliseconds timeout);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::condition_variable roomInBuffer_;
    std::array<Trap, kTrapSlots> traps_{};
    std::deque<KeyPress> buffer_;
    bool ended_ = false;
    bool failed_ = false;  // the redirected input ended by a read error
    bool streamInput_ = false;
    bool trapsActive_ = true;
    bool breakNoted_ = false;
    bool closed_ = false;   // shutDown was called
    bool running_ = false;  // inside runPendingTraps (game flow only)
    std::uint64_t serial_ = 0;
    Sleeper sleeper_;  // game flow only
    SteadyClock sleeperClock_;
    // Set by the detector with a pending mark or the break note, so that a step
    // boundary with nothing to do only tests this flag.
    std::atomic<bool> attention_{false};
};

}  // namespace lumavorn
