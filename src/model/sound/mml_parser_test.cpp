/*
 * Pins down the arithmetic and grammar of the music language with tables of literal results. The
 * first tests call noteFrequency, noteUnits and splitNote on their own; the parse tests then run
 * whole strings through parseMml, whose entries must agree with that same arithmetic. A result
 * carries the entries, the settings after the last command that worked, and a fault if one stopped
 * the parse. Cases start from default settings unless a start is passed in, so no row depends on
 * another.
 */
#include "sound/mml_parser.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>
#include <vector>

namespace lumavorn {
namespace {

using Entries = std::vector<QueueEntry>;

TEST(NotePitch, FollowsTheTopOctaveShiftedWithRoundingHalfUp) {
    struct Case {
        int octave, k;
        std::uint16_t hz;
    };
    const Case cases[] = {
        {6, 0, 4186}, {6, 1, 4435}, {6, 2, 4699},  {6, 3, 4978}, {6, 4, 5274},  {6, 5, 5588},
        {6, 6, 5920}, {6, 7, 6272}, {6, 8, 6645},  {6, 9, 7040}, {6, 10, 7459}, {6, 11, 7902},
        {2, 9, 440},  {2, 0, 262},  {3, 0, 523},   {4, 9, 1760}, {0, 0, 65},    {4, 1, 1109},
        {0, 11, 123}, {1, 4, 165},  {5, 11, 3951},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noteFrequency(c.octave, c.k), c.hz) << "octave " << c.octave << " note " << c.k;
    }
}

// The base works out as 96000 / (tempo x length), rounded down: tempo 160 and length 16 give 37.5,
// so 37. Each dot then adds half of the last addition, again rounded down, so the result depends
// on halving step by step and not on one final multiplication.
TEST(NoteDuration, BaseIsFlooredAndEachDotAddsHalfThePreviousAddition) {
    struct Case {
        int tempo, length, dots;
        std::uint32_t units;
    };
    // Tempo 160, length 4 with two dots is 150 + 75 + 37 = 262. Six dots reach 295 and eight only
    // 296, because the additions shrink to 1 and then 0. The row with 40 dots shows that further
    // dots add nothing once the halving has reached 0.
    const Case cases[] = {
        {120, 4, 0, 200}, {160, 4, 0, 150},  {160, 8, 0, 75},  {160, 4, 2, 262},
        {160, 4, 8, 296}, {160, 4, 6, 295},  {160, 2, 2, 525}, {255, 64, 0, 5},
        {32, 1, 0, 3000}, {32, 1, 40, 5993}, {160, 16, 0, 37},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noteUnits(c.tempo, c.length, c.dots), c.units)
            << c.tempo << " " << c.length << " " << c.dots;
    }
}

// Normal sounds for 7/8 of the total and rests for 1/8, staccato 3/4 and 1/4, legato the whole.
// Both parts are rounded down separately, so their sum can be less than the total: staccato 75
// gives 56 + 18 = 74.
TEST(NoteDuration, ArticulationSplitsIntoSoundingAndSilentParts) {
    struct Case {
        std::uint32_t total;
        Articulation articulation;
        std::uint16_t sound, gap;
    };
    // The product is cut to 16 bits before the division: 7 x 10000 = 70000 becomes 4464, and 4464
    // / 8 = 558. The gap is divided from the uncut total and stays 1250. In the staccato row 90000
    // becomes 24464, giving 6116.
    const Case cases[] = {
        {75, Articulation::Normal, 65, 9},  // one unit short of the total
        {75, Articulation::Staccato, 56, 18},
        {75, Articulation::Legato, 75, 0},
        {296, Articulation::Normal, 259, 37},
        {1, Articulation::Normal, 1, 0},  // a sounding part is never 0; no gap
        {1, Articulation::Staccato, 1, 0},
        {10000, Articulation::Normal, 558, 1250},  // 7 x total wraps at 16 bits
        {30000, Articulation::Staccato, 6116, 7500},
    };
    for (const Case& c : cases) {
        const auto [sound, gap] = splitNote(c.total, c.articulation);
        EXPECT_EQ(sound, c.sound) << c.total;
        EXPECT_EQ(gap, c.gap) << c.total;
    }
}

struct ParseCase {
    std::string_view text;
    Entries entries;
};

