#pragma once
// Every benchmark prints its headline figures as tab-separated "@row" lines;
// scripts/bench gathers them into one table.
#include <cmath>
#include <cstdio>
#include <string>

namespace lumavorn::bench {

// Whole numbers (bytes, KiB, samples) without decimals, others to 3 places.
inline std::string figure(double value) {
    char text[32];
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// ours and reference in the same unit; reference 0 when there is none. The
// last column compares them as a ratio.
inline void row(const char* what, double ours, double reference, const char* goal) {
    if (reference != 0)
        std::printf("@row\t%s\t%s\t%s\t%.2f\t%s\n", what, figure(ours).c_str(),
                    figure(reference).c_str(), ours / reference, goal);
    else
        std::printf("@row\t%s\t%s\t-\t-\t%s\n", what, figure(ours).c_str(), goal);
}

// The same, compared as a difference (for goals such as "within 10 ms").
inline void differenceRow(const char* what, double ours, double reference, const char* goal) {
    std::printf("@row\t%s\t%s\t%s\t%+.3f\t%s\n", what, figure(ours).c_str(),
                figure(reference).c_str(), ours - reference, goal);
}

}  // namespace lumavorn::bench
