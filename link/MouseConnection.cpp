#include "link/MouseConnection.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "link/DpiCodec.h"
#include "link/KeyDownload.h"
#include "link/LightingRows.h"
#include "link/PendingSettings.h"
#include "link/ProfileSnapshot.h"
#include "link/Tasks.h"
#include "link/Trace.h"
#include "platform/Files.h"
#include "platform/HidWait.h"
#include "platform/NumberText.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"
#include "store/ProfileDefaults.h"

namespace korvanel {

namespace {

// The pause after the second information attempt: a mouse waking from
// sleep needs about that long before it answers.
constexpr uint32_t kInfoRetryPause = 1000;
constexpr int kActiveReadTimeoutMs = 100;
constexpr int kReceiverReadTimeoutMs = 10;
constexpr int kFirstProfile = 1;
constexpr int kProfileCount = 4;
constexpr int kLastStoredProfile = 5; // deletes reach one profile further, as they always have
constexpr int kResetLightMode = 4;
constexpr uint8_t kDpiReport = reply::kDpiReport;
constexpr uint8_t kConnectionReport = reply::kConnectionReport;

// Language texts of the window title.
constexpr int kTitleNoDevice = 50;
constexpr int kTitleWired = 51;
constexpr int kTitleWireless = 52;

std::string Key(const char* prefix, int n, const char* suffix) {
    return prefix + std::to_string(n) + suffix;
}

void TraceDefaults(const std::string& line) {
    TraceLine(kTraceLevel, "%s", line.c_str());
}

} // namespace

MouseConnection::MouseConnection(DeviceManager& devices, MouseWindowPort& window, TaskQueue& queue,
                                 DeviceDatabase& db)
    : DeviceConnection(devices, window, queue), port_(window), db_(db) {}

// ------------------------------------------------------------------ helpers

int MouseConnection::Profile() {
    return profile_.load();
}

void MouseConnection::ModelLoaded() {
    const MouseModelFacts model = port_.ModelFacts();
    std::lock_guard lock(profilesMutex_);
    // The model's four profiles exist from its first selection on; the
    // button shows the active one.
    if (model.deviceAttr == profilesAttr_ && profiles_)
        return;
    profilesAttr_ = model.deviceAttr;
    profiles_.reset();
    profile_.store(0);
    if (model.deviceAttr.empty() || !db_.IsOpen())
        return;
    ProfileModel::Dependencies deps;
    deps.db = &db_;
    if (profileText_)
        deps.text = profileText_;
    else
        deps.text = [](int id) { return GetText(id); };
    deps.applyModelDefaults = [this, program = model.programFolder, attr = model.deviceAttr](int profile) {
        ApplyModelDefaults(db_, profile, program, attr, false);
    };
    deps.button = &profileButton_;
    profiles_ = std::make_unique<ProfileModel>(std::move(deps));
    profile_.store(profiles_->LoadProfiles());
}

int MouseConnection::ConfigInt(int profile, const std::string& key, int fallback) {
    if (profileValues_ && profileValuesOf_ == profile) {
        if (const auto it = profileValues_->find(key); it != profileValues_->end())
            return DecimalValue(it->second);
    }
    std::string text;
    if (!db_.SelectConfigValue(profile, key, text)) {
        // The frame being built from it must not be sent (SendSetting).
        storedReadFailed_ = true;
        return fallback;
    }
    return DecimalValue(text);
}

bool MouseConnection::StoreConfig(int profile, const std::string& key, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return db_.UpdateConfigValue(profile, key, text);
}

bool MouseConnection::Exchange(ReportBuffer& buffer, std::size_t length) {
    if (Devices().Transact(buffer, length))
        return true;
    ++unanswered_;
    return false;
}

bool MouseConnection::SendSetting(ReportBuffer frame, Command command, int task, const char* failureTrace) {
    if (std::exchange(storedReadFailed_, false)) {
        // A value missing from the frame would reach the mouse as 0.
        TraceLine(kTraceLevel, "%s: a stored value could not be read; nothing was sent", failureTrace);
        ++notSent_;
        return false;
    }
    // A sleeping mouse answers nothing: waiting out a time-out per frame
    // would gain nothing, the wake sends the group.
    if (asleep_.load())
        return KeepForWake(task);
    if (Exchange(frame, WrittenLength(command))) {
        SettingSent(task);
        return true;
    }
    TraceLine(kTraceLevel, "%s", failureTrace);
    if (Devices().CurrentConnectionKind() == kConnectionWireless)
        KeepForWake(task);
    NoResponse();
    return false;
}

bool MouseConnection::KeepForWake(int task) {
    const int one[] = {task};
    if (!PendingSettings(db_.Path()).Add(one))
        TraceLine(kTraceLevel,
                  "task %d: the mouse is not reachable and its pending record could not be written", task);
    else
        TraceLine(kTraceLevel, "task %d: the mouse is not reachable; the setting is kept for its wake", task);
    ++pendingCount_;
    port_.ShowSettingsPending();
    return false;
}

void MouseConnection::SettingSent(int task) {
    // The mouse holds the group now: the wake has nothing left to send for
    // it. Without a record (the usual case) this is one look at the folder.
    PendingSettings record(db_.Path());
    if (record.Path().empty() || !IsRegularFile(record.Path()))
        return;
    const int one[] = {task};
    record.Remove(one);
    // Nothing waits any more: the state line says how the mouse is reached.
    if (record.Read().empty() && ModelPresent())
        port_.SetWindowTitle(Devices().CurrentConnectionKind() == kConnectionWireless ? kTitleWireless
                                                                                      : kTitleWired);
}

void MouseConnection::SendPendingSettings() {
    PendingSettings record(db_.Path());
    const std::vector<int> pending = record.Read();
    if (pending.empty())
        return;
    TraceLine(kTraceLevel, "the mouse answers again: %zu setting groups kept for it are written",
              pending.size());
    auto waiting = [&](int task) { return std::find(pending.begin(), pending.end(), task) != pending.end(); };
    std::vector<int> done;
    // In the order a whole profile goes out.
    if (waiting(kTaskDownloadKeys) && SendKeyTableWith(true))
        done.push_back(kTaskDownloadKeys);
    if (waiting(kTaskSetLightMode) && (!port_.ModelFacts().lighting || SendLightMode()))
        done.push_back(kTaskSetLightMode);
    if (waiting(kTaskSetDpiStages) && SendDpiStages())
        done.push_back(kTaskSetDpiStages);
    if (waiting(kTaskSetDpiColours) && SendDpiColours())
        done.push_back(kTaskSetDpiColours);
    if (waiting(kTaskSetReportRate) && SendReportRate())
        done.push_back(kTaskSetReportRate);
    if (waiting(kTaskSetAdvancedSensor) && SendAdvanced())
        done.push_back(kTaskSetAdvancedSensor);
    if (waiting(kTaskSetSleepOptions) && SendSleepOptions())
        done.push_back(kTaskSetSleepOptions);
    record.Remove(done);
}

MouseState MouseConnection::State() const {
    std::lock_guard lock(stateMutex_);
    return state_;
}

void MouseConnection::ForgetReadModels() {
    std::lock_guard lock(stateMutex_);
    readOnce_.clear();
}

void MouseConnection::MarkModelRead(int deviceType) {
    std::lock_guard lock(stateMutex_);
    readOnce_.insert(deviceType);
}

void MouseConnection::SetPendingMacro(int slot) {
    pendingSlot_.store(slot);
    macroPending_.store(true);
}

// The one place every flow refreshes the window's pages from. The pages get
// one snapshot of the profile, read after the lighting defaults exist.
void MouseConnection::RefreshPages(unsigned pages) {
    const int profile = Profile();
    bool lighting = false;
    if (pages & kRefreshLighting) {
        const MouseModelFacts model = port_.ModelFacts();
        lighting = model.lighting;
        if (lighting) {
            // The page shows rows, so the profile gets its defaults first;
            // the effect shown becomes the one the light command sends.
            EnsureDefaultLighting(db_, profile, model.lightEnable, model.defaultLight);
            if (db_.CountLightRows(profile) > 0) {
                const int mode = db_.SelectActiveLightMode(profile);
                std::lock_guard lock(stateMutex_);
                state_.lightMode = mode;
            }
        }
    }
    ProfileSettings settings;
    if (port_.ShowsPages() &&
        (pages & (kRefreshPerformance | kRefreshDpiValues | kRefreshReportRate | kRefreshLighting))) {
        settings = ReadProfileSettings(db_, profile, lighting);
        const MouseState mouse = State();
        settings.sensor = mouse.sensor;
        settings.rateOptions = mouse.rateOptions;
    }
    if (pages & kRefreshProfiles) {
        {
            std::lock_guard lock(profilesMutex_);
            if (profiles_)
                profiles_->ShowProfileName();
        }
        port_.RefreshProfileList();
    }
    if (pages & kRefreshKeys)
        port_.RefreshKeyList();
    if (pages & kRefreshMacros)
        port_.RefreshMacroPage();
    if (pages & kRefreshPerformance)
        port_.RefreshPerformancePage(settings);
    if (pages & kRefreshDpiValues)
        port_.RefreshDpiValues(settings);
    if (pages & kRefreshReportRate)
        port_.RefreshReportRatePage(settings);
    if (lighting)
        port_.RefreshLightingPage(settings);
    if (pages & kRefreshVersions)
        port_.RefreshVersionLabels();
}

void MouseConnection::ShowBattery() {
    const MouseState s = State();
    port_.SetBatteryInfo(s.battery, s.charging);
    port_.SetDeviceBattery(WindowDeviceType(), s.charging, s.battery);
}

void MouseConnection::ApplyInfo(const MouseInfo& info, bool updateBattery) {
    const SensorDpiRange range = DpiRangeOf(info.sensor);
    {
        std::lock_guard lock(stateMutex_);
        state_.sensor = info.sensor;
        state_.minDpi = range.minDpi;
        state_.maxDpi = range.maxDpi;
        state_.connected = info.connected;
        // A receiver whose mouse is asleep answers for it with a battery
        // and a report-rate set it has not read from the mouse: only a
        // connected mouse's are taken.
        if (info.connected == 0)
            updateBattery = false;
        else
            state_.rateOptions = info.rateOptions;
        if (updateBattery) {
            state_.charging = info.charging;
            state_.battery = info.battery;
        }
    }
    port_.SetDpiRange(range);
}

// ------------------------------------------------------------------ reading

bool MouseConnection::QueryInformation(bool first) {
    ReportBuffer b = ReadRequest(Command::DeviceInfo);
    bool ok = Exchange(b, kShortReport);
    if (first && !ok) {
        // A mouse waking up misses the first query now and then: ask again,
        // give it a second, and ask a last time.
        b = ReadRequest(Command::DeviceInfo);
        ok = Exchange(b, kShortReport);
        if (!Pause(kInfoRetryPause))
            return false;
        if (!ok) {
            b = ReadRequest(Command::DeviceInfo);
            ok = Exchange(b, kShortReport);
        }
    }
    infoAnswered_ = ok;
    if (ok) {
        // The reconnection query leaves the battery to the connection report.
        ApplyInfo(ParseMouseInfo(b), first);
        if (first)
            ShowBattery();
    }
    return ok;
}

bool MouseConnection::ReadMouseConfiguration() {
    {
        std::lock_guard lock(stateMutex_);
        state_.connected = 0;
    }
    ShowBattery();
    QueryInformation(true);
    return ReadAfterInformation(true);
}

bool MouseConnection::RereadMouseConfiguration() {
    QueryInformation(false);
    return ReadAfterInformation(false);
}

bool MouseConnection::ReadAfterInformation(bool withVersion) {
    if (State().connected == 0) {
        TraceLine(kTraceLevel, "无线设备未连接");
        // The receiver answers that its mouse is not there: the same asleep
        // view as when the mouse falls asleep while the program runs.
        if (infoAnswered_ && Devices().CurrentConnectionKind() == kConnectionWireless)
            ShowMouseAsleep(WindowDeviceType(), false);
        else
            NoResponse();
        lastRead_.store(0);
        return false;
    }
    asleep_.store(false);
    lastRead_.store(1);
    const int type = WindowDeviceType();
    bool readBefore;
    {
        std::lock_guard lock(stateMutex_);
        readBefore = readOnce_.count(type) > 0;
        readOnce_.insert(type);
    }
    if (readBefore) {
        SendPendingSettings();
        return true;
    }
    // What was changed while the mouse could not be reached is newer than
    // what it holds: those groups are written, not read.
    readSkips_ = PendingSettings(db_.Path()).Read();
    ReadSettings();
    readSkips_.clear();
    SendPendingSettings();
    if (withVersion && Devices().CurrentConnectionKind() == kConnectionWireless) {
        ReportBuffer b = ReadRequest(Command::ReadReceiverVersion);
        if (Exchange(b, kShortReport)) {
            const std::string version = ReceiverVersionText(b);
            {
                std::lock_guard lock(stateMutex_);
                state_.receiverVersion = version;
            }
            port_.ShowReceiverVersion(ShortVersion(version));
        }
    }
    return true;
}

void MouseConnection::ReadSettings() {
    const int profile = Profile();
    const int sensor = State().sensor;
    ReportBuffer begin = ReadRequest(Command::BeginRead);
    Exchange(begin, kShortReport); // the reply carries nothing

    std::vector<ConfigValue> values;
    std::optional<ReportBuffer> light;
    const std::pair<Command, int> reads[] = {{Command::ReadReportRate, kTaskSetReportRate},
                                             {Command::ReadDpiStages, kTaskSetDpiStages},
                                             {Command::ReadDpiColours, kTaskSetDpiColours},
                                             {Command::ReadLightMode, kTaskSetLightMode},
                                             {Command::ReadAdvancedSensor, kTaskSetAdvancedSensor},
                                             {Command::ReadSleepOptions, kTaskSetSleepOptions}};
    for (const auto& [c, task] : reads) {
        if (std::find(readSkips_.begin(), readSkips_.end(), task) != readSkips_.end())
            continue; // kept for the mouse: its stored value goes out after the read
        ReportBuffer b = ReadRequest(c);
        if (!Exchange(b, kShortReport))
            continue; // the keys it would have written stay as they are
        if (c == Command::ReadLightMode) {
            light = b;
            continue;
        }
        for (auto& value : ConfigValuesFromReply(c, sensor, b))
            values.push_back(std::move(value));
        if (c == Command::ReadDpiStages) {
            std::lock_guard lock(stateMutex_);
            state_.dpiCount = b[reply::kPayload] & 0x0F;
            state_.dpiIndex = b[reply::kPayload] >> 4;
        }
    }
    // Everything the mouse told lands in the profile together, after the
    // exchanges: a kill or a locked file never leaves half a read stored,
    // and the database is not held while the mouse answers.
    // Usually the mouse holds what the profile holds; only what differs is
    // written, so a read that changes nothing leaves the file untouched (and
    // works while another program holds it for writing).
    if (std::map<std::string, std::string, std::less<>> stored; db_.SelectConfigValues(profile, stored)) {
        std::erase_if(values, [&](const ConfigValue& v) {
            const auto it = stored.find(v.first);
            return it != stored.end() && it->second == std::to_string(v.second);
        });
    }
    if (values.empty() && (!light || LightReplyStored(*light))) {
        if (light) {
            std::lock_guard lock(stateMutex_); // the file has it already
            state_.lightMode = ParseLightModeReply(*light).mode;
        }
        return;
    }
    DeviceDatabase::Transaction transaction(db_);
    if (light)
        StoreLightModeReply(*light);
    bool stored = true;
    for (const auto& [key, value] : values)
        stored = StoreConfig(profile, key, value) && stored;
    if (!stored || !transaction.Commit()) {
        TraceLine(kTraceLevel, "the configuration read could not be stored");
        ++notSent_;
    }
}

bool MouseConnection::LightReplyStored(const ReportBuffer& reply) {
    const LightModeReply light = ParseLightModeReply(reply);
    const int profile = Profile();
    LightRecord row;
    return db_.IsLightModeActive(profile, light.mode) &&
           (!db_.SelectLightRow(profile, light.mode, row) ||
            (row.brightness == light.brightness && row.speed == light.speed));
}

void MouseConnection::StoreLightModeReply(const ReportBuffer& reply) {
    const LightModeReply light = ParseLightModeReply(reply);
    MakeLightModeActive(light.mode);
    const int profile = Profile();
    LightRecord row;
    if (db_.SelectLightRow(profile, light.mode, row) &&
        (row.brightness != light.brightness || row.speed != light.speed)) {
        row.brightness = light.brightness;
        row.speed = light.speed;
        db_.UpdateLightRow(light.mode, row);
    }
}

void MouseConnection::MakeLightModeActive(int mode) {
    {
        std::lock_guard lock(stateMutex_);
        state_.lightMode = mode;
    }
    db_.ActivateLightMode(Profile(), mode);
}

void MouseConnection::RefreshAndReadConfiguration(bool firmwareCheck) {
    // Codes 1 and 2 (with the firmware check) and 3 (without).
    {
        std::lock_guard lock(stateMutex_);
        state_.connected = 0;
    }
    RefreshDeviceList();
    const int kind = Devices().CurrentConnectionKind();
    if (kind == kNoConnection)
        return;
    if (firmwareCheck)
        RefreshPages(kRefreshProfiles | kRefreshKeys | kRefreshMacros | kRefreshPerformance |
                     kRefreshLighting);
    if (!ReadMouseConfiguration()) {
        TraceLine(kTraceLevel, "获取鼠标数据异常, 当前模式: %d", kind);
        return;
    }
    RefreshPages(kRefreshKeys | kRefreshMacros | kRefreshPerformance | kRefreshLighting | kRefreshVersions);
    if (firmwareCheck)
        CheckFirmwareUpdate();
}

void MouseConnection::ReadCurrentDevice() {
    RefreshPages(kRefreshProfiles | kRefreshKeys | kRefreshMacros | kRefreshPerformance | kRefreshLighting);
    if (!ReadMouseConfiguration()) {
        TraceLine(kTraceLevel, "获取鼠标数据异常");
        return;
    }
    RefreshPages(kRefreshKeys | kRefreshMacros | kRefreshPerformance | kRefreshLighting | kRefreshVersions);
}

void MouseConnection::ReadAfterReconnection() {
    RefreshPages(kRefreshKeys | kRefreshMacros | kRefreshPerformance | kRefreshLighting);
    if (!RereadMouseConfiguration()) {
        TraceLine(kTraceLevel, "获取鼠标数据异常");
        return;
    }
    RefreshPages(kRefreshKeys | kRefreshMacros | kRefreshPerformance | kRefreshLighting | kRefreshVersions);
}

// ------------------------------------------------------------------ settings

bool MouseConnection::SendReportRate() {
    return SendSetting(ReportRateFrame(ConfigInt(Profile(), "report_rate")), Command::SetReportRate,
                       kTaskSetReportRate, "0x02: 设置回报率失败");
}

bool MouseConnection::SendDpiStages() {
    const int profile = Profile();
    DpiStagesSettings s;
    s.index = ConfigInt(profile, "dpi_index");
    s.count = ConfigInt(profile, "dpi_count");
    for (int n = 0; n < kDpiStages; ++n)
        s.dpi[n] = ConfigInt(profile, Key("dpi_group", n, "_value"));
    return SendSetting(DpiStagesFrame(State().sensor, s), Command::SetDpiStages, kTaskSetDpiStages,
                       "0x03: 设置鼠标DPI数据失败");
}

bool MouseConnection::SendDpiColours() {
    const int profile = Profile();
    std::array<int, kDpiStages> colours{};
    for (int n = 0; n < kDpiStages; ++n)
        colours[n] = ConfigInt(profile, Key("dpi_group", n, "_rgb"));
    return SendSetting(DpiColoursFrame(colours), Command::SetDpiColours, kTaskSetDpiColours,
                       "0x04: 设置鼠标DPI颜色数据失败");
}

bool MouseConnection::SendLightMode() {
    const int profile = Profile();
    // The active row is the effect chosen last (the lighting page marks
    // it); the mode last read stands in only when no row is marked.
    int mode = db_.SelectActiveLightMode(profile);
    LightRecord row;
    if (!db_.SelectLightRow(profile, mode, row) || row.status != 1) {
        mode = State().lightMode;
        // Without the row there is nothing to send, and the active mark
        // stays where it was.
        if (mode < 0 || !db_.SelectLightRow(profile, mode, row))
            return true;
    }
    MakeLightModeActive(mode);
    return SendSetting(LightModeFrame(row), Command::SetLightMode, kTaskSetLightMode,
                       "0x05: 设置灯光模式失败");
}

bool MouseConnection::SendAdvanced() {
    const int profile = Profile();
    AdvancedSettings s{ConfigInt(profile, "liftoff_height"), ConfigInt(profile, "sensor_flag")};
    return SendSetting(AdvancedFrame(s), Command::SetAdvancedSensor, kTaskSetAdvancedSensor,
                       "0x06: 设置鼠标高级参数失败");
}

bool MouseConnection::SendSleepOptions() {
    const int profile = Profile();
    SleepSettings s{ConfigInt(profile, "sleep_light"), ConfigInt(profile, "move_wakeup"),
                    ConfigInt(profile, "move_closelight"), ConfigInt(profile, "button_respondtime")};
    return SendSetting(SleepFrame(s), Command::SetSleepOptions, kTaskSetSleepOptions,
                       "0x07: 设置睡眠时间、移动关闭灯效使能");
}

void MouseConnection::SwitchProfile(int profile) {
    pendingProfile_.store(profile);
    Queue().Push(kTaskApplyProfile);
}

void MouseConnection::ReapplyTexts() {
    // The button names come from the description through the language
    // texts, the function names and lists from the store: both again.
    const int type = WindowDeviceType();
    if (type > 0) {
        port_.LoadDeviceDescription(type);
        ModelLoaded();
    }
    if (!ModelPresent())
        return;
    RefreshPages(kRefreshProfiles | kRefreshKeys | kRefreshMacros | kRefreshPerformance | kRefreshLighting |
                 kRefreshVersions);
}

void MouseConnection::ApplyProfile() {
    if (const int pending = pendingProfile_.exchange(0); pending > 0) {
        std::lock_guard lock(profilesMutex_);
        if (profiles_ && db_.ActivateProfile(pending)) {
            profiles_->SetCurrentProfile(pending);
            profile_.store(pending);
            profiles_->ShowProfileName();
        }
    }
    const bool lighting = port_.ModelFacts().lighting;
    // Every page shows the profile now current: keys, DPI stages, report
    // rate and the other settings, lighting.
    RefreshPages(kRefreshKeys | kRefreshPerformance | kRefreshLighting);
    // The settings frames take the profile's values from one read of them
    // (a key missing there is still asked for alone, and refused unsent).
    profileValues_.emplace();
    profileValuesOf_ = Profile();
    if (!db_.SelectConfigValues(profileValuesOf_, *profileValues_))
        profileValues_.reset();
    SendKeyTable();
    if (lighting)
        SendLightMode();
    SendDpiStages();
    SendDpiColours();
    SendReportRate();
    SendAdvanced();
    SendSleepOptions();
    profileValues_.reset();
}

void MouseConnection::RestoreDpiDefaults() {
    const MouseModelFacts model = port_.ModelFacts();
    ApplyModelDefaults(db_, Profile(), model.programFolder, model.deviceAttr, true, TraceDefaults);
    RefreshPages(kRefreshDpiValues);
    SendDpiStages();
    SendDpiColours();
}

void MouseConnection::FactoryReset() {
    ForgetReadModels();
    ReportBuffer reset = FactoryResetFrame();
    Exchange(reset, WrittenLength(Command::FactoryReset)); // the local reset follows whatever it answers

    RefreshPages(kRefreshProfiles);
    // The profiles are written by their ids: the current profile stays what
    // it is, so an edit the user makes meanwhile lands where it was made.
    const MouseModelFacts model = port_.ModelFacts();
    {
        // The local part is one change: after a kill or a failure every
        // profile is either reset or as it was. The window is not called
        // while the database is held (the window takes its own lock before
        // the database's).
        DeviceDatabase::Transaction transaction(db_);
        for (int p = kFirstProfile; p < kFirstProfile + kProfileCount; ++p)
            ApplyModelDefaults(db_, p, model.programFolder, model.deviceAttr, false, TraceDefaults);
        for (int p = kFirstProfile; p <= kLastStoredProfile; ++p)
            db_.DeleteKeyMacroRecords(p);
        if (model.lighting) {
            for (int p = kFirstProfile; p <= kLastStoredProfile; ++p)
                db_.DeleteLightRows(p);
            EnsureDefaultLighting(db_, Profile(), model.lightEnable, model.defaultLight);
        }
        if (!transaction.Commit()) {
            TraceLine(kTraceLevel, "factory reset: the profiles could not be reset");
            ++notSent_;
        }
    }
    RefreshPages(kRefreshKeys | kRefreshMacros | kRefreshPerformance);
    // The mouse comes back with its firmware's own stages and rates, the
    // profile with the description's: the profile is written to the mouse,
    // so what the pages show is what the mouse does.
    SendDpiStages();
    SendDpiColours();
    SendReportRate();
    SendAdvanced();
    SendSleepOptions();

    if (!model.lighting)
        return;
    // The mouse comes back from a reset with its own effect; bring it to
    // the neon effect the profiles start from.
    if (!Pause(100))
        return;
    ReportBuffer lighting = LightingResetFrame();
    Exchange(lighting, WrittenLength(Command::LightingReset));
    if (!Pause(100))
        return;
    ReportBuffer read = ReadRequest(Command::ReadLightMode);
    if (Exchange(read, kShortReport)) {
        StoreLightModeReply(read);
        if (ParseLightModeReply(read).mode != kResetLightMode) {
            if (!Pause(50))
                return;
            lighting = LightingResetFrame();
            Exchange(lighting, WrittenLength(Command::LightingReset));
            MakeLightModeActive(kResetLightMode);
        }
    }
    RefreshPages(kRefreshLighting);
}

// ------------------------------------------------------------------ keys

bool MouseConnection::SendMacro(int slot, int macroId) {
    std::vector<MacroItem> items;
    db_.SelectMacroItems(macroId, items);
    std::vector<uint8_t> events;
    const int count = EncodeMacroEvents(items, events);
    if (count > kMaxPagedMacroEvents) {
        // The page byte counts fifteen pages at most; more would wrap and
        // the mouse would assemble garbage.
        TraceLine(kTraceLevel, "0x08: macro %d has %d events; only the first %d are sent", macroId, count,
                  kMaxPagedMacroEvents);
    }
    bool all = true;
    for (ReportBuffer f : MacroFrames(slot, events, count)) {
        if (!Exchange(f, kShortReport)) {
            TraceLine(kTraceLevel, "0x08: 设置按键宏数据失败!");
            all = false;
        }
    }
    return all;
}

bool MouseConnection::SendKeyTable() {
    return SendKeyTableWith(false);
}

// `everyMacro`: the wake after a key change the mouse missed sends the
// events of every button's macro, as which slot waited is not known then.
bool MouseConnection::SendKeyTableWith(bool everyMacro) {
    if (asleep_.load())
        return KeepForWake(kTaskDownloadKeys); // the bound macro goes with the table at the wake
    const int profile = Profile();
    std::vector<KeyMacroRecord> rows;
    db_.SelectKeyMacroRecords(profile, rows);
    auto lookup = [this](int id) -> std::optional<MacroHeader> {
        MacroHeader h;
        if (!db_.SelectMacroHeader(id, h))
            return std::nullopt;
        return h;
    };

    if (macroPending_.exchange(false) || everyMacro) {
        const int slot = everyMacro ? -1 : pendingSlot_.exchange(-1);
        for (const auto& r : rows) {
            if (r.fn_layer != 0 || r.macro_type != static_cast<int>(KeyFunctionType::Macro) ||
                (slot >= 0 && r.key_code != slot))
                continue;
            if (lookup(r.macro_value)) {
                SendMacro(r.key_code, r.macro_value);
                if (!everyMacro)
                    break;
            }
        }
    }

    KeyTable table = DefaultKeyTable();
    for (const auto& r : rows) {
        if (r.fn_layer == 0)
            ApplyKeyEntry(table, r, lookup);
    }
    ReportBuffer frame = KeyTableFrame(table);
    if (Exchange(frame, kShortReport)) {
        SettingSent(kTaskDownloadKeys);
        return true;
    }
    TraceLine(kTraceLevel, "0x09: 设置按键功能失败");
    if (Devices().CurrentConnectionKind() == kConnectionWireless)
        KeepForWake(kTaskDownloadKeys);
    NoResponse();
    return false;
}

// ------------------------------------------------------------ notifications

void MouseConnection::IdleWait(int ms) {
    DeviceManager& devices = Devices();
    if (devices.SleepsOnDescriptors({}) && Queue().WakeFd() >= 0) {
        const int wake[] = {Queue().WakeFd(), devices.ListenChangeFd()};
        SpendWake(WaitReadable(wake, ms));
        return;
    }
    // Virtual time or no descriptors: wait in slices, looking for a task.
    uint32_t left = ms < 0 ? kActiveReadTimeoutMs : static_cast<uint32_t>(ms);
    while (left > 0 && !Yield()) {
        const uint32_t slice = std::min<uint32_t>(left, 10);
        if (!Pause(slice))
            return;
        left -= slice;
    }
}

// After a sleep on {queue, listen change, ...} that `ready` ended.
void MouseConnection::SpendWake(int ready) {
    if (ready == 0)
        Queue().ClearWake(); // a stop's wake-up is spent; a queued code keeps it raised
    else if (ready == 1)
        Devices().LowerListenChange();
}

std::vector<MouseConnection::Listened> MouseConnection::ListenedInterfaces() {
    DeviceManager& devices = Devices();
    if (HidHandle* active = devices.ActiveDevice())
        return {Listened{active, devices.CurrentDeviceType(), 0, 0, false}};
    return devices.WithRecords([](auto& records) {
        std::vector<Listened> out;
        for (auto& r : records) {
            if (r->connectionKind == kConnectionWireless && r->handle)
                out.push_back({r->handle.get(), r->deviceType, r->vendorId, r->productId, true});
        }
        return out;
    });
}

// The index of the interface whose report is now in `into` (`count` its
// byte count, negative for a failed interface), or -1 when none delivered.
int MouseConnection::ReadFirstReport(std::span<const Listened> listened, std::span<uint8_t> into, int sliceMs,
                                     int& count) {
    DeviceManager& devices = Devices();
    count = 0;
    std::vector<HidHandle*> handles;
    for (const Listened& l : listened)
        handles.push_back(l.handle);
    if (devices.SleepsOnDescriptors(handles) && Queue().WakeFd() >= 0) {
        // One sleep for everything: a report on any interface, a queued
        // task, the stop, or a change of what to listen to.
        std::vector<int> fds{Queue().WakeFd(), devices.ListenChangeFd()};
        for (HidHandle* h : handles)
            fds.push_back(h->ReadableFd());
        const int ready = WaitReadable(fds, -1);
        if (ready < 2) {
            SpendWake(ready);
            return -1;
        }
        const int index = ready - 2;
        count = devices.ReadInterruptible(*handles[index], into, 0, idleYield_);
        return count != 0 ? index : -1;
    }
    int failed = -1;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const int n = devices.ReadInterruptible(*handles[i], into, sliceMs, idleYield_);
        if (n > 0) {
            count = n;
            return static_cast<int>(i);
        }
        if (n < 0)
            failed = static_cast<int>(i);
    }
    if (failed >= 0)
        count = -1;
    return failed;
}

