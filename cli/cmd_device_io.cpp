// korvanelctl read / get / set / apply / reset / watch: the mouse's
// configuration through the same worker, task codes and flows the window
// uses. Each command discovers the mice and reads its model first (task
// code 1), as the program does when it starts. Every command works on one
// model: --model TYPE, else the stored current model, else the only model
// connected; it never falls over to another model that happens to be there.
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "cli/DeviceSession.h"
#include "cli/JsonOut.h"
#include "devices/Catalogue.h"
#include "devices/ModelDescription.h"
#include "link/DpiCodec.h"
#include "link/MouseConnection.h"
#include "link/Tasks.h"
#include "link/select/HidBackendSelect.h"
#include "performance/SettingEdits.h"
#include "platform/Paths.h"
#include "platform/TerminalText.h"
#include "profiles/Profiles.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "store/DeviceDatabase.h"
#include "store/ProfileDefaults.h"

namespace korvanel::cli {

namespace {

// Looks the key up in the current profile of the shared database and does not check the lookup's
// result, so a key the lookup does not fill comes back as the empty text, and `watch` then prints
// an empty dpi= value.
std::string StoredValue(int profile, const std::string& key) {
    std::string value;
    DeviceDatabase::Instance().SelectConfigValue(profile, key, value);
    return value;
}

// The device state of `read`, in the order the text form prints it.
std::vector<std::pair<std::string, std::string>> StateValues(Session& s) {
    // One copy of the state is taken, so every value below comes from the same moment even if the
    // connection changes meanwhile.
    const MouseState m = s.Connection().State();
    char sensor[8];
    // Only the low byte of the sensor id is kept and printed as two upper-case hex digits, e.g.
    // 0x1A3 gives "0xA3"; the 8-byte buffer holds "0xFF" and its terminator.
    std::snprintf(sensor, sizeof sensor, "0x%02X", static_cast<unsigned>(m.sensor & 0xFF));
    std::vector<std::pair<std::string, std::string>> out{
        {"sensor", sensor},
        {"dpi_min", std::to_string(m.minDpi)},
        {"dpi_max", std::to_string(m.maxDpi)},
        {"rate_options", std::to_string(m.rateOptions)},
        {"battery", std::to_string(m.battery)},
        {"charging", std::to_string(m.charging)},
        {"connected", std::to_string(m.connected)},
    };
    // Through the receiver the firmware is the receiver's version text; over the cable it is
    // replaced by the wired interface's release number in upper-case hex, e.g. 0x0105 gives "105",
    // and an unknown release number gives "0".
    std::string firmware = m.receiverVersion;
    if (s.Devices().CurrentConnectionKind() == kConnectionWired) {
        char text[16];
        std::snprintf(text, sizeof text, "%X",
                      static_cast<unsigned>(s.Devices().ReleaseNumberOf(kConnectionWired).value_or(0)));
        firmware = text;
    }
    out.emplace_back("firmware", firmware);
    // Added only while the mouse reports connected=0 and either the window marked the receiver or
    // the connection reports the mouse asleep, so the reader can tell the receiver from the mouse.
    if ((s.Window().ReceiverMarked() || s.Connection().MouseAsleep()) && m.connected == 0)
        out.emplace_back("receiver", "connected");
    return out;
}

// `read --json`: {"state": {...}, "config": {...}} with the keys of the
// text form's "# key=value" and "key=value" lines.
void PrintReadJson(const std::vector<std::pair<std::string, std::string>>& state,
                   const std::vector<std::pair<std::string, std::string>>* config) {
    JsonWriter out;
    out.BeginObject().Key("state").BeginObject();
    for (const auto& [key, value] : state) {
        // The sensor id and the firmware version are hexadecimal texts.
        if (key == "sensor" || key == "firmware" || key == "receiver")
            out.Member(key, value);
        else
            out.Key(key).NumberOrString(value);
    }
    // The state object is closed before the optional config member, so both sit side by side in
    // the outer object.
    out.EndObject();
    // A null `config` is the failed-read case: the document then carries the "state" member alone.
    if (config) {
        out.Key("config").BeginObject();
        for (const auto& [key, value] : *config)
            out.Key(key).NumberOrString(value);
        out.EndObject();
    }
    // Closing the outer object yields the finished document that is printed.
    PrintJson(out.EndObject());
}

int RunRead(std::vector<std::string> args) {
    const bool json = TakeJsonOption(args);
    std::optional<std::string> typeArg;
    if (!ModelOptionOrArgument("read", args, typeArg))
        return kExitUsage;
    Environment env;
    // With no --model and no stored model, `read` falls back only to the one connected model, so
    // it never reads a model that is merely listed in the catalogue.
    if (int rc = Prepare("read", typeArg, env, Fallback::OnlyConnected); rc != kExitOk)
        return rc;
    Session s(env, true);
    const int rc = Discover("read", s, env);
    // The session is stopped once discovery and its model read are done; everything below only
    // reads what the session left behind.
    s.Stop();
    // Only "no device" returns without output; any other discovery failure still prints the state
    // before returning its code.
    if (rc == kExitNoDevice)
        return rc;
    const auto state = StateValues(s);
    // The text form shows the state even when the read then fails; the JSON
    // form then holds the state alone, so a script still gets one document.
    const auto stateOnly = [&] {
        if (json)
            PrintReadJson(state, nullptr);
    };
    if (!json) {
        for (const auto& [key, value] : state)
            std::printf("# %s=%s\n", key.c_str(), TerminalText(value).c_str());
    }
    // A failed discovery or read prints the state but no configuration, and the JSON form still
    // gets one document through stateOnly.
    if (rc != kExitOk) {
        stateOnly();
        return rc;
    }
    if (int db = DatabaseProblem("read", s); db != kExitOk) {
        stateOnly();
        return db;
    }
    // Nonzero means some read results never reached the database, so the stored profile would not
    // match the mouse and is not printed.
    if (s.Connection().NotSentCount() != 0) {
        stateOnly();
        std::fprintf(stderr, "korvanelctl read: the configuration read could not be stored in %s\n",
                     DeviceDatabase::Instance().Path().c_str());
        return kExitFailed;
    }
    // One statement for all the keys: a statement each would lock and
    // unlock the database file as many times.
    std::map<std::string, std::string, std::less<>> stored;
    DeviceDatabase::Instance().SelectConfigValues(s.Connection().CurrentProfile(), stored);
    std::vector<std::pair<std::string, std::string>> config;
    // The output follows the order of ConstantDefaultRows, not of the database; a row with no
    // stored value prints as "key=" with an empty value.
    for (const auto& row : ConstantDefaultRows()) {
        const auto it = stored.find(std::string_view(row.key));
        config.emplace_back(row.key, it != stored.end() ? it->second : std::string());
    }
    if (json) {
        PrintReadJson(state, &config);
    } else {
        for (const auto& [key, value] : config)
            std::printf("%s=%s\n", key.c_str(), TerminalText(value).c_str());
    }
    // The configuration is printed first; keys whose read went unanswered keep their old stored
    // values, and only the exit status reports it.
    if (s.Connection().UnansweredCount() != 0) {
        std::fprintf(
            stderr,
            "korvanelctl read: the mouse left some read commands unanswered; their keys are unchanged\n");
        return kExitFailed;
    }
    return kExitOk;
}

// Linear scan over the default rows; `get` uses it to reject an unknown key before anything is
// opened.
bool KnownKey(const std::string& key) {
    for (const auto& row : ConstantDefaultRows()) {
        if (key == row.key)
            return true;
    }
    return false;
}

// `get` never talks to the mouse: it opens the model's database and prints one value of the
// current profile.
int RunGet(std::vector<std::string> args) {
    std::optional<std::string> typeArg;
    if (!TakeModelOption("get", args, typeArg))
        return kExitUsage;
    if (args.size() != 1) {
        std::fprintf(stderr, "korvanelctl get: takes one argument, the configuration key\n");
        return kExitUsage;
    }
    if (!KnownKey(args[0])) {
        std::fprintf(stderr, "korvanelctl get: '%s' is not a configuration key\n", args[0].c_str());
        return kExitUsage;
    }
    Environment env;
    // Unlike read, the fallback may take the first catalogue model, since no connected mouse is
    // needed to read the database.
    if (int rc = Prepare("get", typeArg, env, Fallback::FirstModel); rc != kExitOk)
        return rc;
    CommandLineWindow window(env.catalogue, "", env.type);
    if (!window.OpenModel(env.type, true)) {
        std::fprintf(stderr, "korvanelctl get: cannot open the database %s\n",
                     DeviceDatabase::Instance().Path().c_str());
        return kExitFailed;
    }
    std::string value;
    // The profile is the one the window considers current after opening the model, not one read
    // from the mouse.
    if (!DeviceDatabase::Instance().SelectConfigValue(window.CurrentProfile(), args[0], value)) {
        std::fprintf(stderr, "korvanelctl get: no value for '%s'\n", args[0].c_str());
        return kExitFailed;
    }
    std::printf("%s\n", TerminalText(value).c_str());
    return kExitOk;
}

// ---- set

int RunSet(std::vector<std::string> args) {
    std::optional<std::string> typeArg;
    if (!TakeModelOption("set", args, typeArg))
        return kExitUsage;
    // Arguments must be non-empty pairs: "dpi 800 rate" (three words) is refused before any
    // parsing.
    if (args.empty() || args.size() % 2 != 0) {
        std::fprintf(stderr, "korvanelctl set: takes KEY VALUE pairs\n");
        return kExitUsage;
    }
    std::vector<std::pair<std::string, int>> values;
    std::vector<int> tasks;
    for (std::size_t i = 0; i < args.size(); i += 2) {
        // Every value is checked as a whole number before anything is stored, so one bad pair
        // stops the whole command.
        const std::optional<int> v = ParseInt(args[i + 1]);
        if (!v) {
            std::fprintf(stderr, "korvanelctl set: '%s' is not a number for %s\n", args[i + 1].c_str(),
                         args[i].c_str());
            return kExitUsage;
        }
        // An empty optional means the key cannot be set at all; a rule with non-empty `accepted`
        // means this value is out of range, and `accepted` is the text describing what the key
        // takes.
        const std::optional<SettingRule> rule = SettingRuleOf(args[i], *v);
        if (!rule) {
            std::fprintf(stderr, "korvanelctl set: '%s' is not a key that can be set\n", args[i].c_str());
            return kExitUsage;
        }
        if (!rule->accepted.empty()) {
            std::fprintf(stderr, "korvanelctl set: %s takes %s\n", args[i].c_str(), rule->accepted.c_str());
            return kExitUsage;
        }
        values.emplace_back(args[i], *v);
        // Tasks are de-duplicated in first-seen order, so two keys handled by the same task cause
        // it to be sent once.
        if (std::find(tasks.begin(), tasks.end(), rule->task) == tasks.end())
            tasks.push_back(rule->task);
    }
    // WithMouse hands over the session and `found`, the discovery result; the callback's return
    // value becomes the exit status.
    return WithMouse("set", typeArg, [&](Session& s, int found) -> int {
        // Stored first, as the pages do; a mouse that does not answer keeps
        // what the user chose. Nothing is sent unless all of it is stored.
        const int profile = s.Connection().CurrentProfile();
        // The sensor is passed along because StoreSettingEdit receives it together with the key
        // and value.
        const int sensor = s.Connection().State().sensor;
        bool stored = true;
        {
            // All edits share one transaction; the scope ends before anything is sent, so the
            // database work is over when the tasks run.
            DeviceDatabase::Transaction transaction(DeviceDatabase::Instance());
            for (const auto& [key, v] : values)
                stored = stored && StoreSettingEdit(DeviceDatabase::Instance(), profile, sensor, key, v);
            stored = stored && transaction.Commit();
        }
        if (!stored) {
            s.Stop();
            std::fprintf(stderr, "korvanelctl set: the values could not be stored in %s; nothing was sent\n",
                         DeviceDatabase::Instance().Path().c_str());
            return kExitFailed;
        }
        // The counters are snapshotted before the tasks run, so only changes caused by this
        // command's tasks are judged below.
        const int before = s.Connection().UnansweredCount();
        const int notSent = s.Connection().NotSentCount();
        const int kept = s.Connection().PendingCount();
        for (int task : tasks)
            s.Run({task});
        s.Stop();
        // A grown not-sent count means a task could not read a stored value back, so part of the
        // settings never left the program.
        if (s.Connection().NotSentCount() != notSent) {
            std::fprintf(stderr, "korvanelctl set: a stored value could not be read back; not every setting "
                                 "was sent\n");
            return kExitFailed;
        }
        // A grown pending count means the commands were queued for a sleeping or out-of-range
        // mouse; this yields exit status 4, not a failure.
        if (s.Connection().PendingCount() != kept) {
            std::fprintf(stderr, "korvanelctl set: the values are stored and will be sent when the mouse "
                                 "wakes\n");
            return kExitPending;
        }
        // Discover has said already when the mouse did not answer.
        if (found == kExitOk && s.Connection().UnansweredCount() != before) {
            std::fprintf(stderr,
                         "korvanelctl set: the values are stored, but the mouse did not acknowledge them\n");
            return kExitFailed;
        }
        // A discovery failure that was already reported passes through as the exit status.
        return found;
    });
}

// Shared by apply and reset: one task is run under WithMouse, and the unanswered and not-sent
// counters are compared as in set.
int RunTask(const char* command, const std::optional<std::string>& typeArg, int task) {
    return WithMouse(command, typeArg, [&](Session& s, int found) -> int {
        const int before = s.Connection().UnansweredCount();
        const int notSent = s.Connection().NotSentCount();
        const bool reset = task == kTaskFactoryReset;
        if (reset)
            s.Connection().ForgetReadModels();
        s.Run({task});
        s.Stop();
        const bool unanswered = s.Connection().UnansweredCount() != before;
        // For the factory reset, a grown not-sent count stands for the database refusing the
        // profile reset, hence the different message.
        if (s.Connection().NotSentCount() != notSent) {
            std::fprintf(stderr, "korvanelctl %s: %s\n", command,
                         reset ? "the stored profiles could not be reset (the database refused the change)"
                               : "a stored value could not be read; not every setting was sent");
            return kExitFailed;
        }
        // A reset whose mouse part failed still returns failure, but the message makes clear that
        // the four stored profiles were already reset.
        if (reset && (found != kExitOk || unanswered)) {
            // The local part does not depend on the mouse: say that it is done.
            std::fprintf(stderr, "korvanelctl reset: the four stored profiles were reset to the model "
                                 "defaults, but the mouse did not answer every reset command\n");
            return kExitFailed;
        }
        if (found == kExitOk && unanswered) {
            std::fprintf(stderr, "korvanelctl %s: the mouse did not acknowledge every command\n", command);
            return kExitFailed;
        }
        return found;
    });
}

int RunApply(std::vector<std::string> args) {
    std::optional<std::string> typeArg;
    if (!TakeModelOption("apply", args, typeArg))
        return kExitUsage;
    if (!args.empty()) {
        std::fprintf(stderr, "korvanelctl apply: takes no arguments but --model TYPE\n");
        return kExitUsage;
    }
    return RunTask("apply", typeArg, kTaskApplyProfile);
}

int RunReset(std::vector<std::string> args) {
    std::optional<std::string> typeArg;
    if (!TakeModelOption("reset", args, typeArg))
        return kExitUsage;
    // The only remaining argument must be exactly "--yes"; anything else, including extra words,
    // is a usage error.
    if (args.size() != 1 || args[0] != "--yes") {
        std::fprintf(stderr,
                     "korvanelctl reset: resets the mouse and all four profiles; confirm with --yes\n");
        return kExitUsage;
    }
    return RunTask("reset", typeArg, kTaskFactoryReset);
}

// ---- watch

// Sleeps until Ctrl+C or a stop arrives (`stop` is blocked in every thread),
// or until `seconds` have passed: nothing wakes the program in between.
void WaitForStop(const sigset_t& stop, std::optional<int> seconds) {
    // Without a duration, sigwait blocks until SIGINT or SIGTERM, which are blocked in every
    // thread and therefore wait to be taken here.
    if (!seconds) {
        int signal = 0;
        sigwait(&stop, &signal);
        return;
    }
    // The steady clock keeps the deadline unaffected by changes to the wall clock; a zero or
    // negative SECONDS returns at once.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(*seconds);
    for (;;) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return;
        // The time left is split into whole seconds and nanoseconds for the timespec, e.g. 2.3 s
        // left gives {2, 300000000}.
        const auto s = std::chrono::duration_cast<std::chrono::seconds>(left);
        const timespec wait{
            static_cast<time_t>(s.count()),
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - s).count())};
        // EINTR means some other signal interrupted the wait; the loop then recomputes the time
        // left instead of restarting the full wait.
        if (sigtimedwait(&stop, nullptr, &wait) >= 0 || errno != EINTR)
            return; // a stop, or the time is up (EAGAIN)
    }
}

