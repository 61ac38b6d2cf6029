// korvanelctl profile list / switch / rename / export / import: the four
// profiles of a model as the chooser of the window handles them. A switch
// and an import write the whole profile to the mouse (task 5, as the window
// queues it); renaming and exporting only touch the store.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/DeviceSession.h"
#include "performance/SettingEdits.h"
#include "profiles/ExchangeStore.h"
#include "profiles/ProfileFile.h"
#include "profiles/Profiles.h"
#include "store/DeviceDatabase.h"
#include "xml/XmlDocument.h"

namespace korvanel::cli {

namespace {

// The profile id argument: a whole number naming one of the model's
// profiles. Prints the reason otherwise.
std::optional<int> ProfileArgument(const char* command, const std::string& text) {
    // Non-numbers, zero, negative ids and ids with no stored name all get the same message. The
    // lookup uses the shared database instance, so the model's database must already be open.
    const std::optional<int> id = ParseInt(text);
    std::string name;
    if (!id || *id <= 0 || !DeviceDatabase::Instance().SelectProfileName(*id, name)) {
        std::fprintf(stderr, "korvanelctl profile %s: '%s' is not a profile id (see profile list)\n", command,
                     text.c_str());
        return std::nullopt;
    }
    return id;
}

// The commands on the store alone (rename, export): ID and one more
// non-empty argument, the model's database with its four profiles (the
// catalogue's first model when none is named or stored), then `run` with the
// profile id and the model's facts.
template <class Run>
int OnStoredProfile(const char* command, const char* usage, const std::vector<std::string>& args,
                    const std::optional<std::string>& typeArg, Run run) {
    // The argument count and the non-empty second argument are checked before Prepare, so a
    // malformed command touches neither the catalogue nor the store.
    if (args.size() != 2 || args[1].empty()) {
        std::fprintf(stderr, "korvanelctl profile %s: takes %s\n", command, usage);
        return kExitUsage;
    }
    Environment env;
    const std::string full = std::string("profile ") + command;
    if (int rc = Prepare(full.c_str(), typeArg, env, Fallback::FirstModel); rc != kExitOk)
        return rc;
    // The profile id is checked only after the database has been opened through the window,
    // because ProfileArgument looks the id up in that database.
    CommandLineWindow window(env.catalogue, "", env.type);
    if (!window.OpenModel(env.type, true)) {
        std::fprintf(stderr, "korvanelctl profile %s: cannot open the database %s\n", command,
                     DeviceDatabase::Instance().Path().c_str());
        return kExitFailed;
    }
    const std::optional<int> profile = ProfileArgument(command, args[0]);
    if (!profile)
        return kExitUsage;
    return run(*profile, window.ModelFacts());
}

// A file the import can use: read and a profile file. Prints why not.
std::optional<ProfileFileContents> ReadImport(const std::string& path, bool lighting) {
    XmlDocument doc;
    // A load counts as unreadable only when LoadFile fails and the file status is not Ok;
    // ReadProfileFile then decides whether the contents form a profile file.
    if (!doc.LoadFile(path) && doc.LastFileStatus() != FileReadStatus::Ok) {
        std::fprintf(stderr, "korvanelctl profile import: %s\n", XmlLoadProblem(doc, path).c_str());
        return std::nullopt;
    }
    // The model's lighting flag is passed to ReadProfileFile, so the same file can be read
    // differently for models with and without lighting.
    std::optional<ProfileFileContents> file = ReadProfileFile(doc, lighting);
    if (!file)
        std::fprintf(stderr, "korvanelctl profile import: %s is not a profile file\n", path.c_str());
    return file;
}

// Task 5 for `profile` (made active first), then the outcome as an exit
// status.
int WriteProfile(const char* command, Session& s, int found, int profile) {
    // Both counters are snapshotted before the switch is queued, so the comparisons after Stop
    // reflect only the commands of this write.
    const int before = s.Connection().UnansweredCount();
    const int notSent = s.Connection().NotSentCount();
    s.RunQueued([&] { s.Connection().SwitchProfile(profile); });
    s.Stop();
    // The checks run in order: the profile must be active, then no setting may be left unsent,
    // then every command must be acknowledged. The acknowledgement check runs only when found is
    // kExitOk; otherwise found itself is returned.
    if (s.Connection().CurrentProfile() != profile) {
        std::fprintf(stderr, "korvanelctl profile %s: profile %d could not be made active in %s\n", command,
                     profile, DeviceDatabase::Instance().Path().c_str());
        return kExitFailed;
    }
    if (s.Connection().NotSentCount() != notSent) {
        std::fprintf(stderr,
                     "korvanelctl profile %s: a stored value could not be read; not every setting "
                     "was sent\n",
                     command);
        return kExitFailed;
    }
    if (found == kExitOk && s.Connection().UnansweredCount() != before) {
        std::fprintf(stderr,
                     "korvanelctl profile %s: profile %d is active, but the mouse did not "
                     "acknowledge every command\n",
                     command, profile);
        return kExitFailed;
    }
    return found;
}

// Forwards to the registered "profiles" command, so `profile list` and `profiles` share one
// listing. If that command is not registered, this returns kExitFailed.
int RunList(std::vector<std::string> args) {
    for (const Command& c : CommandTable())
        if (c.name == "profiles")
            return c.run(args);
    return kExitFailed;
}

int RunSwitch(std::vector<std::string> args, const std::optional<std::string>& typeArg) {
    if (args.size() != 1) {
        std::fprintf(stderr, "korvanelctl profile switch: takes one argument, the profile id\n");
        return kExitUsage;
    }
    // The id is first checked only as a number, before any mouse session opens, so a typo is a
    // usage error without touching the device. Whether the profile exists is checked inside the
    // session, once the database is open.
    if (!ParseInt(args[0])) {
        std::fprintf(stderr, "korvanelctl profile switch: '%s' is not a profile id\n", args[0].c_str());
        return kExitUsage;
    }
    return WithMouse("profile switch", typeArg, [&](Session& s, int found) -> int {
        const std::optional<int> profile = ProfileArgument("switch", args[0]);
        // The int() cast gives both branches of the conditional the same type.
        return profile ? WriteProfile("switch", s, found, *profile) : int(kExitUsage);
    });
}

int RunRename(const std::vector<std::string>& args, const std::optional<std::string>& typeArg) {
    return OnStoredProfile("rename", "the profile id and a new, non-empty name", args, typeArg,
                           [&](int profile, const MouseModelFacts&) {
                               // The new name is stored exactly as given. OnStoredProfile has
                               // already refused an empty one.
                               if (DeviceDatabase::Instance().RenameProfile(profile, args[1]))
                                   return int(kExitOk);
                               std::fprintf(
                                   stderr, "korvanelctl profile rename: the name could not be stored in %s\n",
                                   DeviceDatabase::Instance().Path().c_str());
                               return int(kExitFailed);
                           });
}

int RunExport(const std::vector<std::string>& args, const std::optional<std::string>& typeArg) {
    return OnStoredProfile(
        "export", "the profile id and a file name", args, typeArg,
        [&](int profile, const MouseModelFacts& model) {
            DeviceDatabase& db = DeviceDatabase::Instance();
            std::string stored;
            db.SelectProfileName(profile, stored);
            // The file carries the display name made by DisplayName from the stored name and a
            // ProfileWord text, not the raw stored name.
            const std::string shown = DisplayName(stored, ProfileWord(kProfileWordText));
            XmlDocument doc = BuildProfileFile(ProfileFileSourceOf(db, profile, shown, model.lighting));
            if (doc.SaveFile(args[1]))
                return int(kExitOk);
            std::fprintf(stderr, "korvanelctl profile export: %s could not be written\n", args[1].c_str());
            return int(kExitFailed);
        });
}

int RunImport(std::vector<std::string> args, const std::optional<std::string>& typeArg) {
    // Only the first --yes is removed, so `--yes --yes` leaves one behind and fails the
    // one-argument check.
    const auto yesAt = std::find(args.begin(), args.end(), "--yes");
    const bool yes = yesAt != args.end();
    if (yes)
        args.erase(yesAt);
    if (args.size() != 1 || args[0].empty()) {
        std::fprintf(stderr, "korvanelctl profile import: takes one argument, the profile file\n");
        return kExitUsage;
    }
    return WithMouse("profile import", typeArg, [&](Session& s, int found) -> int {
        // The file is read inside the session because the lighting flag comes from the window's
        // model facts.
        std::optional<ProfileFileContents> file = ReadImport(args[0], s.Window().ModelFacts().lighting);
        if (!file)
            return int(kExitFailed);
        // The import always goes into the profile the connection reports as current; no profile id
        // is taken.
        const int profile = s.Connection().CurrentProfile();
        const int sensor = s.Connection().State().sensor;
        // Every value goes through the rules of the page that edits it; what
        // they refuse keeps the profile's current value.
        const ProfileSettingRules rules = ImportRules(DeviceDatabase::Instance(), profile, sensor);
        // The lines from CheckProfileFile are printed as warnings only and do not stop the import.
        for (const std::string& line : CheckProfileFile(*file, rules))
            std::fprintf(stderr, "korvanelctl profile import: %s\n", line.c_str());
        // The session is stopped before returning, so a refused left-button import stores nothing
        // and sends nothing to the mouse.
        if (TakesLeftClick(*file) && !yes) {
            s.Stop();
            std::fprintf(stderr,
                         "korvanelctl profile import: %s gives the left button (the main click) another "
                         "function; give --yes to import it\n",
                         args[0].c_str());
            return int(kExitUsage);
        }
        // Into the current profile, whole or not at all.
        if (!ApplyProfileFile(DeviceDatabase::Instance(), profile, *file, ProfileNameOfFile(args[0]),
                              rules)) {
            std::fprintf(stderr,
                         "korvanelctl profile import: the profile could not be stored in %s; it is "
                         "unchanged\n",
                         DeviceDatabase::Instance().Path().c_str());
            return int(kExitFailed);
        }
        // After the file is stored, the same current profile is written to the mouse, and
        // WriteProfile's outcome becomes the exit status.
        return WriteProfile("import", s, found, profile);
    });
}

int RunProfile(const std::vector<std::string>& all) {
    // Copied because TakeModelOption and the erasures below modify the list.
    std::vector<std::string> args = all;
    std::optional<std::string> typeArg;
    if (!TakeModelOption("profile", args, typeArg))
        return kExitUsage;
    if (args.empty()) {
        std::fprintf(stderr, "korvanelctl profile: list, switch, rename, export or import (see --help)\n");
        return kExitUsage;
    }
    const std::string sub = args.front();
    args.erase(args.begin());
    if (sub == "list") {
        // std::erase removes every "--json", so repeating the option is accepted; a nonzero count
        // turns JSON on.
        const bool json = std::erase(args, std::string("--json")) != 0;
        if (!args.empty()) {
            std::fprintf(stderr,
                         "korvanelctl profile list: takes no arguments but --model TYPE and --json\n");
            return kExitUsage;
        }
        // The arguments are rebuilt in the form the profiles command parses: "--model TYPE" first,
        // then "--json".
        if (typeArg)
            args = {"--model", *typeArg};
        if (json)
            args.push_back("--json");
        return RunList(args);
    }
    if (sub == "switch")
        return RunSwitch(args, typeArg);
    if (sub == "rename")
        return RunRename(args, typeArg);
    if (sub == "export")
        return RunExport(args, typeArg);
    if (sub == "import")
        return RunImport(args, typeArg);
    std::fprintf(stderr, "korvanelctl profile: '%s' is not one of list, switch, rename, export, import\n",
                 sub.c_str());
    return kExitUsage;
}

// The help text says rename and export need no mouse, which matches OnStoredProfile not opening a
// session; switch and import go through WithMouse.
const CommandRegistrar kProfile{Command{
    "profile",
    "profile list [--json]|switch ID|rename ID NAME|export ID FILE|import FILE [--yes] [--model TYPE]",
    "The model's four profiles: list them (as profiles does); switch to profile ID and\n"
    "write it whole to the mouse; rename it; export it to a profile file; import a\n"
    "profile file into the current profile (renamed after the file) and write it to\n"
    "the mouse. Imported values outside what the pages allow keep the profile's value;\n"
    "a file that gives the left button another function needs --yes. rename and\n"
    "export need no mouse.",
    RunProfile,
    42,
}};

} // namespace

} // namespace korvanel::cli
