#pragma once
// A failed expectation in a fuzz target: say which, then abort so that
// libFuzzer keeps the input that caused it.
#include <cstdio>
#include <cstdlib>

namespace lumavorn::fuzzing {

inline void check(bool ok, const char* what, const char* file, int line) {
    if (ok) return;
    std::fprintf(stderr, "%s:%d: expected %s\n", file, line, what);
    std::abort();
}

}  // namespace lumavorn::fuzzing

#define FUZZ_CHECK(condition) \
    ::lumavorn::fuzzing::check((condition), #condition, __FILE__, __LINE__)
