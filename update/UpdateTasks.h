// The worker's update tasks: the application check (23), the firmware check
// (24), the application setup download (26) and the firmware flash (27).
// The window sees them through UpdateView, the mouse is reached through
// FirmwareDevice, and the addresses come from the catalogue and the model's
// description through UpdateSources, so the command line and the tests run
// the same tasks without a window.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "update/FirmwareImage.h"
#include "update/HttpClient.h"
#include "update/UpdateCheck.h"

namespace korvanel {

enum class UpdateKind { Application = 1, Firmware = 2 };

// What the tasks show. Calls come from the worker thread.
class UpdateView {
public:
    virtual ~UpdateView() = default;
    // A check starts (Unchecked with an empty version means "checking").
    virtual void ShowUpdateState(UpdateKind /*kind*/, const UpdateDecision& /*decision*/, bool /*checking*/) {
    }
    // A newer version was found: the window offers it (message 1692).
    virtual void OfferUpdate(UpdateKind /*kind*/) {}
    // The setup download's progress (message 1694).
    virtual void DownloadProgress(int /*percent*/) {}
    // The firmware dialog's bar and label.
    virtual void FirmwareProgress(int /*percent*/, int /*textId*/) {}
    // A download or a flash ended without success: why, as the user is
    // told it, and the technical detail.
    virtual void UpdateFailed(UpdateKind /*kind*/, UpdateProblem /*problem*/, const std::string& /*detail*/) {
    }
    // The firmware flash ended (either way): the dialog's OK action.
    virtual void FirmwareFinished(bool /*ok*/) {}
    // The setup package is ready: open it and end the program.
    virtual void OpenSetup(const std::string& /*path*/) {}
};

// What the firmware tasks need of the connected mouse (worker thread).
class FirmwareDevice {
public:
    virtual ~FirmwareDevice() = default;
    // The mouse's firmware version text as last read; empty when unknown.
    virtual std::string FirmwareVersion() = 0;
    // The firmware-update interface of the active device; null without one.
    virtual std::unique_ptr<FirmwarePort> OpenFirmwarePort() = 0;
    // The version the mouse reports now (after a flash).
    virtual std::optional<std::string> ReadFirmwareVersion() = 0;
};

struct UpdateSources {
    std::string installedVersion; // config.xml's software version
    std::string appBase;          // config.xml's update address
    std::string firmwareBase;     // the model description's firmware address
    std::string tempFolder;       // the user data folder's temp/, with '/'
};

// Points the sources at another server (KORVANEL_UPDATE_SERVER of the tests
// and the demo): scheme, host and port replaced, paths kept.
void ApplyServerOverride(UpdateSources& sources, std::string_view server);

class UpdateTasks {
public:
    UpdateTasks(UpdateView& view, FirmwareDevice& device, std::function<UpdateSources()> sources);

    void CheckApplicationUpdate();   // 23
    void CheckFirmwareUpdate();      // 24
    void DownloadApplicationSetup(); // 26
    void FlashFirmware();            // 27

    // The same with their inputs taken beforehand, for a thread of their own
    // (UpdateThread): the sources and the mouse's version are read where the
    // window and the device are, the network is waited for elsewhere.
    void CheckApplicationUpdate(const UpdateSources& sources);
    void CheckFirmwareUpdate(const UpdateSources& sources, const std::string& mouseVersion);
    void DownloadApplicationSetup(const UpdateSources& sources);

    // The stop of whoever runs the tasks ends a transfer at its next block.
    // Set before the tasks first run.
    void SetCancelCheck(std::function<bool()> check) {
        cancelCheck_ = check;
        http_.SetCancelCheck(std::move(check));
    }
    void SetLimits(const TransferLimits& limits) {
        limits_ = limits;
        http_.SetLimits(limits);
    }

    UpdateDecision State(UpdateKind kind) const;

private:
    void Store(UpdateKind kind, const UpdateDecision& d);

    UpdateView& view_;
    FirmwareDevice& device_;
    std::function<UpdateSources()> sources_;
    // A transfer for each use: the checks and the flash each take a fresh
    // one, the setup download keeps this one (its progress carries over).
    HttpTransfer http_;
    std::function<bool()> cancelCheck_;
    TransferLimits limits_;
    mutable std::mutex mutex_;
    UpdateDecision app_;
    UpdateDecision firmware_;
};

} // namespace korvanel
