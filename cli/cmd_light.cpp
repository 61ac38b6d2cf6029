// korvanelctl light: the lighting of the current profile, as the lighting
// page stores it. Without arguments it prints the profile's effect rows;
// with them it changes the active (or named) effect's row and sends it.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/DeviceSession.h"
#include "cli/JsonOut.h"
#include "link/LightingRows.h"
#include "link/Tasks.h"
#include "performance/LightingEdits.h"
#include "store/DeviceDatabase.h"

namespace korvanel::cli {

namespace {

// Used as the command name in messages, in the session helpers and in the registration.
constexpr const char* kName = "light";

// MODE, brightness N, speed N, colour RRGGBB...; false (the reason printed)
// for anything else.
bool ParseLightArguments(const std::vector<std::string>& args, LightChange& change) {
    // An optional leading number is the effect mode; a number in any later position is rejected.
    // Example: "3 brightness 2 colour ff0000 00ff00" gives mode 3, brightness 2 and two colours.
    std::size_t i = 0;
    if (i < args.size())
        if (const std::optional<int> mode = ParseInt(args[i])) {
            change.mode = *mode;
            ++i;
        }
    while (i < args.size()) {
        const std::string& word = args[i++];
        if (word == "brightness" || word == "speed") {
            // A missing or non-numeric value after the word fails the same way as one outside 0 to
            // kLightSteps.
            const std::optional<int> v = i < args.size() ? ParseInt(args[i]) : std::nullopt;
            if (!v || *v < 0 || *v > kLightSteps) {
                std::fprintf(stderr, "korvanelctl light: %s takes a number from 0 to %d\n", word.c_str(),
                             kLightSteps);
                return false;
            }
            (word == "brightness" ? change.brightness : change.speed) = *v;
            ++i;
        } else if (word == "colour" || word == "color") {
            const std::size_t first = i;
            // Takes arguments while they parse as colours; the first that does not ends the list
            // and is read again as a keyword.
            for (; i < args.size(); ++i) {
                const std::optional<Colour> c = ColourFromHex(args[i]);
                if (!c)
                    break;
                change.colours.push_back(*c);
            }
            // Colours from repeated "colour" words add up, and the total may not exceed
            // kLightSlots; a "colour" followed by no colour fails.
            if (i == first || change.colours.size() > std::size_t(kLightSlots)) {
                std::fprintf(stderr, "korvanelctl light: colour takes one to %d colours as RRGGBB\n",
                             kLightSlots);
                return false;
            }
        } else {
            std::fprintf(stderr,
                         "korvanelctl light: '%s' is not an effect number, brightness, speed or colour\n",
                         word.c_str());
            return false;
        }
    }
    return true;
}

// A model without lighting counts as a usage error, not as a failure.
int NoLighting(const MouseModelFacts& facts) {
    std::fprintf(stderr, "korvanelctl light: the model %s has no lighting\n", facts.deviceAttr.c_str());
    return kExitUsage;
}

// Listing and JSON show the same rows in the database's order; an effect counts as active only
// when its status is 1.
void PrintRows(int profile, bool json) {
    std::vector<LightRecord> rows;
    DeviceDatabase::Instance().SelectLightRows(profile, rows);
    if (json) {
        JsonWriter out;
        out.BeginArray();
        for (const LightRecord& row : rows) {
            out.BeginObject()
                .Member("mode", row.mode)
                .Key("active")
                .Bool(row.status == 1)
                .Member("brightness", row.brightness)
                .Member("speed", row.speed)
                .Key("colours")
                .BeginArray();
            for (int c : row.color_value)
                out.String(ColourHex(Colour(c)));
            out.EndArray().EndObject();
        }
        PrintJson(out.EndArray());
        return;
    }
    for (const LightRecord& row : rows) {
        std::string colours;
        for (int c : row.color_value)
            colours += (colours.empty() ? "" : ",") + ColourHex(Colour(c));
        std::printf("mode=%d active=%d brightness=%d speed=%d colours=%s\n", row.mode,
                    row.status == 1 ? 1 : 0, row.brightness, row.speed, colours.c_str());
    }
}

int PrintLighting(const std::optional<std::string>& typeArg, bool json) {
    Environment env;
    if (int rc = Prepare(kName, typeArg, env, Fallback::FirstModel); rc != kExitOk)
        return rc;
    CommandLineWindow window(env.catalogue, "", env.type);
    // A profile number of 0 or less is reported the same way as a database that cannot be opened.
    if (!window.OpenModel(env.type, true) || window.CurrentProfile() <= 0) {
        std::fprintf(stderr, "korvanelctl light: cannot open the database %s\n",
                     DeviceDatabase::Instance().Path().c_str());
        return kExitFailed;
    }
    const MouseModelFacts facts = window.ModelFacts();
    if (!facts.lighting)
        return NoLighting(facts);
    // The page creates the effects' rows the first time it shows them.
    EnsureDefaultLighting(DeviceDatabase::Instance(), window.CurrentProfile(), facts.lightEnable,
                          facts.defaultLight);
    PrintRows(window.CurrentProfile(), json);
    return kExitOk;
}

int RunLight(std::vector<std::string> args) {
    // The option helpers strip --json and --model first, so an empty args here means a listing.
    const bool json = TakeJsonOption(args);
    std::optional<std::string> typeArg;
    if (!TakeModelOption(kName, args, typeArg))
        return kExitUsage;
    if (args.empty())
        return PrintLighting(typeArg, json);
    // A change prints nothing as JSON, so --json together with change arguments is refused.
    if (json) {
        std::fprintf(stderr, "korvanelctl light: --json goes with the listing, not with a change\n");
        return kExitUsage;
    }
    LightChange change;
    if (!ParseLightArguments(args, change))
        return kExitUsage;

    return WithMouse(kName, typeArg, [&](Session& s, int found) -> int {
        const MouseModelFacts facts = s.Window().ModelFacts();
        if (!facts.lighting) {
            s.Stop();
            return NoLighting(facts);
        }
        DeviceDatabase& db = DeviceDatabase::Instance();
        const int profile = s.Connection().CurrentProfile();
        // The rows are created before the mode lookup, so a valid mode is found even for a profile
        // that was never shown.
        EnsureDefaultLighting(db, profile, facts.lightEnable, facts.defaultLight);
        LightRecord row;
        // A named mode must already have a row for this profile; with no mode, StoreLightChange
        // receives the change without one.
        if (change.mode && !db.SelectLightRow(profile, *change.mode, row)) {
            s.Stop();
            std::fprintf(stderr, "korvanelctl light: the model has no effect %d\n", *change.mode);
            return kExitUsage;
        }
        // Nothing() means no row was stored, so nothing is sent to the mouse.
        const EditOutcome outcome = StoreLightChange(db, profile, change);
        if (outcome.Nothing()) {
            s.Stop();
            std::fprintf(stderr,
                         "korvanelctl light: the lighting could not be stored in %s; nothing was sent\n",
                         db.Path().c_str());
            return kExitFailed;
        }
        // The tasks from the outcome run one at a time in order, and the unanswered count is
        // compared across all of them.
        const int before = s.Connection().UnansweredCount();
        for (int task : outcome.tasks)
            s.Run({task});
        s.Stop();
        // As with key, an unanswered task is reported only when the session's own result was
        // success.
        if (found == kExitOk && s.Connection().UnansweredCount() != before) {
            std::fprintf(stderr,
                         "korvanelctl light: the lighting is stored, but the mouse did not acknowledge it\n");
            return kExitFailed;
        }
        return found;
    });
}

const CommandRegistrar kLight{Command{
    kName,
    "light [--model TYPE] [--json | MODE] [brightness N] [speed N] [colour RRGGBB...]",
    "Without arguments, print the current profile's light effects (mode=, active=,\n"
    "brightness=, speed=, colours= as RRGGBB). Otherwise make effect MODE (else the active\n"
    "one) active with the given brightness and speed (0 to 4) and its first colours in\n"
    "order, store it as the lighting page does, and send it to the mouse.\n"
    "--json (listing only): an array of {mode, active, brightness, speed, colours}.",
    RunLight,
    56,
}};

} // namespace

} // namespace korvanel::cli
