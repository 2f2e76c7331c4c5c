#pragma once
// The three record files of a bank on disk: reading them whole, and
// replacing them so that a reader sees either the old or the new file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/question_bank.h"

namespace lumavorn::banktool {

// The bytes of vorn1.dat, vorn2.dat and vorn3.dat.
using BankImage = std::array<std::string, 3>;

BankImage imageOf(const std::vector<QuestionRecord>& records);

// The whole records of the question file, with answers read the way the
// game reads them: bytes a file lacks are zero.
std::vector<QuestionRecord> recordsOf(const BankImage& image);

struct LoadedFolder {
    BankImage image;
    std::array<std::uint64_t, 3> sizes{};
    std::array<bool, 3> present{};
    std::string error;  // empty on success
};

// Reads at most `limit` bytes of each file; the sizes are the true ones.
LoadedFolder readBankFolder(const std::filesystem::path& folder, std::uint64_t limit);

// Writes the three files into the folder through temporaries that are
// flushed to disk and renamed over the old files only when all three are
// complete. Returns an error text, empty on success; on error the old files
// are left as they were and no temporary remains.
std::string writeBankFolder(const std::filesystem::path& folder, const BankImage& image);

}  // namespace lumavorn::banktool
