// The device session of the korvanelctl commands that talk to a mouse: the
// window's side of the flows without a window, the catalogue and settings as
// the program starts them, and the worker with the device link for the
// length of one command.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "cli/Commands.h"
#include "devices/Catalogue.h"
#include "devices/ModelDescription.h"
#include "link/MouseConnection.h"
#include "link/Tasks.h"
#include "link/select/HidBackendSelect.h"
#include "platform/Paths.h"
#include "profiles/Profiles.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "store/DeviceDatabase.h"
#include "store/ProfileDefaults.h"

namespace korvanel::cli {

// The window's side of the flows, without a window: it keeps the device
// entries, the selected model's database and profile, and the model facts.
class CommandLineWindow final : public MouseWindowPort {
public:
    CommandLineWindow(const DeviceCatalogue& catalogue, std::string configPath, int requestedType)
        : catalogue_(catalogue), configPath_(std::move(configPath)), requested_(requestedType) {}

    int SavedDeviceType() override { return requested_; }
    void SaveDeviceType(int) override {} // the command line leaves the window's choice alone
    void RegisterCatalogue(SupportedModelSink& sink) override { catalogue_.RegisterIdentities(sink); }
    // The worker's connection opens the profiles once the database is open.
    void LoadDeviceDescription(int deviceType) override { OpenModel(deviceType, false); }
    void MarkAllDevicesNotConnected() override {
        for (auto& [type, state] : entries_)
            state = 0;
    }
    void SetDeviceState(int deviceType, int kind, int state) override {
        entries_[deviceType] = state;
        if (kind == kConnectionWireless && state == kStateConnected)
            receiverMarked_ = true;
    }
    void SetDeviceVersion(int, int) override {}
    int SelectDevice(int deviceType) override {
        // A model that was named or stored is never swapped for another one;
        // without either, the one model connected is taken, and with several
        // the choice is left to the user (--model).
        if (explicitType_ || entries_[deviceType] > 0)
            return deviceType;
        int only = 0;
        for (auto& [type, state] : entries_) {
            if (state <= 0 || !catalogue_.FindModel(type) || type == only)
                continue;
            if (only != 0)
                return deviceType;
            only = type;
        }
        return only != 0 ? only : deviceType;
    }
    // The models with a connected entry, for the reason of a refusal.
    std::string ConnectedModels() const {
        std::string text;
        for (const auto& [type, state] : entries_) {
            if (state > 0 && catalogue_.FindModel(type))
                text += (text.empty() ? "" : ", ") + std::to_string(type);
        }
        return text;
    }
    bool ShowsPages() override { return false; }
    void ShowConnectionState(int) override {}
    void PostClose(std::string_view, int) override {}
    void HideWindow(std::string_view) override {}
    void HideSaveWait() override {}
    void StopMacroRecording() override {}
    void DropDpiFocus() override {}

    // The current profile of a model opened with its profiles (get).
    int CurrentProfile() const { return profile_.load(); }
    MouseModelFacts ModelFacts() override {
        std::lock_guard lock(modelMutex_);
        return facts_;
    }

    void SetExplicit(bool on) { explicitType_ = on; }
    bool ReceiverMarked() const { return receiverMarked_; }
    bool DatabaseOpen() const {
        std::lock_guard lock(modelMutex_);
        return dbOpen_;
    }
    int OpenedType() const {
        std::lock_guard lock(modelMutex_);
        return openedType_;
    }

    // Starts opening the existing database of the model the scan foresaw,
    // on a thread of its own, while the mouse is asked who it is: the flows
    // then find it open. Only when no model was named or stored (that one is
    // open already), and a file that does not exist yet is left to the
    // flows, so nothing is created for a guess.
    void OpenAhead(int deviceType) {
        if (explicitType_ || ahead_.valid())
            return;
        const SupportedDeviceEntry* model = catalogue_.FindModel(deviceType);
        if (!model ||
            !FileExists(DeviceDatabase::FileFor(UserDataFolder(ProductCaption()), model->device_attr)))
            return;
        try {
            ahead_ = std::async(std::launch::async, [this, deviceType] {
                OpenModel(deviceType, false);
                ProfileWord(kProfileWordText); // the texts the profiles are shown with come next
            });
        } catch (const std::system_error&) {
            // No thread to spare: the flows open it when they get there.
        }
    }

