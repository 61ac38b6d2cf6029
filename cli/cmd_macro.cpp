// korvanelctl macro: the macros of a model's store, as the macro page keeps
// them, and their exchange files.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/JsonOut.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"
#include "profiles/ExchangeStore.h"
#include "profiles/MacroEditing.h"
#include "store/DeviceDatabase.h"

namespace korvanel::cli {

namespace {

constexpr const char* kUsage =
    "korvanelctl macro: use list | show ID | new NAME | delete ID | export ID FILE | export-all FILE | "
    "import FILE | import-all FILE\n";

// Prints the reason to stderr after the command prefix and returns kExitFailed, so a caller can
// write `return Fail(...)` or assign its result to rc in one step.
int Fail(const std::string& reason) {
    std::fprintf(stderr, "korvanelctl macro: %s\n", reason.c_str());
    return kExitFailed;
}

// The macro of an ID argument, read from the store.
std::optional<MacroHeader> MacroArgument(DeviceDatabase& db, const std::string& text, int& rc) {
    // Text that is not a whole number is a usage error (kExitUsage); a number with no stored
    // header is a failure (kExitFailed through Fail). rc is written only on these two nullopt
    // paths, so callers read it only when no header comes back.
    const std::optional<int> id = ParseInt(text);
    MacroHeader header;
    if (!id) {
        std::fprintf(stderr, "korvanelctl macro: %s is no macro id\n", text.c_str());
        rc = kExitUsage;
        return std::nullopt;
    }
    // SelectMacroHeader fills header only when the id exists in the model's store, which RunMacro
    // has opened before any call here.
    if (!db.SelectMacroHeader(*id, header)) {
        rc = Fail("there is no macro " + text + " (see korvanelctl macro list)");
        return std::nullopt;
    }
    return header;
}

// Shared by import and import-all; the caller passes set as true only for import-all. The statuses
// are checked in order: Unreadable, then NotMacroFile, and only then are the stored macros
// printed.
int Import(DeviceDatabase& db, const std::string& path, bool set) {
    const MacroImportResult result = ImportMacrosFromFile(db, path, set);
    if (result.status == MacroFileStatus::Unreadable)
        return Fail("cannot read " + path + " (missing, unreadable or not well-formed XML)");
    if (result.status == MacroFileStatus::NotMacroFile)
        return Fail(path + " is not a macro file");
    // Each stored macro is printed as "id name" before the truncation warning, so a truncated
    // import still reports every id it created.
    for (const ImportedMacro& m : result.stored)
        std::printf("%d %s\n", m.id, TerminalText(m.name).c_str());
    // The truncation warning goes to stderr and does not change the exit status on its own; the
    // status depends only on whether anything was stored.
    if (result.truncated)
        std::fprintf(stderr, "korvanelctl macro: %s holds more than an import takes; the rest was left out\n",
                     path.c_str());
    // A file that is read but yields no stored macro is a failure, even though its status was
    // neither Unreadable nor NotMacroFile.
    if (result.stored.empty())
        return Fail("the store took no macro from " + path);
    return kExitOk;
}

// Turns the status of either export form into an exit code. The size limit is shown in whole MB by
// integer division, so a limit of 5,500,000 bytes would read as 5 MB.
int Export(MacroFileStatus status, const std::string& path) {
    if (status == MacroFileStatus::TooLarge)
        return Fail("cannot write " + path + ": the macros are too large for one file (at most " +
                    std::to_string(kMaxXmlFileBytes / (1024 * 1024)) + " MB); nothing was written");
    // Any status other than Ok and TooLarge gets the generic message.
    if (status != MacroFileStatus::Ok)
        return Fail("cannot write " + path);
    return kExitOk;
}

int RunMacro(std::vector<std::string> args) {
    // The --json and --model options are taken out of args before the subcommand is read, so they
    // may stand anywhere on the line.
    const bool json = TakeJsonOption(args);
    std::optional<std::string> type;
    if (!TakeModelOption("macro", args, type))
        return kExitUsage;
    // This check runs before the empty-args check, so `macro --json` on its own gets the --json
    // message rather than the usage text.
    if (json && (args.empty() || (args[0] != "list" && args[0] != "show"))) {
        std::fprintf(stderr, "korvanelctl macro: --json goes with list and show\n");
        return kExitUsage;
    }
    if (args.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }
    const std::string sub = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    struct Shape {
        const char* name;
        std::size_t arguments;
    };
    // Each subcommand with the exact number of arguments it takes. The names are distinct, so at
    // most one entry matches. For example, `export 5` has one argument where two are needed, so it
    // prints "takes 2 argument(s)" and exits kExitUsage before the store is opened.
    constexpr Shape shapes[] = {{"list", 0},   {"show", 1},       {"new", 1},    {"delete", 1},
                                {"export", 2}, {"export-all", 1}, {"import", 1}, {"import-all", 1}};
    bool known = false;
    for (const Shape& s : shapes) {
        if (sub != s.name)
            continue;
        known = true;
        if (rest.size() != s.arguments) {
            std::fprintf(stderr, "korvanelctl macro %s: takes %zu argument(s)\n", s.name, s.arguments);
            return kExitUsage;
        }
    }
    if (!known) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }

