#pragma once
// For the window's end-to-end tests: a private X server (Xvfb), a fixture
// that runs the game in a window on it, typing into the window, reading its
// picture back, and pictures saved as PNG files.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/screen.h"
#include "support/console.h"
#include "support/window_control.h"
#include "vga/palette.h"
#include "vga/raster.h"
#include "window/window_app.h"

namespace lumavorn::testing {

// An Xvfb display of our own for the life of the object, as $DISPLAY.
class XvfbServer {
  public:
    // The server program, when it is installed.
    static std::optional<std::filesystem::path> program() {
        const char* path = std::getenv("PATH");
        std::string_view rest = path ? path : "/usr/bin:/bin";
        while (!rest.empty()) {
            const auto colon = rest.find(':');
            const std::filesystem::path candidate =
                std::filesystem::path(rest.substr(0, colon)) / "Xvfb";
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
            rest = colon == std::string_view::npos ? "" : rest.substr(colon + 1);
        }
        return std::nullopt;
    }

    // Starts the server; error() says why when it did not come up.
    explicit XvfbServer(const std::filesystem::path& program) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const int devnull = ::open("/dev/null", O_WRONLY);
            ::dup2(devnull, STDERR_FILENO);
            ::dup2(devnull, STDOUT_FILENO);
            const std::string fd = std::to_string(fds[1]);
            ::execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0",
                    "1280x1024x24", "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        display_ = readDisplay(fds[0]);
        ::close(fds[0]);
        if (!display_.empty()) ::setenv("DISPLAY", display_.c_str(), 1);
    }
    ~XvfbServer() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return !display_.empty(); }

  private:
    // The server writes its display number once it accepts clients.
    static std::string readDisplay(int fd) {
        std::string number;
        for (;;) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 20000) <= 0) return {};
            char c = 0;
            if (::read(fd, &c, 1) != 1) return {};
            if (c == '\n') return number.empty() ? "" : ":" + number;
            number += c;
        }
    }

    pid_t pid_ = -1;
    std::string display_;
};

// A picture as an 8-bit RGB PNG file.
inline void savePng(const FrameImage& image, const std::filesystem::path& path) {
    std::string raw;
    for (int y = 0; y < image.height; ++y) {
        raw += '\0';  // no filter
        for (int x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.at(x, y);
            raw += {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()), 9);
    packed.resize(packedSize);
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto chunk = [&](std::string_view type, const std::string& data) {
        std::string body = std::string(type) + data;
        const auto crc =
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
        return be32(static_cast<std::uint32_t>(data.size())) + body +
               be32(static_cast<std::uint32_t>(crc));
    };
    const std::string header = be32(static_cast<std::uint32_t>(image.width)) +
                               be32(static_cast<std::uint32_t>(image.height)) +
                               std::string{8, 2, 0, 0, 0};  // 8-bit RGB
    std::ofstream out(path, std::ios::binary);
    out << "\x89PNG\r\n\x1a\n"
        << chunk("IHDR", header) << chunk("IDAT", packed) << chunk("IEND", "");
}

// Where the text starts on the screen, if it is there.
struct TextAt {
    int row;
    int column;
};
inline std::optional<TextAt> findText(const Screen& screen, std::string_view text) {
    for (int row = 1; row <= kRows; ++row) {
        std::string line;
        for (int column = 1; column <= kColumns; ++column) {
            line += static_cast<char>(screen.at(row, column).ch);
        }
        if (const auto at = line.find(text); at != std::string::npos) {
            return TextAt{row, static_cast<int>(at) + 1};
        }
    }
    return std::nullopt;
}

// How many of the game's question files this process holds open.
inline int openQuestionFiles() {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (!error && target.filename().string().starts_with("vorn")) ++count;
    }
    return count;
}

inline constexpr std::chrono::seconds kPatience{20};  // only a failure waits this long

// SDL loads the display libraries when a window opens and unloads them when
// it closes; the leak checker then finds their still-referenced memory
// without its owner. Loaded once for good here, they stay in view.
inline void keepDisplayLibrariesLoaded() {
    for (const char* library :
         {"libX11.so.6", "libXext.so.6", "libXcursor.so.1", "libXi.so.6", "libXfixes.so.3",
          "libXrandr.so.2", "libXss.so.1", "libXxf86vm.so.1", "libX11-xcb.so.1",
          "libxkbcommon.so.0", "libdbus-1.so.3", "libGL.so.1", "libGLX.so.0", "libGLX_mesa.so.0",
          "libEGL.so.1"}) {
        ::dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    }
    // Mesa's software driver, which a virtual display's GL renders with.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
        const auto driver = entry.path() / "dri" / "swrast_dri.so";
        if (std::filesystem::exists(driver, error)) {
            ::dlopen(driver.c_str(), RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
        }
    }
}

