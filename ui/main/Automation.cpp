#include "ui/main/Automation.h"

#include <QPixmap>
#include <QWidget>

#include <sstream>

#include "link/DeviceConnection.h"
#include "platform/Files.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/SingleInstance.h"
#include "ui/main/pages/MainPages.h"
#include "ui/skin/Controls.h"

namespace korvanel {

using namespace DUI;

namespace {

constexpr int kStatePeriodMs = 100;

} // namespace

Automation::Automation(DeviceMainDlg& window, std::string folder)
    : window_(window), folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
    // Most changes come from the worker: the state is looked at often rather
    // than hooked into every place that changes it.
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { WriteState(); });
    timer_.start(kStatePeriodMs);
}

bool Automation::Accepts(const InstanceRequest& request) {
    return request.kind == InstanceRequest::Kind::Post &&
           (request.message == kAutomationClick || request.message == kAutomationShot);
}

bool Automation::Handle(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    if (message == kAutomationClick) {
        // A message box that is open takes the click, as it takes the user's.
        if (MWindow* box = FromHandle(FindWindow("", "MessageBox"));
            box && box->GetControl(static_cast<int>(wParam)))
            box->NotifyControl(static_cast<int>(wParam), NOTIFY_CLICK, 0, 0);
        else if (window_.GetSafeHwnd())
            window_.OnMessage(static_cast<int>(wParam), NOTIFY_CLICK, static_cast<WPARAM>(lParam), 0);
    } else if (message == kAutomationShot) {
        QWidget* widget = window_.GetWidget();
        if (widget &&
            widget->grab().save(QString::fromStdString(folder_ + "shot-" + std::to_string(wParam) + ".png")))
            lastShot_ = wParam;
    } else {
        return false;
    }
    WriteState();
    return true;
}

std::string Automation::StateText() {
    std::ostringstream out;
    if (!window_.GetSafeHwnd())
        return "window=none\n";
    FramePage& frame = window_.Pages().frame;
    out << "title=" << window_.GetControl(35)->GetTitle() << '\n';
    out << "state_text_id=" << frame.StateText() << '\n';
    out << "state_text=" << window_.GetControl(44)->GetTitle() << '\n';
    const MTabCtrl* tabs = frame.Tabs();
    if (frame.SettingsShown())
        out << "page=settings\n";
    else
        out << "page=" << tabs->GetItemTabId(tabs->GetCurSel()) << '\n';
    if (const auto* stages = dynamic_cast<const DPIControl*>(window_.GetControl(116)))
        out << "dpi_stage=" << stages->GetSelectItem() << '\n';
    out << "model_present=" << (window_.Connection().ModelPresent() ? 1 : 0) << '\n';
    const CDeviceList* list = frame.DeviceList();
    out << "picker_shown=" << (list->IsVisible() ? 1 : 0) << '\n';
    const int count = list->GetDeviceCount();
    out << "picker_count=" << count << '\n';
    for (int i = 0; i < count; ++i) {
        if (const auto e = list->GetDevice(i))
            out << "picker." << i << '=' << e->name << '|' << e->type << '|' << e->kind << '|' << e->state
                << '\n';
    }
    out << "mouse_firmware_state=" << window_.GetControl(246)->GetTitle() << '\n';
    out << "app_update_state=" << window_.GetControl(275)->GetTitle() << '\n';
    if (MWindow* box = FromHandle(FindWindow("", "MessageBox")))
        out << "message_box=" << (box->GetControl(32) ? box->GetControl(32)->GetTitle() : std::string()) << '\n';
    if (MWindow* flash = FromHandle(FindWindow("", "UpdateTipDlg")))
        out << "firmware_progress=" << (flash->GetControl(32) ? flash->GetControl(32)->GetTitle() : std::string())
            << '\n';
    out << "shot=" << lastShot_ << '\n';
    return out.str();
}

void Automation::WriteState() {
    const std::string text = StateText();
    if (text == written_)
        return;
    // A reader polling the file must never see half of it.
    if (WriteFileAtomic(folder_ + "state.txt", text))
        written_ = text;
}

} // namespace korvanel
