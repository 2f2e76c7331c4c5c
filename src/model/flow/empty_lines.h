#pragma once
// writeEmptyLines: the blank lines the screens of the flow space their text with.
#include "console/text_console.h"

namespace lumavorn {

inline void writeEmptyLines(TextConsole& console, int count) {
    for (int i = 0; i < count; ++i) console.writeLine("");
}

}  // namespace lumavorn
