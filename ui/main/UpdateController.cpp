/*
 * Connects the update tasks to the window across three threads. Check and download requests build
 * their UpdateSources on the calling thread and post the work to the network thread. Results come
 * back through the UpdateView methods, which either post window messages (offer, download
 * progress) or queue lambdas onto the GUI thread through Manager::RunOnGui. OnOffer, on the window
 * thread, asks the user, pushes the download or flash task onto the window's queue and runs the
 * matching dialog modally. download_ and flash_ exist only during that modal run, so every GUI
 * callback checks them first.
 */
#include "ui/main/UpdateController.h"

#include <cstdlib>

#include "link/DeviceManager.h"
#include "link/MouseConnection.h"
#include "link/TaskQueue.h"
#include "shell/Language.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/dialogs/UpdateDialogs.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel {

using namespace DUI;

namespace {

// Text numbers read with GetText; 275 and 276 are control ids looked up in the window.
constexpr int kTextUpToDate = 580;
constexpr int kTextSoftwareUpdate = 581;
constexpr int kTextNewVersion = 582;
constexpr int kTextUpdateNow = 583;
constexpr int kTextChecking = 584;
constexpr int kTextUnreachable = 585;
constexpr int kTextAvailable = 586;
constexpr int kTextUpdateFailed = 594;
constexpr int kTextMouseFirmware = 551;
constexpr int kAppStateLabel = 275;
constexpr int kAppUpdateButton = 276;

// "Version 1.0.3 available" with the language's sentence.
std::string Available(const std::string& version) {
    // Replaces the first "%s" with the version, or appends the version after a space when there is
    // no "%s". For example, "Version %s available" with "v1.0.3" gives "Version v1.0.3 available".
    std::string text = GetText(kTextAvailable);
    const auto at = text.find("%s");
    if (at == std::string::npos)
        return text + " " + version;
    return text.replace(at, 2, version);
}

std::string StateText(UpdateKind kind, const UpdateDecision& d, bool checking) {
    // Checking overrides any state. Firmware versions are shortened, application versions get a
    // "v" prefix, and other states such as Unchecked give an empty text.
    if (checking)
        return GetText(kTextChecking);
    switch (d.state) {
    case UpdateState::Offered:
        return Available(kind == UpdateKind::Firmware ? ShortFirmwareVersion(d.offered) : "v" + d.offered);
    case UpdateState::UpToDate:
        return GetText(kTextUpToDate);
    case UpdateState::Unreachable:
        return GetText(kTextUnreachable);
    default:
        return {};
    }
}

} // namespace

// device_ is declared before tasks_, so it is fully built before being handed to tasks_. The
// sources callback rebuilds the sources on each call.
UpdateController::UpdateController(DeviceMainDlg& window)
    : window_(window), device_(window.Mouse(), window.Devices()),
      tasks_(*this, device_, [this] { return Sources(); }) {
    // Work in progress stops once the network thread is stopping or the device manager has been
    // interrupted.
    tasks_.SetCancelCheck([this] { return network_.Stopping() || window_.Devices().Interrupted(); });
}

UpdateController::~UpdateController() {
    // Stopping first keeps posted jobs from running while members are destroyed.
    network_.Stop();
}

void UpdateController::CheckApplicationUpdate() {
    // The sources are built now, on the calling thread, and copied into the job, so the network
    // thread does not read the window.
    network_.Post([this, sources = Sources()] { tasks_.CheckApplicationUpdate(sources); });
}

void UpdateController::CheckFirmwareUpdate() {
    // Where the state shows depends on how the mouse is connected now.
    const bool wireless = window_.Devices().CurrentConnectionKind() == kConnectionWireless;
    // Stored before the check is posted so that ShowUpdateState finds the label. It is atomic
    // because the store and that load can happen on different threads.
    firmwareLabel_.store(wireless ? ids::kReceiverFirmwareState : ids::kMouseFirmwareState);
    // The firmware version is read here, before posting, rather than in the network job.
    network_.Post([this, sources = Sources(), version = device_.FirmwareVersion()] {
        tasks_.CheckFirmwareUpdate(sources, version);
    });
}

void UpdateController::DownloadApplicationSetup() {
    network_.Post([this, sources = Sources()] { tasks_.DownloadApplicationSetup(sources); });
}

UpdateSources UpdateController::Sources() {
    UpdateSources s;
    const SoftwareInfo& software = window_.Catalogue().Software();
    s.installedVersion = software.version;
    s.appBase = software.upgrade;
    s.firmwareBase = window_.ModelFirmwareUrl();
    s.tempFolder = window_.DataFolder() + "temp/";
    // Tests and the demo point the program at a loopback server.
    if (const char* server = std::getenv("KORVANEL_UPDATE_SERVER"))
        ApplyServerOverride(s, server);
    return s;
}

void UpdateController::ShowUpdateState(UpdateKind kind, const UpdateDecision& d, bool checking) {
    const std::string text = StateText(kind, d, checking);
    if (kind == UpdateKind::Application) {
        if (MControl* label = window_.GetControl(kAppStateLabel))
            label->SetTitle(text);
        if (MControl* button = window_.GetControl(kAppUpdateButton))
            button->SetEnabled(checking || d.state != UpdateState::UpToDate);
        return;
    }
    const int id = firmwareLabel_.load();
    // An id of 0 means no firmware check has chosen a label yet, so nothing is shown.
    if (MControl* label = id != 0 ? window_.GetControl(id) : nullptr)
        label->SetTitle(text);
}

