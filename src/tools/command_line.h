#pragma once
// The tool's one command-line parser. Each command lists its options in a
// table; the parser hands back every argument in the order given, as an
// option with its value, a positional argument, or a mistake (an unknown
// option, a value missing at the end), and the command says what each
// mistake means in its own words.
#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::banktool {

struct OptionRule {
    std::string_view name;        // "--separator"
    std::string_view alias = {};  // "-o" for "--output"
    bool takesValue = false;      // the next argument is its value
    bool inlineValue = false;     // "--name=value" as well
};

// A command without options of its own beyond --all reads anything that
// looks like an option as a positional argument (a file named "-x").
enum class StrayOptions { Refused, Positional };

enum class ArgumentKind { Positional, Option, MissingValue, UnknownOption };

struct Argument {
    ArgumentKind kind = ArgumentKind::Positional;
    const OptionRule* rule = nullptr;  // of an option, given or missing its value
    std::string spelled;               // as typed: "-o", "--separator=;", "quiz.txt"
    std::string value;                 // the option's value, or the positional argument

    bool is(std::string_view option) const {
        return kind == ArgumentKind::Option && rule->name == option;
    }
};

inline constexpr OptionRule kAllOption{"--all"};

// The rules of a command that also takes --all.
template <std::size_t N>
constexpr std::array<OptionRule, N + 1> withAllOption(const std::array<OptionRule, N>& rules) {
    std::array<OptionRule, N + 1> all{kAllOption};
    for (std::size_t k = 0; k < N; ++k) all[k + 1] = rules[k];
    return all;
}

std::vector<Argument> parseArguments(const std::vector<std::string>& args,
                                     std::span<const OptionRule> rules,
                                     StrayOptions strays = StrayOptions::Refused);

// The positional arguments, in order.
std::vector<std::string> positionalsOf(const std::vector<Argument>& parsed);

}  // namespace lumavorn::banktool