int RunWatch(std::vector<std::string> args) {
    std::optional<std::string> typeArg;
    if (!TakeModelOption("watch", args, typeArg))
        return kExitUsage;
    std::optional<int> seconds;
    // "watch" and "watch 10" are accepted; "watch ten" or "watch 1 2" is a usage error.
    if (args.size() > 1 || (args.size() == 1 && !(seconds = ParseInt(args[0])))) {
        std::fprintf(stderr, "korvanelctl watch: takes at most one argument, a number of seconds\n");
        return kExitUsage;
    }
    Environment env;
    if (int rc = Prepare("watch", typeArg, env, Fallback::OnlyConnected); rc != kExitOk)
        return rc;
    // Blocked before the session's threads start, so they inherit the mask
    // and Ctrl+C or a stop waits for WaitForStop instead of ending the
    // program mid-frame.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    // The worker thread is created by the session, after the mask above, so it inherits the
    // blocked signals.
    Session s(env, true, Performer::WorkerThread);
    // Set before the worker starts: it calls the observer from its thread.
    MouseConnection& c = s.Connection();
    // Runs on the worker thread, and only reports whose first byte is 0xC2 (a dpi line) or 0xC0 (a
    // connection line) print anything.
    c.SetReportObserver([&c, &s](std::span<const uint8_t> r, int type) {
        // The profile is read for each report, so a profile change while watching is followed.
        const int profile = s.Connection().CurrentProfile();
        if (r[0] == 0xC2) {
            const MouseState m = c.State();
            std::printf("dpi type=%d count=%d index=%d dpi=%s\n", type, m.dpiCount, m.dpiIndex,
                        StoredValue(profile, "dpi_group" + std::to_string(m.dpiIndex) + "_value").c_str());
        } else if (r[0] == 0xC0) {
            const MouseState m = c.State();
            // r[1] == 1 counts as connected, and the last read result is shown only then;
            // otherwise read=0.
            std::printf("connection type=%d connected=%d battery=%d charging=%d read=%d\n", type,
                        r[1] == 1 ? 1 : 0, m.battery, m.charging, r[1] == 1 ? c.LastReadResult() : 0);
        } else {
            return;
        }
        // Flushing each line lets a reader on a pipe see it at once instead of when the buffer
        // fills.
        std::fflush(stdout);
    });
    // Discovery starts only after the observer is set, so the reports of the first handshake are
    // printed too.
    const int found = Discover("watch", s, env);
    if (found == kExitNoDevice)
        return found;
    // A mouse that did not answer still leaves the watch running, since its reports may arrive
    // later.
    std::printf("# watching model %d%s\n", env.type, found == kExitOk ? "" : " (the mouse did not answer)");
    std::fflush(stdout);
    WaitForStop(stop, seconds);
    s.Stop();
    return kExitOk;
}