void MouseConnection::TakeReceiverReport(const Listened& r, const ReportBuffer& report) {
    if (report[reply::kCode] != kConnectionReport)
        return;
    DeviceManager& devices = Devices();
    const int state = report[1] == 1 ? kStateConnected : kStateDisconnected;
    int type = r.type;
    if (state == kStateConnected) {
        ReportBuffer info{};
        bool ok = devices.QueryDeviceInfo(info, *r.handle);
        if (!ok && devices.Pause(kInfoRetryPauseMs))
            ok = devices.QueryDeviceInfo(info, *r.handle);
        if (ok)
            type = devices.IdentifyModel(r.vid, r.pid, InfoIdentifier(info));
    }
    devices.WithRecords([&](auto& records) {
        for (auto& rec : records) {
            if (rec->handle.get() == r.handle) {
                rec->state = state;
                rec->deviceType = type;
            }
        }
        return 0;
    });
    devices.SetState(type, kConnectionWireless, state);
}

void MouseConnection::ReadNotification(ReportBuffer& buffer, int& deviceType) {
    DeviceManager& devices = Devices();
    if (!devices.IsOpen()) {
        IdleWait(-1);
        return;
    }
    deviceType = devices.CurrentDeviceType();
    const std::vector<Listened> listened = ListenedInterfaces();

    // A report a transaction met on its way comes before anything new.
    if (auto early = devices.TakeUnsolicited()) {
        auto from = std::find_if(listened.begin(), listened.end(),
                                 [&](const Listened& l) { return l.handle == early->handle; });
        if (from != listened.end() && from->receiver) {
            deviceType = from->type;
            TakeReceiverReport(*from, early->report);
        }
        buffer = early->report;
        return;
    }
    if (listened.empty()) {
        // Nothing to listen to until a task changes that.
        IdleWait(-1);
        return;
    }
    const bool active = !listened.front().receiver;
    ReportBuffer scratch{};
    int count = 0;
    const int index =
        ReadFirstReport(listened, active ? std::span(scratch) : std::span(scratch).first(kShortReport),
                        active ? kActiveReadTimeoutMs : kReceiverReadTimeoutMs, count);
    if (index < 0)
        return;
    if (count < 0) {
        // A handle that fails at once (the device is going) must not make
        // the idle worker spin until the removal is handled.
        IdleWait(kActiveReadTimeoutMs);
        return;
    }
    const Listened& from = listened[static_cast<std::size_t>(index)];
    if (from.receiver) {
        deviceType = from.type;
        TakeReceiverReport(from, scratch);
    }
    buffer = scratch;
}