// Start settings: tempo 120, octave 4, length 4, normal, foreground. A
// quarter is 200 units (175 + 25), an eighth 100 (87 + 12).
TEST(MmlParse, QueuesTheEntriesOfNotesAndRests) {
    // Numbers are taken modulo 256 before use, so l264 and c264 both mean 8. A length of 0 on a
    // note falls back to the default length, but p0 queues nothing. A semicolon can stand in for a
    // number or end one, and blanks may sit anywhere, even between digits. Note numbers count from
    // 1 at the lowest octave: n58 is 57 steps up, octave 4 note 9, hence 1760 Hz.
    const ParseCase cases[] = {
        {"", {}},
        {"l8a", {{87, 1760}, {12, 0}}},
        {"L8A", {{87, 1760}, {12, 0}}},
        {"ff", {{175, 1397}, {25, 0}, {175, 1397}, {25, 0}}},
        {"c#", {{175, 1109}, {25, 0}}},
        {"c+", {{175, 1109}, {25, 0}}},
        {"d-", {{175, 1109}, {25, 0}}},
        {"g#", {{175, 1661}, {25, 0}}},
        {"a-", {{175, 1661}, {25, 0}}},
        {"b-", {{175, 1865}, {25, 0}}},
        {"mlc", {{200, 1047}}},
        {"msc", {{150, 1047}, {50, 0}}},
        {"t160 c4........", {{259, 1047}, {37, 0}}},
        {"t160 l8 c", {{65, 1047}, {9, 0}}},
        {"l264 c", {{87, 1047}, {12, 0}}},
        {"c264", {{87, 1047}, {12, 0}}},
        {"l8 c0", {{87, 1047}, {12, 0}}},
        {"c4.", {{262, 1047}, {37, 0}}},
        {"p0", {}},
        {"p0..", {}},
        {"p;", {}},
        {"p4.", {{300, 0}}},
        {"p.", {}},
        {"n0", {{200, 0}}},
        {"n0.", {{300, 0}}},
        {"n1", {{175, 65}, {25, 0}}},
        {"n84", {{175, 7902}, {25, 0}}},
        {"o1 n58", {{175, 1760}, {25, 0}}},  // octave setting is not used
        {"o;c", {{175, 65}, {25, 0}}},
        {"o6>c", {{175, 4186}, {25, 0}}},
        {"o0<c", {{175, 65}, {25, 0}}},
        {"o3 >>c", {{175, 2093}, {25, 0}}},
        {" t 1 6\t0 c ", {{131, 1047}, {18, 0}}},
        {"c ; d", {{175, 1047}, {25, 0}, {175, 1175}, {25, 0}}},
        {"c#;c4;c;", {{175, 1109}, {25, 0}, {175, 1047}, {25, 0}, {175, 1047}, {25, 0}}},
        {"o4;t120;l4;c", {{175, 1047}, {25, 0}}},
        {"c # 8 .", {{131, 1109}, {18, 0}}},
        {"t1234 c", {{99, 1047}, {14, 0}}},  // 1234 is read as 210
        {"t160 o2 mb", {}},
    };
    for (const ParseCase& c : cases) {
        const MmlResult result = parseMml(c.text);
        // A string that faults on its first command also yields no entries, so the rows expecting
        // an empty list prove nothing without this check.
        EXPECT_FALSE(result.fault.has_value()) << c.text;
        EXPECT_EQ(result.entries, c.entries) << c.text;
    }
}

// Compares the whole settings struct, so a command that disturbs a setting it does not own fails
// too. Lengths and octaves written for a single note, as in l8a or n30, must leave the defaults as
// they were.
TEST(MmlParse, SettingsCommandsChangeTheSettings) {
    struct Case {
        std::string_view text;
        MusicSettings settings;
    };
    using A = Articulation;
    using M = PlayMode;
    // Octave steps stop at 0 and 6 without a fault, unlike an explicit o7. The modulo applies
    // before the range check: t288 becomes 32 and o262 becomes 6, both valid. Five digits are
    // accepted only when nothing but blanks follows, and 12345 becomes 12345 - 48 x 256 = 57.
    const Case cases[] = {
        {"t160 o2 mb", {160, 2, 4, A::Normal, M::Background}},
        {"o3 t160 mf", {160, 3, 4, A::Normal, M::Foreground}},
        {"t160 mb o4 l8a f d f a ff", {160, 4, 8, A::Normal, M::Background}},
        {"ms", {120, 4, 4, A::Staccato, M::Foreground}},
        {"M L", {120, 4, 4, A::Legato, M::Foreground}},
        {"ms mn", {120, 4, 4, A::Normal, M::Foreground}},
        {"o0 <<", {120, 0, 4, A::Normal, M::Foreground}},
        {"o6 >>", {120, 6, 4, A::Normal, M::Foreground}},
        {"o;", {120, 0, 4, A::Normal, M::Foreground}},
        {"o262", {120, 6, 4, A::Normal, M::Foreground}},
        {"l320", {120, 4, 64, A::Normal, M::Foreground}},
        {"t288", {32, 4, 4, A::Normal, M::Foreground}},
        {"t12345", {57, 4, 4, A::Normal, M::Foreground}},  // a fifth digit at the very end
        {"t12345  ", {57, 4, 4, A::Normal, M::Foreground}},
        {"t 1 2 3 4 5", {57, 4, 4, A::Normal, M::Foreground}},
        {"n30", {120, 4, 4, A::Normal, M::Foreground}},
    };
    for (const Case& c : cases) {
        const MmlResult result = parseMml(c.text);
        EXPECT_FALSE(result.fault.has_value()) << c.text;
        EXPECT_EQ(result.settings, c.settings) << c.text;
    }
}

