/*
 * Translates a music string into timed queue entries. MmlReader::next hands out entries still
 * pending, then reads letters and runs each one's handler from the command table until a handler
 * leaves new entries, a fault occurs or the text ends. Handlers share the reader's position and
 * its settings, so an octave, length or tempo command affects the notes after it. A note's units
 * are worked out first, then split into sound and gap. parseMml drives the reader to the end or to
 * the first fault.
 */
#include "sound/mml_parser.h"

#include <algorithm>
#include <array>

namespace lumavorn {

namespace {

// Octave 6 in equal temperament with A at 7040 Hz; lower octaves halve it.
constexpr std::array<std::uint16_t, 12> kTopOctave = {4186, 4435, 4699, 4978, 5274, 5588,
                                                      5920, 6272, 6645, 7040, 7459, 7902};
constexpr int kTopOctaveNumber = 6;
constexpr std::uint32_t kMaxUnits = 65535;
constexpr std::uint32_t kUnitsPerMinuteOfWholes = 96000;  // 400 units/s x 60 s x 4 quarters
constexpr int kMaxDigits = 4;

// Takes an int because peek returns -1 at the end of the text.
bool isDigit(int c) {
    return c >= '0' && c <= '9';
}
bool isLetter(int c) {
    return c >= 'A' && c <= 'Z';
}

}  // namespace

// Expects octave 0 to 6 and k 0 to 11. For k = 1 in octave 5, 4435 >> 1 is 2217 and the bit
// shifted out is 1, giving 2218.
std::uint16_t noteFrequency(int octave, int k) {
    const int shift = kTopOctaveNumber - octave;
    const std::uint16_t top = kTopOctave[static_cast<std::size_t>(k)];
    // Octave 6 must return here, since the rounding below would shift by -1.
    if (shift == 0) return top;
    // Shift right, adding back the last bit shifted out (rounding half up).
    return static_cast<std::uint16_t>((top >> shift) + ((top >> (shift - 1)) & 1));
}

// Tempo and length must not be 0, as their product is the divisor. Tempo 120 and length 4 give
// 96000 / 480 = 200 units, half a second. Each dot adds half of the previous addition: one dot
// makes 300, two make 350.
std::optional<std::uint32_t> noteUnits(int tempo, int length, int dots) {
    const std::uint32_t base = kUnitsPerMinuteOfWholes / static_cast<std::uint32_t>(tempo * length);
    std::uint32_t total = base;
    std::uint32_t addition = base;
    // Halving in whole numbers soon reaches 0, so a long run of dots ends the loop early.
    for (int i = 0; i < dots && addition > 0; ++i) {
        addition /= 2;
        total += addition;
    }
    if (total > kMaxUnits) return std::nullopt;
    return total;
}

// With 200 units, Normal gives 175 of sound and 25 of gap, Staccato 150 and 50, and Legato 200
// with no gap. The divisions round down, so the two parts can add up to less than the total: 12
// units split into 10 and 1.
std::pair<std::uint16_t, std::uint16_t> splitNote(std::uint32_t total, Articulation articulation) {
    std::uint32_t sound = total;
    std::uint32_t gap = 0;
    // The products are 16-bit, as the player has always computed them.
    if (articulation == Articulation::Normal) {
        sound = ((7 * total) & 0xFFFFu) / 8;
        gap = total / 8;
    } else if (articulation == Articulation::Staccato) {
        sound = ((3 * total) & 0xFFFFu) / 4;
        gap = total / 4;
    }
    // A one-unit Normal note would come to 7 / 8 = 0, so the sound is held to at least 1.
    return {static_cast<std::uint16_t>(std::max<std::uint32_t>(sound, 1)),
            static_cast<std::uint16_t>(gap)};
}

// The grammar: one row per command letter, one flat dispatch.
struct MmlCommands {
    using Fault = std::optional<MusicFault>;
    using Handler = Fault (*)(MmlReader&, int letter);
    struct Command {
        char letter;
        Handler run;
    };
    // Both bounds are inclusive. Those of L and T keep length and tempo above 0, which noteUnits
    // needs for its division.
    struct NumberSetting {
        char letter;
        int low;
        int high;
        int MusicSettings::*field;
    };
    struct ModeLetter {
        char letter;
        void (*apply)(MusicSettings&);
    };
    struct NoteLetter {
        int semitone;
        bool sharpAllowed;
        bool flatAllowed;
    };

