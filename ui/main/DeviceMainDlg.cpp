#include "ui/main/DeviceMainDlg.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>

#include "devices/DevicePermission.h"
#include "link/DeviceConnection.h"
#include "link/DeviceManager.h"
#include "link/DpiCodec.h"
#include "link/MouseConnection.h"
#include "link/Tasks.h"
#include "platform/HidrawAccess.h"
#include "platform/Paths.h"
#include "profiles/Profiles.h"
#include "shell/AppOptions.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "store/DeviceDatabase.h"
#include "store/ModelSelection.h"
#include "store/ProfileDefaults.h"
#include "ui/dialogs/DPIMsgDlg.h"
#include "ui/dialogs/SaveNotice.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/main/DesktopNotification.h"
#include "ui/main/DesktopTexts.h"
#include "ui/main/MainRouting.h"
#include "ui/main/ProfileController.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/UpdateController.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/main/pages/MainPages.h"

namespace korvanel {

using namespace DUI;

namespace {

constexpr std::uint32_t kMainStyle = WS_POPUP | WS_VISIBLE;
constexpr const char* kWorkingFont = "Open Sans Semibold";

// Where the window's size and place are remembered between runs.
constexpr std::string_view kValueWindowLeft = "window_left";
constexpr std::string_view kValueWindowTop = "window_top";
constexpr std::string_view kValueWindowWidth = "window_width";
constexpr std::string_view kValueWindowHeight = "window_height";
constexpr std::string_view kValueWindowMaximized = "window_maximized";

// The smallest scale of the design: 1000 x 606 fits a 1366 x 768 screen
// with a panel or two, and keeps the texts readable.
constexpr int kMinimumWidth = 1000;
constexpr int kMinimumHeight = 606;

} // namespace

// ----------------------------------------------------------- the window

DeviceMainDlg::DeviceMainDlg(MainWindowEnvironment env, MainWindowShell* shell) : env_(std::move(env)) {
    if (!shell) {
        ownShell_ = std::make_unique<MainWindowShell>();
        shell = ownShell_.get();
    }
    shell_ = shell;
    devices_ = env_.devices ? env_.devices : &DeviceManager::Instance();
    database_ = env_.database ? env_.database : &DeviceDatabase::Instance();
    settings_ = env_.settings ? env_.settings : &AppSettings();
    pages_ = std::make_unique<MainPages>(*this);
    queue_ = std::make_unique<TaskQueue>();
    connection_ = std::make_unique<MouseConnection>(*devices_, *this, *queue_, *database_);
    updates_ = std::make_unique<UpdateController>(*this);
    connection_->SetUpdateTasks(updates_.get());
    profiles_ = std::make_unique<ProfileController>(*this);
    DesktopNotifier* notifier = env_.notifier;
    if (!notifier) {
        ownNotifier_ = std::make_unique<FreedesktopNotifier>(ProductCaption(), "input-mouse");
        notifier = ownNotifier_.get();
    }
    batteryWatch_.SetNotifier(notifier);
}

DeviceConnection& DeviceMainDlg::Connection() {
    return *connection_;
}

DeviceMainDlg::~DeviceMainDlg() {
    *alive_ = false;
    // The owned dialogs' widgets are children of this window's widget: they
    // go first, through the close operation.
    OnClose();
}

std::string DeviceMainDlg::ProgramFolder() const {
    return env_.programFolder.empty() ? korvanel::ProgramFolder() : env_.programFolder;
}

std::string DeviceMainDlg::DataFolder() const {
    return env_.dataFolder.empty() ? UserDataFolder(ProductCaption()) : env_.dataFolder;
}

std::string DeviceMainDlg::ExecutablePath() const {
    return env_.executablePath.empty() ? korvanel::ExecutablePath() : env_.executablePath;
}

bool DeviceMainDlg::Open(bool show) {
    if (GetSafeHwnd())
        return true;
    // A hidden start must not flash the window: it is created visible only
    // when it is to be shown.
    const std::uint32_t style = show ? kMainStyle : kMainStyle & ~WS_VISIBLE;
    // The window opens where it was left, cut to the screen it lands on;
    // the first time, the design size fitted into the screen and centred.
    const MRect work = GetWorkArea();
    MRect remembered;
    if (!env_.placeOnScreen) {
        if (!Create(nullptr, ProductCaption(), style, 0, MRect{0, 0, kDesignWidth, kDesignHeight}))
            return false;
        CenterWindow();
        SetResizable(true, MinimumSize(work));
        return true;
    }
    if (settings_->KeyExists()) {
        remembered.left = settings_->ReadInt(kValueWindowLeft);
        remembered.top = settings_->ReadInt(kValueWindowTop);
        remembered.right = remembered.left + settings_->ReadInt(kValueWindowWidth);
        remembered.bottom = remembered.top + settings_->ReadInt(kValueWindowHeight);
    }
    if (!Create(nullptr, ProductCaption(), style, 0, PlaceInWorkArea(work, remembered)))
        return false;
    SetResizable(true, MinimumSize(work));
    return true;
}

MSize DeviceMainDlg::MinimumSize(const MRect& workArea) {
    return {std::min(kMinimumWidth, std::max(1, workArea.Width())),
            std::min(kMinimumHeight, std::max(1, workArea.Height()))};
}

MRect DeviceMainDlg::PlaceInWorkArea(const MRect& work, const MRect& remembered) {
    const MSize minimum = MinimumSize(work);
    int w, h, x, y;
    if (remembered.Width() > 0 && remembered.Height() > 0) {
        w = std::clamp(remembered.Width(), minimum.cx, std::max(minimum.cx, work.Width()));
        h = std::clamp(remembered.Height(), minimum.cy, std::max(minimum.cy, work.Height()));
        x = std::clamp(remembered.left, work.left, std::max(work.left, work.right - w));
        y = std::clamp(remembered.top, work.top, std::max(work.top, work.bottom - h));
    } else {
        // The design keeps its proportions as it shrinks to the screen.
        const double s = std::min({1.0, static_cast<double>(work.Width()) / kDesignWidth,
                                   static_cast<double>(work.Height()) / kDesignHeight});
        w = std::max(minimum.cx, static_cast<int>(kDesignWidth * s));
        h = std::max(minimum.cy, static_cast<int>(kDesignHeight * s));
        x = work.left + (work.Width() - w) / 2;
        y = work.top + (work.Height() - h) / 2;
    }
    return {x, y, x + w, y + h};
}

void DeviceMainDlg::SaveWindowPlacement() {
    if (!env_.placeOnScreen || !GetSafeHwnd() || IsMinimized())
        return;
    const bool maximized = IsMaximized();
    settings_->WriteInt(kValueWindowMaximized, maximized ? 1 : 0);
    if (maximized)
        return; // the size to restore to stays the one kept before
    const MRect r = GetWindowRect();
    if (r.Width() <= 0 || r.Height() <= 0)
        return;
    settings_->WriteInt(kValueWindowLeft, r.left);
    settings_->WriteInt(kValueWindowTop, r.top);
    settings_->WriteInt(kValueWindowWidth, r.Width());
    settings_->WriteInt(kValueWindowHeight, r.Height());
}

int DeviceMainDlg::Run(bool startHidden) {
    if (!Open(false))
        return -1;
    // A hidden start (asked for on the command line) stays hidden even
    // without a tray: starting the program again brings it forward.
    if (!startHidden && env_.placeOnScreen && settings_->KeyExists() &&
        settings_->ReadInt(kValueWindowMaximized) == 1)
        QTimer::singleShot(0, GetWidget(), [this] { ShowWindow(SW_MAXIMIZE); });
    const int result = ShowModal(!startHidden);
    if (!closed_)
        OnClose();
    // The library tears the controls down in a queued call: let it run while
    // the application still exists, not during the program's exit.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return exitRequested_ ? 0 : result;
}

void DeviceMainDlg::BringForward() {
    Manager::RunOnGui(
        [this] {
            if (!GetSafeHwnd())
                return;
            ShowWindow(IsMinimized() ? SW_RESTORE : SW_SHOWNORMAL);
            if (QWidget* w = GetWidget()) {
                w->raise();
                w->activateWindow();
            }
        },
        alive_);
}

bool DeviceMainDlg::PostWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return PostMessage(GetSafeHwnd(), msg, wParam, lParam);
}

