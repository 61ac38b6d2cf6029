// korvanelctl updates / flash: the update checks of the window, and a local
// firmware image flashed to the connected mouse with the version it then
// reports.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cli/Commands.h"
#include "cli/DeviceSession.h"
#include "platform/TerminalText.h"
#include "update/FirmwareUpdate.h"
#include "update/LinkFirmwareDevice.h"
#include "update/UpdateTasks.h"
#include "update/Version.h"

namespace korvanel::cli {

namespace {

// Returned by RunUpdates when either check offers an update and neither check found the server
// unreachable; the help text of the updates command gives it as exit 10.
constexpr int kExitUpdateAvailable = 10;

// The update tasks on the session's worker, telling the terminal.
class TerminalUpdates : public TaskHandlers, public UpdateView {
public:
    // device_ is declared before tasks_, so it is built first and tasks_ is handed a constructed
    // device; swapping the two fields would break that. The cancel check holds the session by
    // reference, so the session must outlive this object.
    TerminalUpdates(Session& s, std::function<UpdateSources()> sources)
        : device_(s.Connection(), s.Devices()), tasks_(*this, device_, std::move(sources)) {
        tasks_.SetCancelCheck([&s] { return s.Devices().Interrupted(); });
        // The connection keeps a plain pointer to this object; RunUpdates and RunFlash call the
        // session's Run only after this constructor has finished.
        s.Connection().SetUpdateTasks(this);
    }
    void CheckApplicationUpdate() override { tasks_.CheckApplicationUpdate(); }
    void CheckFirmwareUpdate() override { tasks_.CheckFirmwareUpdate(); }
    // The application check on the calling thread, with its sources taken
    // beforehand.
    void CheckApplicationNow(const UpdateSources& sources) { tasks_.CheckApplicationUpdate(sources); }
    // The flash of a local image (the FlashFirmware task of this command).
    void FlashFirmware() override {
        // Without a prior FlashImage the task does nothing, and result_ keeps its default value.
        if (!image_)
            return;
        ProgressHooks hooks(device_);
        result_ = FlashAndVerify(hooks, *image_, expected_);
        // The bar is redrawn with a carriage return and no newline, so this newline moves later
        // stderr output off the bar's line.
        std::fputc('\n', stderr);
    }
    // Must come before the flash task runs. An empty expected text means that no version is
    // expected.
    void FlashImage(std::vector<std::uint8_t> image, std::string expected) {
        image_ = std::move(image);
        expected_ = std::move(expected);
    }
    UpdateDecision State(UpdateKind kind) const { return tasks_.State(kind); }
    const FirmwareUpdateResult& FlashResult() const { return result_; }
    // Asks the device again on every call; RunUpdates calls it only after a mouse was discovered.
    std::string VersionNow() { return device_.FirmwareVersion(); }

private:
    // A progress bar on the terminal.
    class ProgressHooks : public FirmwareUpdateHooks {
    public:
        explicit ProgressHooks(LinkFirmwareDevice& device) : device_(device) {}
        std::unique_ptr<FirmwarePort> OpenPort() override { return device_.OpenFirmwarePort(); }
        // The second count is not used. The bar is redrawn only when the percentage changes. For 0
        // to 100 it is 40 cells wide: 57 gives 57*40/100 = 22 '#' and 18 spaces, then ' 57%'.
        void Progress(int percent, int) override {
            if (percent == shown_)
                return;
            shown_ = percent;
            const int filled = percent * 40 / 100;
            std::fprintf(stderr, "\r[%s%s] %3d%%", std::string(filled, '#').c_str(),
                         std::string(40 - filled, ' ').c_str(), percent);
            std::fflush(stderr);
        }
        // The version read is also kept in version_ before it is returned.
        std::optional<std::string> VersionAfterFlash() override {
            version_ = device_.ReadFirmwareVersion();
            return version_;
        }
        std::optional<std::string> version_;

    private:
        // Starts at -1, below any percentage, so the first Progress call always draws, even at 0%.
        int shown_ = -1;
        LinkFirmwareDevice& device_;
    };

