/*
 * Works out what the shell may offer for the word being typed after the program name.
 * CompletionsFor splits the words into finished ones and the current one, drops options and the
 * values of --model and --expect, and passes the remaining positional words to Positional, which
 * chooses per command and subcommand. A current word starting with "-" goes to OptionsOf instead.
 * Values from the installation come through CompletionSources callbacks, each called only in the
 * branch that needs it. The result is filtered by the typed prefix and deduplicated, except the
 * lone kCompleteFiles marker.
 */
#include "cli/Completion.h"

#include <algorithm>
#include <string_view>

namespace korvanel::cli {

namespace {

using List = std::vector<std::string>;

// The options each command takes; --model is everywhere but in the three
// commands that need no model.
List OptionsOf(std::string_view command) {
    // models and devices take only --json, doctor and udev-rules take nothing, and every other
    // name, unknown ones included, gets --model.
    if (command == "models")
        return {"--json"};
    if (command == "devices")
        return {"--json"};
    if (command == "doctor" || command == "udev-rules")
        return {};
    List out{"--model"};
    if (command == "read" || command == "keys" || command == "light" || command == "profiles" ||
        command == "profile" || command == "macro")
        out.push_back("--json");
    if (command == "key" || command == "reset")
        out.push_back("--yes");
    if (command == "flash")
        out.push_back("--expect");
    return out;
}

// Options that take the next word as their value.
bool TakesValue(std::string_view option) {
    return option == "--model" || option == "--expect";
}

// A source the caller left unset yields no candidates instead of throwing std::bad_function_call.
List Call(const std::function<List()>& f) {
    return f ? f() : List{};
}

// The candidates for positional word `index` (0 = the first after the
// command) of `command`, given the positional words before it.
List Positional(const std::string& command, const List& before, const CompletionSources& src) {
    // The index counts positional words only, e.g. "key --model X BTN " gives before = [BTN] and
    // index 1, so the action kinds are offered.
    const size_t index = before.size();
    // Past the end it gives an empty view, so the subcommand tests below simply fail to match
    // instead of indexing out of range.
    const auto at = [&](size_t i) -> std::string_view { return i < before.size() ? before[i] : ""; };
    if (command == "read" || command == "profiles" || command == "db-path")
        return index == 0 ? Call(src.modelTypes) : List{};
    if (command == "get")
        return index == 0 ? Call(src.configKeys) : List{};
    // set takes key and value pairs, so even positions are keys, e.g. "set a 1 " has index 2 and
    // offers the settable keys again.
    if (command == "set")
        return index % 2 == 0 ? Call(src.settableKeys) : List{};
    if (command == "profile") {
        if (index == 0)
            return {"list", "switch", "rename", "export", "import"};
        const std::string_view sub = at(0);
        if (index == 1 && (sub == "switch" || sub == "rename" || sub == "export"))
            return Call(src.profileIds);
        if ((index == 1 && sub == "import") || (index == 2 && sub == "export"))
            return {kCompleteFiles};
        return {};
    }
    if (command == "macro") {
        if (index == 0)
            return {"list", "show", "new", "delete", "export", "export-all", "import", "import-all"};
        const std::string_view sub = at(0);
        if (index == 1 && (sub == "show" || sub == "delete" || sub == "export"))
            return Call(src.macroIds);
        if ((index == 1 && (sub == "export-all" || sub == "import" || sub == "import-all")) ||
            (index == 2 && sub == "export"))
            return {kCompleteFiles};
        return {};
    }
    if (command == "key") {
        if (index == 0)
            return Call(src.keyCodes);
        if (index == 1)
            return {"mouse",   "keyboard", "media",    "macro",    "dpi",
                    "special", "repeat",   "shortcut", "disabled", "default"};
        if (index == 2 && at(1) == "macro")
            return Call(src.macroIds);
        return {};
    }
    if (command == "light") {
        // After a word that takes a number (or colours) nothing is offered.
        if (index > 0 && (at(index - 1) == "brightness" || at(index - 1) == "speed"))
            return {};
        // "light brightness " has index 1 and returns nothing above; "light brightness 5 " has
        // index 2 with at(1) "5", so the keywords come back.
        return {"brightness", "speed", "colour"};
    }
    if (command == "flash")
        return index == 0 ? List{kCompleteFiles} : List{};
    return {};
}

} // namespace

std::vector<std::string> CompletionsFor(std::span<const std::string> words,
                                        const CompletionSources& sources) {
    // An empty list completes the first word with an empty prefix, with done left empty.
    const std::string current = words.empty() ? std::string() : words.back();
    const std::span<const std::string> done = words.empty() ? words : words.first(words.size() - 1);

    List candidates;
    if (done.empty()) {
        candidates = sources.commands;
        candidates.insert(candidates.end(), {"--help", "--version"});
    } else {
        const std::string& command = done.front();
        List positional;
        bool valueNext = false;
        std::string lastOption;
        // Index 0 is the command name; a word right after a value-taking option is its value and
        // is counted as neither option nor positional.
        for (size_t i = 1; i < done.size(); ++i) {
            if (valueNext) {
                valueNext = false;
                continue;
            }
            if (done[i].starts_with("--")) {
                valueNext = TakesValue(done[i]);
                lastOption = done[i];
                continue;
            }
            positional.push_back(done[i]);
        }
        // A trailing --model means the current word is its value, so model types are offered;
        // after --expect nothing is.
        if (valueNext)
            candidates = lastOption == "--model" ? Call(sources.modelTypes) : List{};
        else if (current.starts_with("-"))
            candidates = OptionsOf(command);
        else
            candidates = Positional(command, positional, sources);
    }
    // The marker skips the prefix filter, which would otherwise drop ":files" for almost any typed
    // prefix and lose the request for file names.
    if (candidates.size() == 1 && candidates.front() == kCompleteFiles)
        return candidates;
    List out;
    for (auto& c : candidates) {
        // An empty current word matches every candidate; of equal candidates the first is kept, in
        // order.
        if (std::string_view(c).starts_with(current) && std::find(out.begin(), out.end(), c) == out.end())
            out.push_back(std::move(c));
    }
    return out;
}

} // namespace korvanel::cli
