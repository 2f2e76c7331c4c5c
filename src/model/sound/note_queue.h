#pragma once
// The 38-entry note queue between the game flow (the only producer) and the
// playback engine (the only consumer). Lock-free: each slot is one atomic
// word, so the engine never sees half an entry.
//
// Entries are numbered from 0 for the whole run. The producer owns the back
// (endIndex), the consumer owns the front. Emptying the queue is the
// producer's job too, so instead of touching the front it raises a discard
// mark: every entry numbered below the mark counts as gone, and the consumer
// catches up at its next look.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace lumavorn {

struct QueueEntry {
    std::uint16_t units = 0;      // duration in player units
    std::uint16_t frequency = 0;  // Hz; 0 is silence
    bool operator==(const QueueEntry&) const = default;
};

class NoteQueue {
  public:
    static constexpr std::size_t kCapacity = 38;

    struct Front {
        QueueEntry entry;
        std::uint64_t index = 0;
    };

    // ---- producer side (game flow) ----
    bool tryPush(QueueEntry entry);  // false when the queue is full
    void clear();                    // everything queued so far is discarded
    std::size_t size() const;
    bool full() const { return size() >= kCapacity; }
    bool empty() const { return size() == 0; }
    std::uint64_t endIndex() const { return tail_.load(); }

    // ---- consumer side (playback engine) ----
    // The oldest entry, left in place. The slot may be overwritten after a
    // clear, so check discardMark() after taking it (popFront does not).
    std::optional<Front> front();
    void popFront(std::uint64_t index);  // index as returned by front()

    // ---- either side ----
    // Number of the oldest entry still counted as queued.
    std::uint64_t startIndex() const;
    std::uint64_t discardMark() const { return discard_.load(); }

  private:
    static std::uint32_t pack(QueueEntry entry);
    static QueueEntry unpack(std::uint32_t word);

    std::array<std::atomic<std::uint32_t>, kCapacity> slots_{};
    std::atomic<std::uint64_t> head_{0};     // written by the consumer
    std::atomic<std::uint64_t> tail_{0};     // written by the producer
    std::atomic<std::uint64_t> discard_{0};  // written by the producer
};

}  // namespace lumavorn
