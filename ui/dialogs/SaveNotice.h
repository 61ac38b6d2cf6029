// The saving notice: a small notice on the main window's status line that
// says a change is being written, for two seconds after the last save. It
// covers nothing of the page, and saves in a row keep the one notice up.
#pragma once

#include "ui/skin/Controls.h"

namespace korvanel {

class SaveNotice {
public:
    static constexpr int kControlId = 299;
    static constexpr DUI::UINT kShowTime = 2000;
    static constexpr int kSavingText = 630;

    // Creates the hidden notice on `window` (GUI thread, once the window
    // exists).
    explicit SaveNotice(DUI::MWindow& window);

    // Places it on the status line of a client area, after the version
    // text, as wide as its text (GUI thread).
    void Place(const DUI::MRect& client);
    // Shows it, or keeps it up two more seconds (any thread).
    void Show();
    void Hide();
    void RefreshText();
    DUI::MNotice* Control() const { return notice_; }

private:
    DUI::MNotice* notice_ = nullptr;
};

} // namespace korvanel
