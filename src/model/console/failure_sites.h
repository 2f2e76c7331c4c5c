/*
 * Gives each fatal failure a fixed address and passes that address on when the failure is raised.
 * Code that fails names a constant from the site namespace, and the raiseFatal overload at the end
 * splits it into module and number for the three-argument version. The array repeats the constants
 * only so that they can be walked in a loop. A new failure therefore needs two edits, its constant
 * and its line in the array.
 */
#pragma once
// Every place the game can fail, in one table: the address a fatal report
// shows (the module, then the site inside it) and what went wrong there.
// Docs and the README point here; a test keeps the addresses unique.
#include <array>
#include <cstdint>
#include <string_view>

#include "console/program_end.h"

namespace lumavorn {

// The constants below fill this by position, so the order of the fields matters.
struct FailureSite {
    FailureModule module;
    // Unique only within its module: LocateRow and TrapDefineNumber are both 0x0001. Only the pair
    // identifies a place.
    std::uint16_t site;
    // Explains the address to a reader of the table. It is not handed on when the failure is
    // raised, and the test requires it not to be empty.
    std::string_view meaning;
};

namespace site {
using M = FailureModule;
// clang-format off
// The console's screen calls.
inline constexpr FailureSite LocateRow         {M::Console, 0x0001, "cursor row outside 1..25"};
inline constexpr FailureSite LocateColumn      {M::Console, 0x0002, "cursor column outside 1..80"};
inline constexpr FailureSite ColoursNone       {M::Console, 0x0003, "colour call naming no colour"};
// The text colour's range is twice that of the background and border, so the three cannot share
// one bound.
inline constexpr FailureSite ColoursForeground {M::Console, 0x0004, "text colour outside 0..31"};
inline constexpr FailureSite ColoursBackground {M::Console, 0x0005, "background colour outside 0..15"};
inline constexpr FailureSite ColoursBorder     {M::Console, 0x0006, "border colour outside 0..15"};
// The keyboard: trap calls and line entry.
inline constexpr FailureSite TrapDefineNumber  {M::Keyboard, 0x0001, "trap defined with a number outside its range"};
inline constexpr FailureSite TrapDefineLength  {M::Keyboard, 0x0002, "trap key text not two bytes long"};
inline constexpr FailureSite TrapEnableNumber  {M::Keyboard, 0x0003, "trap switched on with a number outside its range"};
// Defining, switching on and binding a trap each have their own number fault, so the address tells
// which of the three calls was wrong.
inline constexpr FailureSite TrapBindNumber    {M::Keyboard, 0x0004, "trap action bound to a number outside its range"};
inline constexpr FailureSite InputPastEnd      {M::Keyboard, 0x0005, "redirected input ended inside a line entry"};
inline constexpr FailureSite EntryInputFailed  {M::Keyboard, 0x0006, "redirected input could not be read in a line entry"};
// The same fault as EntryInputFailed, met while polling for a key instead of reading a line.
inline constexpr FailureSite PollInputFailed   {M::Keyboard, 0x0007, "redirected input could not be read at a key poll"};
// The question files.
inline constexpr FailureSite BankOpen          {M::Bank, 0x0001, "a question file could not be opened"};
inline constexpr FailureSite BankCreate        {M::Bank, 0x0002, "a missing question file could not be created"};
inline constexpr FailureSite BankNotAFile      {M::Bank, 0x0003, "a question file is not a regular file"};
inline constexpr FailureSite BankRead          {M::Bank, 0x0004, "a question file could not be read"};
inline constexpr FailureSite BankTextsRead     {M::Bank, 0x0005, "the quiz's texts (quiz.txt) could not be read"};
// For texts that were read but not accepted; BankTextsRead is for those that could not be read at
// all.
inline constexpr FailureSite BankTextsFault    {M::Bank, 0x0006, "the quiz's texts (quiz.txt) are not as the game reads them"};
// The question picker.
inline constexpr FailureSite PickerTableSize   {M::Picker, 0x0001, "the bank is too large for the asked-flags table"};
inline constexpr FailureSite PickerDraw        {M::Picker, 0x0002, "a drawn record number outside 16 bits"};
// The music player (the parser's faults, numbered as it numbers them).
inline constexpr FailureSite MusicUnknownCommand   {M::Music, 0x0001, "no such music command, or a stray semicolon"};
// Since these numbers follow the parser's own, renumbering here means renumbering there as well.
inline constexpr FailureSite MusicMissingNumber    {M::Music, 0x0002, "a number missing where one is required"};
inline constexpr FailureSite MusicUnsupportedForm  {M::Music, 0x0003, "a sign or '=' before a number"};
inline constexpr FailureSite MusicNumberTooLong    {M::Music, 0x0004, "a number of more than four digits"};
inline constexpr FailureSite MusicOutOfRange       {M::Music, 0x0005, "a value outside the command's range"};
inline constexpr FailureSite MusicBadAccidental    {M::Music, 0x0006, "B#, B+, C-, E#, E+ or F-"};
inline constexpr FailureSite MusicDurationTooLong  {M::Music, 0x0007, "a dotted note longer than 65535 units"};
inline constexpr FailureSite MusicBadMode          {M::Music, 0x0008, "M not followed by N, S, L, F or B"};
inline constexpr FailureSite MusicToneTicks        {M::Music, 0x0009, "a tone's ticks outside 0..65535"};
// 0 is allowed apart from the range, so 1 to 36 fail although 0 does not.
inline constexpr FailureSite MusicToneFrequency    {M::Music, 0x000A, "a tone's frequency not 0 and not 37..32767"};
// The game flow.
inline constexpr FailureSite GameRecordNumber  {M::Game, 0x0301, "the current record number outside 16 bits"};
// A wider limit than the console's: a colour of 40 fits 16 bits and belongs to ColoursForeground,
// while 70000 belongs here.
inline constexpr FailureSite GameForeground    {M::Game, 0x0401, "the text colour outside 16 bits"};
inline constexpr FailureSite GameBackground    {M::Game, 0x0402, "the background colour outside 16 bits"};
inline constexpr FailureSite GameOutOfMemory   {M::Game, 0xFFFF, "the program ran out of memory"};
// clang-format on
}  // namespace site

// The element type and the count are deduced from the list, so there is no size to update. The
// uniqueness test walks only this array: a constant missing from it is not checked for a repeated
// address.
inline constexpr std::array kFailureSites = {
    site::LocateRow,          site::LocateColumn,
    site::ColoursNone,        site::ColoursForeground,
    site::ColoursBackground,  site::ColoursBorder,
    site::TrapDefineNumber,   site::TrapDefineLength,
    site::TrapEnableNumber,   site::TrapBindNumber,
    site::InputPastEnd,       site::EntryInputFailed,
    site::PollInputFailed,    site::BankOpen,
    site::BankCreate,         site::BankNotAFile,
    site::BankRead,           site::BankTextsRead,
    site::BankTextsFault,     site::PickerTableSize,
    site::PickerDraw,         site::MusicUnknownCommand,
    site::MusicMissingNumber, site::MusicUnsupportedForm,
    site::MusicNumberTooLong, site::MusicOutOfRange,
    site::MusicBadAccidental, site::MusicDurationTooLong,
    site::MusicBadMode,       site::MusicToneTicks,
    site::MusicToneFrequency, site::GameRecordNumber,
    site::GameForeground,     site::GameBackground,
    site::GameOutOfMemory,
};

// Message and place are independent: the same message can be raised at several sites, and the
// address tells them apart.
[[noreturn]] inline void raiseFatal(std::string_view message, const FailureSite& where) {
    // Two arguments select this overload and three the other, so this is no recursion. It must not
    // return either, or the [[noreturn]] promise would be broken.
    raiseFatal(message, where.module, where.site);
}

}  // namespace lumavorn
