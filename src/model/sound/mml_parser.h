#pragma once
// The music macro language: a string in, settings changes and queue entries
// out, or the first fault. Pure: no queue, no clock, no I/O.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "sound/music_settings.h"
#include "sound/note_queue.h"

namespace lumavorn {

// What went wrong; also the site number of the fatal report.
enum class MusicFault : std::uint16_t {
    UnknownCommand = 1,  // no such command, or a stray semicolon
    MissingNumber,       // a letter or the end where a number is required
    UnsupportedForm,     // a sign or '=' before a number (variable forms)
    NumberTooLong,       // a fifth digit with more than blanks after it
    OutOfRange,          // a value outside the command's range
    BadAccidental,       // B#, B+, C-, E#, E+, F-
    DurationTooLong,     // a dotted total above 65535 units
    BadMode,             // "M" not followed by N, S, L, F or B
    ToneTicks,           // a tone's ticks negative or above 65535
    ToneFrequency,       // a tone's frequency not 0 and not 37..32767
};

// Hz of note k (0 = C .. 11 = B) in octave 0..6.
std::uint16_t noteFrequency(int octave, int k);
// Units of a note or rest of length 1..64 with the given dots; nullopt above 65535.
std::optional<std::uint32_t> noteUnits(int tempo, int length, int dots);
// The sounding and silent parts of a note of total units (a silent part of 0
// means there is none).
std::pair<std::uint16_t, std::uint16_t> splitNote(std::uint32_t total, Articulation articulation);

// Reads a string command by command. Settings commands change the settings
// it was given at once; each note, rest or gap comes out as one entry.
class MmlReader {
  public:
    enum class Kind { Entry, End, Fault };
    struct Step {
        Kind kind = Kind::End;
        QueueEntry entry{};
        MusicFault fault{};
    };

    MmlReader(std::string_view text, MusicSettings& settings) : text_(text), settings_(settings) {}
    Step next();

  private:
    friend struct MmlCommands;
    int peek();  // the next character after blanks, upper-cased; -1 at the end
    void take() { ++pos_; }
    std::optional<MusicFault> readDigits(int& value);
    std::optional<MusicFault> requiredNumber(int& value);
    int dots();
    void endOfNumber();  // a semicolon right here ends the command
    void queueSound(std::uint32_t total, std::uint16_t frequency);
    std::optional<MusicFault> queueRest(int length, int dotCount);

    std::string_view text_;
    std::size_t pos_ = 0;
    MusicSettings& settings_;
    std::array<QueueEntry, 2> pending_{};
    int pendingCount_ = 0;
    int pendingNext_ = 0;
};

// The whole string at once, starting from the given settings.
struct MmlResult {
    MusicSettings settings;
    std::vector<QueueEntry> entries;
    std::optional<MusicFault> fault;
};
MmlResult parseMml(std::string_view text, MusicSettings start = {});

}  // namespace lumavorn