void MouseConnection::HandleNotification() {
    ReportBuffer b{};
    int type = 0;
    ReadNotification(b, type);
    if (b[0] == 0)
        return;
    TraceLine(kTraceLevel, "mouse notify data: %02X %02X %02X %02X %02X %02X", b[0], b[1], b[2], b[3], b[4],
              b[5]);
    if (b[0] == kDpiReport)
        HandleDpiReport(b[1]);
    else if (b[0] == kConnectionReport)
        HandleConnectionReport(b, type);
    if (reportObserver_)
        reportObserver_(b, type);
}

void MouseConnection::HandleDpiReport(uint8_t stages) {
    const int count = stages & 0x0F;
    const int index = stages >> 4;
    const int profile = Profile();
    bool countChanged = false;
    bool indexChanged = false;
    {
        std::lock_guard lock(stateMutex_);
        if (count != state_.dpiCount) {
            state_.dpiCount = count;
            countChanged = true;
        }
        if (index != state_.dpiIndex) {
            state_.dpiIndex = index;
            indexChanged = true;
        }
    }
    if (countChanged) {
        if (!StoreConfig(profile, "dpi_count", count))
            TraceLine(kTraceLevel, "0xC2: the reported stage count could not be stored");
        port_.ShowDpiCount(count);
        RefreshPages(kRefreshDpiValues);
    }
    if (indexChanged) {
        if (!StoreConfig(profile, "dpi_index", index))
            TraceLine(kTraceLevel, "0xC2: the reported stage could not be stored");
        const int dpi = ConfigInt(profile, Key("dpi_group", index, "_value"));
        storedReadFailed_ = false; // only shown; nothing is sent from it
        port_.ShowDpiStage(index, dpi, SliderPosition(State().sensor, dpi));
        port_.ShowDpiIndicator(dpi);
    }
}

