#include "ui/dialogs/SaveNotice.h"

#include <QFontMetrics>

#include "shell/Language.h"

namespace korvanel {

using namespace DUI;

namespace {
constexpr int kFontSize = 13;
constexpr int kLeft = 235;     // after the version text (25 to 225)
constexpr int kMaxWidth = 260; // the profile and reset buttons start further right
} // namespace

SaveNotice::SaveNotice(MWindow& window) {
    notice_ = window.Create<MNotice>(kControlId, {0, 0, 0, 0}, GetText(kSavingText));
    if (notice_)
        notice_->SetFont("", kFontSize);
}

void SaveNotice::Place(const MRect& client) {
    if (!notice_)
        return;
    const QFontMetrics metrics(Manager::MakeFont("", kFontSize, false, false));
    const int text = metrics.horizontalAdvance(QString::fromStdString(notice_->GetTitle()));
    // Mark and padding: half the height on either side, the mark itself.
    constexpr int kHeight = 24;
    const int width = std::min(kMaxWidth, text + kHeight + kHeight / 2 + 6);
    const int top = client.bottom - 25 - kHeight / 2;
    notice_->SetRect(client.left + kLeft, top, client.left + kLeft + width, top + kHeight);
}

void SaveNotice::Show() {
    if (notice_)
        notice_->ShowFor(kShowTime);
}

void SaveNotice::Hide() {
    if (notice_)
        notice_->Hide();
}

void SaveNotice::RefreshText() {
    if (notice_)
        notice_->SetTitle(GetText(kSavingText));
}

} // namespace korvanel
