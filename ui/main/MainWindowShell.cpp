// What the main window asks of the desktop: links, programs, modal boxes,
// and the desktop's own mouse settings.
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "shell/Language.h"
#include "ui/dialogs/AboutDlg.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/main/DeviceMainDlg.h"

namespace korvanel {

using namespace DUI;

// Returns whether the desktop accepted the link; the string is read as UTF-8.
bool MainWindowShell::OpenUrl(const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

// The program is started detached and not waited for. Arguments go as a list, so no shell splits
// or expands them. The result is false when the start fails.
bool MainWindowShell::StartProgram(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList args;
    for (const auto& a : arguments)
        args << QString::fromStdString(a);
    return QProcess::startDetached(QString::fromStdString(program), args);
}

// The box is parented to the window's handle, and the result is whatever ShowMessageBox returns.
int MainWindowShell::MessageBox(DeviceMainDlg& window, const std::string& message, const std::string& title,
                                int mode) {
    return ShowMessageBox(message, window.GetSafeHwnd(), title, mode);
}

// Blocks until the box closes; the dialog is destroyed when it goes out of scope.
void MainWindowShell::ShowAbout(DeviceMainDlg& window, int firmwareRelease) {
    AboutDlg about(firmwareRelease);
    about.Run(window.GetSafeHwnd());
}

// Tries the candidates in table order, skipping any not found on the search path, and stops at the
// first that starts. The message is shown only when none starts.
void DeviceMainDlg::OpenDesktopMouseSettings() {
    for (const auto& candidate : DesktopMouseSettingsPrograms()) {
        const QString path = QStandardPaths::findExecutable(QString::fromStdString(candidate.program));
        if (path.isEmpty())
            continue;
        if (shell_->StartProgram(path.toStdString(), candidate.arguments))
            return;
    }
    // Falls back to built-in English when text 538 is empty.
    std::string message = GetText(538);
    if (message.empty())
        message = "No mouse settings program of the desktop was found.";
    shell_->MessageBox(*this, message, GetText(535), CUIMessageBox::kModeOk);
}

const std::vector<DesktopProgram>& DesktopMouseSettingsPrograms() {
    // Built once on the first call.
    static const std::vector<DesktopProgram> programs = {
        {"gnome-control-center", {"mouse"}}, {"systemsettings", {"kcm_mouse"}},
        {"systemsettings5", {"kcm_mouse"}},  {"xfce4-mouse-settings", {}},
        {"cinnamon-settings", {"mouse"}},    {"mate-mouse-properties", {}},
        {"lxqt-config-input", {}},           {"lxinput", {}},
    };
    return programs;
}

} // namespace korvanel
