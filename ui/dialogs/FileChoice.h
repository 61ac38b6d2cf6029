// Choosing a file to import from or export to. The desktop's own file dialog
// asks the user; tests and the test driver put a chooser of their own in its
// place, so a file choice can be answered without a person.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace DUI {
class MWindow;
}

namespace korvanel {

struct FileChoiceRequest {
    bool save = false;         // export (a new or replaced file) or import
    std::string title;         // the dialog's caption
    std::string suggestedName; // the file name offered for an export
    std::string filter;        // e.g. "XML files (*.xml)"
    std::string suffix;        // an export named without an extension gets ".<suffix>"
};

using FileChooser = std::function<std::optional<std::string>(const FileChoiceRequest&)>;

// The chosen path, or nothing when the user cancelled; a name chosen for an
// export without an extension gets the request's suffix. GUI thread.
std::optional<std::string> ChooseFile(DUI::MWindow* owner, const FileChoiceRequest& request);

// Replaces the desktop's dialog (an empty chooser puts it back).
void SetFileChooser(FileChooser chooser);

} // namespace korvanel