void DeviceMainDlg::OnUserCloseWindow() {
    if (!CloseButtonHides(*settings_)) {
        ExitProgram();
        return;
    }
    SaveWindowPlacement();
    // Hidden without a tray icon on the desktop there would be no way back
    // but starting the program again: it goes to the task bar instead.
    if (TrayReachable())
        ShowWindow(SW_HIDE);
    else
        ShowWindow(SW_MINIMIZE);
}

bool DeviceMainDlg::TrayReachable() const {
    if (!tray_ || !tray_->IsShown())
        return false;
    return env_.trayAvailable ? env_.trayAvailable() : tray_->Available();
}

void DeviceMainDlg::ExitProgram() {
    exitRequested_ = true;
    if (tray_)
        tray_->Remove();
    OnClose();
}

// ---------------------------------------------------------- building

void DeviceMainDlg::InitUI(const MRect& client) {
    Manager::SetFontName(kWorkingFont);
    Manager::SetRightToLeft(IsRightToLeftLanguage(CurrentLanguage()));
    pages_->Build();
    saveNotice_ = std::make_unique<SaveNotice>(*this);
    UISize(client);
}

void DeviceMainDlg::UISize(const MRect& client) {
    // Nothing is placed before the frame exists.
    if (!GetControl(ids::kFrameCaption))
        return;
    // The design scales as a whole: by the height, unless the window is too
    // narrow for that, so nothing is cut off at the right.
    const double s = std::min(static_cast<double>(client.Height()) / kDesignHeight,
                              static_cast<double>(client.Width()) / kDesignWidth);
    scale_.store(s);
    // The caption strip moves the window; a press on the pages never does.
    SetCaptionHeight(Scaled(50, s));
    clientRight_.store(client.right);
    pages_->Layout(client, s);
    if (saveNotice_)
        saveNotice_->Place(client);
}

