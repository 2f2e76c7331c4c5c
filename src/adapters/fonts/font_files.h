#pragma once
// The console font files the glyphs come from: read (gzip or plain) and put
// together into the code page 437 set. The window loads them at start-up; the
// web page's build turns them into a table once.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "vga/glyph_font.h"

namespace lumavorn {

struct FontLoad {
    std::optional<GlyphFont> font;
    std::string error;  // set when font is empty
};

// Reads the font files (gzip or plain) and builds the code page 437 set.
FontLoad loadCp437Font(const std::vector<std::filesystem::path>& files);

// The VGA console fonts of Debian's console-setup-linux package: between
// them they show every glyph of code page 437.
std::vector<std::filesystem::path> defaultFontFiles();
inline constexpr const char* kFontPackage = "console-setup-linux";

}  // namespace lumavorn
