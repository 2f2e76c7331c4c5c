#include "bank/quiz_identity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <optional>
#include <string>

#include "bank/author_texts.h"
#include "bank/question_bank.h"

namespace lumavorn {
namespace {

constexpr std::uint64_t kFnvPrime = 0x100000001b3ull;

// The whole of a regular file; nothing when it is missing, not a regular file
// (a FIFO must not hang us) or cannot be read.
std::optional<std::string> wholeFile(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        bytes.emplace();
        std::array<char, 65536> chunk{};
        ssize_t got = 0;
        while ((got = ::read(fd, chunk.data(), chunk.size())) > 0)
            bytes->append(chunk.data(), static_cast<std::size_t>(got));
        if (got < 0) bytes.reset();
    }
    ::close(fd);
    return bytes;
}

std::uint64_t hashNumber(std::uint64_t value, std::uint64_t from) {
    std::array<char, 8> bytes{};
    for (char& byte : bytes) {
        byte = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
    return contentHash(std::string_view(bytes.data(), bytes.size()), from);
}

}  // namespace

std::uint64_t contentHash(std::string_view bytes, std::uint64_t from) {
    for (const char byte : bytes) {
        from ^= static_cast<unsigned char>(byte);
        from *= kFnvPrime;
    }
    return from;
}

std::uint64_t quizIdentity(const std::filesystem::path& folder) {
    std::array<std::string_view, 4> names = {kBankFileNames[0], kBankFileNames[1],
                                             kBankFileNames[2], kAuthorTextsFile};
    std::uint64_t hash = kHashStart;
    for (const std::string_view name : names) {
        hash = contentHash(name, hash);
        const std::optional<std::string> bytes = wholeFile(folder / name);
        // Length first, so that where one file ends and the next begins counts.
        hash = hashNumber(bytes ? bytes->size() : ~std::uint64_t{0}, hash);
        if (bytes) hash = contentHash(*bytes, hash);
    }
    return hash;
}

}  // namespace lumavorn
