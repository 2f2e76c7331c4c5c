#pragma once
// Every benchmark prints its headline figures as tab-separated "@row" lines;
// scripts/bench gathers them into one table.
#include <cstdio>

namespace lumavorn::bench {

// ours and reference in the same unit; reference 0 when there is none.
inline void row(const char* what, double ours, double reference, const char* goal) {
    if (reference != 0)
        std::printf("@row\t%s\t%.3f\t%.3f\t%.2f\t%s\n", what, ours, reference, ours / reference,
                    goal);
    else
        std::printf("@row\t%s\t%.3f\t-\t-\t%s\n", what, ours, goal);
}

}  // namespace lumavorn::bench
