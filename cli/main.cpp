// korvanelctl: the scriptable face of the same core the windowed program uses.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "devices/Catalogue.h"
#include "platform/Paths.h"
#include "shell/InstallationConfig.h"
#include "shell/Language.h"
#include "shell/Settings.h"

namespace korvanel::cli {

// A function-local static is built on first use, so static objects of other files that reach it
// during their own initialisation find it constructed, whatever order the files are initialised
// in.
std::vector<Command>& CommandTable() {
    static std::vector<Command> table;
    return table;
}

void ApplyProductCaption(const std::string& configPath) {
    // Without a caption in the file the built-in one stays in force.
    if (const InstallationConfig installation = ReadInstallationConfig(configPath); installation.caption)
        SetProductCaption(*installation.caption);
}

// A stored settings key wins: its language is used even when the system language differs. Only
// without the key does the system's interface language apply.
void UseUserLanguage() {
    SetLanguageFolder(ProgramFolder());
    SettingsStore& settings = AppSettings();
    SetCurrentLanguage(settings.KeyExists() ? settings.ReadLcid() : UserInterfaceLanguage());
}

// Falls back to the text of language 1033 when the current language has none for this id.
std::string ProfileWord(int id) {
    std::string text = GetText(id);
    return text.empty() ? GetTextFor(1033, id) : text;
}

const char* ProgramVersion() {
    return KORVANEL_VERSION;
}

// strtol skips leading spaces and takes a sign, so ' 5' and '+5' parse, while '12x' and '' fail.
// The lower bound is -2147483647, so -2147483648 is refused as well.
std::optional<int> ParseInt(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < -2147483647L || v > 2147483647L)
        return std::nullopt;
    return static_cast<int>(v);
}

// A text that is not a number and a number that no model has both get the same message and a null
// result.
const SupportedDeviceEntry* ModelArgument(const char* command, const std::string& text,
                                          const DeviceCatalogue& catalogue) {
    const std::optional<int> type = ParseInt(text);
    const SupportedDeviceEntry* model = type ? catalogue.FindModel(*type) : nullptr;
    if (!model)
        std::fprintf(stderr, "korvanelctl %s: '%s' is not a model type of the catalogue (see models)\n",
                     command, text.c_str());
    return model;
}

// Removes each '--model TYPE' pair wherever it stands: {a, --model, 3, b} leaves {a, b} with type
// 3. A trailing --model or a second one fails, and any earlier pairs are already removed by then.
bool TakeModelOption(const char* command, std::vector<std::string>& args, std::optional<std::string>& type) {
    for (auto it = args.begin(); it != args.end();) {
        if (*it != "--model") {
            ++it;
            continue;
        }
        if (std::next(it) == args.end() || type) {
            std::fprintf(stderr, "korvanelctl %s: --model takes one model type, once\n", command);
            return false;
        }
        type = *std::next(it);
        // erase returns the iterator after the pair, so the loop goes on without skipping an
        // element.
        it = args.erase(it, std::next(it, 2));
    }
    return true;
}

bool ModelOptionOrArgument(const char* command, std::vector<std::string>& args,
                           std::optional<std::string>& type) {
    if (!TakeModelOption(command, args, type))
        return false;
    // With --model no positional argument may remain; without it one may, and it becomes the type.
    if (args.size() > (type ? 0u : 1u)) {
        std::fprintf(stderr, "korvanelctl %s: takes one model type at most, as --model TYPE or TYPE\n",
                     command);
        return false;
    }
    if (!args.empty())
        type = args.front();
    return true;
}

} // namespace korvanel::cli

namespace {

// Sorts a copy, so CommandTable keeps its registration order; stable_sort keeps that order among
// commands with equal order values.
void PrintHelp(FILE* out) {
    using namespace korvanel::cli;
    auto table = CommandTable();
    std::stable_sort(table.begin(), table.end(), [](auto& a, auto& b) { return a.order < b.order; });
    std::fprintf(out, "Usage: korvanelctl COMMAND [ARGS...]\n"
                      "Command-line front end of Korvanel Mouse Center.\n\n"
                      "Commands:\n");
    for (const auto& c : table) {
        // Hidden commands still run from main; they are only left out of this list.
        if (c.hidden)
            continue;
        std::fprintf(out, "  %s\n", c.synopsis.c_str());
        std::string line;
        // The appended newline flushes the last line. Empty lines are dropped, and each help line
        // is indented six spaces under its synopsis.
        for (char ch : c.help + "\n") {
            if (ch == '\n') {
                if (!line.empty())
                    std::fprintf(out, "      %s\n", line.c_str());
                line.clear();
            } else {
                line += ch;
            }
        }
    }
    std::fprintf(out, "\nExit status: 0 success, 1 the command failed or the mouse did not answer,\n"
                      "2 usage error, 3 no supported device present or the command's model not connected,\n"
                      "4 (set, key) the mouse is asleep or out of range: the change is stored and is sent\n"
                      "when the mouse wakes.\n"
                      "A command works on one model: --model TYPE, else the stored current model, else\n"
                      "the only model connected (get, profiles and db-path: else the first model).\n"
                      "Environment: KORVANEL_HID=virtual:SOCKET talks to korvanel-virtual instead of\n"
                      "real mice; KORVANEL_TRACE=FILE appends the device link's trace to FILE.\n");
}

} // namespace

int main(int argc, char** argv) {
    using namespace korvanel::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    // No arguments is a usage error, and the help then goes to stderr rather than stdout.
    if (args.empty()) {
        PrintHelp(stderr);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintHelp(stdout);
        return kExitOk;
    }
    if (args[0] == "--version") {
        std::printf("korvanelctl %s\n", ProgramVersion());
        return kExitOk;
    }
    // The first command with this name runs, and it gets the arguments without the name.
    for (const auto& c : CommandTable()) {
        if (c.name == args[0])
            return c.run(std::vector<std::string>(args.begin() + 1, args.end()));
    }
    std::fprintf(stderr, "korvanelctl: unknown command '%s' (see korvanelctl --help)\n", args[0].c_str());
    return kExitUsage;
}
