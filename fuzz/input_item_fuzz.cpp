// Replies of any kind to a prompted line entry. The item parser must keep
// the promises of its grammar (a quoted text comes back as it was, blanks
// around an item never matter, a comma outside quotes is always refused),
// and inputLine, fed the same replies as typed keys, must return the first
// one the parser accepts or end with "Input past end of file".
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/input_item.h"
#include "console/key_codes.h"
#include "console/line_editor.h"
#include "console/program_end.h"
#include "console/text_console.h"
#include "fuzz_check.h"

namespace lumavorn {
namespace {

std::string without(std::string text, char unwanted) {
    std::erase(text, unwanted);
    return text;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

void checkGrammar(const std::string& text, std::size_t blanksBefore, std::size_t blanksAfter) {
    const std::string before(blanksBefore, ' ');
    const std::string after(blanksAfter, ' ');
    // Between double quotes anything but a double quote comes back unchanged.
    const std::string quotable = without(text, '"');
    FUZZ_CHECK(parseInputItem(before + '"' + quotable + '"' + after) == quotable);
    FUZZ_CHECK(parseInputItem(before + '"' + quotable) == quotable);
    FUZZ_CHECK(!parseInputItem(before + '"' + quotable + "\"x"));
    // Without quotes: the text between the blanks, and no comma allowed.
    const std::string plain = without(quotable, ',');
    if (trimmed(plain).empty() || trimmed(plain)[0] != '"') {
        FUZZ_CHECK(parseInputItem(before + plain + after) == trimmed(plain));
        FUZZ_CHECK(!parseInputItem(before + plain + "," + after));
    }
    // Whatever is accepted is no longer than the reply.
    if (const auto item = parseInputItem(text)) FUZZ_CHECK(item->size() <= text.size());
}

class NoScreen final : public ScreenSink {
  public:
    void present(const Screen&) override {}
};

// Typed replies, each ended by Enter; only keys that type their byte, so
// that each entry's text is the reply itself (cut to the entry's limit).
std::optional<std::string> expectedReply(const std::vector<std::string>& replies) {
    for (const std::string& reply : replies) {
        const std::string entered = reply.substr(0, LineEditor::kMaxLength);
        if (const auto item = parseInputItem(entered)) return item;
    }
    return std::nullopt;
}

void checkInputLine(const std::vector<std::string>& replies) {
    NoScreen sink;
    Keyboard keyboard;
    TextConsole console(sink, keyboard);
    for (const std::string& reply : replies) {
        for (char byte : reply) keyboard.keyPressed(keyForByte(static_cast<std::uint8_t>(byte)));
        keyboard.keyPressed(keyForByte('\r'));
    }
    keyboard.streamEnded();
    const std::optional<std::string> expected = expectedReply(replies);
    try {
        FUZZ_CHECK(console.inputLine("Press enter to continue", true) == expected);
    } catch (const FatalError& error) {
        FUZZ_CHECK(!expected);
        FUZZ_CHECK(error.message == "Input past end of file");
    }
}

// Bytes that type themselves in a line entry.
bool typesItself(char byte) {
    const auto b = static_cast<unsigned char>(byte);
    return b >= 32 && b != 127;
}

}  // namespace
}  // namespace lumavorn

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumavorn;
    FuzzedDataProvider input(data, size);
    const auto blanksBefore = input.ConsumeIntegralInRange<std::size_t>(0, 3);
    const auto blanksAfter = input.ConsumeIntegralInRange<std::size_t>(0, 3);
    const std::string text = input.ConsumeRandomLengthString(300);
    checkGrammar(text, blanksBefore, blanksAfter);

    std::vector<std::string> replies;
    std::size_t typed = 0;
    while (input.remaining_bytes() > 0 && typed < 3000) {
        std::string reply = input.ConsumeRandomLengthString(300);
        std::erase_if(reply, [](char byte) { return !typesItself(byte); });
        typed += reply.size() + 1;
        replies.push_back(std::move(reply));
    }
    checkInputLine(replies);
    return 0;
}
