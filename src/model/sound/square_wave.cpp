#include "sound/square_wave.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumavorn {

namespace {

constexpr std::uint32_t kLowestFrequency = 37;  // the lowest tone the player accepts
constexpr double kLadderRatio = 1.12;           // tables about a sixth of an octave apart
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

int largestOddBelow(std::uint32_t nyquist, std::uint32_t hz) {
    // Largest odd k with k * hz < nyquist.
    const auto k = static_cast<int>((nyquist - 1) / hz);
    return k % 2 == 0 ? k - 1 : k;
}

std::vector<int> harmonicLadder(int top) {
    std::vector<int> limits;
    for (int k = 1; k < top;) {
        limits.push_back(k);
        const int stretched = static_cast<int>(k * kLadderRatio) | 1;
        k = std::max(k + 2, stretched);
    }
    limits.push_back(top);
    return limits;
}

}  // namespace

SquareWaveTables::SquareWaveTables(std::uint32_t sampleRate)
    : nyquist_(sampleRate / 2),
      limits_(
          harmonicLadder(std::min(largestOddBelow(nyquist_, kLowestFrequency), kPeriod / 2 - 1))) {
    std::vector<double> sine(kPeriod);
    for (int n = 0; n < kPeriod; ++n) sine[n] = std::sin(2 * std::numbers::pi * n / kPeriod);
    // Fourier series of a square wave, (4/pi) * sum of sin(k x) / k over odd k,
    // built up one rung of the ladder at a time.
    std::vector<double> sum(kPeriod, 0.0);
    samples_.reserve(limits_.size() * (kPeriod + 1));
    int k = 1;
    for (const int limit : limits_) {
        for (; k <= limit; k += 2) {
            for (int n = 0; n < kPeriod; ++n) sum[n] += sine[(k * n) % kPeriod] / k;
        }
        for (int n = 0; n <= kPeriod; ++n) {
            samples_.push_back(static_cast<float>(4 / std::numbers::pi * sum[n % kPeriod]));
        }
    }
}

std::size_t SquareWaveTables::ladderStep(std::uint32_t hz) const {
    if (hz == 0 || hz >= nyquist_) return kNone;
    const int allowed = largestOddBelow(nyquist_, hz);
    std::size_t step = 0;
    while (step + 1 < limits_.size() && limits_[step + 1] <= allowed) ++step;
    return step;
}

const float* SquareWaveTables::forFrequency(std::uint32_t hz) const {
    const std::size_t step = ladderStep(hz);
    return step == kNone ? nullptr : samples_.data() + step * (kPeriod + 1);
}

int SquareWaveTables::harmonicLimit(std::uint32_t hz) const {
    const std::size_t step = ladderStep(hz);
    return step == kNone ? 0 : limits_[step];
}

}  // namespace lumavorn