void DeviceMainDlg::RequestRelayout() {
    if (!relayoutPending_.exchange(true) && !PostWindowMessage(kMsgRelayout, 0, 0))
        relayoutPending_.store(false); // no window yet: its creation lays out anyway
}

int DeviceMainDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    const std::string caption = ProductCaption();
    // The mark a second copy of the program recognises the window by.
    if (QWidget* w = GetWidget())
        w->setProperty(caption.c_str(), 1);

    HICON icon = MRender::LoadIconFromFile(Manager::GetSkinFolder() + "Korvanel.ico");
    if (env_.trayIcon) {
        tray_ = std::make_unique<TrayIcon>(GetSafeHwnd());
        tray_->SetProfiles([this] { return TrayProfiles(); }, [this](int id) { SwitchProfile(id); });
        tray_->Add(TrayTip(), icon); // the icon cuts the tip to what it holds
    }
    if (icon)
        SetIcon(icon);

    dpiDlg_ = std::make_unique<DPIMsgDlg>();
    dpiDlg_->Create(GetSafeHwnd(), "DPIMsgDlg", kMainStyle & ~WS_VISIBLE, WS_EX_TOOLWINDOW,
                    MRect{0, 0, 300, 130});
    dpiDlg_->ShowWindow(SW_SHOW);
    dpiDlg_->ShowWindow(SW_HIDE);

    settings_->WriteDeviceType(kReceiverDeviceType);

    catalogue_.Load(ProgramFolder() + "config.xml", DevicePictureFolder(ProgramFolder(), Manager::GetTheme()),
                    devices_, this);
    // Typing into the window itself means nothing: no input method for it
    // (its edits have their own fields).
    if (QWidget* w = GetWidget())
        w->setAttribute(Qt::WA_InputMethodEnabled, false);
    if (env_.deviceNotifications)
        StartDeviceMonitor();

    queue_->Push(kTaskStartupDiscovery);
    queue_->Push(kTaskCheckAppUpdate);
    if (env_.startWorker)
        StartWorker();
    return 1;
}

