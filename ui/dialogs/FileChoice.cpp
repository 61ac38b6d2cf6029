/*
 * Picks a file path for import or export. The path normally comes from Qt's file dialog. A chooser
 * set with SetFileChooser is kept in one function-local static and replaces that dialog for every
 * later call, until an empty chooser is set. ChooseFile takes the path from whichever of the two
 * answers, then adds the request's suffix to a save name that has no extension.
 */
#include "ui/dialogs/FileChoice.h"

#include <QFileDialog>
#include <QStandardPaths>

#include <filesystem>
#include <utility>

#include "ui/skin/Window.h"

namespace korvanel {

namespace {

FileChooser& Replacement() {
    // Created on first use. It starts empty, so the Qt dialog is used until SetFileChooser sets
    // something else.
    static FileChooser chooser;
    return chooser;
}

} // namespace

void SetFileChooser(FileChooser chooser) {
    Replacement() = std::move(chooser);
}

namespace {

std::optional<std::string> AskForFile(DUI::MWindow* owner, const FileChoiceRequest& request) {
    // An empty std::function converts to false, so the Qt dialog below is used.
    if (Replacement())
        return Replacement()(request);
    QWidget* parent = owner ? owner->GetWidget() : nullptr;
    const QString title = QString::fromStdString(request.title);
    const QString filter = QString::fromStdString(request.filter);
    // Qt's own chooser, in the program's dark look: the desktop's chooser
    // would come up in the light system look.
    const QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    QString path;
    if (request.save) {
        // A save starts in the user's documents folder, with the suggested name appended when
        // there is one.
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        const QString suggested = request.suggestedName.empty()
                                      ? folder
                                      : folder + "/" + QString::fromStdString(request.suggestedName);
        path = QFileDialog::getSaveFileName(parent, title, suggested, filter, nullptr, options);
    } else {
        path = QFileDialog::getOpenFileName(parent, title, QString(), filter, nullptr, options);
    }
    // Qt returns an empty string when the dialog is cancelled; that becomes "no choice".
    if (path.isEmpty())
        return std::nullopt;
    return path.toStdString();
}

} // namespace

std::optional<std::string> ChooseFile(DUI::MWindow* owner, const FileChoiceRequest& request) {
    std::optional<std::string> path = AskForFile(owner, request);
    // Only the file name is checked, so a dot in a folder name does not count. With suffix "xml",
    // "/out/profile" becomes "/out/profile.xml" and "/a.b/c" becomes "/a.b/c.xml". This also
    // applies to paths from a replacement chooser.
    if (path && request.save && !request.suffix.empty() &&
        std::filesystem::path(*path).filename().extension().empty())
        *path += "." + request.suffix;
    return path;
}

} // namespace korvanel