void UpdateController::ShowState(UpdateKind kind) {
    const UpdateDecision d = tasks_.State(kind);
    // Unchecked is skipped, so a language change before any check keeps the labels' current text
    // instead of blanking them.
    if (d.state != UpdateState::Unchecked)
        ShowUpdateState(kind, d, false);
}

void UpdateController::RefreshTexts() {
    ShowState(UpdateKind::Application);
    ShowState(UpdateKind::Firmware);
}

void UpdateController::OfferUpdate(UpdateKind kind) {
    // The kind goes in wParam; OnOffer reads it back.
    window_.PostWindowMessage(kMsgUpdateOffer, static_cast<WPARAM>(kind), 1);
}

void UpdateController::DownloadProgress(int percent) {
    window_.PostWindowMessage(kMsgDownloadProgress, 0, percent);
}

void UpdateController::FirmwareProgress(int percent, int textId) {
    Manager::RunOnGui(
        [this, percent, textId] {
            // Outside the flash dialog's modal run, flash_ is null and the progress update is
            // dropped.
            if (flash_)
                flash_->Progress(percent, GetText(textId));
        },
        window_.Lifeline());
}

void UpdateController::UpdateFailed(UpdateKind kind, UpdateProblem problem, const std::string& detail) {
    Manager::RunOnGui(
        [this, kind, problem, detail] {
            // The user reads why in their language; the technical detail
            // (a status, a path) stays at hand beside it.
            lastFailure_ = GetText(kTextUpdateFailed) + ": " + GetText(UpdateProblemText(problem));
            if (kind == UpdateKind::Application && download_)
                download_->Fail(lastFailure_, detail);
            if (kind == UpdateKind::Firmware && flash_)
                flash_->Fail(lastFailure_);
        },
        window_.Lifeline());
}

void UpdateController::FirmwareFinished(bool ok) {
    // The mouse restarts with its new firmware: discovered and read again,
    // the version label shows what it runs now.
    if (ok)
        window_.Queue().Push(kTaskDeviceRemoval);
    Manager::RunOnGui(
        [this, ok] {
            if (flash_)
                flash_->Finish();
            // The dialog closes either way; a failure is said once more so
            // it cannot pass unread.
            if (!ok && !lastFailure_.empty())
                window_.Shell().MessageBox(window_, lastFailure_, GetText(kTextMouseFirmware),
                                           CUIMessageBox::kModeOk);
        },
        window_.Lifeline());
}

void UpdateController::OpenSetup(const std::string& path) {
    Manager::RunOnGui(
        [this, path] {
            // The distribution's package installer takes over; this program
            // ends as it would after starting its setup: the progress
            // dialog's run ends first, then the window's.
            if (!window_.Shell().StartProgram("xdg-open", {path})) {
                if (download_)
                    download_->Fail(GetText(kTextUpdateFailed) + ": " +
                                        GetText(UpdateProblemText(UpdateProblem::StartSetup)),
                                    path);
                return;
            }
            if (download_)
                download_->EndModal(1);
            window_.PostWindowMessage(WM_COMMAND, kCmdExit, 0);
        },
        window_.Lifeline());
}

void UpdateController::OnOffer(UpdateKind kind) {
    // The message carries only the kind, so the state is read again here; an offer whose state has
    // since changed does nothing.
    const UpdateDecision d = tasks_.State(kind);
    if (d.state != UpdateState::Offered)
        return;
    // Keeps a failure from an earlier attempt from being reported after this one.
    lastFailure_.clear();
    if (kind == UpdateKind::Application) {
        const std::string text = GetText(kTextNewVersion) + ":V" + d.offered + ", " + GetText(kTextUpdateNow);
        if (window_.Shell().MessageBox(window_, text, GetText(kTextSoftwareUpdate),
                                       CUIMessageBox::kModeOkCancel) != 1)
            return;
        // The task is queued before the dialog opens. The modal run keeps download_ set while
        // progress and failures arrive, and it returns when the dialog ends.
        window_.Queue().Push(kTaskDownloadAppSetup);
        download_ = std::make_unique<UpdateProcessDlg>();
        if (download_->Create(window_.GetSafeHwnd(), "UpdateProcessDlg", WS_POPUP, WS_EX_TOOLWINDOW,
                              MRect{0, 0, UpdateProcessDlg::kWidth, UpdateProcessDlg::kHeight})) {
            download_->CenterWindow();
            download_->ShowModal(true);
        }
        // Reset after the modal run returns or creation fails, so later callbacks find null and do
        // nothing.
        download_.reset();
        return;
    }
    const std::string text =
        GetText(kTextNewVersion) + ":" + ShortFirmwareVersion(d.offered) + ", " + GetText(kTextUpdateNow);
    if (window_.Shell().MessageBox(window_, text, GetText(kTextMouseFirmware),
                                   CUIMessageBox::kModeOkCancel) != 1)
        return;
    window_.Queue().Push(kTaskFlashFirmware);
    flash_ = std::make_unique<UpdateTipDlg>();
    if (flash_->Create(window_.GetSafeHwnd(), "UpdateTipDlg", WS_POPUP, WS_EX_TOOLWINDOW,
                       MRect{0, 0, UpdateTipDlg::kWidth, UpdateTipDlg::kHeight})) {
        flash_->CenterWindow(window_.GetSafeHwnd());
        flash_->ShowModal(true);
    }
    flash_.reset();
}

void UpdateController::OnProgress(int percent) {
    // Progress that arrives outside the dialog's lifetime is dropped.
    if (download_)
        download_->Progress(percent);
}

} // namespace korvanel