    // Only a rebuilt "--model TYPE" is handed on, so when no model is named, SelectModel falls
    // back to its default choice.
    SelectedModel model;
    std::vector<std::string> modelArgs;
    if (type)
        modelArgs = {"--model", *type};
    if (int rc = SelectModel("macro", modelArgs, model); rc != kExitOk)
        return rc;
    UseUserLanguage();
    DeviceDatabase& db = DeviceDatabase::Instance();
    // The db folder is created before opening, so the database file can be created on a first run.
    CreateFolders(model.dataFolder + "db");
    if (!db.OpenForModel(model.dataFolder, model.deviceAttr))
        return Fail("cannot open or create the database " + db.Path() +
                    " (locked by another program, or not a database)");

    int rc = kExitOk;
    // Both forms of list exit kExitOk on an empty store: the JSON form prints an empty array, and
    // the text form prints nothing.
    if (sub == "list") {
        std::vector<MacroHeader> headers;
        db.SelectMacroHeaders(headers);
        if (json) {
            JsonWriter out;
            out.BeginArray();
            for (const MacroHeader& h : headers)
                out.BeginObject().Member("id", h.macro_id).Member("name", h.name).EndObject();
            PrintJson(out.EndArray());
            return kExitOk;
        }
        for (const MacroHeader& h : headers)
            std::printf("%d %s\n", h.macro_id, TerminalText(h.name).c_str());
        return kExitOk;
    }
    if (sub == "show") {
        // Items are printed in the order SelectMacroItems returns them, each as "index type value
        // text"; a macro with no items prints nothing and still succeeds.
        const auto header = MacroArgument(db, rest[0], rc);
        if (!header)
            return rc;
        std::vector<MacroItem> items;
        db.SelectMacroItems(header->macro_id, items);
        if (json) {
            JsonWriter out;
            out.BeginObject()
                .Member("id", header->macro_id)
                .Member("name", header->name)
                .Key("events")
                .BeginArray();
            for (const MacroItem& item : items) {
                out.BeginObject()
                    .Member("index", item.record_index)
                    .Member("type", item.type)
                    .Member("value", item.value)
                    .Member("text", item.desc)
                    .EndObject();
            }
            PrintJson(out.EndArray().EndObject());
            return kExitOk;
        }
        for (const MacroItem& item : items)
            std::printf("%d %d %d %s\n", item.record_index, item.type, item.value,
                        TerminalText(item.desc).c_str());
        return kExitOk;
    }
    if (sub == "new") {
        // An empty name is a usage error. The store answers a refused insert with id 0; any other
        // id is printed alone on stdout.
        if (rest[0].empty()) {
            std::fprintf(stderr, "korvanelctl macro new: the name is empty\n");
            return kExitUsage;
        }
        MacroHeader header;
        header.name = rest[0];
        const int id = db.InsertMacroHeader(header);
        if (id == 0)
            return Fail("the database refused the new macro");
        std::printf("%d\n", id);
        return kExitOk;
    }
    if (sub == "delete") {
        // Deleting the header and its items together goes through DeleteMacroAndItems, and only
        // after the id has been confirmed in the store.
        const auto header = MacroArgument(db, rest[0], rc);
        if (!header)
            return rc;
        return db.DeleteMacroAndItems(header->macro_id) ? kExitOk : Fail("the database refused the deletion");
    }
    if (sub == "export") {
        const auto header = MacroArgument(db, rest[0], rc);
        if (!header)
            return rc;
        // The name written into the file is built by MacroListName from the stored name and two
        // ProfileWord texts, not taken raw from the store.
        const std::string shown = MacroListName(header->name, ProfileWord(351), ProfileWord(31));
        return Export(ExportMacroToFile(db, header->macro_id, shown, rest[1]), rest[1]);
    }
    if (sub == "export-all")
        return Export(ExportAllMacrosToFile(db, rest[0]), rest[0]);
    // Only import and import-all can reach here, because the shapes check has already rejected
    // every other subcommand; import-all passes set as true.
    return Import(db, rest[0], sub == "import-all");
}

// The help text spells out the JSON shapes that list and show emit above, so the two must be
// changed together.
const CommandRegistrar kMacro{Command{
    "macro",
    "macro [--model TYPE] list [--json] | show ID [--json] | new NAME | delete ID | export ID FILE | "
    "export-all FILE | "
    "import FILE | import-all FILE",
    "The model's macros: list them (id and name), show one's events (index, type, value,\n"
    "text), make a new empty one (its id is printed), delete one, write one or all to a\n"
    "macro file, or read a file's macros in as new ones (their ids are printed).\n"
    "--json: list as an array of {id, name}; show as {id, name, events: [{index, type, value, text}]}.",
    RunMacro,
    60,
}};

} // namespace

} // namespace korvanel::cli
