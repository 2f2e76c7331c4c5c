#pragma once
// Readable key presses in test failure messages (GoogleTest finds PrintTo).
#include <cstdio>
#include <ostream>

#include "console/key_press.h"

namespace lumavorn {

inline void PrintTo(const KeyPress& key, std::ostream* os) {
    char text[48];
    std::snprintf(text, sizeof text, "{scan %02Xh, char %d, mods %02Xh}", key.scanCode,
                  key.charCode, key.modifiers);
    *os << text;
}

}  // namespace lumavorn
