#pragma once
// One cell of a spreadsheet in the game's bytes: line breaks and control
// characters made blanks, every character code page 437 lacks written in its
// nearest form (letter_fold.h) or, where it has none, left out, and every
// change described once for the cell.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/letter_fold.h"

namespace lumavorn::banktool {

// A character replaced in a cell, reported once however often it occurs.
struct Replacement {
    std::string what;  // "line break", "U+2019 ’ (not in code page 437)" ...
    std::string by;
    int times = 0;
};

class CellCleaner {
  public:
    explicit CellCleaner(LetterFolder& folder) : folder_(folder) {}

    // The cell in game bytes, with every change noted for the cell.
    std::string clean(std::string_view utf8);
    // Each change once: what was replaced by what, and what was left out.
    std::vector<std::string> changes() const;

  private:
    static void count(std::vector<Replacement>& list, const std::string& what,
                      std::string_view by = {});
    void replace(const std::string& what, std::string_view by, std::string& bytes);

    void noteFold(const Fold& fold);

    LetterFolder& folder_;
    std::vector<Replacement> replaced_;
    std::vector<Replacement> missing_;
};

}  // namespace lumavorn::banktool
