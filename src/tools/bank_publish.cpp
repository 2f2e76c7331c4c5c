/*
 * Turns a parsed command line and a bank image into one HTML page that plays the bank.
 * publishRequestOf folds the arguments into a PublishRequest, and the first error set there ends
 * the parsing. publishBank then finds and reads the template page, has publishedPage splice the
 * title and the encoded bank into it, and sends the result to standard output or to the output
 * file. The page is complete in memory before the first byte is written, so a missing or foreign
 * page leaves the output as it was. Failures come back as text in an error string.
 */
#include "tools/bank_publish.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/bank_source.h"
#include "tools/bank_tool.h"
#include "tools/safe_files.h"

namespace lumavorn::banktool {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlockEnd = "</script>";
constexpr std::uint64_t kPageLimit = 64ull << 20;  // far above any page the build makes

// Takes one argument into the request, or sets why not.
void takeArgument(const Argument& arg, PublishRequest& request) {
    switch (arg.kind) {
        case ArgumentKind::MissingValue:
            request.error = arg.spelled + " needs a value";
            return;
        case ArgumentKind::UnknownOption:
            request.error = "unknown option '" + arg.spelled + "'";
            return;
        case ArgumentKind::Positional:
            // An empty path means none was given yet, so an empty argument counts as no PATH and
            // publishRequestOf refuses it later.
            if (request.path.empty()) {
                request.path = arg.value;
            } else {
                request.error = "one bank at a time: '" + arg.value + "' is one too many";
            }
            return;
        case ArgumentKind::Option:
            break;
    }
    // An option given twice keeps its last value; only a second PATH is refused.
    if (arg.is("--output")) {
        request.output = arg.value;
        // Refused here because publishRequestOf reads an empty output as "no --output given" and
        // would fill in a default name.
        if (arg.value.empty())
            request.error = arg.spelled + " needs a file name ('-' for standard output)";
    } else if (arg.is("--title")) {
        request.title = arg.value;
    } else if (arg.is("--page")) {
        request.page = arg.value;
    }
}

std::optional<std::string> readPage(const fs::path& path, std::string& error) {
    TextRead read = readTextFile(path, kPageLimit);
    if (!read.error.empty()) {
        error = read.error;
        return std::nullopt;
    }
    return std::move(read.text);
}

// The page named with --page, or the first that exists of the build tree's
// and the installed one.
std::optional<std::string> findPage(const PublishRequest& request, const PageLocations& places,
                                    std::string& error) {
    // A page named by the user is the only candidate: if it can't be read, that is the error, with
    // no fallback to the other places.
    if (request.page) return readPage(*request.page, error);
    std::vector<fs::path> looked;
    for (const std::optional<fs::path>& place :
         {places.buildTree, std::optional(places.installed)}) {
        // A place that is unset or empty is skipped and also stays out of the list in the error
        // message.
        if (!place || place->empty()) continue;
        looked.push_back(*place);
        std::error_code ec;
        // The first page that exists decides. If it can't be read, its error is returned and the
        // next place is not tried.
        if (fs::exists(*place, ec)) return readPage(*place, error);
    }
    error = "the game's single-file page (" + std::string(kPageFileName) + ") is missing";
    for (std::size_t k = 0; k < looked.size(); ++k) {
        error += (k == 0 ? ": looked for " : " and ") + looked[k].string();
    }
    error +=
        "\nmake it with scripts/build-web in the game's source tree (it writes "
        "build-web/lumavorn.html), or name one with --page FILE";
    return std::nullopt;
}

// The name of the bank itself: a source's name without its extension, or
// the folder's name ("." names the current folder).
std::string bankName(const std::string& path) {
    std::error_code ec;
    // Normalizing first folds "a/../quiz" to "quiz", so the name comes from the folder or file
    // that is meant.
    fs::path p = fs::path(path).lexically_normal();
    // Only a folder keeps its whole name: a folder "quiz.v2" gives "quiz.v2", while a file
    // "quiz.v2" gives "quiz". A path that can't be examined is treated as a file.
    if (fs::is_directory(p, ec)) {
        if (!p.has_filename()) p = p.parent_path();  // "quiz/" is "quiz"
        if (p.filename() == "." || p.filename() == ".." || p.empty()) {
            // "." and ".." hold no name of their own, so the real path is worked out to get one.
            p = fs::weakly_canonical(fs::absolute(p, ec), ec);
        }
        return p.filename().string();
    }
    return p.stem().string();
}

}  // namespace

