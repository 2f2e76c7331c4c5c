#pragma once
// The three record files of a bank on disk: reading them whole, and
// replacing them so that a reader sees either the old or the new file.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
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

// Reads each file whole; a file larger than `limit` bytes (more than any
// bank can use: a 4 GB sparse file, say) or one that is not a regular file
// is refused before it is read.
LoadedFolder readBankFolder(const std::filesystem::path& folder, std::uint64_t limit);

// The call that puts a file in place of another (rename(2) by default);
// tests replace it to make a chosen call fail. Returns 0 or -1 with errno.
using RenameCall = std::function<int(const char* from, const char* to)>;
int systemRename(const char* from, const char* to);

struct BankWrite {
    std::string error;  // empty: all three files were replaced
    // After an error: the files that hold the new bytes all the same, because
    // their old file could not be put back; it is kept under keptOld[k].
    std::array<bool, 3> replaced{};
    std::array<std::filesystem::path, 3> keptOld{};
};

// Writes the three files into the folder through temporaries that are
// flushed to disk and renamed over the old files only when all three are
// complete and every old file is known to be replaceable. The old files are
// kept aside (hard links, or copies) until the last rename, and a rename
// that fails puts back the ones already replaced, so that the bank is all
// old or all new unless putting one back fails too (then BankWrite says so).
BankWrite writeBankFolder(const std::filesystem::path& folder, const BankImage& image,
                          const RenameCall& rename = systemRename);

// What a failed write left: "nothing written", or which files were written.
std::string writeOutcome(const BankWrite& result);

// Temporaries and kept old files left in the folder by a write that did not
// finish (killed between its renames), each with what it means.
std::vector<std::string> strayWriteFiles(const std::filesystem::path& folder);

}  // namespace lumavorn::banktool
