#pragma once
// A prompted reply read as one input item: a quoted string, or the text up to
// a comma without its trailing blanks. Nothing may follow the item.
#include <optional>
#include <string>
#include <string_view>

namespace lumavorn {

// The item, or nothing when the reply must be asked for again.
std::optional<std::string> parseInputItem(std::string_view reply);

}  // namespace lumavorn
