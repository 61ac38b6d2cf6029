// korvanelctl db-path / profiles: the configuration store of a model.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/JsonOut.h"
#include "devices/Catalogue.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"
#include "profiles/Profiles.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "store/DeviceDatabase.h"
#include "store/ProfileDefaults.h"

namespace korvanel::cli {

// Declared outside the anonymous namespace, so other commands such as macro can call it. The model
// may be given as "--model TYPE" or as a bare argument.
int SelectModel(const char* command, std::vector<std::string> args, SelectedModel& out) {
    std::optional<std::string> typeArg;
    if (!ModelOptionOrArgument(command, args, typeArg))
        return kExitUsage;
    const std::string config = ProgramFolder() + "config.xml";
    // ApplyProductCaption is called with the config path before ProductCaption() is read at the
    // end, and the data folder is named from that caption.
    ApplyProductCaption(config);
    DeviceCatalogue catalogue;
    if (!catalogue.Load(config, DevicePictureFolder(ProgramFolder(), "default/"), nullptr, nullptr)) {
        std::fprintf(stderr, "korvanelctl %s: cannot read the catalogue: %s\n", command,
                     catalogue.LoadProblem().c_str());
        return kExitFailed;
    }
    if (catalogue.Models().empty()) {
        std::fprintf(stderr, "korvanelctl %s: no model in the catalogue %s\n", command, config.c_str());
        return kExitFailed;
    }
    const SupportedDeviceEntry* model = nullptr;
    // The model is chosen in this order: an explicit TYPE (an unknown one is a usage error), else
    // the device type stored in the settings, else the first catalogue model. The empty-catalogue
    // check above guarantees a first model.
    if (typeArg) {
        if (!(model = ModelArgument(command, *typeArg, catalogue)))
            return kExitUsage;
    } else {
        model = catalogue.FindModel(AppSettings().ReadDeviceType());
        if (!model)
            model = &catalogue.Models().front();
    }
    if (model->device_attr.empty()) {
        // Refused by the catalogue (see models) or never given: the model
        // has no files.
        for (const auto& problem : catalogue.Problems())
            std::fprintf(stderr, "korvanelctl %s: %s\n", command, problem.c_str());
        std::fprintf(stderr, "korvanelctl %s: model %d has no usable file key in the catalogue\n", command,
                     model->device_type);
        return kExitFailed;
    }
    out.deviceAttr = model->device_attr;
    out.deviceType = model->device_type;
    // The data folder depends only on the product caption; what makes the store per model is
    // deviceAttr.
    out.dataFolder = UserDataFolder(ProductCaption());
    return kExitOk;
}

namespace {

int RunDbPath(const std::vector<std::string>& args) {
    SelectedModel m;
    if (int rc = SelectModel("db-path", args, m); rc != kExitOk)
        return rc;
    // FileFor can still return an empty path for a non-empty file key, and that case is reported
    // as a failure.
    const std::string path = DeviceDatabase::FileFor(m.dataFolder, m.deviceAttr);
    if (path.empty()) {
        std::fprintf(stderr, "korvanelctl db-path: the model has no usable file key in the catalogue\n");
        return kExitFailed;
    }
    std::printf("%s\n", path.c_str());
    return kExitOk;
}

int RunProfiles(std::vector<std::string> args) {
    const bool json = TakeJsonOption(args);
    SelectedModel m;
    if (int rc = SelectModel("profiles", args, m); rc != kExitOk)
        return rc;
    // The user language is set before any ProfileWord text is produced for the display names.
    UseUserLanguage();

    DeviceDatabase& db = DeviceDatabase::Instance();
    // The db folder is created first, so OpenForModel can create a new database file.
    CreateFolders(m.dataFolder + "db");
    if (!db.OpenForModel(m.dataFolder, m.deviceAttr)) {
        std::fprintf(stderr,
                     "korvanelctl profiles: cannot open or create the database %s (locked by another "
                     "program, or not a database)\n",
                     db.Path().c_str());
        return kExitFailed;
    }
    const std::string program = ProgramFolder();
    const std::string attr = m.deviceAttr;
    ProfileModel::Dependencies deps;
    deps.db = &db;
    deps.text = ProfileWord;
    // The lambda captures db, program and attr by reference; all three are locals of this function
    // and live as long as model.
    deps.applyModelDefaults = [&](int profile) { ApplyModelDefaults(db, profile, program, attr, false); };
    ProfileModel model(std::move(deps));
    // LoadProfiles runs before SelectProfiles, so any profiles it adds appear in the listing.
    model.LoadProfiles();

    std::vector<ProfileRecord> rows;
    db.SelectProfiles(rows);
    const std::string word = ProfileWord(61);
    // JSON is printed only when there are rows; an empty store prints nothing on stdout, reports
    // on stderr and exits kExitFailed. "active" is true only for status 1.
    if (json && !rows.empty()) {
        JsonWriter out;
        out.BeginArray();
        for (const auto& p : rows) {
            out.BeginObject()
                .Member("id", p.profile)
                .Member("status", p.status)
                .Key("active")
                .Bool(p.status == 1)
                .Member("name", DisplayName(p.name, word))
                .EndObject();
        }
        PrintJson(out.EndArray());
    }
    // Only the text form prints here; in JSON mode the loop writes nothing.
    for (const auto& p : rows) {
        if (!json)
            std::printf("%d %d %s\n", p.profile, p.status, TerminalText(DisplayName(p.name, word)).c_str());
    }
    if (rows.empty()) {
        std::fprintf(stderr,
                     "korvanelctl profiles: the database %s holds no profiles and none could be "
                     "created (locked by another program, or damaged)\n",
                     db.Path().c_str());
        return kExitFailed;
    }
    return kExitOk;
}

const CommandRegistrar kDbPath{Command{
    "db-path",
    "db-path [--model TYPE | TYPE]",
    "Print the database file of a model (TYPE as listed by models; default: the current\n"
    "model of the settings, else the first model).",
    RunDbPath,
    40,
}};

const CommandRegistrar kProfiles{Command{
    "profiles",
    "profiles [--model TYPE | TYPE] [--json]",
    "Create the model's four profiles when it has none, then list them: id, status\n"
    "(1 = active) and display name. --json: an array of {id, status, active, name}.",
    RunProfiles,
    41,
}};

} // namespace

} // namespace korvanel::cli
