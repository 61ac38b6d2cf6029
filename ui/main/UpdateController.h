// The window's side of the updates: runs the update tasks for the worker,
// shows their state on the device-information and settings pages, offers a
// newer version (message 1692), and runs the two progress dialogs (message
// 1694 and the firmware progress).
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "link/Tasks.h"
#include "update/LinkFirmwareDevice.h"
#include "update/UpdateTasks.h"
#include "update/UpdateThread.h"

namespace korvanel {

class DeviceMainDlg;
class UpdateProcessDlg;
class UpdateTipDlg;

class UpdateController : public TaskHandlers, public UpdateView {
public:
    explicit UpdateController(DeviceMainDlg& window);
    ~UpdateController() override;

    // ---- worker: the update tasks. The checks and the setup download take
    // their inputs here and wait for the network on a thread of their own,
    // so the worker goes on handling the mouse; the flash needs the mouse
    // and stays on the worker.
    void CheckApplicationUpdate() override;
    void CheckFirmwareUpdate() override;
    void DownloadApplicationSetup() override;
    void FlashFirmware() override { tasks_.FlashFirmware(); }
    // Ends the network thread (a check under way ends at its next block);
    // the window calls it once the worker has stopped.
    void StopChecks() { network_.Stop(); }
    // Sleeps until the checks posted so far have run (tests).
    void WaitForChecks() { network_.WaitIdle(); }

    // ---- UpdateView (worker)
    void ShowUpdateState(UpdateKind kind, const UpdateDecision& decision, bool checking) override;
    void OfferUpdate(UpdateKind kind) override;
    void DownloadProgress(int percent) override;
    void FirmwareProgress(int percent, int textId) override;
    void UpdateFailed(UpdateKind kind, UpdateProblem problem, const std::string& detail) override;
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
    std::atomic<int> firmwareLabel_{0};
    // Last: it stops first, before anything its jobs use goes.
    UpdateThread network_;
};

} // namespace korvanel
