// The device link's flows on top of discovery: reading the mouse
// configuration into the current profile, the settings commands, the key
// and macro download, the factory reset, and the unsolicited reports of the
// idle turns. Runs on the worker thread; the window sees the results through
// MouseWindowPort and the state snapshot below.
//
// Wiring (the window or a command-line front end):
//   MouseConnection connection(devices, window, queue, db);
//   DeviceWorker worker(queue, connection, [&] { return connection.DevicePresent(); });
//   devices.SetInterruptCheck([&] { return worker.StopRequested(); });
//   connection.SetIdleYield([&] { return worker.TaskWaiting(); });
//   worker.Start();
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "link/DeviceConnection.h"
#include "link/MouseWindowPort.h"
#include "link/SettingsFrames.h"
#include "profiles/Profiles.h"

namespace korvanel {

class DeviceDatabase;

// What the last reads and reports told about the mouse.
struct MouseState {
    int sensor = 0;
    int minDpi = 50;
    int maxDpi = 26000;
    int rateOptions = 4;
    int connected = 0;
    int charging = 0;
    int battery = 0;
    std::string receiverVersion; // "%X%02X" of command 0x20, wireless only
    int lightMode = -1;          // -1: take the profile's active row
    int dpiCount = -1;           // as last read or reported; -1 unknown
    int dpiIndex = -1;
};

class MouseConnection : public DeviceConnection {
public:
    MouseConnection(DeviceManager& devices, MouseWindowPort& window, TaskQueue& queue, DeviceDatabase& db);

    // ---- task codes
    void RefreshAndReadConfiguration(bool firmwareCheck) override; // 1 to 3
    void ReadCurrentDevice() override;                             // 4
    void ApplyProfile() override;                                  // 5
    void ReapplyTexts() override;                                  // 41
    void DownloadKeys() override { SendKeyTable(); }               // 6
    void SetLightMode() override { SendLightMode(); }              // 8
    void SetDpiStages() override { SendDpiStages(); }              // 9
    void SetDpiColours() override { SendDpiColours(); }            // 10
    void SetReportRate() override { SendReportRate(); }            // 11
    void SetAdvancedSensor() override { SendAdvanced(); }          // 12
    void SetSleepOptions() override { SendSleepOptions(); }        // 13
    void RestoreDpiDefaults() override;                            // 18
    void FactoryReset() override;                                  // 20
    // 23, 24, 26, 27 and the flash's closing step: the update layer's, which
    // the front end installs with SetUpdateTasks.
    void CheckApplicationUpdate() override { ForwardUpdate(&TaskHandlers::CheckApplicationUpdate); }
    void CheckFirmwareUpdate() override { ForwardUpdate(&TaskHandlers::CheckFirmwareUpdate); }
    void DownloadApplicationSetup() override { ForwardUpdate(&TaskHandlers::DownloadApplicationSetup); }
    void FlashFirmware() override { ForwardUpdate(&TaskHandlers::FlashFirmware); }
    void CloseFirmwareProgress() override { ForwardUpdate(&TaskHandlers::CloseFirmwareProgress); }
    void SetUpdateTasks(TaskHandlers* updates) { updates_.store(updates); }
    void HandleNotification() override; // the idle turn
    // In real time the idle turn sleeps until a report or a task; with the
    // tests' virtual clock its reads return at once and the worker pauses.
    bool IdleTurnWaits() const override { return Devices().SleepsOnDescriptors({}); }

    // ---- reading
    // True when the mouse answered and is connected.
    bool ReadMouseConfiguration();
    // After a wireless reconnection: one information query, the stored
    // battery left alone, no version query.
    bool RereadMouseConfiguration();
    // The reconnection flow: page refreshes around RereadMouseConfiguration.
    void ReadAfterReconnection();

    // ---- settings commands; true when the mouse acknowledged
    bool SendReportRate();
    bool SendDpiStages();
    bool SendDpiColours();
    bool SendLightMode();
    bool SendAdvanced();
    bool SendSleepOptions();

    // ---- keys and macros
    bool SendKeyTable();
    bool SendMacro(int slot, int macroId);
    // The key page binds a macro to a slot before it queues code 6.
    void SetPendingMacro(int slot);

    // ---- notifications
    // One poll; the buffer stays zero when nothing came.
    void ReadNotification(ReportBuffer& buffer, int& deviceType);
    void PollReceivers();
    void NoResponse();

    // ---- the current profile, owned here: opened with the model's database
    // on the worker, read by the flows and by the window's edits (any thread).
    // The factory reset writes the four profiles by their ids and leaves it.
    int CurrentProfile() const { return profile_.load(); }
    // The profile switch (any thread): queues code 5, whose turn makes
    // `profile` the active and current one before it writes it to the mouse.
    // Edits made before that turn still go to the profile they were made in.
    void SwitchProfile(int profile);
    // The language text lookup of the profile names (text 61 is the word).
    void SetProfileText(std::function<std::string(int)> text) { profileText_ = std::move(text); }

