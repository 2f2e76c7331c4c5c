#pragma once
// awaitKey: the wait for any key that every screen of the flow ends with.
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

}  // namespace lumavorn
