// korvanelctl's command table. Each cmd_*.cpp file registers its commands
// with a static CommandRegistrar, so a new command needs no shared edit.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvanel {
class DeviceCatalogue;
struct SupportedDeviceEntry;
} // namespace korvanel

namespace korvanel::cli {

// Exit statuses shared by every command.
enum ExitCode : int {
    kExitOk = 0,
    kExitFailed = 1,   // the mouse did not answer, or the command failed
    kExitUsage = 2,    // bad command line
    kExitNoDevice = 3, // no supported device present
    kExitPending = 4,  // the mouse is asleep: the change is stored and goes out when it wakes
};

// The version of this build, as --version prints it.
const char* ProgramVersion();

struct Command {
    std::string name;
    std::string synopsis; // "read [TYPE]"
    std::string help;     // one or more lines, shown by --help
    // Arguments after the command name. Returns an ExitCode.
    std::function<int(const std::vector<std::string>& args)> run;
    int order = 100; // position in --help
    bool hidden = false; // left out of --help and of completion (the shell's helpers)
};

std::vector<Command>& CommandTable();

struct CommandRegistrar {
    explicit CommandRegistrar(Command c) { CommandTable().push_back(std::move(c)); }
};

// Makes the caption of the installation file the product caption (it names
// the settings key and the user's data folder); the built-in caption stays
// when the file has none.
void ApplyProductCaption(const std::string& configPath);

// The language the windowed program would show: the stored one, or the
// user's interface language before the settings key exists.
void UseUserLanguage();

// A text of the language files in the user's language, English when that
// file lacks it (profile names are built from such words).
std::string ProfileWord(int id);

// A whole decimal number in the int range; nothing for any other text, so a
// typo or an overlong number is refused rather than read as another value.
std::optional<int> ParseInt(const std::string& text);

// The catalogue's model of the TYPE argument. Prints why to stderr and
// returns null when the text is no model type of the catalogue.
const SupportedDeviceEntry* ModelArgument(const char* command, const std::string& text,
                                          const DeviceCatalogue& catalogue);

// Takes "--model TYPE" out of the arguments into `type`. False (the reason
// printed) when --model lacks its value or comes twice.
bool TakeModelOption(const char* command, std::vector<std::string>& args, std::optional<std::string>& type);

// --model TYPE or the older positional TYPE, at most one of them; false
// (the reason printed) for anything more.
bool ModelOptionOrArgument(const char* command, std::vector<std::string>& args,
                           std::optional<std::string>& type);

// The model named by --model TYPE (or TYPE), else the stored current model,
// else the first model of the catalogue, with the user's data folder. Prints
// the reason and returns an exit code on failure.
struct SelectedModel {
    std::string deviceAttr;
    int deviceType = 0;
    std::string dataFolder;
};
int SelectModel(const char* command, std::vector<std::string> args, SelectedModel& out);

} // namespace korvanel::cli
