#include "terminal/terminal_capabilities.h"

#include <langinfo.h>
#include <strings.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace lumavorn {
namespace {

bool namesUtf8(std::string_view text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// The locale name the C library would use for LC_CTYPE.
std::string_view environmentLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

}  // namespace

bool cannotAddressCursor(std::string_view term) {
    return term == "dumb";
}

bool localeCharsetIsUtf8() {
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    if (std::setlocale(LC_CTYPE, "") == nullptr) return namesUtf8(environmentLocale());
    const bool utf8 = namesUtf8(nl_langinfo(CODESET));
    // Character classes of the game's bytes must not follow the locale.
    std::setlocale(LC_CTYPE, previous.c_str());
    return utf8;
}

}  // namespace lumavorn