    static constexpr std::array<NumberSetting, 3> kNumberSettings = {{
        {'O', 0, 6, &MusicSettings::octave},
        {'L', 1, 64, &MusicSettings::defaultLength},
        {'T', 32, 255, &MusicSettings::tempo},
    }};

    // These letters are looked up only after an M, so N and L here do not clash with the commands
    // of the same letters.
    static constexpr std::array<ModeLetter, 5> kModes = {{
        {'N', [](MusicSettings& s) { s.articulation = Articulation::Normal; }},
        {'S', [](MusicSettings& s) { s.articulation = Articulation::Staccato; }},
        {'L', [](MusicSettings& s) { s.articulation = Articulation::Legato; }},
        {'F', [](MusicSettings& s) { s.playMode = PlayMode::Foreground; }},
        {'B', [](MusicSettings& s) { s.playMode = PlayMode::Background; }},
    }};

    // A to G: the semitone within the octave and which accidentals stay inside it.
    static constexpr std::array<NoteLetter, 7> kNotes = {{
        {9, true, true},    // A
        {11, false, true},  // B
        {0, true, false},   // C
        {2, true, true},    // D
        {4, false, true},   // E
        {5, true, false},   // F
        {7, true, true},    // G
    }};

    // The handlers are declared ahead of kCommands because its initializer can name only members
    // already declared.
    static Fault note(MmlReader& r, int letter);
    static Fault noteNumber(MmlReader& r, int letter);
    static Fault pause(MmlReader& r, int letter);
    static Fault numberSetting(MmlReader& r, int letter);
    static Fault octaveDown(MmlReader& r, int letter);
    static Fault octaveUp(MmlReader& r, int letter);
    static Fault mode(MmlReader& r, int letter);
    static Fault accidental(MmlReader& r, int letter, int& semitone);
    static Fault lengthAndDots(MmlReader& r, int& length, int& dots);
    static void dotsOrSemicolon(MmlReader& r, int& dots);

    static constexpr std::array<Command, 15> kCommands = {{
        {'A', note},
        {'B', note},
        {'C', note},
        {'D', note},
        {'E', note},
        {'F', note},
        {'G', note},
        {'N', noteNumber},
        {'O', numberSetting},
        {'L', numberSetting},
        {'T', numberSetting},
        {'P', pause},
        {'<', octaveDown},
        {'>', octaveUp},
        {'M', mode},
    }};

