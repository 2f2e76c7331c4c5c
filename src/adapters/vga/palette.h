#pragma once
// The sixteen colours of the PC text palette as 0xAARRGGBB pixels: the
// colour numbers of the console's attribute byte and border.
#include <array>
#include <cstdint>

namespace lumavorn {

inline constexpr std::array<std::uint32_t, 16> kPcPalette = {
    0xFF000000, 0xFF0000AA, 0xFF00AA00, 0xFF00AAAA,  // black, blue, green, cyan
    0xFFAA0000, 0xFFAA00AA, 0xFFAA5500, 0xFFAAAAAA,  // red, magenta, brown, light grey
    0xFF555555, 0xFF5555FF, 0xFF55FF55, 0xFF55FFFF,  // dark grey, light blue, green, cyan
    0xFFFF5555, 0xFFFF55FF, 0xFFFFFF55, 0xFFFFFFFF,  // light red, magenta, yellow, white
};

}  // namespace lumavorn
