#pragma once
// What tells one quiz from another: its three question files and its texts
// (quiz.txt), hashed. A result's code carries it, so the code is read back
// only beside the quiz it was played on. A fingerprint, not a seal: anyone
// with the files can work it out.
#include <cstdint>
#include <filesystem>
#include <string_view>

namespace lumavorn {

// 64-bit FNV-1a: every byte changed changes the value, which is all a check
// against slips and cut-off copies needs.
inline constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;
std::uint64_t contentHash(std::string_view bytes, std::uint64_t from = kHashStart);

// The hash of the folder's vorn1.dat, vorn2.dat, vorn3.dat and quiz.txt, each
// with its name and length; a file that is missing or cannot be read counts
// as absent. Empty folder: the current directory.
std::uint64_t quizIdentity(const std::filesystem::path& folder);

}  // namespace lumavorn
