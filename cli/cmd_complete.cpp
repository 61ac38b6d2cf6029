// korvanelctl __complete WORD...: the candidates the shell completion offers
// for the last word, one per line. Hidden from --help; the bash and zsh
// scripts in data/linux/completion/ call it. It never talks to a mouse and
// never creates a file: values come from the catalogue, the model's
// description and, when it exists, the model's database.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/Completion.h"
#include "devices/Catalogue.h"
#include "devices/ModelDescription.h"
#include "performance/SettingEdits.h"
#include "platform/Paths.h"
#include "store/DeviceDatabase.h"
#include "store/ProfileDefaults.h"

#include <sys/stat.h>

namespace korvanel::cli {

namespace {

// The model the words name with --model, else the one the other commands
// would take; nothing when none can be told.
std::optional<SelectedModel> ModelOfWords(const std::vector<std::string>& words) {
    std::vector<std::string> args;
    for (size_t i = 0; i + 1 < words.size(); ++i) {
        if (words[i] == "--model" && i + 2 < words.size())
            args = {"--model", words[i + 1]};
    }
    SelectedModel model;
    if (SelectModel("__complete", args, model) != kExitOk)
        return std::nullopt;
    return model;
}

std::vector<std::string> ModelTypes() {
    DeviceCatalogue catalogue;
    std::vector<std::string> out;
    if (catalogue.Load(ProgramFolder() + "config.xml", "", nullptr, nullptr)) {
        for (const auto& m : catalogue.Models())
            out.push_back(std::to_string(m.device_type));
    }
    return out;
}

std::vector<std::string> KeyCodes(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    const auto model = ModelOfWords(words);
    ModelDescription d;
    if (model && LoadModelDescriptionFile(ModelDescriptionPath(ProgramFolder(), model->deviceAttr), d) &&
        d.buttons) {
        for (const ModelButton& b : *d.buttons)
            out.push_back(std::to_string(b.key_value));
    }
    return out;
}

std::vector<std::string> MacroIds(const std::vector<std::string>& words) {
    std::vector<std::string> out;
    const auto model = ModelOfWords(words);
    if (!model)
        return out;
    // Only an existing database: completing a word must not create one.
    const std::string path = DeviceDatabase::FileFor(model->dataFolder, model->deviceAttr);
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return out;
    DeviceDatabase& db = DeviceDatabase::Instance();
    if (!db.OpenForModel(model->dataFolder, model->deviceAttr))
        return out;
    std::vector<MacroHeader> headers;
    db.SelectMacroHeaders(headers);
    for (const MacroHeader& h : headers)
        out.push_back(std::to_string(h.macro_id));
    return out;
}

int RunComplete(const std::vector<std::string>& words) {
    // Reasons meant for a command's user would land in the middle of the
    // user's command line.
    if (!std::freopen("/dev/null", "w", stderr))
        return kExitFailed;
    CompletionSources sources;
    for (const Command& c : CommandTable()) {
        if (!c.hidden)
            sources.commands.push_back(c.name);
    }
    sources.modelTypes = ModelTypes;
    sources.profileIds = [] { return std::vector<std::string>{"1", "2", "3", "4"}; };
    sources.macroIds = [&] { return MacroIds(words); };
    sources.keyCodes = [&] { return KeyCodes(words); };
    sources.configKeys = [] {
        std::vector<std::string> out;
        for (const auto& row : ConstantDefaultRows())
            out.push_back(row.key);
        return out;
    };
    sources.settableKeys = [] {
        std::vector<std::string> out;
        for (const auto& row : ConstantDefaultRows()) {
            if (SettingRuleOf(row.key, 0))
                out.push_back(row.key);
        }
        return out;
    };
    for (const std::string& c : CompletionsFor(words, sources))
        std::printf("%s\n", c.c_str());
    return kExitOk;
}

const CommandRegistrar kComplete{Command{
    "__complete",
    "__complete WORD...",
    "The shell completion's helper.",
    RunComplete,
    1000,
    true,
}};

} // namespace

} // namespace korvanel::cli
