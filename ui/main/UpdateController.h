// The window's side of the updates: runs the update tasks for the worker,
// shows their state on the device-information and settings pages, offers a
// newer version (message 1692), and runs the two progress dialogs (message
// 1694 and the firmware progress).
#pragma once

#include <memory>
#include <string>

#include "link/Tasks.h"
#include "update/LinkFirmwareDevice.h"
#include "update/UpdateTasks.h"

namespace korvanel {

class DeviceMainDlg;
class UpdateProcessDlg;
class UpdateTipDlg;

class UpdateController : public TaskHandlers, public UpdateView {
public:
    explicit UpdateController(DeviceMainDlg& window);
    ~UpdateController() override;

    // ---- worker: the update tasks
    void CheckApplicationUpdate() override { tasks_.CheckApplicationUpdate(); }
    void CheckFirmwareUpdate() override { tasks_.CheckFirmwareUpdate(); }
    void DownloadApplicationSetup() override { tasks_.DownloadApplicationSetup(); }
    void FlashFirmware() override { tasks_.FlashFirmware(); }

    // ---- UpdateView (worker)
    void ShowUpdateState(UpdateKind kind, const UpdateDecision& decision, bool checking) override;
    void OfferUpdate(UpdateKind kind) override;
    void DownloadProgress(int percent) override;
    void FirmwareProgress(int percent, int textId) override;
    void UpdateFailed(UpdateKind kind, const std::string& why) override;
    void FirmwareFinished(bool ok) override;
    void OpenSetup(const std::string& path) override;

    // ---- window thread
    // Message 1692: asks whether to take the offered version and runs its
    // progress dialog when the user agrees.
    void OnOffer(UpdateKind kind);
    // Message 1694.
    void OnProgress(int percent);
    // The update state texts again (a language change).
    void RefreshTexts();

private:
    UpdateSources Sources();
    void ShowState(UpdateKind kind);

    DeviceMainDlg& window_;
    LinkFirmwareDevice device_;
    UpdateTasks tasks_;
    std::unique_ptr<UpdateProcessDlg> download_;
    std::unique_ptr<UpdateTipDlg> flash_;
    std::string lastFailure_;
};

} // namespace korvanel
