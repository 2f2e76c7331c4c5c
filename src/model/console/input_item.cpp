/*
 * Turns a typed reply into one string: a leading quote hands it to the quoted reader, whose
 * content may hold commas and blanks, while a reply without one is plain text in which a comma
 * means a second item.
 */
#include "console/input_item.h"

namespace lumavorn {
namespace {

constexpr char kQuote = '"';
constexpr char kSeparator = ',';

std::size_t skipBlanks(std::string_view text, std::size_t from) {
    while (from < text.size() && text[from] == ' ') ++from;
    return from;
}

std::optional<std::string> quotedItem(std::string_view reply, std::size_t open) {
    const std::size_t close = reply.find(kQuote, open + 1);
    // A quote that is never closed takes the rest, trailing blanks included.
    if (close == std::string_view::npos) return std::string(reply.substr(open + 1));
    if (skipBlanks(reply, close + 1) != reply.size()) return std::nullopt;
    return std::string(reply.substr(open + 1, close - open - 1));
}

}  // namespace

std::optional<std::string> parseInputItem(std::string_view reply) {
    const std::size_t begin = skipBlanks(reply, 0);
    if (begin < reply.size() && reply[begin] == kQuote) return quotedItem(reply, begin);
    if (reply.find(kSeparator, begin) != std::string_view::npos) return std::nullopt;
    std::string_view item = reply.substr(begin);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    return std::string(item);
}

}  // namespace lumavorn