// The game in a window on a private X server, driven by a script.
class WindowGameTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const auto program = XvfbServer::program();
        if (!program) return;
        server_ = std::make_unique<XvfbServer>(*program);
        keepDisplayLibrariesLoaded();
        ::setenv("SDL_VIDEODRIVER", "x11", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);  // no sound card: the silent sink times the music
        // SDL's software renderer on plain X11 images: the exact pixels, and
        // no OpenGL driver with threads of its own under the thread checker.
        ::setenv("SDL_RENDER_DRIVER", "software", 1);
        ::setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        if (!server_) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server_->running()) << "Xvfb did not start";
        FontLoad load = loadCp437Font(defaultFontFiles());
        if (!load.font) GTEST_SKIP() << load.error;
        font_ = *load.font;
        options_.bankFolder = std::filesystem::path(LUMAVORN_SOURCE_DIR) / "data";
        options_.pacedTitle = false;
        options_.timeOfDay = [] { return TimeOfDay{10, 30, 15, 25}; };
    }

    // Plays the script against the game; the window is closed when it ends.
    int play(const std::function<void(WindowControl&)>& script) {
        WindowControl control([&](WindowControl& c) {
            script(c);
            c.close();
        });
        options_.onWindowThread = [&](WindowInside& inside) { control.onWindowThread(inside); };
        return runWindowGame(options_);
    }

    inline static std::unique_ptr<XvfbServer> server_;
    GlyphFont font_;
    WindowGameOptions options_;
};

// ---- driving the game ----

inline std::string screenText(const Screen& screen) {
    std::string text;
    for (int row = 1; row <= kRows; ++row) text += rowTrimmed(screen, row) + "\n";
    return text;
}

inline bool showsText(WindowControl& control, std::string_view text) {
    return control
        .waitForScreen([&](const Screen& s) { return findText(s, text).has_value(); }, kPatience)
        .has_value();
}

inline bool rowShows(WindowControl& control, int row, std::string_view text) {
    return control
        .waitForScreen(
            [&](const Screen& s) { return rowText(s, row).find(text) != std::string::npos; },
            kPatience)
        .has_value();
}

#define AWAIT_TEXT(control, text)                                                   \
    ASSERT_TRUE(showsText(control, text)) << "never shown: " << (text) << "\non:\n" \
                                          << screenText((control).screen())

// The key a US keyboard types a character with.
struct TypedKey {
    SDL_Scancode scancode;
    std::uint16_t mod;
};
inline TypedKey keyFor(char c) {
    if (c >= 'a' && c <= 'z') return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'a')), 0};
    if (c >= 'A' && c <= 'Z') {
        return {static_cast<SDL_Scancode>(SDL_SCANCODE_A + (c - 'A')), KMOD_LSHIFT};
    }
    if (c >= '1' && c <= '9') return {static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (c - '1')), 0};
    if (c == '0') return {SDL_SCANCODE_0, 0};
    if (c == ' ') return {SDL_SCANCODE_SPACE, 0};
    return {SDL_SCANCODE_UNKNOWN, 0};
}

inline void type(WindowControl& control, std::string_view text) {
    for (char c : text) {
        const TypedKey key = keyFor(c);
        control.pressKey(key.scancode, key.mod, std::string(1, c));
    }
}

inline void enter(WindowControl& control) {
    control.pressKey(SDL_SCANCODE_RETURN, 0);
}

// ---- reading the window ----

// The window's picture of the console's latest screen, and its scale.
struct Shown {
    Screen screen;
    FrameImage picture;  // unscaled
    Placement placement;
};

inline std::optional<Shown> captureShown(WindowControl& control) {
    // A present may come between reading the screen and taking the picture: try again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Screen before = control.screen();
        auto capture = control.capture(kPatience);
        if (!capture) return std::nullopt;
        if (control.screen().cells == before.cells) {
            return Shown{before, unscale(capture->pixels, capture->placement), capture->placement};
        }
    }
    return std::nullopt;
}

// The picture is the screen, rasterised in one of the blink phases.
inline bool picturesScreen(const FrameImage& picture, const Screen& screen, const GlyphFont& font) {
    for (bool text : {true, false}) {
        for (bool cursor : {true, false}) {
            FrameImage expected;
            rasterise(screen, font, {text, cursor}, expected);
            if (expected.pixels == picture.pixels) return true;
        }
    }
    return false;
}
inline bool picturesScreen(const Shown& shown, const GlyphFont& font) {
    return picturesScreen(shown.picture, shown.screen, font);
}

// Every pixel of one cell: its glyph in its colours.
inline void expectCellPixels(const Shown& shown, const GlyphFont& font, int row, int column) {
    const Cell cell = shown.screen.at(row, column);
    for (int line = 0; line < kCellHeight; ++line) {
        for (int x = 0; x < 8; ++x) {
            const bool lit = (font.glyphs[cell.ch][static_cast<std::size_t>(line)] >> (7 - x)) & 1;
            const int colour = lit ? (cell.attr & 0x0F) : ((cell.attr >> 4) & 0x07);
            ASSERT_EQ(shown.picture.at(cellLeft(column) + x, cellTop(row) + line),
                      kPcPalette[static_cast<std::size_t>(colour)])
                << "cell " << row << "," << column << " pixel " << x << "," << line;
        }
    }
}

// Where the tests leave their screenshots: the build folder.
inline std::filesystem::path artifactFolder() {
    const char* build = std::getenv("LUMAVORN_BUILD_DIR");
    return build ? std::filesystem::path(build) : std::filesystem::temp_directory_path();
}

}  // namespace lumavorn::testing
