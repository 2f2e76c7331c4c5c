#include "bank/question_picker.h"

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "console/messages.h"
#include "console/program_end.h"
#include "console/rounding.h"

namespace lumavorn {
namespace {

// The table may take 64 KiB of 4-byte entries: indices 0 to 16383.
constexpr int kTableEntries = 16384;

constexpr float kNotAsked = -1;
constexpr float kAsked = 1;

}  // namespace

void seedFromClock(RandomGenerator& random, TimeOfDay time) {
    const int centiseconds =
        ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
    // Both operands are exact floats, so this one division rounds once, to
    // the nearest single-precision value.
    const float seconds = static_cast<float>(centiseconds) / 100.0f;
    random.reseed(static_cast<double>(seconds));
}

void initAskedFlags(GameState& state) {
    const int entries = wholeNumber(state.recordCount, site::PickerTableSize);
    if (entries < 0 || entries >= kTableEntries) {
        raiseFatal(messages::SubscriptOutOfRange, site::PickerTableSize);
    }
    state.askedFlags.assign(static_cast<std::size_t>(entries) + 1, 0.0f);
    // A float index, as the game counts: it stops at the last whole record.
    for (float i = 1; i <= state.recordCount; i = i + 1) {
        state.askedFlags[static_cast<std::size_t>(i)] = kNotAsked;
    }
}

bool isExhausted(const GameState& state) {
    return state.questionNumber > state.recordCount;
}

int candidateRecord(float u, float recordCount) {
    const float span = recordCount - 1;
    // Two floats: their product is exact in double precision.
    const double x = static_cast<double>(u) * static_cast<double>(span);
    return wholeNumber(x, site::PickerDraw) + 1;
}

int pickNext(GameState& state, RandomGenerator& random) {
    std::vector<float>& flags = state.askedFlags;
    assert(std::find(flags.begin(), flags.end(), kNotAsked) != flags.end());
    for (;;) {
        const int candidate = candidateRecord(random.nextValue(), state.recordCount);
        if (candidate < 0 || static_cast<std::size_t>(candidate) >= flags.size()) continue;
        float& flag = flags[static_cast<std::size_t>(candidate)];
        if (flag != kNotAsked) continue;
        flag = kAsked;
        state.currentRecord = static_cast<float>(candidate);
        return candidate;
    }
}

}  // namespace lumavorn
