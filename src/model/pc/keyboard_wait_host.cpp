#include "pc/keyboard_wait_host.h"

namespace lumavorn {

void KeyboardWaitHost::waitPass(std::chrono::milliseconds upTo) {
    // Taken before the check, so a break noted in between still wakes us.
    const std::uint64_t seen = keyboard_.activity();
    keyboard_.honourBreak();
    keyboard_.waitForActivity(seen, upTo);
    keyboard_.honourBreak();
}

}  // namespace lumavorn
