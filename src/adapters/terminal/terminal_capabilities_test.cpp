/*
 * Checks the UTF-8 detection against a table of environment settings, and the terminal name that
 * rules out placing the cursor. ScopedEnv sets a variable and restores it at the end of its scope,
 * so one row does not leak into the next. Environment and locale belong to the whole process, so
 * no other thread may use them meanwhile.
 */
#include "terminal/terminal_capabilities.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

namespace lumavorn {
namespace {

// Sets an environment variable for the scope (unset when value is null).
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // Copied before set(), since changing the environment can invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~ScopedEnv() { set(old_ ? old_->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void set(const char* value) {
        if (value != nullptr) {
            ::setenv(name_, value, 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

TEST(TerminalCapabilities, UtfEightOnlyWhereTheLocaleHasIt) {
    // nullptr leaves the variable unset. In {"C", "C.UTF-8", false} LC_ALL outranks LANG.
    struct Case {
        const char* lcAll;
        const char* lang;
        bool utf8;
    };
    const Case cases[] = {
        {"C", nullptr, false},
        {"POSIX", nullptr, false},
        {"C.UTF-8", nullptr, true},
        {nullptr, "C.UTF-8", true},
        {nullptr, nullptr, false},
        {"C", "C.UTF-8", false},
        {"xx_YY.UTF-8", nullptr, true},  // named but not installed: its name counts
        {"xx_YY.ISO-8859-1", nullptr, false},
    };
    // Unset throughout, or a value from the caller's environment would outrank LANG.
    ScopedEnv ctype("LC_CTYPE", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " / " + (c.lang ? c.lang : "-"));
        ScopedEnv all("LC_ALL", c.lcAll);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(localeCharsetIsUtf8(), c.utf8);
        EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C") << "the program's locale stays";
    }
}

TEST(TerminalCapabilities, OnlyTheDumbTerminalCannotPlaceTheCursor) {
    EXPECT_TRUE(cannotAddressCursor("dumb"));
    for (const char* term : {"xterm-256color", "screen", "tmux-256color", "linux", "vt100", ""})
        EXPECT_FALSE(cannotAddressCursor(term)) << term;
}

}  // namespace
}  // namespace lumavorn