    // ---- state
    MouseState State() const;
    // Empties the read-once set: the next read fetches the settings again.
    void ForgetReadModels();
    // Counts a model as read already: its next read is the information
    // query alone (a front end that writes what the profile holds).
    void MarkModelRead(int deviceType);
    // The idle poll gives up its read when this turns true (a task waits).
    void SetIdleYield(std::function<bool()> yield) { idleYield_ = std::move(yield); }
    // Called after each handled unsolicited report (the command line's watch).
    void SetReportObserver(std::function<void(std::span<const uint8_t>, int deviceType)> observer) {
        reportObserver_ = std::move(observer);
    }
    // Exchanges the mouse left unanswered since construction.
    int UnansweredCount() const { return unanswered_.load(); }
    // Commands not carried out on the computer's side since construction: a
    // frame whose stored values could not be read (nothing is sent), a
    // configuration read or a factory reset that could not be stored.
    int NotSentCount() const { return notSent_.load(); }
    // Outcome of the last configuration read: -1 none yet, 0 failed, 1 read.
    int LastReadResult() const { return lastRead_.load(); }
    // The receiver answers while its mouse does not (asleep or out of
    // range): settings are kept for its wake instead of sent.
    bool MouseAsleep() const { return asleep_.load(); }
    // Settings writes kept for the mouse's wake since construction.
    int PendingCount() const { return pendingCount_.load(); }

protected:
    void ModelLoaded() override;

private:
    void ForwardUpdate(void (TaskHandlers::*task)()) {
        if (TaskHandlers* updates = updates_.load())
            (updates->*task)();
    }
    // Shows the profile names on the window's profile button.
    class ProfileButton final : public ProfileButtonView {
    public:
        explicit ProfileButton(MouseWindowPort& port) : port_(port) {}
        void SetProfileButtonText(const std::string& text) override { port_.ShowProfileName(text); }

    private:
        MouseWindowPort& port_;
    };

    bool Exchange(ReportBuffer& buffer, std::size_t length);
    bool SendSetting(ReportBuffer frame, Command command, int task, const char* failureTrace);
    // The asleep view, the same whether the mouse was asleep when the
    // program looked or fell asleep while it ran.
    void ShowMouseAsleep(int deviceType, bool pollReceivers);
    // Records `task`'s group for the wake and tells the window; false.
    bool KeepForWake(int task);
    void SettingSent(int task);
    // After a read that reached the mouse: the groups kept for it.
    void SendPendingSettings();
    bool SendKeyTableWith(bool everyMacro);
    bool QueryInformation(bool first);
    bool ReadAfterInformation(bool withVersion);
    void ReadSettings();
    void StoreLightModeReply(const ReportBuffer& reply);
    // True when storing the reply would change nothing.
    bool LightReplyStored(const ReportBuffer& reply);
    void MakeLightModeActive(int mode);
    void RefreshPages(unsigned pages);
    void ShowBattery();
    void ApplyInfo(const MouseInfo& info, bool updateBattery);
    void HandleDpiReport(uint8_t stages);
    void HandleConnectionReport(const ReportBuffer& report, int deviceType);
    // What an idle turn listens to: the active device, or every receiver.
    struct Listened {
        HidHandle* handle = nullptr;
        int type = 0;
        uint16_t vid = 0, pid = 0;
        bool receiver = false;
    };
    std::vector<Listened> ListenedInterfaces();
    int ReadFirstReport(std::span<const Listened> listened, std::span<uint8_t> into, int sliceMs, int& count);
    void TakeReceiverReport(const Listened& receiver, const ReportBuffer& report);
    // Waits until a task is queued, the worker stops or what to listen to
    // changes; at most `ms` (-1: no limit).
    void IdleWait(int ms);
    void SpendWake(int ready);
    bool Yield() const { return idleYield_ && idleYield_(); }

    int Profile();
    int ConfigInt(int profile, const std::string& key, int fallback = 0);
    bool StoreConfig(int profile, const std::string& key, int value);

    MouseWindowPort& port_;
    DeviceDatabase& db_;
    mutable std::mutex stateMutex_;
    MouseState state_;
    std::set<int> readOnce_;
    std::atomic<bool> macroPending_{false};
    std::atomic<int> pendingSlot_{-1};
    std::atomic<int> unanswered_{0};
    std::atomic<int> notSent_{0};
    bool storedReadFailed_ = false; // worker thread only: set by ConfigInt
    // Worker thread only: while a whole profile is written, its values read
    // once (ConfigInt looks here first) instead of one query per key.
    std::optional<std::map<std::string, std::string, std::less<>>> profileValues_;
    int profileValuesOf_ = 0;
    std::atomic<int> lastRead_{-1};
    std::atomic<bool> asleep_{false};
    std::atomic<int> pendingCount_{0};
    std::vector<int> readSkips_; // worker thread only: groups the running read leaves alone
    bool infoAnswered_ = false;  // worker thread only: the last information query had a reply
    ProfileButton profileButton_{port_};
    std::function<std::string(int)> profileText_;
    std::mutex profilesMutex_;
    std::unique_ptr<ProfileModel> profiles_; // of the model whose database is open
    std::string profilesAttr_;
    std::atomic<int> profile_{0};
    std::atomic<int> pendingProfile_{0};
    std::function<bool()> idleYield_;
    std::function<void(std::span<const uint8_t>, int)> reportObserver_;
    std::atomic<TaskHandlers*> updates_{nullptr};
};

} // namespace korvanel
