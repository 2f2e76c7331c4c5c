#include "fonts/font_files.h"

#include <zlib.h>

#include <array>
#include <memory>

namespace lumavorn {
namespace {

struct GzCloser {
    void operator()(gzFile file) const { gzclose(file); }
};

// The whole file, decompressed when it is gzip data (zlib passes plain files through).
std::optional<std::vector<std::uint8_t>> readFontFile(const std::filesystem::path& path) {
    std::unique_ptr<gzFile_s, GzCloser> file(gzopen(path.c_str(), "rb"));
    if (!file) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const int got = gzread(file.get(), chunk.data(), static_cast<unsigned>(chunk.size()));
        if (got < 0) return std::nullopt;
        if (got == 0) return bytes;
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
    }
}

}  // namespace

FontLoad loadCp437Font(const std::vector<std::filesystem::path>& files) {
    std::vector<PsfFont> fonts;
    for (const auto& path : files) {
        const auto bytes = readFontFile(path);
        if (!bytes) return {std::nullopt, "cannot read the console font " + path.string()};
        std::string why;
        auto font = parsePsf(*bytes, why);
        if (!font) return {std::nullopt, "unusable console font " + path.string() + ": " + why};
        fonts.push_back(std::move(*font));
    }
    std::vector<std::uint8_t> missing;
    GlyphFont font = buildCp437Font(fonts, missing);
    // A font that shows not even the letters is the wrong font, not a few gaps.
    if (missing.size() > 128) return {std::nullopt, "the console fonts are not 8 x 16 fonts"};
    return {font, {}};
}

std::vector<std::filesystem::path> defaultFontFiles() {
    const std::filesystem::path folder = "/usr/share/consolefonts";
    return {folder / "Uni2-VGA16.psf.gz", folder / "FullGreek-VGA16.psf.gz"};
}

}  // namespace lumavorn
