#pragma once
// What the PC keyboard handler makes of a key press: the character code, or
// for a key without one the extended code that a key poll reports after a
// byte 0. And the reverse for redirected input: a byte as a typed key.
#include <cstdint>
#include <optional>

#include "console/key_press.h"

namespace lumavorn {

struct KeyCode {
    bool extended = false;  // true: an extended code (byte 0 + code in a key poll)
    std::uint8_t code = 0;
    bool operator==(const KeyCode&) const = default;
};

// The code of a key press, or nothing for a key the console does not know.
std::optional<KeyCode> keyCode(const KeyPress& key);

// A byte of redirected input as the key that types it on a US keyboard.
KeyPress keyForByte(std::uint8_t byte);

}  // namespace lumavorn
