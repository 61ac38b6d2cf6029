// The four update tasks against the loopback server, with a recording view
// and a scripted mouse.
#include <gtest/gtest.h>

#include "tests/update/UpdateServerProcess.h"
#include "tests/update/ZipBuilder.h"
#include "update/UpdateTasks.h"

namespace korvanel {
namespace {

// Each view call becomes one line of log, so a test compares the whole sequence the user would
// see; progress goes to separate vectors, and the last failure's problem and detail are kept.
class RecordingView : public UpdateView {
public:
    void ShowUpdateState(UpdateKind kind, const UpdateDecision& d, bool checking) override {
        // A finished check logs the state name and then the offered version, so an unreachable
        // check logs "app unreachable " with a trailing space.
        log.push_back(Name(kind) + (checking
                                        ? " checking"
                                        : " " + std::string(UpdateStateName(d.state)) + " " + d.offered));
    }
    void OfferUpdate(UpdateKind kind) override { log.push_back(Name(kind) + " offer"); }
    void DownloadProgress(int percent) override { download.push_back(percent); }
    void FirmwareProgress(int percent, int) override { flash.push_back(percent); }
    void UpdateFailed(UpdateKind kind, UpdateProblem why, const std::string& detail) override {
        log.push_back(Name(kind) + " failed");
        problem = why;
        reason = detail;
    }
    void FirmwareFinished(bool ok) override { log.push_back(ok ? "finished ok" : "finished failed"); }
    void OpenSetup(const std::string& path) override {
        // Only the name after the last slash is logged, because the folder part changes with every
        // run; with no slash, npos + 1 wraps to 0 and the whole path is kept.
        log.push_back("open " + path.substr(path.rfind('/') + 1));
    }

    static std::string Name(UpdateKind k) { return k == UpdateKind::Application ? "app" : "firmware"; }
    std::vector<std::string> log;
    std::vector<int> download, flash;
    std::string reason;
    UpdateProblem problem = UpdateProblem::None;
};

// Every write and pause succeeds and every read returns 0, so flashing runs to its end without
// hardware.
class NullPort : public FirmwarePort {
public:
    bool Write(std::span<const std::uint8_t>) override { return true; }
    int Read(std::span<std::uint8_t>, int) override { return 0; }
    bool Pause(std::uint32_t) override { return true; }
};

// The mouse reports "123" until a firmware port is opened and "124" from then on, so a check after
// flashing sees the flashed version.
class ScriptedMouse : public FirmwareDevice {
public:
    std::string FirmwareVersion() override { return version; }
    std::unique_ptr<FirmwarePort> OpenFirmwarePort() override {
        // What was flashed becomes the version the mouse reports.
        version = "124";
        return std::make_unique<NullPort>();
    }
    std::optional<std::string> ReadFirmwareVersion() override { return version; }
    std::string version = "123";
};

class UpdateTasksTest : public test::UpdateServerTest {
public:
    UpdateSources Sources() {
        // Installed application "1.0.2", both server bases and the fixture's temporary folder as
        // the download place.
        return {"1.0.2", server.Base() + "update/", server.Base() + "fw/k7w", TempFolder()};
    }
    RecordingView view;
    ScriptedMouse mouse;
    // Members are built in declaration order, so view and mouse exist before tasks takes
    // references to them.
    UpdateTasks tasks{view, mouse, [this] { return Sources(); }};
};

TEST_F(UpdateTasksTest, ChecksShowCheckingThenTheirOutcomeAndOfferANewerVersion) {
    tasks.CheckApplicationUpdate(); // nothing served yet
    server.Serve("update/version", "1.0.3");
    server.Serve("fw/k7w/mouse/version", "123");
    tasks.CheckApplicationUpdate();
    tasks.CheckFirmwareUpdate();
    // Only the newer application leads to "offer"; the served firmware "123" equals the mouse's,
    // so no firmware offer follows.
    EXPECT_EQ(view.log, (std::vector<std::string>{"app checking", "app unreachable ", "app checking",
                                                  "app available 1.0.3", "app offer", "firmware checking",
                                                  "firmware up-to-date 123"}));
}

TEST_F(UpdateTasksTest, AnAcceptedFirmwareOfferIsFlashedAndNotOfferedAgain) {
    server.Serve("fw/k7w/mouse/version", "124");
    server.Serve(
        "fw/k7w/mouse/firmware-124.zip",
        test::ZipBytes({{"firmware-124.bin", test::FirmwareTestImage(48 * 4, 0x0124)}}, server.Root()));
    tasks.CheckFirmwareUpdate();
    tasks.FlashFirmware();
    EXPECT_EQ(view.log,
              (std::vector<std::string>{"firmware checking", "firmware available 124", "firmware offer",
                                        "firmware up-to-date 124", "finished ok"}));
    // Flashing must end with 100 percent as its last progress report.
    EXPECT_EQ(view.flash.back(), 100);
    view.log.clear();
    // The mouse now reports "124", the same as the server, so no offer is logged.
    tasks.CheckFirmwareUpdate();
    EXPECT_EQ(view.log, (std::vector<std::string>{"firmware checking", "firmware up-to-date 124"}));
}

TEST_F(UpdateTasksTest, TheSetupPackageIsOpenedOrTheFailureShown) {
    server.Serve("update/version", "1.0.3");
    tasks.CheckApplicationUpdate();
    view.log.clear();
    // The version check offered 1.0.3, but its archive is not served yet, so the download fails
    // with UpdateProblem::Download and a non-empty detail, and nothing is opened.
    tasks.DownloadApplicationSetup(); // no archive on the server
    EXPECT_EQ(view.log, (std::vector<std::string>{"app failed"}));
    EXPECT_EQ(view.problem, UpdateProblem::Download);
    EXPECT_NE(UpdateProblemText(view.problem), 0);
    EXPECT_FALSE(view.reason.empty());
    server.Serve("update/Mouse-Setup-1.0.3.zip",
                 test::ZipBytes({{"Mouse-Setup-1.0.3.deb", "pkg"}}, server.Root()));
    view.log.clear();
    tasks.DownloadApplicationSetup();
    // Once the archive is served, the .deb inside it is what gets opened, and download progress
    // ends at 100.
    EXPECT_EQ(view.log, (std::vector<std::string>{"open Mouse-Setup-1.0.3.deb"}));
    EXPECT_EQ(view.download.back(), 100);
}

TEST_F(UpdateTasksTest, AFlashWithoutAnOfferDoesNothingButSaySo) {
    // Without an accepted offer, flashing reports a failure and an unsuccessful finish and sends
    // no progress.
    tasks.FlashFirmware();
    EXPECT_EQ(view.log, (std::vector<std::string>{"firmware failed", "finished failed"}));
    EXPECT_TRUE(view.flash.empty());
}

} // namespace
} // namespace korvanel
