#pragma once
// The code page 437 glyphs, turned into a table from the console fonts when
// the page is built (see font_source.cpp): the page loads no font files.
#include "vga/glyph_font.h"

namespace lumavorn {

extern const GlyphFont kVgaFont;

}  // namespace lumavorn