void DeviceMainDlg::ShowWindow(int cmd) {
    MDialog::ShowWindow(cmd);
    UpdateAnimationTimer();
}

void DeviceMainDlg::UpdateAnimationTimer() {
    Manager::RunOnGui(
        [this] {
            const auto* battery = dynamic_cast<const BatteryCtrl*>(GetControl(43));
            const bool animate = IsWindowVisible() && battery && battery->IsCharging();
            if (animate != animating_) {
                animating_ = animate;
                SetMTimer(animate ? kAnimationPeriod : 0);
            }
        },
        alive_);
}

void DeviceMainDlg::OnClose() {
    if (closed_)
        return;
    closed_ = true;
    // An open chooser's run ends first, so the window's own run can.
    profiles_->CloseChooser();
    // The worker touches the controls and the database: it must be gone
    // before either goes.
    StopWorker();
    StopDeviceMonitor();
    // What the worker queued for the window before it stopped would reach
    // controls that go with the window: it is dropped.
    *alive_ = false;
    pages_->Retire();
    SaveWindowPlacement();
    if (tray_) {
        tray_->Remove();
        tray_.reset();
    }
    if (dpiDlg_) {
        dpiDlg_->OnClose();
        dpiDlg_.reset();
    }
    DestroyWindow();
}

// ------------------------------------------------------------ the worker

void DeviceMainDlg::StartWorker() {
    if (worker_ && worker_->IsRunning())
        return;
    worker_ = std::make_unique<DeviceWorker>(*queue_, *connection_,
                                             [this] { return connection_->DevicePresent(); });
    devices_->SetInterruptCheck([w = worker_.get()] { return w->StopRequested(); });
    // The idle notification poll gives way as soon as a task is queued.
    connection_->SetIdleYield([w = worker_.get()] { return w->TaskWaiting(); });
    worker_->Start();
}

void DeviceMainDlg::StopWorker() {
    if (!worker_)
        return;
    worker_->Stop(); // joins
    // The update checks wait for the network on their own thread; it ends
    // with the worker that fed it.
    if (updates_)
        updates_->StopChecks();
    devices_->SetInterruptCheck({});
    connection_->SetIdleYield({});
    worker_.reset();
}

bool DeviceMainDlg::WorkerRunning() const {
    return worker_ && worker_->IsRunning();
}

// ------------------------------------------------ device notifications

void DeviceMainDlg::StartDeviceMonitor() {
    if (monitor_)
        return;
    monitor_ = devices_->Backend().CreateMonitor();
    if (!monitor_)
        return;
    // The monitor calls on its own thread; the change waits in a queue and a
    // posted message brings it to the window thread.
    const bool started = monitor_->Start([this](const DeviceChange& change) {
        {
            std::lock_guard lock(changesMutex_);
            changes_.push_back(change);
        }
        PostWindowMessage(WM_DEVICECHANGE, change.arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                          DBT_DEVTYP_DEVICEINTERFACE);
    });
    if (!started)
        monitor_.reset();
}

void DeviceMainDlg::StopDeviceMonitor() {
    if (monitor_) {
        monitor_->Stop();
        monitor_.reset();
    }
}

void DeviceMainDlg::OnDeviceChange(const DeviceChange& change) {
    connection_->OnDeviceChange(change);
}

// ------------------------------------------------------------- routing

LRESULT DeviceMainDlg::OnMessage(int id, int code, WPARAM param, LPARAM extra) {
    const std::optional<ControlRoute> route = RouteNotification(id, code);
    if (!route)
        return 0;
    switch (route->owner) {
    case RouteOwner::Frame:
        return pages_->frame.OnNotify(id, code, param, extra);
    case RouteOwner::Settings:
        return pages_->settings.OnNotify(id, code, param, extra);
    case RouteOwner::DeviceInfo:
        return pages_->info.OnNotify(id, code, param, extra);
    case RouteOwner::Keys:
        return pages_->keys.OnNotify(id, code, param, extra);
    case RouteOwner::Performance:
        return pages_->performance.OnNotify(id, code, param, extra);
    case RouteOwner::Macros:
        return pages_->macros.OnNotify(id, code, param, extra);
    case RouteOwner::Lighting:
        return pages_->lighting.OnNotify(id, code, param, extra);
    }
    return 0;
}

