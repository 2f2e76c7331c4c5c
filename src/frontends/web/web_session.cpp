/*
 * Plays one game at a time on the page's thread and keeps what the page asks for during and after
 * it. While play blocks, the flow's sleeps let the page call back into the same object for keys,
 * drawing, sound and closing. Each presented screen is copied into latest_, which draw turns into
 * pixels and screenText into text. The result and the bank's identity are saved before the PC is
 * destroyed, so the result calls work after play has returned.
 */
#include "web/web_session.h"

#include <algorithm>

#include "bank/quiz_identity.h"
#include "console/cp437.h"
#include "pc/emulated_pc.h"
#include "platform/frame_timing.h"
#include "platform/local_time.h"
#include "quiz/result_code.h"
#include "quiz/result_text.h"

namespace lumavorn {

namespace {
// Dividing a 16-bit sample by this keeps it in range: -32768 gives -1, and 32767 gives just under
// 1.
constexpr float kFullScale = 32768.0f;
}  // namespace

WebSession::WebSession(const GlyphFont& font, std::uint32_t sampleRate, Sleep sleep,
                       std::function<void()> presented)
    : font_(font),
      sampleRate_(sampleRate),
      sleep_(std::move(sleep)),
      presented_(std::move(presented)),
      today_(readLocalDate) {
    rgba_.resize(static_cast<std::size_t>(kImageWidth) * kImageHeight * 4);
}

WebSession::~WebSession() = default;

GameEnd WebSession::play(const std::filesystem::path& bankFolder,
                         std::function<TimeOfDay()> timeOfDay) {
    // Kept after the game ends: readCode works out the bank's identity from this folder again on
    // each call.
    bankFolder_ = bankFolder;
    // The flow shares the page's one thread: every wait gives way to the browser.
    pc_ = std::make_unique<EmulatedPc>(
        PcPorts{.screen = screen_,
                .timeOfDay = std::move(timeOfDay),
                .today = today_,
                .steadyNow = steadyNow,
                .sleep = sleep_,
                .sharesThread = true,
                .soundStarted =
                    [this] {
                        // Looked up at each sound, so a callback set while the game is running
                        // takes effect, and an unset one is skipped.
                        if (soundStarted_) soundStarted_();
                    }},
        PcSettings{.bankFolder = bankFolder, .sampleRate = sampleRate_});
    const GameEnd end = pc_->play();
    // Must come before the reset, which destroys the PC holding the result. Once pc_ is empty,
    // late keys and closes do nothing.
    lastResult_ = pc_->result();
    lastQuiz_ = lastResult_.scored ? quizIdentity(bankFolder) : 0;
    pc_.reset();
    return end;
}

std::string WebSession::resultText(std::string_view name) const {
    return lastResult_.scored ? lumavorn::resultText(lastResult_, name) : "";
}

std::string WebSession::resultCode(std::string_view name) const {
    return lastResult_.scored ? lumavorn::resultCode(lastResult_, name, lastQuiz_) : "";
}

CodeReading WebSession::readCode(std::string_view code) const {
    return readResultCode(code, quizIdentity(bankFolder_));
}

void WebSession::close() {
    if (pc_) pc_->close();
}

void WebSession::keyPressed(const KeyPress& press) {
    // A key that arrives with no game, or after closing has begun, is dropped.
    if (pc_ && !pc_->closing()) pc_->keyboard().keyPressed(press);
}

PixelRect WebSession::draw(std::chrono::milliseconds sinceStart) {
    const PixelRect drawn = picture_.show(latest_, sinceStart);
    const FrameImage& image = picture_.image();
    // The canvas takes bytes in R, G, B, A order.
    for (int y = drawn.y; y < drawn.y + drawn.height; ++y) {
        for (int x = drawn.x; x < drawn.x + drawn.width; ++x) {
            const std::uint32_t pixel = image.at(x, y);
            // Four bytes a pixel, row by row: pixel (2, 1) starts at byte (kImageWidth + 2) * 4.
            std::uint8_t* out = &rgba_[(static_cast<std::size_t>(y) * kImageWidth + x) * 4];
            out[0] = static_cast<std::uint8_t>(pixel >> 16);
            out[1] = static_cast<std::uint8_t>(pixel >> 8);
            out[2] = static_cast<std::uint8_t>(pixel);
            out[3] = static_cast<std::uint8_t>(pixel >> 24);
        }
    }
    return drawn;
}

std::optional<std::chrono::milliseconds> WebSession::untilBlink(
    std::chrono::milliseconds sinceStart) const {
    return picture_.untilChange(sinceStart);
}

const float* AudioScratch::render(PlaybackEngine* engine, std::size_t frames) {
    // Zeroed first, so a missing engine leaves silence. The pointer returned is good only until
    // the next render, which may move the buffer.
    samples.assign(frames, 0);
    floats.resize(frames);
    if (engine != nullptr) engine->render(samples.data(), frames);
    std::transform(samples.begin(), samples.end(), floats.begin(),
                   [](std::int16_t s) { return static_cast<float>(s) / kFullScale; });
    return floats.data();
}

bool WebSession::soundPlaying() const {
    return pc_ != nullptr && pc_->speaker().isPlaying();
}

std::string WebSession::screenText() const {
    std::string text;
    for (int row = 1; row <= kRows; ++row) {
        for (int column = 1; column <= kColumns; ++column)
            text += cp437::utf8(latest_.at(row, column).ch);
        text += '\n';
    }
    return text;
}

const float* WebSession::renderAudio(std::size_t frames) {
    return audio_.render(pc_ ? &pc_->speaker() : nullptr, frames);
}

}  // namespace lumavorn
