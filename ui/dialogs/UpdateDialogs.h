// The two progress dialogs of the updates: UpdateProcessDlg while the
// application setup downloads, UpdateTipDlg while the mouse firmware is
// written. Their progress comes from the worker: Progress(), Fail() and
// Finish() may be called from any thread and take effect on the GUI thread,
// where a dialog closed meanwhile drops them.
#pragma once

#include <string>

#include "ui/skin/Controls.h"

namespace korvanel {

// The label and bar of both dialogs: "<text>: <percent>%".
std::string ProgressText(const std::string& text, int percent);

class UpdateProcessDlg : public DUI::MDialog {
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 100;
    // Grown to this height when a failure is shown, for the whole message
    // and the Close button.
    static constexpr int kFailedHeight = 190;
    static constexpr int kLabel = 31;
    static constexpr int kBar = 32;
    static constexpr int kClose = 33;

    // Message 1694's value with text 590.
    void Progress(int percent);
    // The download or the archive failed: the whole message, wrapped, in
    // place of the bar, with `detail` (a status, a path) as its tooltip, and
    // a Close button (Enter and Escape too) that ends the dialog; the
    // program goes on as before. Later progress is ignored.
    void Fail(const std::string& message, const std::string& detail = {});
    bool Failed() const { return failed_; }

    void InitUI(const DUI::MRect& client) override;
    int OnInitDialog() override;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    void OnClose() override;

private:
    bool failed_ = false; // GUI thread
};

class UpdateTipDlg : public DUI::MDialog {
public:
    static constexpr int kWidth = 391;
    static constexpr int kHeight = 130;
    static constexpr int kHeading = 31;
    static constexpr int kLabel = 32;
    static constexpr int kBar = 33;

    void Progress(int percent, const std::string& text);
    // The update failed: the reason, and the bar stays where it was.
    void Fail(const std::string& why);
    // The OK action the worker ends the flash with (any thread).
    void Finish();

    void InitUI(const DUI::MRect& client) override;
    void OnClose() override;
};

} // namespace korvanel
