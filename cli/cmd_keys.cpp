// korvanelctl keys and key: the button functions of the current profile,
// listed and assigned with the key page's rules.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/DeviceSession.h"
#include "cli/JsonOut.h"
#include "devices/ModelDescription.h"
#include "link/KeyCodes.h"
#include "link/Tasks.h"
#include "platform/KeySymbols.h"
#include "platform/TerminalText.h"
#include "profiles/KeyAssignment.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"

namespace korvanel::cli {

namespace {

// Wraps GetText in a plain function so it can be handed to KeyAssignment as its text lookup, as
// RunKeys and RunKey do.
std::string Text(int id) {
    return GetText(id);
}

// The model's buttons in description order, named in the user's language.
std::vector<KeyButton> ModelButtons(CommandLineWindow& window) {
    // Stays empty when the description file fails to load or lists no buttons; RunKeys reports
    // that as a failure, and in RunKey no key code can match.
    std::vector<KeyButton> out;
    ModelDescription d;
    const MouseModelFacts facts = window.ModelFacts();
    if (!LoadModelDescriptionFile(ModelDescriptionPath(facts.programFolder, facts.deviceAttr), d) ||
        !d.buttons)
        return out;
    for (const ModelButton& b : *d.buttons)
        out.push_back({b.key_value, Text(b.name), Text(b.func_desc)});
    return out;
}

// With a stored row for this profile and key code, prints the assignment's description and the raw
// type and values; without one, prints the model's default text and the word "default",
// tab-separated in both cases.
void PrintButton(const KeyButton& button, const KeyAssignment& logic, KeyRowStore& store, int profile) {
    KeyMacroRecord row;
    if (store.Row(profile, button.keyCode, row))
        std::printf("%d\t%s\t%s\ttype=%d value=%d value2=%d\n", button.keyCode,
                    TerminalText(button.name).c_str(), TerminalText(logic.Describe(row)).c_str(),
                    row.macro_type, row.macro_value, row.macro_value2);
    else
        std::printf("%d\t%s\t%s\tdefault\n", button.keyCode, TerminalText(button.name).c_str(),
                    TerminalText(button.defaultText).c_str());
}

// The command line has no window: questions are answered by --yes, and a
// change asks for the key table to be sent.
class CommandLineKeyView final : public KeyPageView {
public:
    // yes_ is the answer every Confirm call gets, so a question the key page asks is accepted only
    // when --yes was given.
    explicit CommandLineKeyView(bool yes) : yes_(yes) {}
    // The display callbacks have nothing to draw here; only Confirm and Download leave state that
    // RunKey reads afterwards.
    void SelectButton(int) override {}
    void SetDescription(int, const std::string&) override {}
    void ShowFunction(const KeyFunctionShown&) override {}
    void ShowPanel(KeyPanel) override {}
    void ShowCapturedKey(const std::string&) override {}
    // Records that the page asked before answering, so RunKey can tell a refused question apart
    // from a failed store.
    bool Confirm(int, int) override {
        asked_ = true;
        return yes_;
    }
    // A download request means the page stored the new function; the slot is kept for
    // SetPendingMacro.
    void Download(int macroSlot) override {
        download_ = true;
        slot_ = macroSlot;
    }
    // RunKey reads these after the assignment: asked_ without --yes means the change was refused,
    // and download_ false means nothing was stored.
    bool asked_ = false;
    bool download_ = false;
    // -1 means no macro slot was reported, and RunKey passes only non-negative slots on.
    int slot_ = -1;

private:
    bool yes_;
};

// Key names of the combinations the command line takes.
struct NamedKey {
    const char* word;
    int vk;
    const char* name;
};
// ParseKeyWord searches this table by word and NameOfKey by code; aliases such as "del" and
// "delete" share one code and one display name, so the reverse lookup gives the same name
// whichever entry it hits first.
constexpr NamedKey kNamedKeys[] = {
    {"space", 32, "Space"},
    {"enter", 13, "Return"},
    {"return", 13, "Return"},
    {"tab", 9, "Tab"},
    {"esc", 27, "Esc"},
    {"escape", 27, "Esc"},
    {"backspace", 8, "Backspace"},
    {"delete", 46, "Del"},
    {"del", 46, "Del"},
    {"insert", 45, "Ins"},
    {"ins", 45, "Ins"},
    {"home", 36, "Home"},
    {"end", 35, "End"},
    {"pageup", 33, "PgUp"},
    {"pgup", 33, "PgUp"},
    {"pagedown", 34, "PgDown"},
    {"pgdn", 34, "PgDown"},
    {"up", 38, "Up"},
    {"down", 40, "Down"},
    {"left", 37, "Left"},
    {"right", 39, "Right"},
    {"capslock", 20, "CapsLock"},
    {"printscreen", 44, "Print Screen"},
    {"print", 44, "Print Screen"},
    {"pause", 19, "Pause"},
    {"menu", 93, "Application"},
    {"application", 93, "Application"},
    {"minus", 0xBD, "-"},
    {"equal", 0xBB, "="},
    {"comma", 0xBC, ","},
    {"period", 0xBE, "."},
    {"slash", 0xBF, "/"},
    {"semicolon", 0xBA, ";"},
};

std::string Lower(std::string text) {
    // Each char goes through unsigned char, because std::tolower is undefined for negative values
    // other than EOF.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// One key of a combination: a letter, a digit, F1 to F24 or a named key.
bool ParseKeyWord(const std::string& word, int& vk, std::string& name) {
    const std::string w = Lower(word);
    // A single letter or digit becomes its upper-case character code: "a" gives 'A' (65) and "7"
    // gives '7' (55), named by that character.
    if (w.size() == 1 && std::isalnum(static_cast<unsigned char>(w[0]))) {
        vk = std::toupper(static_cast<unsigned char>(w[0]));
        name = std::string(1, static_cast<char>(vk));
        return true;
    }
    // "f5" parses 5 and gives 0x6F + 5 = 0x74; F1 to F24 cover 0x70 to 0x87. A lone "f" was
    // already taken as a letter above, and "f0" or "f25" fall through to the table, where they
    // fail.
    if (w.size() >= 2 && w[0] == 'f') {
        const std::optional<int> n = ParseInt(w.substr(1));
        if (n && *n >= 1 && *n <= 24) {
            vk = 0x6F + *n;
            name = "F" + std::to_string(*n);
            return true;
        }
    }
    // Any other word must match a table entry exactly after lower-casing; an unknown word leaves
    // vk and name unchanged and returns false.
    for (const NamedKey& k : kNamedKeys) {
        if (w == k.word) {
            vk = k.vk;
            name = k.name;
            return true;
        }
    }
    return false;
}

// The name a key code shows in a combination.
std::string NameOfKey(int vk) {
    // Reverses ParseKeyWord: letters and digits, then F keys (0x74 gives "F5"), then the table,
    // and last FixedKeyName; RunKey falls back to the usage number when the result is empty.
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return std::string(1, static_cast<char>(vk));
    if (vk >= 0x70 && vk <= 0x87)
        return "F" + std::to_string(vk - 0x6F);
    for (const NamedKey& k : kNamedKeys)
        if (k.vk == vk)
            return k.name;
    return FixedKeyName(vk);
}

// "ctrl+shift+a", "win+d", "alt" ...: the modifier bits and at most one key.
bool ParseCombination(const std::string& text, int& bits, int& vk, std::string& name) {
    // Outputs are reset first, so a false return leaves no part of an earlier combination behind.
    bits = 0;
    vk = 0;
    name.clear();
    std::size_t from = 0;
    // The <= lets a trailing '+' produce an empty last word: "ctrl+" reads "ctrl", then "", which
    // ParseKeyWord rejects.
    while (from <= text.size()) {
        const std::size_t plus = text.find('+', from);
        const std::string word =
            Lower(text.substr(from, plus == std::string::npos ? std::string::npos : plus - from));
        // Modifier words may repeat and only set bits. A second non-modifier word fails through
        // the vk != 0 test, so "a+b" is false and "ctrl+shift+a" gives Ctrl|Shift with vk 'A'.
        if (word == "ctrl" || word == "control")
            bits |= kModCtrl;
        else if (word == "shift")
            bits |= kModShift;
        else if (word == "alt")
            bits |= kModAlt;
        else if (word == "win" || word == "windows" || word == "super" || word == "meta")
            bits |= kModWin;
        else if (vk != 0 || !ParseKeyWord(word, vk, name))
            return false;
        if (plus == std::string::npos)
            break;
        from = plus + 1;
    }
    // A modifier alone, such as "alt", succeeds with vk 0; an empty text fails because its only
    // word is empty.
    return bits != 0 || vk != 0;
}

// Builds the comma-separated list of values FunctionChoices offers for a type, used only in the
// usage message for a value outside it.
std::string OfferedValues(KeyFunctionType type) {
    std::string text;
    for (const FunctionChoice& c : FunctionChoices(type))
        text += (text.empty() ? "" : ", ") + std::to_string(c.value);
    return text;
}

struct FunctionName {
    const char* word;
    KeyFunctionType type;
};
// Matched against the lower-cased FUNCTION word; "default" is not a type and RunKey handles it
// separately.
constexpr FunctionName kFunctions[] = {
    {"mouse", KeyFunctionType::Mouse},       {"keyboard", KeyFunctionType::Keyboard},
    {"media", KeyFunctionType::Media},       {"macro", KeyFunctionType::Macro},
    {"dpi", KeyFunctionType::Dpi},           {"special", KeyFunctionType::Special},
    {"repeat", KeyFunctionType::Repeat},     {"shortcut", KeyFunctionType::Shortcut},
    {"disabled", KeyFunctionType::Disabled},
};

// Returns kExitUsage so every caller can report and exit in one statement.
int Usage(const char* command, const char* why) {
    std::fprintf(stderr, "korvanelctl %s: %s\n", command, why);
    return kExitUsage;
}

// ---- keys

// `keys --json`: one object per button; "function" is null for a button
// that keeps its default.
void PrintButtonsJson(const std::vector<KeyButton>& buttons, const KeyAssignment& logic, KeyRowStore& store,
                      int profile) {
    // Decides between a stored function and the default with the same row test as PrintButton.
    JsonWriter out;
    out.BeginArray();
    for (const KeyButton& b : buttons) {
        out.BeginObject().Member("key", b.keyCode).Member("name", b.name);
        KeyMacroRecord row;
        if (store.Row(profile, b.keyCode, row)) {
            out.Member("description", logic.Describe(row))
                .Key("function")
                .BeginObject()
                .Member("type", row.macro_type)
                .Member("value", row.macro_value)
                .Member("value2", row.macro_value2)
                .EndObject();
        } else {
            out.Member("description", b.defaultText).Key("function").Null();
        }
        out.EndObject();
    }
    PrintJson(out.EndArray());
}

int RunKeys(std::vector<std::string> args) {
    // The option helpers remove what they recognise from args, so any argument left over is an
    // error.
    const bool json = TakeJsonOption(args);
    std::optional<std::string> typeArg;
    if (!TakeModelOption("keys", args, typeArg))
        return kExitUsage;
    if (!args.empty())
        return Usage("keys", "takes no arguments besides --model TYPE and --json");
    Environment env;
    if (int rc = Prepare("keys", typeArg, env, Fallback::FirstModel); rc != kExitOk)
        return rc;
    CommandLineWindow window(env.catalogue, "", env.type);
    if (!window.OpenModel(env.type, true)) {
        std::fprintf(stderr, "korvanelctl keys: cannot open the database %s\n",
                     DeviceDatabase::Instance().Path().c_str());
        return kExitFailed;
    }
    const std::vector<KeyButton> buttons = ModelButtons(window);
    // An empty list covers both a description that failed to load and one with no buttons.
    if (buttons.empty()) {
        std::fprintf(stderr, "korvanelctl keys: the model's description lists no buttons\n");
        return kExitFailed;
    }
    DatabaseKeyRows store(DeviceDatabase::Instance());
    // The listing never assigns anything, so the view's answer is never used, and KeyAssignment
    // gets no key-usage function; it serves only for Describe.
    CommandLineKeyView view(false);
    KeyAssignment logic({&store, &view, Text, [] { return CurrentLanguage(); }, nullptr});
    if (json) {
        // The profile comes from the opened database window here, while RunKey takes it from the
        // mouse connection.
        PrintButtonsJson(buttons, logic, store, window.CurrentProfile());
        return kExitOk;
    }
    for (const KeyButton& b : buttons)
        PrintButton(b, logic, store, window.CurrentProfile());
    return kExitOk;
}

// ---- key

int RunKey(std::vector<std::string> args) {
    const char* command = "key";
    std::optional<std::string> typeArg;
    if (!TakeModelOption(command, args, typeArg))
        return kExitUsage;
    // Only the first "--yes" is removed; a second one stays in args and counts toward the argument
    // limit.
    const auto yesAt = std::find(args.begin(), args.end(), "--yes");
    const bool yes = yesAt != args.end();
    if (yes)
        args.erase(yesAt);
    // After the options: KEYCODE and FUNCTION, plus up to two values.
    if (args.size() < 2 || args.size() > 4)
        return Usage(command, "takes KEYCODE FUNCTION [VALUE [VALUE2]]");
    // Only the number's form is checked here; whether the model has such a button is checked once
    // the session supplies the model's buttons.
    const std::optional<int> keyCode = ParseInt(args[0]);
    if (!keyCode)
        return Usage(command, "KEYCODE is a button's key code (see keys)");
    const std::string function = Lower(args[1]);
    std::optional<KeyFunctionType> type;
    for (const FunctionName& f : kFunctions)
        if (function == f.word)
            type = f.type;
    const bool restore = function == "default";
    if (!type && !restore)
        return Usage(command, "FUNCTION is mouse, keyboard, media, macro, dpi, special, repeat, shortcut, "
                              "disabled or default");
    const std::size_t values = args.size() - 2;
    std::vector<int> numbers;
    int comboBits = 0, comboVk = 0;
    std::string comboName;
    // "default" and "disabled" take no value.
    if (restore || type == KeyFunctionType::Disabled) {
        if (values != 0)
            return Usage(command, (function + " takes no value").c_str());
    } else if (type == KeyFunctionType::Keyboard) {
        // A lone value is tried as a combination first, so "keyboard 4" means the digit key '4',
        // while "keyboard 30" fails as a combination and is read as usage 30.
        if (values == 1 && ParseCombination(args[2], comboBits, comboVk, comboName)) {
            // a combination
        } else {
            // The numeric form is USAGE and optional MODIFIERS, each 0 to 255; with no value at
            // all the list stays empty and the next check rejects it.
            for (std::size_t i = 2; i < args.size(); ++i) {
                const std::optional<int> n = ParseInt(args[i]);
                if (!n || *n < 0 || *n > 255)
                    return Usage(command, "keyboard takes a combination such as ctrl+shift+a or win+d, or "
                                          "USAGE [MODIFIERS] (0 to 255)");
                numbers.push_back(*n);
            }
            if (numbers.empty())
                return Usage(command, "keyboard takes a combination such as ctrl+shift+a");
        }
    } else {
        // Any integer is accepted at first; the count, the offered choices and the repeat ranges
        // are checked below.
        for (std::size_t i = 2; i < args.size(); ++i) {
            const std::optional<int> n = ParseInt(args[i]);
            if (!n)
                return Usage(command, ("'" + args[i] + "' is not a number").c_str());
            numbers.push_back(*n);
        }
        const std::size_t wanted = type == KeyFunctionType::Repeat ? 2 : 1;
        if (numbers.size() != wanted)
            return Usage(command, type == KeyFunctionType::Repeat ? "repeat takes INTERVAL COUNT"
                                                                  : (function + " takes one VALUE").c_str());
        // Macro ids are checked later against the stored macros, and repeat numbers have their own
        // ranges, so only the other types need a listed choice.
        if (type != KeyFunctionType::Repeat && type != KeyFunctionType::Macro &&
            ChoiceIndex(*type, numbers[0]) < 0)
            return Usage(command, (function + " takes " + OfferedValues(*type)).c_str());
        if (type == KeyFunctionType::Repeat &&
            (numbers[0] < 5 || numbers[0] > 255 || numbers[1] < 0 || numbers[1] > 255))
            return Usage(command, "repeat takes an interval of 5 to 255 and a count of 0 to 255");
    }

    // All checks that need no mouse are done; every exit from here on calls s.Stop() first, and
    // found is returned when nothing else fails.
    return WithMouse(command, typeArg, [&](Session& s, int found) -> int {
        const std::vector<KeyButton> buttons = ModelButtons(s.Window());
        const auto button = std::find_if(buttons.begin(), buttons.end(),
                                         [&](const KeyButton& b) { return b.keyCode == *keyCode; });
        if (button == buttons.end()) {
            s.Stop();
            std::fprintf(stderr, "korvanelctl key: the model has no button with key code %d (see keys)\n",
                         *keyCode);
            return kExitUsage;
        }
        DatabaseKeyRows store(DeviceDatabase::Instance());
        CommandLineKeyView view(yes);
        KeyAssignment logic({&store, &view, Text, [] { return CurrentLanguage(); },
                             [](int vk) { return static_cast<int>(KeyUsage(vk)); }});
        const int profile = s.Connection().CurrentProfile();
        // Select takes the button's position in the vector given to SetButtons, not its key code.
        logic.SetProfile(profile);
        logic.SetButtons(buttons);
        logic.SetMacroChoices(StoredMacroChoices(DeviceDatabase::Instance()));
        logic.Select(static_cast<int>(button - buttons.begin()));

        if (restore) {
            // The command is the user's answer to the page's restore question.
            CommandLineKeyView answered(true);
            KeyAssignment restorer({&store, &answered, Text, [] { return CurrentLanguage(); }, nullptr});
            restorer.SetProfile(profile);
            restorer.SetButtons(buttons);
            restorer.Select(static_cast<int>(button - buttons.begin()));
            restorer.RestoreKey();
            view.download_ = answered.download_;
        } else if (type == KeyFunctionType::Keyboard) {
            // No numbers means a parsed combination; comboVk is 0 for a modifier-only combination
            // such as "alt".
            if (numbers.empty()) {
                logic.TakeCapturedKey(comboVk, comboName);
            } else {
                // A usage given as a number: the key code that has it.
                bool taken = numbers[0] == 0;
                for (int vk = 1; vk < 256 && !taken; ++vk) {
                    if (KeyUsage(vk) == numbers[0] && !IsModifierKey(vk)) {
                        const std::string name = NameOfKey(vk);
                        taken = logic.TakeCapturedKey(vk, name.empty() ? std::to_string(numbers[0]) : name);
                    }
                }
                // Storing the modifiers alone would drop the key the user
                // asked for.
                if (!taken) {
                    s.Stop();
                    // For usages in this range the error points to MODIFIERS instead of calling
                    // the usage unknown.
                    const bool modifier = numbers[0] >= 0xE0 && numbers[0] <= 0xE7;
                    return Usage(command, modifier
                                              ? "a modifier key is given as MODIFIERS (1 Ctrl, 2 Shift, 4 "
                                                "Alt, 8 Windows), not as the USAGE"
                                              : "USAGE is no key the mouse can send");
                }
                // MODIFIERS may hold only the low four bits: 3 means Ctrl+Shift, and 16 is
                // rejected.
                comboBits = numbers.size() > 1 ? numbers[1] : 0;
                if ((comboBits & ~0x0F) != 0) {
                    s.Stop();
                    return Usage(command, "MODIFIERS are the bits 1 Ctrl, 2 Shift, 4 Alt, 8 Windows");
                }
            }
            logic.AssignKeyCombination(comboBits);
            // An accepted combination ends either in a Confirm question or in a Download; neither
            // means the page dropped it.
            if (!view.download_ && !view.asked_) {
                s.Stop();
                std::fprintf(stderr,
                             "korvanelctl key: the combination has neither a key the mouse can send nor a "
                             "modifier; nothing was stored\n");
                return kExitUsage;
            }
        } else if (type == KeyFunctionType::Repeat) {
            logic.AssignRepeat(std::to_string(numbers[0]), std::to_string(numbers[1]));
        } else if (type == KeyFunctionType::Disabled) {
            logic.AssignDisabled();
        } else if (type == KeyFunctionType::Macro) {
            // AssignFromList takes the position in the stored macro list, not the id: with ids 7
            // and 9, id 9 is index 1.
            const auto& macros = logic.MacroChoices();
            const auto m = std::find_if(macros.begin(), macros.end(),
                                        [&](const MacroChoice& c) { return c.id == numbers[0]; });
            if (m == macros.end()) {
                s.Stop();
                std::fprintf(stderr, "korvanelctl key: there is no macro with id %d\n", numbers[0]);
                return kExitUsage;
            }
            logic.AssignFromList(*type, static_cast<int>(m - macros.begin()));
        } else {
            // ChoiceIndex was checked to be non-negative before the session started.
            logic.AssignFromList(*type, ChoiceIndex(*type, numbers[0]));
        }
        // Confirm was answered no, so the page stored nothing; the restore path is left out
        // because its question is always accepted.
        if (view.asked_ && !yes && !restore) {
            s.Stop();
            std::fprintf(stderr,
                         "korvanelctl key: key code %d is the left button (the main click); give --yes to "
                         "change it\n",
                         *keyCode);
            return kExitUsage;
        }
        // A missing download request after an accepted assignment means the store failed.
        if (!view.download_) {
            s.Stop();
            std::fprintf(stderr,
                         "korvanelctl key: the function could not be stored in %s; nothing was sent\n",
                         DeviceDatabase::Instance().Path().c_str());
            return kExitFailed;
        }
        // Both counters are read before sending so that changes caused by this command can be told
        // apart from earlier ones.
        const int before = s.Connection().UnansweredCount();
        const int kept = s.Connection().PendingCount();
        if (view.slot_ >= 0)
            s.Connection().SetPendingMacro(view.slot_);
        s.Run({kTaskDownloadKeys});
        s.Stop();
        // Prints the button's row as now stored, whether or not the mouse answered.
        PrintButton(*button, logic, store, profile);
        // A pending count that changed means the key table was queued for later, so the row is
        // stored but not yet sent.
        if (s.Connection().PendingCount() != kept) {
            std::fprintf(stderr, "korvanelctl key: the function is stored and will be sent when the mouse "
                                 "wakes\n");
            return kExitPending;
        }
        // The unanswered count is compared only when the session's own result was success;
        // otherwise found is returned as it stands.
        if (found == kExitOk && s.Connection().UnansweredCount() != before) {
            std::fprintf(stderr,
                         "korvanelctl key: the function is stored, but the mouse did not acknowledge it\n");
            return kExitFailed;
        }
        return found;
    });
}

const CommandRegistrar kKeys{Command{
    "keys",
    "keys [--model TYPE] [--json]",
    "List the buttons of the model's current profile: key code, name, description and the\n"
    "stored function (type= value= value2=), or 'default'.\n"
    "--json: an array of {key, name, description, function: {type, value, value2} or null}.",
    RunKeys,
    56,
}};

const CommandRegistrar kKey{Command{
    "key",
    "key [--model TYPE] [--yes] KEYCODE FUNCTION [VALUE [VALUE2]]",
    "Give a button a function as the key page does and write the key table to the mouse.\n"
    "FUNCTION: mouse, keyboard, media, macro, dpi, special, repeat, shortcut, disabled or\n"
    "default; VALUE and VALUE2 are the stored numbers (repeat: INTERVAL COUNT; macro: the\n"
    "macro id); keyboard also takes a combination such as ctrl+shift+a or win+d. The left\n"
    "button (key code 0) changes only with --yes. While the mouse is asleep or out of\n"
    "range the function is stored and sent when it wakes (exit 4).",
    RunKey,
    57,
}};

} // namespace

} // namespace korvanel::cli
