/*
 * Runs the application and firmware checks, the setup download and the firmware flash on the
 * calling thread, and reports each step to an UpdateView. The forms without arguments fetch
 * UpdateSources through the stored callback, and the firmware check also takes the mouse's version
 * from FirmwareDevice; they then call the forms that take these inputs. Each check stores its
 * decision under the mutex. The download and the flash act only on the version that an earlier
 * check stored, and report NotOffered when there is none.
 */
#include "update/UpdateTasks.h"

#include <cstdlib>

#include "update/AppUpdate.h"
#include "update/FirmwareUpdate.h"

namespace korvanel {

namespace {

// The firmware flow's steps, told to the view.
class ViewHooks : public FirmwareUpdateHooks {
public:
    // Routes the firmware flow's port opening, its progress and its read-back of the version to
    // the device and the view. It holds only references, so FlashFirmware builds one on the stack
    // for a single UpdateFirmware call.
    ViewHooks(UpdateView& view, FirmwareDevice& device) : view_(view), device_(device) {}
    std::unique_ptr<FirmwarePort> OpenPort() override { return device_.OpenFirmwarePort(); }
    void Progress(int percent, int textId) override { view_.FirmwareProgress(percent, textId); }
    std::optional<std::string> VersionAfterFlash() override { return device_.ReadFirmwareVersion(); }

private:
    UpdateView& view_;
    FirmwareDevice& device_;
};

} // namespace

void ApplyServerOverride(UpdateSources& s, std::string_view server) {
    // An empty server, or an empty base, is left as it is, so a source with no address still makes
    // its task skip.
    if (server.empty())
        return;
    if (!s.appBase.empty())
        s.appBase = WithServerOverride(s.appBase, server);
    if (!s.firmwareBase.empty())
        s.firmwareBase = WithServerOverride(s.firmwareBase, server);
}

UpdateTasks::UpdateTasks(UpdateView& view, FirmwareDevice& device, std::function<UpdateSources()> sources)
    : view_(view), device_(device), sources_(std::move(sources)) {
    // Tests against a server that trickles need not wait the full deadlines.
    if (const char* cap = std::getenv("KORVANEL_UPDATE_DEADLINE_MS"))
        SetLimits(TransferLimits{}.CappedAt(std::atol(cap)));
}

UpdateDecision UpdateTasks::State(UpdateKind kind) const {
    // The decision is copied out under the lock because checks may store a new one from another
    // thread at the same time.
    std::lock_guard lock(mutex_);
    return kind == UpdateKind::Application ? app_ : firmware_;
}

void UpdateTasks::Store(UpdateKind kind, const UpdateDecision& d) {
    std::lock_guard lock(mutex_);
    (kind == UpdateKind::Application ? app_ : firmware_) = d;
}

void UpdateTasks::CheckApplicationUpdate() {
    CheckApplicationUpdate(sources_());
}

void UpdateTasks::CheckFirmwareUpdate() {
    CheckFirmwareUpdate(sources_(), device_.FirmwareVersion());
}

void UpdateTasks::DownloadApplicationSetup() {
    DownloadApplicationSetup(sources_());
}

void UpdateTasks::CheckApplicationUpdate(const UpdateSources& src) {
    // Without an application address nothing is shown or stored, and the previous decision stays.
    if (src.appBase.empty())
        return;
    // An empty decision with checking set to true is how the view is told that a check has begun.
    view_.ShowUpdateState(UpdateKind::Application, {}, true);
    // Each check uses a fresh transfer that takes the task's limits and cancel check, so two
    // checks never share transfer state.
    HttpTransfer http;
    http.SetLimits(limits_);
    http.SetCancelCheck(cancelCheck_);
    std::string answer;
    const int fetched = http.FetchText(AppVersionAddress(src.appBase), answer);
    const UpdateDecision d = DecideApplicationUpdate(fetched, answer, src.installedVersion);
    Store(UpdateKind::Application, d);
    view_.ShowUpdateState(UpdateKind::Application, d, false);
    if (d.state == UpdateState::Offered)
        view_.OfferUpdate(UpdateKind::Application);
}

void UpdateTasks::CheckFirmwareUpdate(const UpdateSources& src, const std::string& mouseVersion) {
    if (src.firmwareBase.empty())
        return;
    view_.ShowUpdateState(UpdateKind::Firmware, {}, true);
    HttpTransfer http;
    http.SetLimits(limits_);
    http.SetCancelCheck(cancelCheck_);
    std::string answer;
    const int fetched = http.FetchText(FirmwareVersionAddress(src.firmwareBase), answer);
    const UpdateDecision d = DecideFirmwareUpdate(fetched, answer, mouseVersion);
    Store(UpdateKind::Firmware, d);
    view_.ShowUpdateState(UpdateKind::Firmware, d, false);
    if (d.state == UpdateState::Offered)
        view_.OfferUpdate(UpdateKind::Firmware);
}

void UpdateTasks::DownloadApplicationSetup(const UpdateSources& src) {
    // The version comes from the last stored check. Without a check that offered one, offered is
    // empty and the download is refused.
    const UpdateDecision d = State(UpdateKind::Application);
    if (d.offered.empty()) {
        view_.UpdateFailed(UpdateKind::Application, UpdateProblem::NotOffered, "no update was offered");
        return;
    }
    AppUpdateRequest request{src.appBase, d.offered, src.tempFolder};
    // Uses the member transfer, whose limits and cancel check come only from SetLimits and
    // SetCancelCheck.
    const AppUpdateResult r =
        PrepareApplicationSetup(request, http_, [this](int percent) { view_.DownloadProgress(percent); });
    if (r.setupPath)
        view_.OpenSetup(*r.setupPath);
    else
        view_.UpdateFailed(UpdateKind::Application, r.problem, r.failure);
}

void UpdateTasks::FlashFirmware() {
    const UpdateSources src = sources_();
    const UpdateDecision d = State(UpdateKind::Firmware);
    FirmwareUpdateResult r;
    // Needs both a stored offered version and a firmware address. Otherwise the failure below is
    // reported without any transfer.
    if (d.offered.empty() || src.firmwareBase.empty()) {
        r.problem = UpdateProblem::NotOffered;
        r.failure = "no firmware update was offered";
    } else {
        ViewHooks hooks(view_, device_);
        HttpTransfer http;
        http.SetLimits(limits_);
        http.SetCancelCheck(cancelCheck_);
        r = UpdateFirmware({src.firmwareBase, d.offered, src.tempFolder}, http, hooks);
    }
    // On success the stored decision becomes UpToDate with the flashed version. The view is then
    // shown that stored state, read back under the lock.
    if (r.ok) {
        // The mouse now runs the offered version: nothing more to offer.
        Store(UpdateKind::Firmware, {UpdateState::UpToDate, d.offered});
        view_.ShowUpdateState(UpdateKind::Firmware, State(UpdateKind::Firmware), false);
    } else {
        view_.UpdateFailed(UpdateKind::Firmware, r.problem, r.failure);
    }
    // Runs after either the success or the failure report, so the dialog always gets its closing
    // call.
    view_.FirmwareFinished(r.ok);
}

} // namespace korvanel
