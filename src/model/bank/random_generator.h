#pragma once
// The 24-bit linear congruential generator behind the question draw. Its
// constants and its seeding from a double's bit pattern fix the order in
// which a given time of day deals the questions.
#include <cstdint>

namespace lumavorn {

class RandomGenerator {
  public:
    static constexpr std::uint32_t kStartState = 327680;    // 050000h
    static constexpr std::uint32_t kMultiplier = 16598013;  // FD43FDh
    static constexpr std::uint32_t kIncrement = 12820163;   // C39EC3h
    static constexpr std::uint32_t kStateMask = 0xFFFFFF;   // modulus 2^24

    RandomGenerator() = default;
    explicit RandomGenerator(std::uint32_t state) : state_(state & kStateMask) {}

    // Advances the state; returns it as a multiple of 2^-24 in [0, 1).
    float nextValue();
    // Mixes the upper half of x's IEEE-754 pattern into bits 8-23 of the state.
    void reseed(double x);

    std::uint32_t state() const { return state_; }

  private:
    std::uint32_t state_ = kStartState;
};

}  // namespace lumavorn
