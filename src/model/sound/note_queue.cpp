/*
 * Implements a single-producer, single-consumer ring addressed by ever-growing entry numbers, with
 * the slot being the number modulo the capacity. Pushing stores the slot and then advances the
 * tail; reading starts from the later of head and discard mark. No counter is written by both
 * sides.
 */
#include "sound/note_queue.h"

#include <algorithm>

namespace lumavorn {

std::uint32_t NoteQueue::pack(QueueEntry entry) {
    return (std::uint32_t{entry.units} << 16) | entry.frequency;
}

QueueEntry NoteQueue::unpack(std::uint32_t word) {
    return QueueEntry{static_cast<std::uint16_t>(word >> 16),
                      static_cast<std::uint16_t>(word & 0xFFFFu)};
}

std::uint64_t NoteQueue::startIndex() const {
    return std::max(head_.load(), discard_.load());
}

std::size_t NoteQueue::size() const {
    const std::uint64_t tail = tail_.load();
    // Seen from the other thread, the start can pass a tail read earlier; the minimum gives 0
    // instead of an unsigned wrap.
    return static_cast<std::size_t>(tail - std::min(tail, startIndex()));
}

bool NoteQueue::tryPush(QueueEntry entry) {
    const std::uint64_t tail = tail_.load();
    if (tail - startIndex() >= kCapacity) return false;
    slots_[tail % kCapacity].store(pack(entry));
    tail_.store(tail + 1);  // publishes the slot
    return true;
}

void NoteQueue::clear() {
    discard_.store(tail_.load());
}

std::optional<NoteQueue::Front> NoteQueue::front() {
    std::uint64_t head = head_.load();
    const std::uint64_t discard = discard_.load();
    if (discard > head) {
        head = discard;
        head_.store(head);
    }
    if (head == tail_.load()) return std::nullopt;
    return Front{unpack(slots_[head % kCapacity].load()), head};
}

void NoteQueue::popFront(std::uint64_t index) {
    // An index that is no longer the head is ignored.
    if (head_.load() == index) head_.store(index + 1);
}

}  // namespace lumavorn
