// Writes the code page 437 glyphs of the console fonts as a C++ table, for
// the web page's build: the same fonts the window reads at start-up.
//   lumavorn-font-source OUTPUT.cpp [FONT...]
#include <cstdio>
#include <string>
#include <vector>

#include "fonts/font_files.h"

namespace {

bool writeTable(const lumavorn::GlyphFont& font, const char* path) {
    std::string text =
        "// Made by lumavorn-font-source from the console fonts; do not edit.\n"
        "#include \"web/vga_font.h\"\n\nnamespace lumavorn {\n\n"
        "const GlyphFont kVgaFont = {{{\n";
    for (const lumavorn::GlyphRows& rows : font.glyphs) {
        text += "    {{";
        for (std::uint8_t row : rows) text += std::to_string(row) + ",";
        text += "}},\n";
    }
    text += "}}};\n\n}  // namespace lumavorn\n";
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: lumavorn-font-source OUTPUT.cpp [FONT...]\n");
        return 2;
    }
    std::vector<std::filesystem::path> files(argv + 2, argv + argc);
    if (files.empty()) files = lumavorn::defaultFontFiles();
    const lumavorn::FontLoad load = lumavorn::loadCp437Font(files);
    if (!load.font) {
        std::fprintf(stderr,
                     "lumavorn-font-source: %s\n(the fonts come with the Debian package %s)\n",
                     load.error.c_str(), lumavorn::kFontPackage);
        return 1;
    }
    if (!writeTable(*load.font, argv[1])) {
        std::fprintf(stderr, "lumavorn-font-source: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