PageLocations pageLocations() {
    PageLocations places;
    std::error_code error;
    const fs::path self = fs::canonical("/proc/self/exe", error);
    // When the program's own path can't be read, the empty path makes installedPage go straight to
    // the built-in place. The choice is made here, before the next canonical call overwrites
    // error.
    places.installed = installedPage(error ? fs::path() : self);
#ifdef LUMAVORN_BUILD_DIR
    // A tool run from its build folder has not been installed: it takes the
    // page its source tree's web build made.
    const fs::path buildDir = fs::canonical(LUMAVORN_BUILD_DIR, error);
    // Both sides are canonical, so a symlink to the build folder still matches. By now error
    // belongs to buildDir, so a failed lookup of the program shows as an empty self.
    if (!error && !self.empty() && self.parent_path() == buildDir)
        places.buildTree = LUMAVORN_BUILD_PAGE;
#endif
    return places;
}

fs::path installedPage(const fs::path& program) {
    // An installation moved as a whole (a staging root, another prefix) keeps
    // the page where it stands to the program; a lone copy of the program
    // falls back on the place the build installed it to.
    if (!program.empty()) {
        const fs::path beside =
            (program.parent_path() / LUMAVORN_PAGE_FROM_PROGRAM).lexically_normal();
        std::error_code ec;
        if (fs::exists(beside, ec)) return beside;
    }
    return LUMAVORN_INSTALLED_PAGE;
}

PublishRequest parsePublishArgs(const std::vector<std::string>& args) {
    return publishRequestOf(parseArguments(args, kPublishOptions));
}

PublishRequest publishRequestOf(const std::vector<Argument>& args) {
    PublishRequest request;
    // Stops at the first error, so the message names the earliest bad argument and no later one
    // replaces it.
    for (std::size_t k = 0; k < args.size() && request.error.empty(); ++k) {
        takeArgument(args[k], request);
    }
    if (request.error.empty() && request.path.empty()) request.error = "publish needs a PATH";
    if (request.error.empty() && request.title && request.title->empty())
        request.error = "--title needs a text";
    // The default name needs a valid path, hence its place after the checks: "banks/quiz.txt"
    // gives "quiz.html", without the source's folder.
    if (request.error.empty() && request.output.empty()) {
        request.output = bankName(request.path) + ".html";  // in the current folder
    }
    return request;
}

std::string defaultTitle(const std::string& path) {
    return bankName(path);
}

std::string base64(std::string_view bytes) {
    static constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // Three bytes make four digits and a partial group still takes four: 4 bytes give (4 + 2) / 3
    // * 4 = 8.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t k = 0; k < bytes.size(); k += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - k);
        std::uint32_t group = 0;
        for (std::size_t j = 0; j < 3; ++j) {
            // Missing bytes of the last group count as zero. The cast to an unsigned byte keeps
            // values from 0x80 up from sign-extending over the bytes already in the group.
            group = (group << 8) | (j < n ? static_cast<std::uint8_t>(bytes[k + j]) : 0u);
        }
        for (std::size_t j = 0; j < 4; ++j) {
            // n bytes fill n + 1 digits and the rest is padding. For "f", n is 1 and group is
            // 0x660000: the digits are 25 (Z) and 32 (g), giving "Zg==".
            text += j <= n ? kDigits[(group >> (18 - 6 * j)) & 63] : '=';
        }
    }
    return text;
}

