// korvanel: the windowed program.
//
//   korvanel [-hide] [-autorun]            start, or bring the running copy forward
//   korvanel --send MESSAGE [WPARAM [LPARAM]]
//                                          post one window message to the running copy
//
// Start-up: installation settings (caption, languages) from config.xml, one
// running copy per caption, the drawing-scale decision, the language, the
// database folder, then the main window until it ends.

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "link/DeviceManager.h"
#include "link/select/HidBackendSelect.h"
#include "platform/Paths.h"
#include "shell/AppOptions.h"
#include "shell/InstallationConfig.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "ui/main/Automation.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/SingleInstance.h"
#include "ui/main/StartupDpi.h"
#include "ui/main/TrayIcon.h"
#include "ui/skin/Manager.h"

namespace {

using namespace korvanel;

// How long a second copy waits for the first to answer; the first may be
// between taking its lock and listening.
constexpr int kRequestTimeoutMs = 3000;

const auto g_started = std::chrono::steady_clock::now();

void PrintUsage(FILE* to) {
    std::fputs("Usage:\n"
               "  korvanel [-hide] [-autorun]\n"
               "      Start the program, or bring the running copy forward. -hide starts with\n"
               "      only the status-area icon; -autorun (the login start) does so when\n"
               "      start-minimised is on.\n"
               "  korvanel --send MESSAGE [WPARAM [LPARAM]]\n"
               "      Post one window message to the running copy: 1691 0 610 ends it, 2022\n"
               "      re-applies the language texts, WM_COMMAND 100 ends it, WM_COMMAND 102\n"
               "      shows the about box. Exit status 0 when delivered, 1 when refused,\n"
               "      2 when no copy runs.\n",
               to);
}

std::string JoinArguments(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 1; i < args.size(); ++i) {
        if (i > 1)
            line += ' ';
        line += args[i];
    }
    return line;
}

// The caption and the offered languages; a missing or broken config.xml
// keeps the built-in caption and offers nothing.
void ReadInstallation() {
    const InstallationConfig config = ApplyInstallationConfig(InstallationConfigPath());
    SetOfferedLanguages(config.offeredLanguages);
    DUI::Manager::SetDeviceName(ProductCaption());
}

int SendToRunningCopy(int argc, char** argv) {
    if (argc < 3 || argc > 5) {
        PrintUsage(stderr);
        return 1;
    }
    std::string line = "post";
    for (int i = 2; i < argc; ++i)
        line += std::string(" ") + argv[i];
    const auto request = ParseInstanceRequest(line);
    if (!request) {
        std::fprintf(stderr, "korvanel: '%s' is not a message with numeric parameters\n", line.c_str() + 5);
        return 1;
    }
    ReadInstallation();
    SingleInstance probe(ProductCaption());
    if (probe.Acquire()) {
        std::fprintf(stderr, "korvanel: no running copy of %s\n", ProductCaption().c_str());
        return 2;
    }
    switch (SendInstanceRequest(probe.Paths().socket, *request, kRequestTimeoutMs)) {
    case RequestResult::Done:
        return 0;
    case RequestResult::Refused:
        std::fprintf(stderr, "korvanel: the running copy does not take message %u from other programs\n",
                     request->message);
        return 1;
    case RequestResult::NoInstance:
        break;
    }
    std::fprintf(stderr, "korvanel: the running copy did not answer\n");
    return 2;
}

long ResidentKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// KORVANEL_STARTUP_REPORT: on the main window's first paint, print the time
// since the program began and the resident memory; with the value "exit",
// end the program right after.
class StartupReport : public QObject {
public:
    StartupReport(DeviceMainDlg& window, bool exitAfter) : window_(window), exitAfter_(exitAfter) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!done_ && event->type() == QEvent::Paint && watched->isWidgetType()) {
            QWidget* top = window_.GetWidget();
            if (top && static_cast<QWidget*>(watched)->window() == top) {
                done_ = true;
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - g_started)
                                    .count();
                std::fprintf(stderr, "korvanel: first paint after %lld ms, resident %ld kB, pixel ratio %g\n",
                             static_cast<long long>(ms), ResidentKilobytes(), top->devicePixelRatioF());
                std::fflush(stderr);
                if (exitAfter_)
                    window_.PostWindowMessage(DUI::WM_COMMAND, kCmdExit, 0);
            }
        }
        return false;
    }

