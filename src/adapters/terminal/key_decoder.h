#pragma once
// Turns the bytes a terminal sends into PC key presses and terminal replies.
// No I/O and no clock: the caller feeds bytes as they arrive and, when no
// byte has followed a pending ESC for a while, calls flushPending. The bytes
// name a key (by its USB usage) and the modifiers and locks held; the PC key
// table the window and the web page use (keymap/pc_keyboard.h) makes the
// key press of it.
//
// Understood: control bytes, printable ASCII (US layout), UTF-8 text as code
// page 437, the SS3 and CSI cursor and function keys of xterm, rxvt, the
// Linux console and tmux with their modifier parameter, Alt as an ESC
// prefix, and the kitty keyboard protocol. The break key is Ctrl+Alt+C
// (legacy ESC 03h) or Ctrl+Pause / Ctrl+Scroll Lock where the terminal
// reports those; it arrives as scan code 46h with Ctrl. docs/keys.md has
// the whole table.
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "console/key_press.h"

namespace lumavorn {

// `CSI ? flags u`: the terminal speaks the kitty keyboard protocol.
struct KittyFlagsReply {
    int flags = 0;
    bool operator==(const KittyFlagsReply&) const = default;
};

// `CSI ? ... c`: the primary device attributes, which every terminal sends.
struct DeviceAttributesReply {
    bool operator==(const DeviceAttributesReply&) const = default;
};

// `CSI ? mode ; state $ y`, the answer to a mode request. State 0: mode
// unknown, 1 set, 2 reset, 3 permanently set, 4 permanently reset.
struct ModeReport {
    int mode = 0;
    int state = 0;
    bool operator==(const ModeReport&) const = default;
};

using TerminalEvent = std::variant<KeyPress, KittyFlagsReply, DeviceAttributesReply, ModeReport>;
using TerminalEvents = std::vector<TerminalEvent>;

class KeyDecoder {
  public:
    // A CSI sequence longer than this is malformed; the rest of it is skipped
    // as it streams in. No more than this many bytes stay buffered.
    static constexpr std::size_t kMaxSequence = 64;

    // Appends bytes and decodes as far as they go; an incomplete sequence
    // stays buffered until more bytes complete it.
    TerminalEvents feed(std::string_view bytes);

    // No byte followed in time: a buffered lone ESC is the Esc key, ESC [ and
    // ESC O are Alt+[ and Alt+O, anything else cut off is dropped.
    TerminalEvents flushPending();

    // Bytes wait for more (the caller's cue to start the Esc timeout).
    bool hasPending() const { return !buffer_.empty() || skipping_; }
    std::size_t bufferedBytes() const { return buffer_.size(); }

  private:
    void decodeBuffered(TerminalEvents& out);

    std::string buffer_;
    bool skipping_ = false;  // inside an overlong CSI sequence
};

}  // namespace lumavorn
