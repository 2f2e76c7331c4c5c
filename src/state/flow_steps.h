#pragma once
// Small steps shared by the screens of the game flow.
#include <string>

#include "console/text_console.h"

namespace lumavorn {

// Polls the keyboard until a key comes; each pass is a step of the flow, so
// hot keys act while the game waits.
inline std::string awaitKey(TextConsole& console) {
    for (;;) {
        std::string key = console.pollKey();
        if (!key.empty()) return key;
        console.waitForKeyboard();
    }
}

inline void writeEmptyLines(TextConsole& console, int count) {
    for (int i = 0; i < count; ++i) console.writeLine("");
}

}  // namespace lumavorn
