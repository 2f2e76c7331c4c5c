/*
 * Checks the queue first on one thread for order, capacity and clearing, then with a producer and
 * a consumer running at once. Numbers are spread over both fields of an entry, so reading them
 * back shows whether an entry arrived intact and in its place.
 */
#include "sound/note_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace lumavorn {
namespace {

// The low 16 bits go into units and the high 16 into frequency: 70000 becomes units 4464 and
// frequency 1. A mix of two entries would decode to some other number.
QueueEntry numbered(std::uint32_t n) {
    return QueueEntry{static_cast<std::uint16_t>(n & 0xFFFF), static_cast<std::uint16_t>(n >> 16)};
}
std::uint32_t numberOf(QueueEntry e) {
    return (std::uint32_t{e.frequency} << 16) | e.units;
}

std::vector<std::uint32_t> drain(NoteQueue& queue) {
    std::vector<std::uint32_t> seen;
    while (auto front = queue.front()) {
        queue.popFront(front->index);
        seen.push_back(numberOf(front->entry));
    }
    return seen;
}

TEST(NoteQueue, HoldsThirtyEightEntriesFirstInFirstOut) {
    NoteQueue queue;
    for (std::uint32_t i = 0; i < 38; ++i) ASSERT_TRUE(queue.tryPush(numbered(i)));
    EXPECT_TRUE(queue.full());
    EXPECT_FALSE(queue.tryPush(numbered(99)));
    EXPECT_EQ(queue.size(), 38u);

    const auto front = queue.front();
    ASSERT_TRUE(front);
    queue.popFront(front->index);
    // Entry 38 lands in slot 38 % 38 = 0, the one just freed.
    EXPECT_TRUE(queue.tryPush(numbered(38)));  // the freed slot is reused

    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 1; i <= 38; ++i) expected.push_back(i);
    EXPECT_EQ(drain(queue), expected);
    EXPECT_TRUE(queue.empty());
}

TEST(NoteQueue, ClearDiscardsWithoutTheConsumer) {
    NoteQueue queue;
    for (std::uint32_t i = 0; i < 20; ++i) queue.tryPush(numbered(i));
    queue.clear();
    EXPECT_TRUE(queue.empty());
    // The producer may fill the whole queue again before the consumer looks.
    for (std::uint32_t i = 100; i < 138; ++i) ASSERT_TRUE(queue.tryPush(numbered(i)));
    EXPECT_FALSE(queue.tryPush(numbered(138)));
    std::vector<std::uint32_t> expected;
    for (std::uint32_t i = 100; i < 138; ++i) expected.push_back(i);
    EXPECT_EQ(drain(queue), expected);
}

// One producer, one consumer, with clears: every entry the consumer keeps
// (one not discarded by the time it checked) is whole and in order.
TEST(NoteQueue, ProducerAndConsumerOnTwoThreadsNeverSeeAHalfEntry) {
    NoteQueue queue;
    constexpr std::uint32_t kCount = 200000;
    std::atomic<bool> done{false};
    std::thread producer([&] {
        for (std::uint32_t i = 0; i < kCount; ++i) {
            while (!queue.tryPush(numbered(i))) std::this_thread::yield();
            // The last clear comes at 199399, so the final 600 entries cannot be discarded and
            // kept must end above 0.
            if (i % 997 == 996) queue.clear();
        }
        done.store(true);
    });
    std::uint64_t lastKept = 0;
    std::uint64_t kept = 0;
    bool ordered = true;
    bool whole = true;
    for (;;) {
        const auto front = queue.front();
        if (!front) {
            // Reading done first matters: once it is true no push can follow, so an empty queue is
            // final.
            if (done.load() && queue.empty()) break;
            std::this_thread::yield();
            continue;
        }
        queue.popFront(front->index);
        // The mark is read after the entry was taken, because a clear lets the producer overwrite
        // the slot during the read; such an entry may hold a later number and is not judged.
        if (queue.discardMark() > front->index) continue;
        whole = whole && numberOf(front->entry) == front->index;  // entry n sits at index n
        ordered = ordered && (kept == 0 || front->index > lastKept);
        lastKept = front->index;
        ++kept;
    }
    producer.join();
    EXPECT_TRUE(whole);
    EXPECT_TRUE(ordered);
    EXPECT_GT(kept, 0u);
}

}  // namespace
}  // namespace lumavorn
