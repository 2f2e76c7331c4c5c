/*
 * Sorts arguments against a command's option table in one left-to-right pass. parseOne turns the
 * argument at the shared index into one entry and steps past a separate value, so that value is
 * not read as an option itself. Mistakes become entries too, so the pass goes on. Entries point
 * into the caller's rules, which must outlive them.
 */
#include "tools/command_line.h"

#include <algorithm>

namespace lumavorn::banktool {
namespace {

const OptionRule* ruleNamed(std::span<const OptionRule> rules, std::string_view arg) {
    // Without the empty-alias check, an empty argument would match the first rule that has no
    // alias.
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) {
        return arg == r.name || (!r.alias.empty() && arg == r.alias);
    });
    return rule == rules.end() ? nullptr : &*rule;
}

// The rule of "--name=value", for an option that may be written so.
const OptionRule* inlineRuleOf(std::span<const OptionRule> rules, std::string_view arg) {
    // The size test comes first so that the index of '=' is in range; "--separator=" passes and
    // gives an empty value.
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const OptionRule& r) {
        return r.inlineValue && arg.size() > r.name.size() && arg.starts_with(r.name) &&
               arg[r.name.size()] == '=';
    });
    return rule == rules.end() ? nullptr : &*rule;
}

// The argument at `k`, and its value when it takes one (`k` moves past it).
Argument parseOne(const std::vector<std::string>& args, std::size_t& k,
                  std::span<const OptionRule> rules, StrayOptions strays) {
    const std::string& arg = args[k];
    if (const OptionRule* rule = ruleNamed(rules, arg)) {
        if (!rule->takesValue) return {ArgumentKind::Option, rule, arg, ""};
        if (k + 1 == args.size()) return {ArgumentKind::MissingValue, rule, arg, ""};
        // `arg` was bound before the step, so it still spells the option while `k` moves to the
        // value.
        return {ArgumentKind::Option, rule, arg, args[++k]};
    }
    if (const OptionRule* rule = inlineRuleOf(rules, arg))
        return {ArgumentKind::Option, rule, arg, arg.substr(rule->name.size() + 1)};
    // "-" alone names standard input or output.
    if (strays == StrayOptions::Refused && arg.size() > 1 && arg[0] == '-')
        return {ArgumentKind::UnknownOption, nullptr, arg, ""};
    return {ArgumentKind::Positional, nullptr, arg, arg};
}

}  // namespace

std::vector<Argument> parseArguments(const std::vector<std::string>& args,
                                     std::span<const OptionRule> rules, StrayOptions strays) {
    std::vector<Argument> parsed;
    // parseOne may advance `k` as well, so "-o f" is two arguments but one entry.
    for (std::size_t k = 0; k < args.size(); ++k)
        parsed.push_back(parseOne(args, k, rules, strays));
    return parsed;
}

std::vector<std::string> positionalsOf(const std::vector<Argument>& parsed) {
    std::vector<std::string> positionals;
    for (const Argument& arg : parsed) {
        if (arg.kind == ArgumentKind::Positional) positionals.push_back(arg.value);
    }
    return positionals;
}

}  // namespace lumavorn::banktool