private:
    DeviceMainDlg& window_;
    bool exitAfter_;
    bool done_ = false;
};

// Qt fixes its scaling when the application object is created, so the
// scale decision, which needs the screen, may call for one restart with
// scaling off. Returns only when no restart happened.
void RestartUnscaledIfNeeded(const std::vector<std::string>& args) {
    if (UnscaledRestartDone())
        return;
    // A scale the user set for Qt by hand is the user's decision.
    for (const char* forced : {"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"})
        if (const char* value = std::getenv(forced); value && *value)
            return;
    const PrimaryScreen screen = QueryPrimaryScreen();
    if (!WantsUnscaledDrawing(screen))
        return;
    if (screen.pixelRatio == 1.0)
        return; // already drawing at the screen's own pixels
    const std::string self = ExecutablePath();
    if (self.empty())
        return;
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv(kUnscaledRestartVariable, "1", 1);
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    ::execv(self.c_str(), argv.data());
    // The restart failed: go on scaled.
    unsetenv("QT_ENABLE_HIGHDPI_SCALING");
    unsetenv(kUnscaledRestartVariable);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            PrintUsage(stdout);
            return 0;
        }
    }
    if (argc > 1 && std::strcmp(argv[1], "--send") == 0)
        return SendToRunningCopy(argc, argv);

    ReadInstallation();

    SingleInstance instance(ProductCaption());
    if (!instance.Acquire()) {
        // The running copy comes forward, even out of the status area; this
        // copy shows nothing either way.
        SendInstanceRequest(instance.Paths().socket, InstanceRequest{}, kRequestTimeoutMs);
        return 0;
    }

    // The application object takes its own options out of argv; a restart
    // must pass them on, and "-hide" is looked for in the whole line.
    const std::vector<std::string> args(argv, argv + argc);
    QApplication app(argc, argv);
    RestartUnscaledIfNeeded(args);
    // Programs this one starts (links, the installer) get the desktop's own
    // scaling back.
    if (UnscaledRestartDone()) {
        unsetenv("QT_ENABLE_HIGHDPI_SCALING");
        unsetenv(kUnscaledRestartVariable);
    }
    QApplication::setApplicationName(QString::fromStdString(ProductCaption()));
    QApplication::setQuitOnLastWindowClosed(false);

    ChooseStartupLanguage(OfferedLanguages(), AppSettings(), UserInterfaceLanguage());
    CreateFolders(DatabaseFolder(ProductCaption()));
    const bool hidden = StartsHidden(JoinArguments(args), AppSettings());

    // The one place the program picks its HID backend (KORVANEL_HID).
    DeviceManager::InstallProcessBackend(CreateHidBackendFromEnvironment());
    DeviceMainDlg window;
    // KORVANEL_AUTOMATION=DIR: a test drives this copy (see Automation.h).
    std::unique_ptr<Automation> automation;
    if (const char* folder = std::getenv("KORVANEL_AUTOMATION"); folder && *folder) {
        automation = std::make_unique<Automation>(window, folder);
        instance.AcceptAlso(&Automation::Accepts);
    }
    instance.Listen([&window] { window.BringForward(); },
                    [&window, &automation](std::uint32_t msg, std::intptr_t w, std::intptr_t l) {
                        if (automation && automation->Handle(msg, w, l))
                            return;
                        window.PostWindowMessage(msg, static_cast<DUI::WPARAM>(w), l);
                    });

    std::unique_ptr<StartupReport> report;
    if (const char* value = std::getenv("KORVANEL_STARTUP_REPORT"); value && *value) {
        report = std::make_unique<StartupReport>(window, std::strcmp(value, "exit") == 0);
        app.installEventFilter(report.get());
    }

    // The window is created visible; a hidden start hides it again before
    // the event loop could paint it, so nothing flashes on the screen.
    if (!window.Open(!hidden))
        return 1;
    if (hidden)
        window.ShowWindow(DUI::SW_HIDE);
    // The window's end (its close button, the icon's menu, an outside exit
    // request) is the program's normal end.
    window.Run(hidden);
    return 0;
}