void MouseConnection::HandleConnectionReport(const ReportBuffer& b, int type) {
    TraceLine(kTraceLevel, "上报dongle和设备的连接状态: %d", b[3]);
    ClosePopups();
    const bool connected = b[1] == 1;
    if (connected) {
        asleep_.store(false); // the receiver has its mouse again
        SetModelPresent(true);
        port_.ShowDevicePages(true);
        const int kind =
            Devices().CurrentConnectionKind() == kConnectionWireless ? kConnectionWireless : kConnectionWired;
        port_.SetWindowTitle(kind == kConnectionWireless ? kTitleWireless : kTitleWired);
        port_.SetDeviceState(type, kind, kStateConnected);
        Devices().SetState(type, kind, kStateConnected);
        port_.ShowDeviceList(true);
        port_.SelectPageTab(1);
    } else {
        ShowMouseAsleep(type, true);
    }
    if (b[2] != 0) {
        {
            std::lock_guard lock(stateMutex_);
            state_.connected = b[1];
            state_.battery = b[2];
            state_.charging = b[3];
        }
        port_.SetBatteryInfo(b[2], b[3]);
        port_.SetDeviceBattery(type, b[3], b[2]);
    }
    if (connected)
        ReadAfterReconnection();
}

void MouseConnection::ShowMouseAsleep(int type, bool pollReceivers) {
    asleep_.store(true);
    port_.SetDeviceState(type, kConnectionWireless, kStateDisconnected);
    Devices().SetState(type, kConnectionWireless, kStateDisconnected);
    if (pollReceivers)
        PollReceivers();
    SetModelPresent(false);
    port_.SetWindowTitle(kTitleNoDevice);
    port_.SelectPageTab(0);
    port_.ShowDevicePages(false);
    port_.ShowDeviceList(false);
    port_.StopMacroRecording();
    port_.ShowDeviceList(OnlineModelCount() > 0);
}

