// The main window: frame, tab strip, home page with the device list, the four
// device pages, the device-information page and the application settings
// page. The window itself is thin: each page object owns its controls,
// handlers and refreshes (pages/, one file per page); the window composes
// them with the tray and the worker, routes notifications and messages to
// them (MainRouting.h), and forwards what the device link, the catalogue
// reader and the description loader hand it to the page that shows it.
//
// Use from the program:
//
//     korvanel::MainWindowEnvironment env;        // defaults: the process-wide objects
//     korvanel::DeviceMainDlg window(env, &shell); // shell: tray and exit hooks, may be null
//     int rc = window.Run(startHidden);            // returns when the window ends
//
// From another thread (the single-instance socket): window.BringForward(),
// window.PostWindowMessage(msg, wParam, lParam). Both are thread-safe.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "devices/Catalogue.h"
#include "devices/ModelDescription.h"
#include "link/MouseWindowPort.h"
#include "shell/BatteryCare.h"
#include "ui/main/WindowMessages.h"
#include "ui/skin/Controls.h"

namespace korvanel {

class DeviceConnection;
class MouseConnection;
class DeviceDatabase;
class DeviceManager;
class DeviceWorker;
class DPIMsgDlg;
class SaveNotice;
class SettingsStore;
class TaskQueue;
class TrayIcon;
struct TrayProfile;
class UpdateController;
class DeviceMainDlg;
class MainPages;
class ProfileController;
struct DeviceChange;

// What the window is built over. Every pointer left null means the
// process-wide object; tests hand in their own.
struct MainWindowEnvironment {
    DeviceManager* devices = nullptr;
    DeviceDatabase* database = nullptr;
    SettingsStore* settings = nullptr;
    std::string programFolder;  // with trailing "/"; empty = ProgramFolder()
    std::string dataFolder;     // user data folder with "/"; empty = from the caption
    std::string executablePath; // for the autostart entry; empty = ExecutablePath()
    bool startWorker = true;    // false: tasks stay queued (tests drive them)
    bool deviceNotifications = true;
    bool trayIcon = true; // false: no notification-area icon (tests)
    // Opens where it was left, fitted to the screen; false: the design size
    // centred, nothing remembered (tests that measure the layout).
    bool placeOnScreen = true;
    // Whether the desktop shows status icons; empty: ask the desktop.
    std::function<bool()> trayAvailable;
    // The desktop notices (low battery); null: the desktop's notification
    // service. Tests hand in a recorder.
    DesktopNotifier* notifier = nullptr;
    // Where the hidraw nodes are looked up for the missing-permission notice.
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
    std::function<bool(const std::string&)> canOpenNode; // empty: this user's access
};

// What the window asks of the desktop: links, programs, modal boxes. The
// defaults do the real thing; tests replace them to record the calls and
// to answer message boxes without a modal run. GUI thread.
class MainWindowShell {
public:
    virtual ~MainWindowShell() = default;
    // Opens an address in the desktop's browser; true when handed over.
    virtual bool OpenUrl(const std::string& url);
    // Starts a program detached; true when it started.
    virtual bool StartProgram(const std::string& program, const std::vector<std::string>& arguments);
    // The skinned message box; 1 for the first button, 2 for the second.
    virtual int MessageBox(DeviceMainDlg& window, const std::string& message, const std::string& title,
                           int mode);
    // The about box, modal.
    virtual void ShowAbout(DeviceMainDlg& window, int firmwareRelease);
    // Message 1690 after the window's own handling (tray clicks bring the
    // window forward).
    virtual void OnTrayMessage(DeviceMainDlg& /*window*/, DUI::WPARAM /*wParam*/, DUI::LPARAM /*lParam*/) {}
};

// A desktop program that opens the mouse settings, with its arguments.
struct DesktopProgram {
    std::string program;
    std::vector<std::string> arguments;
};
// The usual settings programs of the common desktops, in the order tried.
const std::vector<DesktopProgram>& DesktopMouseSettingsPrograms();

class DeviceMainDlg : public DUI::MDialog,
                      public MouseWindowPort,
                      public CatalogueView,
                      public ModelDescriptionView {
public:
    static constexpr int kDesignWidth = 1300;
    static constexpr int kDesignHeight = 788;
    static constexpr int kAnimationPeriod = 10;

    explicit DeviceMainDlg(MainWindowEnvironment env = {}, MainWindowShell* shell = nullptr);
    ~DeviceMainDlg() override;

    // ---- entry points for the program
    // Creates the window (centred, 1300 x 788, titled by the product caption)
    // and runs it until it ends; `startHidden` leaves only the tray icon.
    // Returns 0 for an exit of the program, the modal result otherwise.
    // GUI thread.
    int Run(bool startHidden);
    // Creates the window without running it (tests and tools). GUI thread.
    bool Open(bool show);
    // Shows, restores and raises the window, also from the tray. Any thread.
    void BringForward();
    // Posts a window message to the window. Any thread; false when the window
    // does not exist.
    bool PostWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam);
    // The close button: hides to the tray when exit_mode is 1 and the desktop
    // shows the tray icon; minimises when there is no tray to come back
    // from; else ends the program. GUI thread.
    void OnUserCloseWindow() override;
    // The tray icon's tip: product, connected model, battery and charging.
    std::string TrayTip();
    TrayIcon* Tray() { return tray_.get(); }
    const BatteryWatch& Battery() const { return batteryWatch_; }
    // The design size fitted into `workArea`, at most 1300 x 788, or the
    // remembered placement moved and cut into it. Public for tests.
    static DUI::MRect PlaceInWorkArea(const DUI::MRect& workArea, const DUI::MRect& remembered);
    // The smallest window: the design scaled to fit a 1366 x 768 screen
    // with its panels, or the work area when that is smaller still.
    static DUI::MSize MinimumSize(const DUI::MRect& workArea);
    // Chooses the home page's notice for the no-mouse view: a missing device
    // permission, a receiver without its mouse, or no mouse. GUI thread.
    void UpdateNoDeviceNotice();
    // Ends the program now: tray icon removed, worker joined, modal run
    // ended with 0. GUI thread.
    void ExitProgram();
    bool ExitRequested() const { return exitRequested_; }

