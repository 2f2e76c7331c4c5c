/*
 * Turns the command line into either a finished answer or a process standing in the bank folder.
 * openFrontDoor has parseLaunchOptions reduce the arguments to one LaunchRequest; a refusal, help
 * or version ends there with an exit status. For a game, bankPlaces gathers the candidate folders,
 * chooseBankFolder picks one with holdsQuestionFile as its probe, and chdir enters it. The change
 * of folder affects the whole process, so a relative result path is made absolute before it.
 */
#include "launch/front_door.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <sstream>

namespace lumavorn::launch {
namespace {

namespace fs = std::filesystem;

// Where an option's value goes: nowhere (it takes none), or a path of the request.
using PathField = std::optional<fs::path> LaunchRequest::*;

struct OptionRule {
    std::string_view name;
    LaunchAction action;  // Play: the option sets its path
    PathField value;
    std::string_view valueName;  // what the value is, for a missing one
};

// One row per spelling. A null value field marks an option that takes no value; parseLaunchOptions
// relies on that, not on the action, so a new option with a path needs a row here, a larger array
// size and a member in LaunchRequest.
constexpr std::array<OptionRule, 5> kOptions = {{
    {"--help", LaunchAction::ShowHelp, nullptr, ""},
    {"-h", LaunchAction::ShowHelp, nullptr, ""},
    {"--version", LaunchAction::ShowVersion, nullptr, ""},
    {"--bank", LaunchAction::Play, &LaunchRequest::bankFolder, "a folder"},
    {"--result", LaunchAction::Play, &LaunchRequest::resultFile, "a file"},
}};

// Starts from a fresh request, so options parsed before the mistake are dropped and the caller
// sees just the action and the reason.
LaunchRequest refused(std::string why) {
    LaunchRequest request;
    request.action = LaunchAction::Refuse;
    request.error = std::move(why);
    return request;
}

const OptionRule* ruleFor(std::string_view name) {
    const auto rule = std::find_if(kOptions.begin(), kOptions.end(),
                                   [&](const OptionRule& r) { return r.name == name; });
    return rule == kOptions.end() ? nullptr : &*rule;
}

}  // namespace

LaunchRequest parseLaunchOptions(const std::vector<std::string>& args) {
    LaunchRequest request;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty() || arg[0] != '-' || arg == "-" || arg == "--") {
            // The game reads no files named on the command line.
            if (arg == "--" && i + 1 == args.size()) break;
            // For "-- vorn1.dat" the message names vorn1.dat, not the dashes.
            return refused("unexpected argument '" + (arg == "--" ? args[i + 1] : arg) + "'");
        }
        // Only the first '=' splits: "--bank=a=b" gives the folder "a=b". Without one, equals is
        // npos and substr takes the whole argument.
        const std::size_t equals = arg.find('=');
        const std::string_view name = std::string_view(arg).substr(0, equals);
        const OptionRule* rule = ruleFor(name);
        if (rule == nullptr) return refused("unknown option '" + std::string(name) + "'");
        if (rule->value == nullptr) {
            if (equals != std::string::npos) return refused("option '" + arg + "' takes no value");
            // Help and version win over everything else on the line.
            if (request.action == LaunchAction::Play) request.action = rule->action;
            // The first of --help and --version decides which is shown; parsing still goes on, so
            // a later bad argument turns the request into a refusal.
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as it stands, even with a leading dash, so "--bank
            // --result" names a folder called --result.
            value = args[++i];
        } else {
            return refused("option '" + arg + "' needs " + std::string(rule->valueName));
        }
        if (value.empty())
            return refused("option '" + std::string(name) + "' needs " +
                           std::string(rule->valueName));
        std::optional<fs::path>& field = request.*(rule->value);
        // Both spellings fill the same field, so "--result a --result=b" is caught too.
        if (field) return refused("option '" + std::string(name) + "' given twice");
        field = value;
    }
    return request;
}

BankChoice chooseBankFolder(const std::optional<fs::path>& given, const BankPlaces& places,
                            const std::function<bool(const fs::path&)>& holdsBank) {
    // A folder the user names is not probed: falling back from a wrong one would quietly play
    // other questions.
    if (given) return {*given, BankSource::Given};
    if (holdsBank(places.current)) return {places.current, BankSource::CurrentFolder};
    if (places.buildTree && holdsBank(*places.buildTree))
        return {*places.buildTree, BankSource::BuildTree};
    if (holdsBank(places.installed)) return {places.installed, BankSource::Installed};
    return {};
}

