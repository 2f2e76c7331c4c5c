/*
 * Formats bytes and code points for messages and handles blanks and ASCII case without regard to
 * locale.
 */
#include "tools/import_text.h"

#include <algorithm>
#include <cstdio>

namespace lumavorn::banktool {

std::string byteName(unsigned char b) {
    char name[8];
    std::snprintf(name, sizeof name, "0x%02X", static_cast<unsigned>(b));
    return name;
}

std::string codePointName(char32_t c) {
    // Room for eight hex digits after "U+" and the terminator, more than any char32_t needs.
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

bool isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string_view trimmed(std::string_view text, bool front, bool back) {
    // With nothing but spaces the search gives npos, and min turns that into the whole length.
    if (front) text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    // npos + 1 wraps to 0, giving an empty view.
    if (back) text = text.substr(0, text.find_last_not_of(' ') + 1);
    return text;
}

std::string lowered(std::string_view text) {
    std::string lower(trimmed(text, true, true));
    for (char& c : lower) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return lower;
}

std::string singleQuoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

}  // namespace lumavorn::banktool
