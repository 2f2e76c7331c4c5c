/*
 * Runs the parser on small argument lists against one table that mixes a flag, an aliased option,
 * an option with an inline value and a plain valued one. The table-driven test flattens each entry
 * to a string, so that kinds, values and order are compared at once. The others look at the
 * spelling, at is(), and at the table withAllOption builds.
 */
#include "tools/command_line.h"

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace lumavorn::banktool {
namespace {

// Static storage keeps the rule pointers in the parsed entries valid after parsing returns.
constexpr std::array<OptionRule, 4> kRules = {{
    {"--all"},
    {"--output", "-o", true},
    {"--separator", {}, true, true},
    {"--title", {}, true},
}};

// Each argument as the parser sorts it: "kind:rule:value".
std::vector<std::string> sorted(const std::vector<std::string>& args, StrayOptions strays) {
    std::vector<std::string> items;
    for (const Argument& a : parseArguments(args, kRules, strays)) {
        // Indexed by the enum's value, so the labels must keep the order of ArgumentKind.
        constexpr std::array<const char*, 4> kKinds = {"arg", "opt", "missing", "unknown"};
        // An entry with a rule shows the rule's name, so "-o" comes out as "--output"; one without
        // shows its spelling. An unknown option has no value and ends in a bare colon.
        items.push_back(std::string(kKinds[static_cast<int>(a.kind)]) + ":" +
                        (a.rule != nullptr ? std::string(a.rule->name) : a.spelled) + ":" +
                        a.value);
    }
    return items;
}

TEST(CommandLine, SortsEveryArgumentInOrder) {
    struct Case {
        std::vector<std::string> args;
        StrayOptions strays;
        std::vector<std::string> items;
    };
    const std::vector<Case> cases = {
        // A value is taken whatever it looks like: a title may read "--all".
        {{"--title", "--all", "x"}, StrayOptions::Refused, {"opt:--title:--all", "arg:x:x"}},
        {{"-o", "f", "--output", ""}, StrayOptions::Refused, {"opt:--output:f", "opt:--output:"}},
        {{"--separator=;", "--separator", "tab"},
         StrayOptions::Refused,
         {"opt:--separator:;", "opt:--separator:tab"}},
        {{"--separator="}, StrayOptions::Refused, {"opt:--separator:"}},
        // Only an option that allows it is written with "=".
        {{"--title=x", "--all=1"},
         StrayOptions::Refused,
         {"unknown:--title=x:", "unknown:--all=1:"}},
        {{"a", "--title"}, StrayOptions::Refused, {"arg:a:a", "missing:--title:"}},
        // "-" alone is standard input or output, not an option.
        {{"-", "-x", "--"}, StrayOptions::Refused, {"arg:-:-", "unknown:-x:", "unknown:--:"}},
        {{"-x", "--all", "--"}, StrayOptions::Positional, {"arg:-x:-x", "opt:--all:", "arg:--:--"}},
        // Parsing goes on after a mistake, so every --all is found.
        {{"--bogus", "--all", "p"},
         StrayOptions::Refused,
         {"unknown:--bogus:", "opt:--all:", "arg:p:p"}},
    };
    for (const Case& c : cases) {
        // Names the failing case by its first argument, so no case may have an empty list.
        SCOPED_TRACE(c.args.front());
        EXPECT_EQ(sorted(c.args, c.strays), c.items);
    }
}

TEST(CommandLine, PositionalsKeepTheirOrderAndSkipOptionValues) {
    // Five arguments give four entries, since "b" is folded into the entry of "-o" at index 1.
    const std::vector<Argument> parsed =
        parseArguments({"a", "-o", "b", "--all", "c"}, kRules, StrayOptions::Refused);
    EXPECT_EQ(positionalsOf(parsed), (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(parsed[1].is("--output"));
    EXPECT_EQ(parsed[1].spelled, "-o");
    // A positional has a null rule, so is() must test the kind before it reads the rule's name.
    EXPECT_FALSE(parsed[0].is("--output"));
}

TEST(CommandLine, WithAllOptionPutsAllFirst) {
    constexpr std::array<OptionRule, 1> kOne = {{{"--page", {}, true}}};
    // One rule becomes two: --all takes index 0 and --page moves to 1. As a constexpr, the merge
    // must also work at compile time.
    constexpr auto kBoth = withAllOption(kOne);
    EXPECT_EQ(kBoth[0].name, "--all");
    EXPECT_FALSE(kBoth[0].takesValue);
    EXPECT_EQ(kBoth[1].name, "--page");
    EXPECT_TRUE(kBoth[1].takesValue);
}

}  // namespace
}  // namespace lumavorn::banktool
