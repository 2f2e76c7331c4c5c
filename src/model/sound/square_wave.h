#pragma once
// One period of a band-limited square wave for each step of a ladder of
// harmonic limits, so every frequency gets all the odd harmonics it can have
// below the Nyquist frequency and none above (no aliasing on high notes).
#include <cstdint>
#include <vector>

namespace lumavorn {

class SquareWaveTables {
  public:
    static constexpr int kPeriodBits = 11;
    static constexpr int kPeriod = 1 << kPeriodBits;  // samples per table

    explicit SquareWaveTables(std::uint32_t sampleRate);

    // kPeriod + 1 samples (the last repeats the first, for interpolation), or
    // nullptr when even the fundamental is not below the Nyquist frequency.
    const float* forFrequency(std::uint32_t hz) const;
    // The highest harmonic in the table forFrequency(hz) returns (0: none).
    int harmonicLimit(std::uint32_t hz) const;

  private:
    std::size_t ladderStep(std::uint32_t hz) const;  // index into limits_, or npos

    std::uint32_t nyquist_;
    std::vector<int> limits_;  // highest odd harmonic of each table, rising
    std::vector<float> samples_;
};

}  // namespace lumavorn