// Only the kind of fault is compared here; what survives from earlier commands is checked in the
// next test.
TEST(MmlParse, BadStringsFaultAtTheFirstBadCommand) {
    struct Case {
        std::string_view text;
        MusicFault fault;
    };
    using F = MusicFault;
    // A semicolon counts as 0, which is out of range for tempo and length. It is accepted only
    // where a number may stand or has just ended, so after mb, < or a dot it is read as a command
    // of its own and rejected. Wrapping does not rescue l321, which becomes 65. Accidentals are
    // refused where no black key lies on that side, as in b# or f-.
    const Case cases[] = {
        {"t;", F::OutOfRange},
        {"l;", F::OutOfRange},
        {"t31", F::OutOfRange},
        {"t256", F::OutOfRange},
        {"o7", F::OutOfRange},
        {"l65", F::OutOfRange},
        {"l321", F::OutOfRange},
        {"c65", F::OutOfRange},
        {"n85", F::OutOfRange},
        {"p65", F::OutOfRange},
        {"b#", F::BadAccidental},
        {"B+", F::BadAccidental},
        {"c-", F::BadAccidental},
        {"e#", F::BadAccidental},
        {"E+", F::BadAccidental},
        {"f-", F::BadAccidental},
        {"t", F::MissingNumber},
        {"ta", F::MissingNumber},
        {"o c", F::MissingNumber},
        {"n", F::MissingNumber},
        {"p", F::MissingNumber},
        {"t+5", F::UnsupportedForm},
        {"o-1", F::UnsupportedForm},
        {"t=x;", F::UnsupportedForm},
        {"x", F::UnknownCommand},
        {"h", F::UnknownCommand},
        {";", F::UnknownCommand},
        {"1", F::UnknownCommand},
        {".", F::UnknownCommand},
        {"mb;", F::UnknownCommand},
        {"<;", F::UnknownCommand},
        {"c4.;", F::UnknownCommand},
        {"o4.", F::UnknownCommand},
        {"m", F::BadMode},
        {"mx", F::BadMode},
        {"m;", F::BadMode},
        {"t12345c", F::NumberTooLong},
        {"t12345 c", F::NumberTooLong},
        {"c12345;", F::NumberTooLong},
        {"t123456", F::NumberTooLong},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseMml(c.text).fault, c.fault) << c.text;
    }
}

TEST(MmlParse, CommandsBeforeAFaultHaveTakenEffect) {
    const MmlResult result = parseMml("o3 ml c t200 d x e");
    EXPECT_EQ(result.fault, MusicFault::UnknownCommand);
    // The tempo change applies only to what follows it: c keeps 96000 / 480 = 200 units, d gets
    // 96000 / 800 = 120. Legato leaves no silent entries, and the e after the bad x is not
    // reached.
    EXPECT_EQ(result.entries, (Entries{{200, 523}, {120, 587}}));
    EXPECT_EQ(result.settings.octave, 3);
    EXPECT_EQ(result.settings.tempo, 200);
    EXPECT_EQ(result.settings.articulation, Articulation::Legato);
}

// Carrying settings in is what lets one string continue where another left off. An eighth at tempo
// 160 is 75 units, split by staccato into 56 and 18, and octave 2 puts the note at 440 Hz; the
// defaults would change all of these numbers.
TEST(MmlParse, StartsFromTheSettingsItIsGiven) {
    MusicSettings start;
    start.tempo = 160;
    start.octave = 2;
    start.articulation = Articulation::Staccato;
    const MmlResult result = parseMml("a8", start);
    EXPECT_EQ(result.entries, (Entries{{56, 440}, {18, 0}}));
}

}  // namespace
}  // namespace lumavorn