void MouseConnection::PollReceivers() {
    DeviceManager& devices = Devices();
    const int current = devices.CurrentDeviceType();
    struct Receiver {
        HidHandle* handle;
        int type;
    };
    std::vector<Receiver> receivers = devices.WithRecords([&](auto& records) {
        std::vector<Receiver> out;
        for (auto& r : records) {
            if (r->deviceType == current && r->connectionKind == kConnectionWireless && r->handle)
                out.push_back({r->handle.get(), r->deviceType});
        }
        return out;
    });
    for (const Receiver& r : receivers) {
        ReportBuffer scratch{};
        const int n = devices.ReadInterruptible(*r.handle, std::span(scratch).first(kShortReport),
                                                kReceiverReadTimeoutMs);
        if (n > 0 && scratch[0] == kConnectionReport)
            devices.SetState(r.type, kConnectionWireless,
                             scratch[1] == 1 ? kStateConnected : kStateReceiverOnly);
    }
}

void MouseConnection::NoResponse() {
    // A mouse known to sleep keeps the asleep view: the receiver's answer
    // does not make it present.
    if (Devices().CurrentConnectionKind() != kConnectionWireless || asleep_.load())
        return;
    ClosePopups();
    port_.SetDeviceState(WindowDeviceType(), kConnectionWireless, kStateConnected);
    if (ModelPresent())
        return;
    port_.SetWindowTitle(kTitleWireless);
    port_.SetDeviceState(kReceiverDeviceType, kConnectionWireless, kStateConnected);
    SetModelPresent(true);
}

} // namespace korvanel
