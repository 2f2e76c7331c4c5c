#pragma once
// lumavorn-bank publish: one HTML file that plays a bank, made from the
// game's single-file page (build-web/lumavorn.html) by putting the bank and
// its title in place of the page's own. The bank travels as base64, so every
// byte of a record reaches the game unchanged.
#include <array>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/bank_files.h"
#include "tools/command_line.h"

namespace lumavorn::banktool {

// The element of the single-file page that carries its quiz: JSON with the
// title, the three files in base64 and, when the quiz has them, its own
// texts (quiz.txt) as a string. The page's script reads it.
inline constexpr std::string_view kQuizBlockStart =
    R"(<script id="lumavorn-quiz" type="application/json">)";
inline constexpr std::string_view kPageFileName = "lumavorn.html";

// Where the tool looks for the single-file page when --page names none.
struct PageLocations {
    std::optional<std::filesystem::path> buildTree;  // only for a tool run from its build folder
    std::filesystem::path installed;
};

// This program's: the installed page, and for an uninstalled tool this
// source tree's build-web/lumavorn.html.
PageLocations pageLocations();

// The installed page for the program at `program`: the one that stands to it
// as the install put them (games/ and share/games/lumavorn/web/ under one
// prefix) when it exists, else the page at the prefix the build was made for.
std::filesystem::path installedPage(const std::filesystem::path& program);

struct PublishRequest {
    std::string path;                           // a bank folder or a question source
    std::string output;                         // "-" for standard output
    std::optional<std::string> title;           // --title
    std::optional<std::filesystem::path> page;  // --page
    std::string error;                          // why the command line is refused
};

inline constexpr std::array<OptionRule, 3> kPublishOptions = {{
    {"--output", "-o", true},
    {"--title", {}, true},
    {"--page", {}, true},
}};

PublishRequest parsePublishArgs(const std::vector<std::string>& args);
// The same, with the arguments parsed by kPublishOptions (an --all among
// them is the command's, taken before).
PublishRequest publishRequestOf(const std::vector<Argument>& args);

// The quiz's name when --title gives none: a source's name without its
// extension, or a folder's name.
std::string defaultTitle(const std::string& path);

std::string base64(std::string_view bytes);
// Text for HTML's character data: & < > " ' as character references.
std::string htmlText(std::string_view text);
// A JSON string literal that holds no markup character: < > & and every
// character outside printable ASCII as \u escapes. Malformed UTF-8 becomes
// U+FFFD.
std::string jsonString(std::string_view utf8);

// The page with this quiz in place of its own; empty with `error` set when
// `page` is not the game's single-file page.
std::string publishedPage(std::string_view page, std::string_view title, const BankImage& image,
                          std::string& error, std::optional<std::string_view> texts = {});

// Writes the published page of a bank that has passed its check. Returns
// the exit status (0, or 2 for a missing page or a write that failed; then
// nothing was written).
int publishBank(const PublishRequest& request, const BankImage& image, const PageLocations& places,
                std::ostream& out, std::ostream& err, std::optional<std::string_view> texts = {});

}  // namespace lumavorn::banktool
