// The window's side of the profiles: the chooser above the profile button,
// the requests it posts (message 1705: wParam 0 switch to the profile in
// lParam, 1 import a profile file into the current profile, 2 export the
// profile in lParam), the switch itself and the profile files. The worker
// does the rest in task 5: it makes the profile current, refreshes every
// page and writes the whole profile to the mouse. GUI thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "ui/skin/Defs.h"

namespace korvanel {

class DeviceMainDlg;
class ProfileDlg;

class ProfileController {
public:
    explicit ProfileController(DeviceMainDlg& window);
    ~ProfileController();

    // The profile button: the chooser, or a message box without a mouse.
    void OpenChooser();
    // Message 1705. Requests that arrive while the chooser is still open
    // wait until it has closed.
    void OnRequest(DUI::WPARAM request, DUI::LPARAM profile);
    // True when the switch was queued.
    bool Switch(int profile);
    // The file dialog, then the file; a file that cannot be written, read or
    // is no profile file is reported in a message box. True when done.
    bool Export(int profile);
    bool Import();
    // The profile the next edit, import or switch starts from: the one last
    // made active (the worker follows in its task 5 turn).
    int ActiveProfile();
    // The chooser while it is open (tests), and its forced close (the
    // window is going away).
    ProfileDlg* Chooser() { return chooser_; }
    void CloseChooser();

private:
    void Report(int text);

    DeviceMainDlg& win_;
    ProfileDlg* chooser_ = nullptr;
    std::vector<std::pair<DUI::WPARAM, DUI::LPARAM>> waiting_;
};

} // namespace korvanel