LRESULT DeviceMainDlg::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The window's own messages from other threads.
    if (msg == kMsgRelayout) {
        relayoutPending_.store(false);
        ModelCustomFlags custom;
        {
            std::lock_guard lock(modelMutex_);
            custom = modelState_.custom;
        }
        pages_->performance.SetOptionalGroups(custom.show_lod, custom.show_sensor, custom.show_respondtime);
        UISize(GetClientRect());
        return 0;
    }
    if (msg == kMsgConnectionState) {
        const int kind = static_cast<int>(lParam);
        if (kind == kNoConnection) {
            UpdateNoDeviceNotice();
            pages_->frame.ShowNoDevice();
        } else {
            pages_->frame.ShowConnected(kind);
        }
        UpdateTray();
        return 0;
    }
    if (msg == kMsgDeviceView) {
        OnDeviceView(wParam, lParam);
        return 0;
    }
    if (msg == WM_CLOSE) {
        // Closing from the desktop behaves like the close button.
        OnUserCloseWindow();
        return 0;
    }
    switch (RouteWindowMessage(msg, wParam, lParam)) {
    case MessageAction::Exit:
        ExitProgram();
        return 0;
    case MessageAction::About: {
        const std::optional<int> release = devices_->ReleaseNumberOf(kConnectionWired);
        shell_->ShowAbout(*this, release.value_or(0));
        return MDialog::OnWindowMessage(msg, wParam, lParam);
    }
    case MessageAction::DeviceChange: {
        std::deque<DeviceChange> changes;
        {
            std::lock_guard lock(changesMutex_);
            if (!changes_.empty()) {
                changes.push_back(changes_.front());
                changes_.pop_front();
            }
        }
        for (const auto& change : changes)
            OnDeviceChange(change);
        return 0;
    }
    case MessageAction::Tray:
        if (lParam == kTrayLeftDown || lParam == kTrayLeftDoubleClick)
            BringForward();
        shell_->OnTrayMessage(*this, wParam, lParam);
        return 0;
    case MessageAction::Ignore:
        return 0;
    case MessageAction::UpdateOffer:
        updates_->OnOffer(static_cast<UpdateKind>(wParam));
        return 1;
    case MessageAction::Progress:
        updates_->OnProgress(static_cast<int>(lParam));
        return 1;
    case MessageAction::ProfileChooser:
        profiles_->OnRequest(wParam, lParam);
        return 1;
    case MessageAction::RawInput:
        return 0;
    case MessageAction::MacroMenu:
        pages_->macros.OnMenuCommand(msg, static_cast<int>(wParam));
        return 1;
    case MessageAction::ReapplyTexts:
        RefreshTexts();
        return MDialog::OnWindowMessage(msg, wParam, lParam);
    case MessageAction::Default:
        break;
    }
    return MDialog::OnWindowMessage(msg, wParam, lParam);
}

void DeviceMainDlg::RefreshTexts() {
    Manager::SetFontName(kWorkingFont);
    Manager::SetRightToLeft(IsRightToLeftLanguage(CurrentLanguage()));
    if (!catalogue_.Software().version.empty() || catalogue_.HasSoftware())
        pages_->frame.SetVersionText(GetText(17) + ": v" + catalogue_.Software().version);
    pages_->RefreshTexts();
    updates_->RefreshTexts();
    if (saveNotice_) {
        saveNotice_->RefreshText();
        saveNotice_->Place(GetClientRect());
    }
    // The version labels and the lighting rows are composed from language
    // texts and what the mouse said: they are built again, not re-bound.
    if (connection_->ModelPresent()) {
        RefreshVersionLabels();
        RefreshKeyList();
        pages_->lighting.RefreshRowTexts();
    }
    // What the worker built from the model's description and the store (the
    // button names, the key and macro lists, the profile name) it builds
    // again in the new language, in the order of its queue.
    queue_->Push(kTaskReapplyTexts);
    UpdateTray();
}

} // namespace korvanel