const CommandRegistrar kRead{Command{
    "read",
    "read [--model TYPE | TYPE] [--json]",
    "Discover the mice, read the model's configuration into its current profile, and print\n"
    "the device state as '# key=value' lines and the profile as key=value lines.\n"
    "--json: {\"state\": {...}, \"config\": {...}} with the same keys; whole numbers as numbers.",
    RunRead,
    50,
}};

const CommandRegistrar kGet{Command{
    "get",
    "get [--model TYPE] KEY",
    "Print a stored configuration value of the model's current profile.",
    RunGet,
    51,
}};

// The help text is assembled when this registrar is constructed, listing whatever SettableKeysText
// returns at that point.
const CommandRegistrar kSet{Command{
    "set",
    "set [--model TYPE] KEY VALUE [KEY VALUE...]",
    "Store values in the current profile as the settings pages do, then write them to the\n"
    "mouse. Keys: " +
        std::string(SettableKeysText()) +
        ".\nWhile the mouse is asleep or out of range the values are stored and sent when it\n"
        "wakes (exit 4).",
    RunSet,
    52,
}};

const CommandRegistrar kApply{Command{
    "apply",
    "apply [--model TYPE]",
    "Write the whole current profile to the mouse: keys, lighting, DPI, report rate,\n"
    "sensor and sleep options.",
    RunApply,
    53,
}};

const CommandRegistrar kReset{Command{
    "reset",
    "reset [--model TYPE] --yes",
    "Factory reset of the mouse and of the model's four stored profiles.",
    RunReset,
    54,
}};

const CommandRegistrar kWatch{Command{
    "watch",
    "watch [--model TYPE] [SECONDS]",
    "Print the DPI and connection reports of the mouse as they are handled, until\n"
    "interrupted (or for SECONDS).",
    RunWatch,
    55,
}};

} // namespace

} // namespace korvanel::cli
