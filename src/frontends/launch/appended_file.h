#pragma once
// Adding to the end of a file that may hold earlier entries (a result file
// that collects one result per game): created when missing, never truncated.
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace lumavorn::launch {

// Appends bytes to the file; returns 0, or the errno of the step that failed
// (a folder named as the file, a full disk, no permission).
int appendToFile(const std::filesystem::path& path, std::string_view bytes);

// --result FILE after a game: the game's entry (none when it reached no final
// score) added to the file. Returns the exit status: 0, or kExitOutputFailed
// when the file could not be written, said on err as
// "PROGRAM: cannot add the result to FILE: REASON".
int addResult(std::string_view program, const std::optional<std::filesystem::path>& file,
              const std::optional<std::string>& entry, std::ostream& err);

}  // namespace lumavorn::launch
