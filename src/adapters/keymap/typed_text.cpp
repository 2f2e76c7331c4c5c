/*
 * Maps characters to code page 437 bytes for key presses; keylessPress relies on typedByte to
 * refuse what cannot be typed, while textCharacters only splits UTF-8.
 */
#include "keymap/typed_text.h"

#include "console/cp437.h"
#include "console/utf8.h"

namespace lumavorn {

int typedByte(char32_t c) {
    const auto byte = cp437::fromUnicode(c);
    // é is byte 130 and passes; bytes 0 to 31 and 127 give -1.
    if (!byte || *byte < 0x20 || *byte == 0x7F) return -1;
    return *byte;
}

std::optional<KeyPress> keylessPress(char32_t c, const HeldKeys& held) {
    const int byte = typedByte(c);
    if (byte < 0) return std::nullopt;
    return KeyPress{0, byte, modifierByte(held, false)};
}

std::vector<std::optional<char32_t>> textCharacters(std::string_view utf8) {
    std::vector<std::optional<char32_t>> characters;
    while (!utf8.empty()) {
        const utf8::Decoded d = utf8::decode(utf8);
        if (d.kind == utf8::Decoded::Kind::Character) {
            characters.emplace_back(d.codePoint);
        } else {
            characters.emplace_back(std::nullopt);
        }
        // A length of 0 would loop forever, so it drops the rest.
        utf8.remove_prefix(d.length > 0 ? d.length : utf8.size());
    }
    return characters;
}

}  // namespace lumavorn
