// The keyboard operations of the console used by the game: the two line
// entries and the key poll.
#include <chrono>

#include "console/failure_sites.h"
#include "console/input_item.h"
#include "console/key_codes.h"
#include "console/line_editor.h"
#include "console/messages.h"
#include "console/text_console.h"

namespace lumavorn {
namespace {

constexpr std::string_view kQuestionMark = "? ";
constexpr auto kKeyboardWaitPass = std::chrono::milliseconds(250);

std::string polledText(const KeyCode& code) {
    const char byte = static_cast<char>(code.code);
    return code.extended ? std::string{'\0', byte} : std::string(1, byte);
}

}  // namespace

std::string TextConsole::inputLine(std::string_view prompt, bool questionMark) {
    stepBoundary();
    for (;;) {
        writePrompt(prompt, questionMark);
        const std::string reply = LineEditor(*this).run();
        lineEnd();
        if (std::optional<std::string> item = parseInputItem(reply)) {
            present();
            return *item;
        }
        // The entry's own line end leaves an empty row before the message.
        lineEnd();
        writeBytes(messages::RedoFromStart);
        lineEnd();
    }
}

std::string TextConsole::rawLine(std::string_view prompt) {
    stepBoundary();
    writePrompt(prompt, false);
    std::string text = LineEditor(*this).run();
    lineEnd();
    present();
    return text;
}

void TextConsole::writePrompt(std::string_view prompt, bool questionMark) {
    // Byte by byte, without the fit rule of an item.
    writeBytes(prompt);
    if (questionMark) writeBytes(kQuestionMark);
}

void TextConsole::writeBytes(std::string_view bytes) {
    for (char byte : bytes) writeByte(static_cast<std::uint8_t>(byte));
}

std::string TextConsole::pollKey() {
    stepBoundary();
    KeyPress key;
    for (;;) {
        switch (keyboard_.takeKey(key)) {
            case Keyboard::Next::Empty:
                return {};
            case Keyboard::Next::Ended:
                throw InputExhausted{};
            case Keyboard::Next::Failed:
                raiseFatal(messages::DeviceIoError, site::PollInputFailed);
            case Keyboard::Next::Key:
                // Keys the console does not know are passed over.
                if (std::optional<KeyCode> code = keyCode(key)) return polledText(*code);
                break;
        }
    }
}

void TextConsole::waitForKeyboard() {
    const std::uint64_t seen = keyboard_.activity();
    if (!keyboard_.hasNews()) keyboard_.awaitActivity(seen, kKeyboardWaitPass);
}

}  // namespace lumavorn
