#pragma once
// UTF-8 for the tests' side of the screen: what a terminal shows is compared
// as UTF-8 text.
#include <string>
#include <string_view>

#include "console/utf8.h"

namespace lumavorn::testing {

inline void appendUtf8(std::string& out, char32_t c) {
    utf8::append(out, c);
}

inline std::string toUtf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) appendUtf8(out, c);
    return out;
}

}  // namespace lumavorn::testing
