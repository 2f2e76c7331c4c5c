#pragma once
// What the environment says about the terminal and the locale: whether the
// cursor can be placed at all, and whether UTF-8 can be written.
#include <string_view>

namespace lumavorn {

// TERM=dumb: a terminal that cannot place the cursor or clear the screen.
bool cannotAddressCursor(std::string_view term);

// Whether the character set of the locale the environment names (LC_ALL,
// else LC_CTYPE, else LANG) is UTF-8. A UTF-8 locale that is not installed
// still counts by its name. The program's own locale is left as it was.
bool localeCharsetIsUtf8();

}  // namespace lumavorn