    // Opens the model's database (with its four profiles when asked) and
    // reads its description; also used without a device (get).
    bool OpenModel(int deviceType, bool withProfiles) {
        std::lock_guard lock(modelMutex_);
        const SupportedDeviceEntry* model = catalogue_.FindModel(deviceType);
        if (!model)
            return false;
        if (openedType_ == deviceType && dbOpen_)
            return true;
        const std::string program = ProgramFolder();
        const std::string data = UserDataFolder(ProductCaption());
        CreateFolders(data + "db");
        DeviceDatabase& db = DeviceDatabase::Instance();
        dbOpen_ = db.OpenForModel(data, model->device_attr);
        openedType_ = deviceType;
        facts_ = {};
        facts_.deviceAttr = model->device_attr;
        facts_.programFolder = program;
        ModelDescription d;
        if (LoadModelDescriptionFile(ModelDescriptionPath(program, model->device_attr), d)) {
            facts_.lighting = d.lighting.value_or(false);
            facts_.defaultLight = d.default_light.value_or(0);
            for (std::size_t i = 0; i < facts_.lightEnable.size(); ++i)
                facts_.lightEnable[i] = d.light_enable[i].value_or(false);
        }
        if (!dbOpen_ || !withProfiles)
            return dbOpen_;
        ProfileModel::Dependencies deps;
        deps.db = &db;
        deps.text = ProfileWord;
        deps.applyModelDefaults = [&db, program, attr = model->device_attr](int profile) {
            ApplyModelDefaults(db, profile, program, attr, false);
        };
        ProfileModel profiles(std::move(deps));
        profile_.store(profiles.LoadProfiles());
        return profile_.load() > 0;
    }

private:
    const DeviceCatalogue& catalogue_;
    std::string configPath_;
    int requested_;
    mutable std::mutex modelMutex_; // the worker and the command's thread may both open the model
    bool explicitType_ = false;
    std::map<int, int> entries_;
    bool receiverMarked_ = false;
    bool dbOpen_ = false;
    int openedType_ = 0;
    std::atomic<int> profile_{0};
    MouseModelFacts facts_;
    std::future<void> ahead_; // last member: joined before the rest goes
};

// The catalogue, the settings and the language, as the program starts them.
struct Environment {
    DeviceCatalogue catalogue;
    int type = 0;              // 0: the one model found connected
    bool explicitType = false; // named by --model or stored as the current model
};

// How a command without --model finds its model after the stored one.
enum class Fallback {
    FirstModel,    // the catalogue's first model (commands on the store alone)
    OnlyConnected, // the one model connected (commands that talk to the mouse)
};

inline int Prepare(const char* command, const std::optional<std::string>& typeArg, Environment& env,
                   Fallback fallback) {
    const std::string config = ProgramFolder() + "config.xml";
    ApplyProductCaption(config);
    UseUserLanguage();
    if (!env.catalogue.Load(config, "", nullptr, nullptr)) {
        std::fprintf(stderr, "korvanelctl %s: cannot read the catalogue: %s\n", command,
                     env.catalogue.LoadProblem().c_str());
        return kExitFailed;
    }
    if (env.catalogue.Models().empty()) {
        std::fprintf(stderr, "korvanelctl %s: no model in the catalogue %s\n", command, config.c_str());
        return kExitFailed;
    }
    if (typeArg) {
        const SupportedDeviceEntry* model = ModelArgument(command, *typeArg, env.catalogue);
        if (!model)
            return kExitUsage;
        env.type = model->device_type;
        env.explicitType = true;
    } else if (env.catalogue.FindModel(AppSettings().ReadDeviceType())) {
        env.type = AppSettings().ReadDeviceType();
        env.explicitType = true;
    } else if (fallback == Fallback::FirstModel) {
        env.type = env.catalogue.Models().front().device_type;
    }
    return kExitOk;
}

// Where a session performs its task codes: on the command's own thread (a
// command that waits for each code anyway gains nothing from a second one,
// and saves its start and every hand-over), or on a worker thread that also
// listens to the mouse between codes (watch).
enum class Performer { Caller, WorkerThread };

// The link and the flows for the length of one command.
class Session {
public:
    Session(Environment& env, bool readSettings, Performer performer = Performer::Caller)
        : backend_(CreateHidBackendFromEnvironment()), devices_(*backend_, SystemClock()),
          window_(env.catalogue, ProgramFolder() + "config.xml", env.type),
          connection_(devices_, window_, queue_, DeviceDatabase::Instance()),
          worker_(queue_, connection_, [this] { return connection_.DevicePresent(); }),
          threaded_(performer == Performer::WorkerThread) {
        window_.SetExplicit(env.explicitType);
        connection_.SetProfileText(ProfileWord);
        connection_.SetSingleDiscoveryPass(true);
        // Commands that write the profile take it as it is stored: the
        // mouse is asked only who it is, as in a program that read it before.
        if (!readSettings) {
            for (const auto& model : env.catalogue.Models())
                connection_.MarkModelRead(model.device_type);
        }
        if (threaded_) {
            devices_.SetInterruptCheck([this] { return worker_.StopRequested(); });
            connection_.SetIdleYield([this] { return worker_.TaskWaiting(); });
        } else {
            connection_.SetIdleYield([this] { return !queue_.Empty(); });
        }
        devices_.SetScanHook([this](int deviceType) { window_.OpenAhead(deviceType); });
    }
    ~Session() { worker_.Stop(); }

