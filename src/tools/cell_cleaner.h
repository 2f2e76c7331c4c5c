#pragma once
// One cell of a spreadsheet in the game's bytes: typographic marks and line
// breaks replaced, characters the game cannot show counted, and every change
// described once for the cell.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::banktool {

// A character replaced in a cell, reported once however often it occurs.
struct Replacement {
    std::string what;  // "line break", "U+2019 ’ (not in code page 437)" ...
    std::string by;
    int times = 0;
};

class CellCleaner {
  public:
    // The cell in game bytes, with every change noted for the cell.
    std::string clean(std::string_view utf8);
    std::vector<std::string> changes() const;
    // Why the cell cannot be kept: characters the game cannot show.
    std::optional<std::string> refusal() const;

  private:
    static void count(std::vector<Replacement>& list, const std::string& what,
                      std::string_view by = {});
    void replace(const std::string& what, std::string_view by, std::string& bytes);

    std::vector<Replacement> replaced_;
    std::vector<Replacement> missing_;
};

}  // namespace lumavorn::banktool