bool holdsQuestionFile(const fs::path& folder) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling vorn1.dat counts; the error_code form
    // makes an unreadable or missing folder a plain no instead of an exception.
    return fs::exists(fs::symlink_status(folder / "vorn1.dat", error));
}

std::string usageText(const ProgramInfo& program) {
    return "usage: " + std::string(program.name) + " [--bank DIR] [--result FILE]\n       " +
           std::string(program.name) + " --help | --version\n";
}

std::string helpText(const ProgramInfo& program, const BankPlaces& places) {
    std::ostringstream text;
    text << usageText(program) << "\n"
         << program.summary << "\n\n"
         << "The game plays the question files vorn1.dat, vorn2.dat and vorn3.dat of one\n"
            "folder, the first of:\n"
            "  the folder given with --bank DIR,\n"
            "  the current folder, when it holds vorn1.dat,\n";
    if (places.buildTree) text << "  " << places.buildTree->string() << " (this build's bank),\n";
    text << "  " << places.installed.string() << " (the installed bank).\n\n"
         << "options:\n"
            "  --bank DIR      play the question files in DIR\n"
            "  --result FILE   after the game, add its result (text and code) to FILE\n"
            "  --help, -h      show this help and exit\n"
            "  --version       show the version and exit\n";
    return text.str();
}

std::string versionText(const ProgramInfo& program) {
    return std::string(program.name) + " " LUMAVORN_VERSION "\n";
}

BankPlaces bankPlaces() {
    BankPlaces places;
    std::error_code error;
    places.current = fs::current_path(error);
    if (error) places.current = ".";
    places.installed = LUMAVORN_INSTALLED_BANK;
#ifdef LUMAVORN_BUILD_DIR
    // A program that runs from its build folder has not been installed: it
    // plays the bank of its source tree rather than an installed one.
    const fs::path self = fs::canonical("/proc/self/exe", error);
    const fs::path buildDir = fs::canonical(LUMAVORN_BUILD_DIR, error);
    // A successful second canonical clears error, so a failed first one shows only as an empty
    // self. Both paths have their links resolved before the comparison, and the program must sit
    // directly in the build folder: one in a subfolder of it does not match.
    if (!error && !self.empty() && self.parent_path() == buildDir)
        places.buildTree = LUMAVORN_BUILD_BANK;
#endif
    return places;
}

std::optional<int> openFrontDoor(const ProgramInfo& program, int argc, char** argv,
                                 std::ostream& out, std::ostream& err,
                                 std::optional<fs::path>& resultFile) {
    // min guards an argc of 0, where argv + 1 would lie past the end of the range.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const LaunchRequest request = parseLaunchOptions(args);
    const std::string name(program.name);
    switch (request.action) {
        case LaunchAction::Refuse:
            err << name << ": " << request.error << "\n" << usageText(program);
            return kExitUsage;
        case LaunchAction::ShowHelp:
            out << helpText(program, bankPlaces()) << std::flush;
            return 0;
        case LaunchAction::ShowVersion:
            out << versionText(program) << std::flush;
            return 0;
        case LaunchAction::Play:
            break;
    }
    const BankPlaces places = bankPlaces();
    const BankChoice choice = chooseBankFolder(request.bankFolder, places, holdsQuestionFile);
    if (choice.source == BankSource::None) {
        err << name << ": no question bank: no vorn1.dat in the current folder nor in "
            << places.installed.string() << "; name a folder with --bank DIR\n";
        return kExitBankUnusable;
    }
    std::error_code error;
    // Must come before chdir, since absolute resolves against the current folder: started in
    // /home/p, "out.txt" becomes /home/p/out.txt.
    if (request.resultFile) resultFile = fs::absolute(*request.resultFile, error);
    if (!fs::is_directory(choice.folder, error)) {
        err << name << ": " << choice.folder.string() << ": not a folder\n";
        return kExitBankUnusable;
    }
    if (::chdir(choice.folder.c_str()) != 0) {
        err << name << ": " << choice.folder.string() << ": " << std::strerror(errno) << "\n";
        return kExitBankUnusable;
    }
    return std::nullopt;
}

}  // namespace lumavorn::launch
