#pragma once
// A result as a short code a player can hand in and a teacher can paste into
// the page to read the same result: "LV1-" and the base64url of a small
// binary (the quiz's identity, the name and the result's texts) ended by a
// check value over all of it. The check catches slips and cut-off copies,
// and the identity a code played on another quiz. It is no seal: anyone
// with the program can make a valid code. docs/results.md has the layout.
#include <cstdint>
#include <string>
#include <string_view>

#include "flow/game_result.h"

namespace lumavorn {

inline constexpr std::string_view kResultCodePrefix = "LV1-";

// The code of a result and a (cleaned) name, played on the quiz `quiz`
// (bank/quiz_identity.h).
std::string resultCode(const GameResult& result, std::string_view name, std::uint64_t quiz);

// What a pasted code gives: the result's plain text, or why it is refused.
struct CodeReading {
    std::string text;
    std::string refusal;  // empty when the code was read
};

// Reads a code (blanks and line breaks anywhere, and a "Code:" label before
// it, are passed over) against the quiz at hand.
CodeReading readResultCode(std::string_view code, std::uint64_t quiz);

// What a result file gets for one game: the plain text, the code on its last
// line ("Code: LV1-..."), and an empty line that parts it from the next.
std::string resultFileEntry(const GameResult& result, std::string_view name, std::uint64_t quiz);

}  // namespace lumavorn