    // ---- skin library operations
    void InitUI(const DUI::MRect& client) override;
    void UISize(const DUI::MRect& client) override;
    int OnInitDialog() override;
    // Showing or hiding starts or stops the animation timer. Any thread.
    void ShowWindow(int cmd) override;
    // Runs the animation timer only while something on screen animates: the
    // battery of a charging mouse while the window is shown. Any thread.
    void UpdateAnimationTimer();
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    DUI::LRESULT OnWindowMessage(DUI::UINT msg, DUI::WPARAM wParam, DUI::LPARAM lParam) override;
    // The close operation: worker joined, tray icon removed, owned windows
    // closed, window destroyed.
    void OnClose() override;

    // ---- state the pages and tests read
    // The profile edits go to; the worker owns it.
    int CurrentProfile() const;
    MainPages& Pages() { return *pages_; }
    TaskQueue& Queue() { return *queue_; }
    DeviceConnection& Connection();
    MouseConnection& Mouse() { return *connection_; }
    DeviceManager& Devices() { return *devices_; }
    UpdateController& Updates() { return *updates_; }
    DeviceDatabase& Database() { return *database_; }
    SettingsStore& Settings() { return *settings_; }
    MainWindowShell& Shell() { return *shell_; }
    const DeviceCatalogue& Catalogue() const { return catalogue_; }
    const ModelWindowState& ModelState() const { return modelState_; }
    const MainWindowEnvironment& Environment() const { return env_; }
    DPIMsgDlg* DpiIndicator() { return dpiDlg_.get(); }
    bool WorkerRunning() const;
    // The scale of the last layout: client height / 788.
    double Scale() override { return scale_.load(); }
    int LastChosenDeviceType() const { return lastChosenType_; }
    // Shows the saving notice when the model asks for it.
    void ShowSaveWait();
    // Device arrival or removal on the GUI thread (posted by the monitor).
    void OnDeviceChange(const DeviceChange& change);
    // The whole text refresh after a language change.
    void RefreshTexts();
    // The language box's choice: stored, fonts set, every text refreshed.
    void ChangeLanguageTo(int lcid);
    // The model's firmware address from its description; empty without one.
    std::string ModelFirmwareUrl();
    // Before a factory reset: the configuration-read layer forgets which
    // models it has read, so the next read runs again. It installs the hook.
    void ForgetConfigurationReads();
    void SetConfigurationReadReset(std::function<void()> forget) { forgetReads_ = std::move(forget); }
    // Starts the first desktop mouse-settings program found, else says so.
    void OpenDesktopMouseSettings();
    std::string ExecutablePath() const;
    // The user data folder, with a trailing "/".
    std::string DataFolder() const;