    static const Command* find(int letter);
};

// Returns nullptr for a character that starts no command, which next reports as UnknownCommand. A
// semicolon that no command has consumed ends up here too.
const MmlCommands::Command* MmlCommands::find(int letter) {
    for (const Command& command : kCommands) {
        if (command.letter == letter) return &command;
    }
    return nullptr;
}

MmlCommands::Fault MmlCommands::accidental(MmlReader& r, int letter, int& semitone) {
    const NoteLetter& row = kNotes[static_cast<std::size_t>(letter - 'A')];
    semitone = row.semitone;
    const int c = r.peek();
    if (c != '#' && c != '+' && c != '-') return std::nullopt;
    r.take();
    const bool sharp = c != '-';
    // Refusing these accidentals keeps the semitone within 0 to 11: a sharp on B would make 12,
    // past the end of kTopOctave.
    if (sharp ? !row.sharpAllowed : !row.flatAllowed) return MusicFault::BadAccidental;
    semitone += sharp ? 1 : -1;
    return std::nullopt;
}

// After a number, a note letter or its accidental: a semicolon ends the
// command; otherwise dots may follow.
void MmlCommands::dotsOrSemicolon(MmlReader& r, int& dots) {
    dots = 0;
    if (r.peek() == ';') {
        // Dots after the semicolon are not part of the command: in "C4;." the dot is read as a
        // command of its own and faults.
        r.take();
        return;
    }
    dots = r.dots();
}

MmlCommands::Fault MmlCommands::lengthAndDots(MmlReader& r, int& length, int& dots) {
    length = r.settings_.defaultLength;
    if (isDigit(r.peek())) {
        int value = 0;
        if (auto fault = r.readDigits(value)) return fault;
        if (value > 64) return MusicFault::OutOfRange;
        // A length of 0 keeps the default, so "C0" lasts as long as "C".
        if (value > 0) length = value;
    }
    dotsOrSemicolon(r, dots);
    return std::nullopt;
}

// The parts are read in the order they are written: accidental, length, dots. At tempo 120, "C#8."
// has a base of 100 units and, with its dot, 150.
MmlCommands::Fault MmlCommands::note(MmlReader& r, int letter) {
    int semitone = 0;
    int length = 0;
    int dots = 0;
    if (auto fault = accidental(r, letter, semitone)) return fault;
    if (auto fault = lengthAndDots(r, length, dots)) return fault;
    const auto total = noteUnits(r.settings_.tempo, length, dots);
    if (!total) return MusicFault::DurationTooLong;
    r.queueSound(*total, noteFrequency(r.settings_.octave, semitone));
    return std::nullopt;
}

MmlCommands::Fault MmlCommands::noteNumber(MmlReader& r, int) {
    int number = 0;
    int dots = 0;
    if (auto fault = r.requiredNumber(number)) return fault;
    if (number > 84) return MusicFault::OutOfRange;
    dotsOrSemicolon(r, dots);
    // N0 is a rest of the default length, and its dots count.
    if (number == 0) return r.queueRest(r.settings_.defaultLength, dots);
    const auto total = noteUnits(r.settings_.tempo, r.settings_.defaultLength, dots);
    if (!total) return MusicFault::DurationTooLong;
    // Numbers run from 1 for C in octave 0 to 84 for B in octave 6, whatever the current octave.
    // N34 gives 33 / 12 = 2 and 33 % 12 = 9, which is A in octave 2, 440 Hz.
    r.queueSound(*total, noteFrequency((number - 1) / 12, (number - 1) % 12));
    return std::nullopt;
}

MmlCommands::Fault MmlCommands::pause(MmlReader& r, int) {
    int length = 0;
    int dots = 0;
    if (auto fault = r.requiredNumber(length)) return fault;
    if (length > 64) return MusicFault::OutOfRange;
    dotsOrSemicolon(r, dots);
    // P0 queues nothing. The test comes after the dots are read, so that they are not left behind
    // to be taken for a command.
    if (length == 0) return std::nullopt;
    return r.queueRest(length, dots);
}

MmlCommands::Fault MmlCommands::numberSetting(MmlReader& r, int letter) {
    // A row is always found, because the command table sends only O, L and T here.
    const auto row = std::find_if(kNumberSettings.begin(), kNumberSettings.end(),
                                  [letter](const NumberSetting& s) { return s.letter == letter; });
    int value = 0;
    if (auto fault = r.requiredNumber(value)) return fault;
    // Checked before storing, so a value out of range leaves the setting as it was.
    if (value < row->low || value > row->high) return MusicFault::OutOfRange;
    r.settings_.*(row->field) = value;
    r.endOfNumber();
    return std::nullopt;
}

// At octave 0 the command does nothing and is no fault; octaveUp stops at 6 in the same way.
MmlCommands::Fault MmlCommands::octaveDown(MmlReader& r, int) {
    if (r.settings_.octave > 0) --r.settings_.octave;
    return std::nullopt;
}

MmlCommands::Fault MmlCommands::octaveUp(MmlReader& r, int) {
    if (r.settings_.octave < kTopOctaveNumber) ++r.settings_.octave;
    return std::nullopt;
}

MmlCommands::Fault MmlCommands::mode(MmlReader& r, int) {
    const int c = r.peek();
    for (const ModeLetter& row : kModes) {
        if (row.letter == c) {
            r.take();
            row.apply(r.settings_);
            return std::nullopt;
        }
    }
    return MusicFault::BadMode;
}

// ---- the reader ----

int MmlReader::peek() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    if (pos_ == text_.size()) return -1;
    // Without the unsigned cast, a byte 0xFF could become -1 and pass for the end of the text.
    const auto c = static_cast<unsigned char>(text_[pos_]);
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

std::optional<MusicFault> MmlReader::readDigits(int& value) {
    value = 0;
    for (int digits = 1; isDigit(peek()); ++digits) {
        // The peek in the loop condition has already moved pos_ past blanks to the digit, so "1 2"
        // reads as 12. The digit limit also keeps value at 99999 or less.
        value = value * 10 + (text_[pos_] - '0');
        take();
        // A fifth digit is only tolerated at the very end of the string.
        if (digits > kMaxDigits && peek() != -1) return MusicFault::NumberTooLong;
    }
    // The range checks in the callers see the reduced value: 300 becomes 44, and 256 becomes 0.
    value %= 256;  // every argument is an 8-bit quantity
    return std::nullopt;
}

std::optional<MusicFault> MmlReader::requiredNumber(int& value) {
    const int c = peek();
    if (c == -1 || isLetter(c)) return MusicFault::MissingNumber;
    if (c == '+' || c == '-' || c == '=') return MusicFault::UnsupportedForm;
    if (isDigit(c)) return readDigits(value);
    value = 0;  // any other character stands for 0 and is left for what follows
    return std::nullopt;
}

int MmlReader::dots() {
    int count = 0;
    for (; peek() == '.'; take()) ++count;
    return count;
}

void MmlReader::endOfNumber() {
    if (peek() == ';') take();
}

// A frequency of 0 marks silence. The gap is left out when it is 0, as with Legato or a Normal
// note under 8 units.
void MmlReader::queueSound(std::uint32_t total, std::uint16_t frequency) {
    const auto [sound, gap] = splitNote(total, settings_.articulation);
    pending_[0] = QueueEntry{sound, frequency};
    pending_[1] = QueueEntry{gap, 0};
    pendingCount_ = gap > 0 ? 2 : 1;
}

// A rest is a single silent entry; the articulation does not split it.
std::optional<MusicFault> MmlReader::queueRest(int length, int dotCount) {
    const auto total = noteUnits(settings_.tempo, length, dotCount);
    if (!total) return MusicFault::DurationTooLong;
    pending_[0] = QueueEntry{static_cast<std::uint16_t>(*total), 0};
    pendingCount_ = 1;
    return std::nullopt;
}

MmlReader::Step MmlReader::next() {
    // The gap of the last note goes out before more text is read.
    if (pendingNext_ < pendingCount_) return Step{Kind::Entry, pending_[pendingNext_++], {}};
    pendingCount_ = pendingNext_ = 0;
    for (int c = peek(); c != -1; c = peek()) {
        // The letter is consumed first, so the handler's own peek starts at what follows it.
        take();
        const MmlCommands::Command* command = MmlCommands::find(c);
        if (command == nullptr) return Step{Kind::Fault, {}, MusicFault::UnknownCommand};
        if (auto fault = command->run(*this, c)) return Step{Kind::Fault, {}, *fault};
        // Settings commands leave nothing pending, so the loop goes on to the next command.
        if (pendingCount_ > 0) return Step{Kind::Entry, pending_[pendingNext_++], {}};
    }
    return Step{Kind::End, {}, {}};
}

MmlResult parseMml(std::string_view text, MusicSettings start) {
    MmlResult result{start, {}, std::nullopt};
    // The reader writes straight into result.settings, so after a fault the result still holds the
    // settings changed and the entries produced before it.
    MmlReader reader(text, result.settings);
    for (auto step = reader.next(); step.kind != MmlReader::Kind::End; step = reader.next()) {
        if (step.kind == MmlReader::Kind::Fault) {
            result.fault = step.fault;
            break;
        }
        result.entries.push_back(step.entry);
    }
    return result;
}

}  // namespace lumavorn
