#pragma once
// The control sequences the game sends to a terminal, named by their
// mnemonics (ECMA-48, DEC, and the kitty and synchronized-update
// extensions), so that the encoder reads as what it does.
#include <array>
#include <cstddef>
#include <string_view>

namespace lumavorn::seq {

// Sequences written out one after the other, as one constant.
template <const std::string_view&... Parts>
struct Joined {
    static constexpr auto kBytes = [] {
        std::array<char, (Parts.size() + ...)> bytes{};
        std::size_t at = 0;
        for (const std::string_view part : {Parts...}) {
            for (const char c : part) bytes[at++] = c;
        }
        return bytes;
    }();
    static constexpr std::string_view value{kBytes.data(), kBytes.size()};
};
template <const std::string_view&... Parts>
inline constexpr std::string_view joined = Joined<Parts...>::value;

// The DEC private mode of synchronized update.
inline constexpr int SYNC_UPDATE_MODE = 2026;

inline constexpr std::string_view CSI = "\x1b[";
inline constexpr std::string_view RI = "\x1bM";           // reverse index: up one row
inline constexpr std::string_view CUP_HOME = "\x1b[H";    // cursor to row 1, column 1
inline constexpr std::string_view ED_ALL = "\x1b[2J";     // erase the whole display
inline constexpr std::string_view EL_RIGHT = "\x1b[K";    // erase to the end of the line
inline constexpr std::string_view SGR_RESET = "\x1b[0m";  // default colours and attributes
inline constexpr std::string_view DECSTBM_TEXT_WINDOW = "\x1b[1;24r";  // scroll rows 1-24 only
inline constexpr std::string_view DECSTBM_RESET = "\x1b[r";       // whole screen; homes the cursor
inline constexpr std::string_view DECTCEM_SHOW = "\x1b[?25h";     // cursor visible
inline constexpr std::string_view DECTCEM_HIDE = "\x1b[?25l";     // cursor hidden
inline constexpr std::string_view DECSCUSR_DEFAULT = "\x1b[0 q";  // the terminal's own shape
inline constexpr std::string_view DECSCUSR_BLOCK = "\x1b[2 q";    // steady block
inline constexpr std::string_view DECSCUSR_UNDERLINE = "\x1b[4 q";  // steady underline
inline constexpr std::string_view BSU = "\x1b[?2026h";              // begin synchronized update
inline constexpr std::string_view ESU = "\x1b[?2026l";              // end synchronized update
inline constexpr std::string_view CAN = "\x18";                     // cancels a sequence left open
// The kitty keyboard protocol: query, push, pop. The flags pushed, 31:
// disambiguated keys (1), key events (2), alternate keys (4: the base-layout
// key, the US key in the key's place, which hot keys and the break go by on
// every layout), every key as an escape code (8), with its text (16).
inline constexpr std::string_view KITTY_QUERY = "\x1b[?u";
inline constexpr std::string_view KITTY_PUSH = "\x1b[>31u";
inline constexpr std::string_view KITTY_POP = "\x1b[<u";
inline constexpr std::string_view DECRQM_SYNC = "\x1b[?2026$p";  // is SYNC_UPDATE_MODE known?
inline constexpr std::string_view DA1 = "\x1b[c";                // primary device attributes

}  // namespace lumavorn::seq