    LinkFirmwareDevice device_;
    UpdateTasks tasks_;
    std::optional<std::vector<std::uint8_t>> image_;
    std::string expected_;
    FirmwareUpdateResult result_;
};

// The addresses of the catalogue and of the model's description.
UpdateSources SourcesOf(const Environment& env, int type) {
    UpdateSources s;
    // The installed version and the application address come from the catalogue's software
    // element, and both are empty when that element is absent.
    s.installedVersion = env.catalogue.Software().version;
    s.appBase = env.catalogue.Software().upgrade;
    // firmwareBase is set only when the type is a catalogue model whose description file loads; a
    // loaded file without a firmware element gives an empty address.
    if (const SupportedDeviceEntry* model = env.catalogue.FindModel(type)) {
        ModelDescription d;
        if (LoadModelDescriptionFile(ModelDescriptionPath(ProgramFolder(), model->device_attr), d))
            s.firmwareBase = d.firmware_url.value_or("");
    }
    s.tempFolder = UserDataFolder(ProductCaption()) + "temp/";
    // The override is applied last, so whatever it sets wins over the catalogue's addresses.
    if (const char* server = std::getenv("KORVANEL_UPDATE_SERVER"))
        ApplyServerOverride(s, server);
    return s;
}

// The application check runs on its own thread while the firmware check runs through the session;
// both results are printed and then folded into one exit code.
int RunUpdates(std::vector<std::string> args) {
    std::optional<std::string> typeArg;
    if (!TakeModelOption("updates", args, typeArg))
        return kExitUsage;
    if (!args.empty()) {
        std::fprintf(stderr, "korvanelctl updates: takes only --model TYPE\n");
        return kExitUsage;
    }
    Environment env;
    if (int rc = Prepare("updates", typeArg, env, Fallback::OnlyConnected); rc != kExitOk)
        return rc;
    Session s(env, false);
    // This lambda computes the sources each time it is called, from the window's device type at
    // that moment; the application sources below use env.type, taken at once. env and s are
    // captured by reference and outlive updates.
    TerminalUpdates updates(s, [&] { return SourcesOf(env, s.Connection().WindowDeviceType()); });
    // The application check needs no mouse: it waits for the server beside
    // the firmware check instead of before it, so a slow server costs one
    // deadline, not two.
    std::thread appCheck(
        [&updates, sources = SourcesOf(env, env.type)] { updates.CheckApplicationNow(sources); });
    // Stays empty when no mouse was discovered: the firmware line then reads no-mouse, and the
    // firmware state plays no part in the exit code.
    std::optional<UpdateDecision> fw;
    // The firmware check needs the mouse: without one it is left out.
    if (Discover("updates", s, env) == kExitOk) {
        s.Run({kTaskCheckFirmwareUpdate});
        fw = updates.State(UpdateKind::Firmware);
    }
    // Joined before the application state is read and before the function leaves; destroying a
    // still-joinable std::thread calls std::terminate.
    appCheck.join();
    const UpdateDecision app = updates.State(UpdateKind::Application);
    std::printf("application installed=%s offered=%s state=%s\n",
                TerminalText(env.catalogue.Software().version).c_str(), TerminalText(app.offered).c_str(),
                UpdateStateName(app.state));
    // Unreachable outranks Offered: application Offered with firmware Unreachable prints both
    // lines and returns kExitFailed, not 10.
    bool failed = app.state == UpdateState::Unreachable;
    bool offered = app.state == UpdateState::Offered;
    if (fw) {
        std::printf("firmware mouse=%s offered=%s state=%s\n", TerminalText(updates.VersionNow()).c_str(),
                    TerminalText(fw->offered).c_str(), UpdateStateName(fw->state));
        failed = failed || fw->state == UpdateState::Unreachable;
        offered = offered || fw->state == UpdateState::Offered;
    } else {
        std::printf("firmware state=no-mouse\n");
    }
    s.Stop();
    if (failed) {
        std::fprintf(stderr, "korvanelctl updates: the update server could not be asked\n");
        return kExitFailed;
    }
    return offered ? kExitUpdateAvailable : kExitOk;
}

// "firmware-124.bin" names the version 124.
std::string VersionInFileName(const std::string& path) {
    // Without a '/', find_last_of gives npos, and npos + 1 wraps to 0, so the whole path becomes
    // the base name.
    const std::string base = path.substr(path.find_last_of('/') + 1);
    const std::string prefix = "firmware-", suffix = ".bin";
    // The name must be longer than the prefix and suffix together (13 characters), so
    // 'firmware-.bin' yields no version. For '/tmp/firmware-124.bin' the base has 16 characters
    // and the middle is substr(9, 3) = '124'.
    if (base.size() <= prefix.size() + suffix.size() || base.rfind(prefix, 0) != 0 ||
        base.compare(base.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    // Only a version text is taken from a name; anything else expects none.
    return ParseFirmwareVersionText(base.substr(prefix.size(), base.size() - prefix.size() - suffix.size()),
                                    kMaxFirmwareVersionText)
        .value_or("");
}

// Order: the arguments, then the image file, then the environment and the mouse; a rejected
// argument or image returns before Prepare is called.
int RunFlash(std::vector<std::string> args) {
    std::optional<std::string> typeArg;
    if (!TakeModelOption("flash", args, typeArg))
        return kExitUsage;
    std::string expected;
    // --expect is recognised only right after FILE, with exactly three arguments left once --model
    // is removed; 'flash --expect 124 f.bin' is a usage error.
    if (args.size() == 3 && args[1] == "--expect") {
        expected = args[2];
        args.resize(1);
    }
    if (args.size() != 1) {
        std::fprintf(stderr, "korvanelctl flash: takes FILE [--expect VERSION] [--model TYPE]\n");
        return kExitUsage;
    }
    // An empty --expect value also lands here and is replaced by the name's version. That version
    // may itself be empty, and then no version is checked.
    if (expected.empty()) {
        expected = VersionInFileName(args[0]);
    } else if (!ParseFirmwareVersionText(expected, kMaxFirmwareVersionText)) {
        std::fprintf(stderr, "korvanelctl flash: --expect takes a firmware version such as 124, not %s\n",
                     TerminalText(expected).c_str());
        return kExitUsage;
    }
    std::string failure;
    auto image = ReadFirmwareImage(args[0], failure);
    // Refused before any mouse is looked for: nothing is written.
    if (image)
        failure = FirmwareImageProblem(*image, expected);
    if (!image || !failure.empty()) {
        std::fprintf(stderr, "korvanelctl flash: %s: %s\n", TerminalText(args[0]).c_str(),
                     TerminalText(failure).c_str());
        return kExitFailed;
    }
    Environment env;
    if (int rc = Prepare("flash", typeArg, env, Fallback::OnlyConnected); rc != kExitOk)
        return rc;
    Session s(env, false);
    if (int rc = Discover("flash", s, env); rc != kExitOk)
        return rc;
    // Flashing needs no update server, so the sources function returns empty sources.
    TerminalUpdates updates(s, [] { return UpdateSources{}; });
    updates.FlashImage(std::move(*image), expected);
    s.Run({kTaskFlashFirmware});
    s.Stop();
    const FirmwareUpdateResult& r = updates.FlashResult();
    // The version printed is the expected one only when the flash succeeded with an expectation;
    // otherwise it is 'unknown', even when the mouse reported a version.
    std::printf("frames=%zu/%zu version=%s\n", r.flash.framesSent, r.flash.framesTotal,
                r.ok && !expected.empty() ? TerminalText(expected).c_str() : "unknown");
    if (!r.ok) {
        std::fprintf(stderr, "korvanelctl flash: %s\n", TerminalText(r.failure).c_str());
        return kExitFailed;
    }
    return kExitOk;
}

// The last field, 80, places it in the help listing, which PrintHelp sorts by order; flash has 81
// and follows it.
const CommandRegistrar kUpdates{Command{
    "updates",
    "updates [--model TYPE]",
    "Check the update server: the installed and offered application version, and with a mouse\n"
    "connected its firmware version and the offered one. Exit 0 up to date, 10 an update is\n"
    "available, 1 the server could not be asked.",
    [](const std::vector<std::string>& args) { return RunUpdates(args); },
    80,
}};

const CommandRegistrar kFlash{Command{
    "flash",
    "flash FILE [--expect VERSION] [--model TYPE]",
    "Write the firmware image FILE to the connected mouse with a progress bar, then read the\n"
    "version it reports. The version expected comes from --expect or a name firmware-V.bin;\n"
    "exit 0 only when the mouse reports it (or none was expected).",
    [](const std::vector<std::string>& args) { return RunFlash(args); },
    81,
}};

} // namespace

} // namespace korvanel::cli