std::string htmlText(std::string_view text) {
    std::string html;
    for (char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

std::string jsonString(std::string_view utf8) {
    static constexpr std::string_view kHex = "0123456789abcdef";
    const auto escape = [](std::string& out, std::uint32_t unit) {
        out += "\\u";
        for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 15];
    };
    std::string json = "\"";
    while (!utf8.empty()) {
        // A decoded character is taken off the front of utf8, which is what moves the loop on;
        // after a failure one byte is dropped by hand below.
        std::optional<char32_t> code = decodeCodePoint(utf8);
        if (!code) {
            code = U'\uFFFD';
            utf8.remove_prefix(1);
        }
        const char32_t c = *code;
        // Everything that could end the string or be read as markup is escaped, so the result can
        // stand inside a script element without closing it.
        const bool plain = c >= 0x20 && c < 0x7F && c != '<' && c != '>' && c != '&' && c != '"' &&
                           c != '\\' && c != '\'';
        if (plain) {
            json += static_cast<char>(c);
        } else if (c > 0xFFFF) {
            // Beyond U+FFFF JSON needs a surrogate pair. For U+1F3B2 the offset is 0xF3B2: its top
            // bits 0x3C give D83C and its low ten bits 0x3B2 give DFB2.
            escape(json, 0xD800 + ((c - 0x10000) >> 10));
            escape(json, 0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            escape(json, static_cast<std::uint32_t>(c));
        }
    }
    return json + "\"";
}

std::string publishedPage(std::string_view page, std::string_view title, const BankImage& image,
                          std::string& error, std::optional<std::string_view> texts) {
    const std::size_t titleStart = page.find("<title>");
    // A start of npos makes this search fail too, so the lookups can run in a row and be checked
    // together.
    const std::size_t titleEnd = page.find("</title>", titleStart);
    const std::size_t blockStart = page.find(kQuizBlockStart);
    const std::size_t blockEnd = page.find(kBlockEnd, blockStart);
    // The title must end before the quiz block starts, because the pieces are copied in that order
    // below and the second substr would otherwise get a negative length.
    if (titleStart == std::string_view::npos || titleEnd == std::string_view::npos ||
        blockStart == std::string_view::npos || blockEnd == std::string_view::npos ||
        titleEnd > blockStart) {
        error = "not the game's single-file page (it has no quiz to replace)";
        return {};
    }
    std::string quiz = "{\"title\":" + jsonString(title) + ",\"bank\":[";
    for (std::size_t k = 0; k < image.size(); ++k) {
        // Base64 digits need no JSON escaping and include no '<', so the files can't close the
        // script element.
        quiz += (k == 0 ? "\"" : ",\"") + base64(image[k]) + "\"";
    }
    quiz += "]";
    if (texts) quiz += ",\"texts\":" + jsonString(*texts);
    quiz += "}";
    std::string text;
    text.reserve(page.size() + quiz.size());
    text.append(page.substr(0, titleStart)).append("<title>").append(htmlText(title));
    // Copies from "</title>" through the block's opening tag; the last piece then begins at the
    // block's own "</script>". The old title and quiz fall between the pieces.
    text.append(page.substr(titleEnd, blockStart + kQuizBlockStart.size() - titleEnd));
    text.append(quiz).append(page.substr(blockEnd));
    return text;
}

int publishBank(const PublishRequest& request, const BankImage& image, const PageLocations& places,
                std::ostream& out, std::ostream& err, std::optional<std::string_view> texts) {
    std::string error;
    const std::optional<std::string> page = findPage(request, places, error);
    if (!page) {
        err << error << "\nnothing written\n";
        return kExitTrouble;
    }
    const std::string title = request.title.value_or(defaultTitle(request.path));
    const std::string published = publishedPage(*page, title, image, error, texts);
    // An empty result can only mean failure, since a finished page holds at least its title and
    // quiz block.
    if (published.empty()) {
        err << (request.page ? request.page->string() : std::string(kPageFileName)) << ": " << error
            << "\nnothing written\n";
        return kExitTrouble;
    }
    // Standard output carries the page itself, so the "published" line is left out here; it would
    // end up inside the HTML.
    if (request.output == "-") {
        out.write(published.data(), static_cast<std::streamsize>(published.size()));
        out.flush();
        // The program's end reports the failed write, with the system's reason.
        return out ? kExitOk : kExitTrouble;
    }
    // replaceFile reports success as an empty string, and the "published" line is printed only
    // after that.
    if (error = replaceFile(request.output, published); !error.empty()) {
        err << error << "\nnothing written\n";
        return kExitTrouble;
    }
    out << "published " << image[0].size() / kRecordBytes << " questions"
        << (texts ? " with the quiz's texts" : "") << " as '" << title << "' in " << request.output
        << "\n";
    return kExitOk;
}

}  // namespace lumavorn::banktool