    // Queues the codes and returns once they are performed (on the command's
    // thread, with whatever they queued in turn).
    void Run(std::initializer_list<int> codes) {
        const uint64_t target = worker_.CompletedTasks() + codes.size();
        for (int code : codes)
            queue_.Push(code);
        Perform(target);
    }
    // Stops the worker; a device lock another program kept is said first,
    // as the reason for the failure the command reports next.
    void Stop() {
        worker_.Stop();
        if (const std::string why = devices_.DeviceLockFailure(); !why.empty() && !lockReported_) {
            lockReported_ = true;
            std::fprintf(stderr, "korvanelctl: %s\n", why.c_str());
        }
    }
    // Runs `queue`, which queues one code (MouseConnection::SwitchProfile),
    // and returns once it is performed.
    template <class Queue>
    void RunQueued(Queue queue) {
        const uint64_t target = worker_.CompletedTasks() + 1;
        queue();
        Perform(target);
    }

    DeviceManager& Devices() { return devices_; }
    CommandLineWindow& Window() { return window_; }
    MouseConnection& Connection() { return connection_; }

private:
    std::unique_ptr<HidBackend> backend_;
    DeviceManager devices_;
    CommandLineWindow window_;
    TaskQueue queue_;
    MouseConnection connection_;
    DeviceWorker worker_;
    bool lockReported_ = false;
    bool threaded_;

    // The worker thread's count of performed codes reaching `target`.
    void Perform(uint64_t target) {
        if (!threaded_) {
            while (const auto code = queue_.TryPop())
                PerformTask(*code, connection_);
            return;
        }
        if (!worker_.IsRunning())
            worker_.Start();
        worker_.WaitForCompleted(target);
    }
};

// Task code 1, then what the command line needs of its outcome: exit 3
// without a device of the model, 1 when the mouse did not answer.
inline int Discover(const char* command, Session& s, Environment& env) {
    s.Run({kTaskStartupDiscovery});
    if (!env.explicitType && env.catalogue.FindModel(s.Connection().WindowDeviceType()))
        env.type = s.Connection().WindowDeviceType();
    const int type = env.type;
    if (s.Devices().Records().empty()) {
        const char* hid = std::getenv("KORVANEL_HID");
        std::fprintf(stderr, "korvanelctl %s: no supported device found%s%s\n", command,
                     hid && *hid ? " on KORVANEL_HID=" : "", hid && *hid ? hid : "");
        return kExitNoDevice;
    }
    if (type == 0 || s.Devices().CurrentConnectionKind() == kNoConnection ||
        s.Connection().WindowDeviceType() != type) {
        const auto records = s.Devices().Records();
        if (std::all_of(records.begin(), records.end(), [](const auto& r) { return r.deviceType == 0; })) {
            std::fprintf(stderr, "korvanelctl %s: a device did not answer the identification query\n",
                         command);
            return kExitFailed;
        }
        if (type == 0)
            std::fprintf(stderr,
                         "korvanelctl %s: several models are connected (%s); choose one with --model\n",
                         command, s.Window().ConnectedModels().c_str());
        else
            std::fprintf(stderr, "korvanelctl %s: model %d is not connected\n", command, type);
        return kExitNoDevice;
    }
    if (s.Connection().LastReadResult() != 1 && s.Connection().MouseAsleep()) {
        std::fprintf(stderr,
                     "korvanelctl %s: the mouse is asleep or out of range (only its receiver answers)\n",
                     command);
        return kExitFailed;
    }
    if (s.Connection().LastReadResult() != 1) {
        std::fprintf(stderr, "korvanelctl %s: the mouse did not answer%s\n", command,
                     s.Devices().CurrentConnectionKind() == kConnectionWireless
                         ? " (its receiver is present and marked connected)"
                         : "");
        return kExitFailed;
    }
    return kExitOk;
}

// The model's database could not be opened (locked by another program past
// the busy time-out, not a database, no folder): the reason and exit 1.
inline int DatabaseProblem(const char* command, Session& s) {
    if (s.Window().DatabaseOpen() && s.Connection().CurrentProfile() > 0)
        return kExitOk;
    if (DeviceDatabase::Instance().Path().empty()) {
        std::fprintf(stderr,
                     "korvanelctl %s: the model has no usable file key in the catalogue (see models)\n",
                     command);
        return kExitFailed;
    }
    std::fprintf(stderr,
                 "korvanelctl %s: cannot use the database %s (locked by another program, or not a "
                 "database)\n",
                 command, DeviceDatabase::Instance().Path().c_str());
    return kExitFailed;
}

// The opening of the commands that store a change and write it to the
// mouse: the model's mouse found and its database open, then `run` with the
// session and what the discovery found (kExitOk, or kExitFailed when the
// mouse did not answer: the change is then stored and not sent).
template <class Run>
int WithMouse(const char* command, const std::optional<std::string>& typeArg, Run run) {
    Environment env;
    if (int rc = Prepare(command, typeArg, env, Fallback::OnlyConnected); rc != kExitOk)
        return rc;
    Session s(env, false);
    const int found = Discover(command, s, env);
    if (found == kExitNoDevice)
        return found;
    if (int db = DatabaseProblem(command, s); db != kExitOk)
        return db;
    return run(s, found);
}

} // namespace korvanel::cli
