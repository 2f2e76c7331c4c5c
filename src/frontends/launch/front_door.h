#pragma once
// The front door of the installed programs: the few options they answer and
// the choice of the folder the game plays in. The game itself takes no
// arguments and plays the three files of the current folder; all this does
// is pick that folder and go there before the game starts.
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumavorn::launch {

inline constexpr int kExitBankUnusable = 1;  // no bank found, or the folder cannot be entered
inline constexpr int kExitUsage = 2;

enum class LaunchAction { Play, ShowHelp, ShowVersion, Refuse };

struct LaunchRequest {
    LaunchAction action = LaunchAction::Play;
    std::optional<std::filesystem::path> bankFolder;  // --bank DIR
    std::optional<std::filesystem::path> resultFile;  // --result FILE
    std::string error;                                // why the command line is refused
};

// args are the command-line arguments after the program name.
LaunchRequest parseLaunchOptions(const std::vector<std::string>& args);

enum class BankSource { Given, CurrentFolder, BuildTree, Installed, None };

struct BankPlaces {
    std::filesystem::path current;
    std::filesystem::path installed;
    // The source tree's bank, only for a program run from its build folder.
    std::optional<std::filesystem::path> buildTree;
};

struct BankChoice {
    std::filesystem::path folder;  // empty when nothing was found
    BankSource source = BankSource::None;
};

// The given folder; else the current one when it holds a bank; else the
// build tree's (uninstalled program) or the installed one, whichever holds a
// bank first. holdsBank says whether a folder has a question file.
BankChoice chooseBankFolder(const std::optional<std::filesystem::path>& given,
                            const BankPlaces& places,
                            const std::function<bool(const std::filesystem::path&)>& holdsBank);

// Whether there is an entry named like the question file (whatever it is: the
// game reports a bad one itself).
bool holdsQuestionFile(const std::filesystem::path& folder);

// Where this program looks for a bank on this machine.
BankPlaces bankPlaces();

struct ProgramInfo {
    std::string_view name;     // "lumavorn"
    std::string_view summary;  // one line: what the program is
};

std::string usageText(const ProgramInfo& program);
std::string helpText(const ProgramInfo& program, const BankPlaces& places);
std::string versionText(const ProgramInfo& program);

// Answers --help and --version, refuses a bad command line, and otherwise
// enters the bank folder. Returns the exit status when the program is to end
// here, nothing when the game is to be played.
// --result FILE is handed back in resultFile as an absolute path, since the
// door changes folder.
std::optional<int> openFrontDoor(const ProgramInfo& program, int argc, char** argv,
                                 std::ostream& out, std::ostream& err,
                                 std::optional<std::filesystem::path>& resultFile);

}  // namespace lumavorn::launch
