#pragma once
// The console's own words, and the messages of the fatal-error report.
#include <cstdint>
#include <string_view>

namespace lumavorn::messages {
inline constexpr std::string_view IllegalFunctionCall = "Illegal function call";
inline constexpr std::string_view Overflow = "Overflow";
inline constexpr std::string_view SubscriptOutOfRange = "Subscript out of range";
inline constexpr std::string_view PermissionDenied = "Permission denied";
inline constexpr std::string_view PathFileAccessError = "Path/File access error";
inline constexpr std::string_view TooManyFiles = "Too many files";
inline constexpr std::string_view InputPastEndOfFile = "Input past end of file";
// A quiz's texts file the game cannot read as it is written.
inline constexpr std::string_view SyntaxError = "Syntax error";
// Redirected standard input that cannot be read (a folder, a device error).
inline constexpr std::string_view DeviceIoError = "Device I/O error";

inline constexpr std::string_view RedoFromStart = "Redo from start";
inline constexpr std::string_view Break = "*Break*";
inline constexpr std::string_view HitAnyKey = "Hit any key to return to system";

// Pieces of the report line: message, then these, then the address.
inline constexpr std::string_view ReportIn = " in ";
inline constexpr std::string_view ReportLine = "line ";
inline constexpr std::string_view ReportNoLine = "No line number in ";
inline constexpr std::string_view ReportModule = "module ";
inline constexpr std::string_view ReportModuleName = "ZELMARK ";
inline constexpr std::string_view ReportAt = " at address ";
}  // namespace lumavorn::messages