    // ---- DeviceWindowPort (any thread)
    int SavedDeviceType() override;
    void SaveDeviceType(int deviceType) override;
    void RegisterCatalogue(SupportedModelSink& sink) override;
    void LoadDeviceDescription(int deviceType) override;
    void MarkAllDevicesNotConnected() override;
    void SetDeviceState(int deviceType, int connectionKind, int state) override;
    void SetDeviceVersion(int deviceType, int releaseNumber) override;
    int SelectDevice(int deviceType) override;
    void ShowConnectionState(int connectionKind) override;
    void PostClose(std::string_view title, int wParam) override;
    void HideWindow(std::string_view title) override;
    void HideSaveWait() override;
    void StopMacroRecording() override;
    void DropDpiFocus() override;

    // ---- MouseWindowPort (worker thread; skin controls are set directly,
    // visibility changes of several controls go to the window thread)
    MouseModelFacts ModelFacts() override;
    void ShowProfileName(const std::string& name) override { SetProfileButtonText(name); }
    void RefreshKeyList() override;
    void RefreshPerformancePage(const ProfileSettings& settings) override;
    void RefreshLightingPage(const ProfileSettings& settings) override;
    void RefreshVersionLabels() override;
    void RefreshMacroPage() override;
    void RefreshDpiValues(const ProfileSettings& settings) override;
    void RefreshReportRatePage(const ProfileSettings& settings) override;
    void SetBatteryInfo(int level, int charging) override;
    void SetDeviceBattery(int deviceType, int charging, int level) override;
    void SetDpiRange(const SensorDpiRange& range) override;
    void ShowReceiverVersion(const std::string& shortVersion) override;
    void ShowDpiCount(int count) override;
    void ShowDpiStage(int index, int dpi, int sliderPosition) override;
    void ShowDpiIndicator(int dpi) override;
    void SetWindowTitle(int languageText) override;
    void SelectPageTab(int index) override;
    void ShowDevicePages(bool shown) override;
    void ShowDeviceList(bool deviceList) override;
    void ShowSettingsPending() override;

    // ---- CatalogueView (GUI thread, during OnInitDialog)
    void ClearList() override;
    void AddDevice(const std::string& name, int deviceType, const std::string& picture) override;
    void SetTitleText(const std::string& text) override;

    // ---- ModelDescriptionView (any thread)
    void SetMousePicture(const std::string& skinImage, int& width, int& height) override;
    int ClientRight() override;
    void SetMousePictureRect(const ModelRect& rect) override;
    void SetLightingTabVisible(bool visible) override;
    void RelayoutTabs() override;
    void RelayoutPerformancePage() override;
    void ClearButtons() override;
    void AddButtonMarker(const std::string& name, int keyCode, int direction, ModelPoint from, ModelPoint to,
                         bool dashed) override;
    void AddKeyRow(const std::string& name, const std::string& functionText, int keyCode) override;
    void SelectFirstButton() override;
    int ButtonMarkerCount() override;
    void SetKeyListRect(const ModelRect& rect) override;

