#include "bank/random_generator.h"

#include <cstring>

namespace lumavorn {

float RandomGenerator::nextValue() {
    const std::uint64_t next = std::uint64_t{state_} * kMultiplier + kIncrement;
    state_ = static_cast<std::uint32_t>(next & kStateMask);
    // Exact: a 24-bit integer over a power of two fits a float's mantissa.
    return static_cast<float>(state_) / 16777216.0f;
}

void RandomGenerator::reseed(double x) {
    // The double's bits (memcpy rather than std::bit_cast, which the web
    // page's older standard library lacks; the machine code is the same).
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const auto high = static_cast<std::uint32_t>(bits >> 32);
    const std::uint32_t mixed = (high & 0xFFFF) ^ (high >> 16);
    state_ = (state_ & 0xFF) | (mixed << 8);
}

}  // namespace lumavorn