    // ---- the profile button (any thread)
    void SetProfileButtonText(const std::string& text);
    // The profile name last shown; empty until the profiles feature shows one.
    std::string ProfileButtonText();

    // ---- profiles (GUI thread)
    // The one profile switch, for the chooser (message 1705, wParam 0) and
    // the tray menu alike: makes `profileId` the active profile, shows its
    // name on the profile button and queues task 5, whose turn refreshes
    // every page and writes the whole profile (key table included) to the
    // mouse. An id the open model does not have, or no mouse, changes nothing.
    void SwitchProfile(int profileId);
    // The profile button's click: the chooser above the button, or a
    // message box when no mouse is online.
    void OpenProfileChooser();
    ProfileController& Profiles() { return *profiles_; }

private:
    friend class FramePage;
    void StartWorker();
    void StopWorker();
    void StartDeviceMonitor();
    void StopDeviceMonitor();
    void RequestRelayout();
    void SaveWindowPlacement();
    void OnBatteryChanged(int level, bool charging);
    std::string ConnectedModelName();
    std::vector<TrayProfile> TrayProfiles();
    void UpdateTray();
    // A shown tray icon on a desktop that shows it: the way back to a hidden
    // window.
    bool TrayReachable() const;
    void OnDeviceView(DUI::WPARAM change, DUI::LPARAM value);
    std::string ProgramFolder() const;

    MainWindowEnvironment env_;
    std::unique_ptr<MainWindowShell> ownShell_;
    MainWindowShell* shell_ = nullptr;
    DeviceManager* devices_ = nullptr;
    DeviceDatabase* database_ = nullptr;
    SettingsStore* settings_ = nullptr;

    std::unique_ptr<MainPages> pages_;
    std::unique_ptr<TaskQueue> queue_;
    std::unique_ptr<MouseConnection> connection_;
    std::unique_ptr<DeviceWorker> worker_;
    std::unique_ptr<DPIMsgDlg> dpiDlg_;
    std::unique_ptr<SaveNotice> saveNotice_;
    std::unique_ptr<DeviceChangeMonitor> monitor_;
    std::unique_ptr<TrayIcon> tray_;
    std::unique_ptr<UpdateController> updates_; // after the connection it serves
    std::unique_ptr<ProfileController> profiles_;
    std::unique_ptr<DesktopNotifier> ownNotifier_;
    BatteryWatch batteryWatch_{nullptr}; // GUI thread
    int batteryLevel_ = 0;               // GUI thread
    bool batteryCharging_ = false;       // GUI thread

    DeviceCatalogue catalogue_;
    std::mutex modelMutex_; // the description state (loaded on the worker)
    ModelWindowState modelState_;
    std::atomic<double> scale_{1.0};
    std::atomic<int> clientRight_{kDesignWidth};
    int lastChosenType_ = 0;
    bool exitRequested_ = false;
    bool closed_ = false;
    bool animating_ = false;       // GUI thread
    bool settingsPending_ = false; // GUI thread: changes wait for the mouse's wake
    std::function<void()> forgetReads_;
    std::string modelAttr_; // the open model's file key (under modelMutex_)
    std::mutex profileMutex_;
    std::string profileText_;
    // The cards show each model's own firmware: the cable's release number
    // is the mouse's, a receiver's is not; behind a receiver the mouse's
    // comes from its version read. Worker thread, under cardsMutex_.
    std::mutex cardsMutex_;
    std::map<int, int> cardKind_;      // device type -> connection kind
    std::map<int, int> mouseFirmware_; // device type -> release number

    std::mutex changesMutex_; // device changes waiting for the GUI thread
    std::deque<DeviceChange> changes_;
    std::atomic<bool> relayoutPending_{false};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace korvanel
