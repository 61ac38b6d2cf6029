#include "ui/main/Automation.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPixmap>
#include <QWidget>

#include <fstream>
#include <sstream>

#include "link/DeviceConnection.h"
#include "platform/Files.h"
#include "ui/dialogs/FileChoice.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/SingleInstance.h"
#include "ui/main/TrayIcon.h"
#include "ui/main/pages/MainPages.h"
#include "ui/skin/Controls.h"

namespace korvanel {

using namespace DUI;

namespace {

constexpr int kStatePeriodMs = 100;

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The newest dialog that is shown and has control `id`, else the main window:
// a modal dialog takes the input as it takes the user's.
MWindow* TargetOf(DeviceMainDlg& main, int id) {
    const std::vector<HWND> windows = TopLevelWindows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
        MWindow* w = FromHandle(*it);
        if (!w || w == &main || !w->IsWindowVisible())
            continue;
        if (w->GetControl(id))
            return w;
    }
    return main.GetSafeHwnd() ? &main : nullptr;
}

// The stages' values in order, as "400,800,1600".
std::string StageValues(const DPIControl& stages) {
    std::string text;
    for (const DPIStage& stage : stages.GetItems())
        text += (text.empty() ? "" : ",") + std::to_string(stage.value);
    return text;
}

// A click flips a check box or selects a radio or colour button as the
// user's click does;
// of several controls sharing the id, `index` names which.
// A button's own part of a click (a toggle flips, a radio or colour button
// takes the group's mark), as under the mouse. Of several buttons with the
// same id, `index` picks one; the first stands in for an index past them.
void ApplyButtonClick(MWindow& window, int id, int index) {
    MButton* first = nullptr;
    int n = 0;
    for (MControl* c : window.GetControls()) {
        auto* button = c->GetID() == id ? dynamic_cast<MButton*>(c) : nullptr;
        if (!button)
            continue;
        if (!first)
            first = button;
        if (n++ == index) {
            button->ApplyClick();
            return;
        }
    }
    if (first)
        first->ApplyClick();
}

void ListControls(std::ostringstream& out, const MWindow& window, const std::string& prefix) {
    for (const MControl* c : window.GetControls()) {
        std::string value;
        if (const auto* slider = dynamic_cast<const MSliderBase*>(c))
            value = std::to_string(slider->GetProgress());
        else if (const auto* list = dynamic_cast<const MListBase*>(c))
            value = std::to_string(list->GetCurSel());
        else if (const auto* stages = dynamic_cast<const DPIControl*>(c))
            value = StageValues(*stages);
        else if (const auto* colour = dynamic_cast<const CColorButton*>(c))
            value = std::to_string(colour->GetColor());
        else if (const auto* palette = dynamic_cast<const MPalette*>(c))
            value = std::to_string(palette->GetColor());
        else if (const auto* area = dynamic_cast<const CArea*>(c))
            value = area->GetColor() ? std::to_string(*area->GetColor()) : std::string();
        out << prefix << c->GetID() << '=' << (c->IsVisible() ? 1 : 0) << '|' << (c->IsEnabled() ? 1 : 0)
            << '|' << (c->GetCheck() ? 1 : 0) << '|' << value << '|' << c->GetTitle() << '\n';
    }
}

} // namespace

Automation::Automation(DeviceMainDlg& window, std::string folder)
    : window_(window), folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
    // Most changes come from the worker: the state is looked at often rather
    // than hooked into every place that changes it.
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { WriteState(); });
    timer_.start(kStatePeriodMs);
    // File dialogs are answered by the driver: DIR/file.txt names the file.
    SetFileChooser([folder = folder_](const FileChoiceRequest&) -> std::optional<std::string> {
        std::string path = ReadWhole(folder + "file.txt");
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        if (path.empty())
            return std::nullopt;
        return path;
    });
}

Automation::~Automation() {
    SetFileChooser({});
}

bool Automation::Accepts(const InstanceRequest& request) {
    return request.kind == InstanceRequest::Kind::Post && request.message >= kAutomationClick &&
           request.message <= kAutomationTrayMenu;
}

bool Automation::Handle(std::uint32_t message, std::intptr_t wParam, std::intptr_t lParam) {
    const int id = static_cast<int>(wParam);
    switch (message) {
    case kAutomationClick:
        if (MWindow* target = TargetOf(window_, id)) {
            // A click on a combo box picks its item PARAM, as the pop-up does.
            if (auto* combo = dynamic_cast<MComboBox*>(target->GetControl(id)))
                combo->SetCurSel(static_cast<int>(lParam));
            ApplyButtonClick(*target, id, static_cast<int>(lParam));
            target->NotifyControl(id, NOTIFY_CLICK, static_cast<WPARAM>(lParam), 0);
        }
        break;
    case kAutomationShot:
        if (QWidget* widget = window_.GetWidget();
            widget &&
            widget->grab().save(QString::fromStdString(folder_ + "shot-" + std::to_string(wParam) + ".png")))
            lastShot_ = wParam;
        break;
    case kAutomationType:
        if (MWindow* target = TargetOf(window_, id); target && target->GetControl(id)) {
            target->NotifyControl(id, NOTIFY_SETFOCUS, 0, 0);
            // The stage control's edit is the selected stage's, not its title.
            if (auto* stages = dynamic_cast<DPIControl*>(target->GetControl(id)))
                stages->SetEditText(ReadWhole(folder_ + "input.txt"));
            else
                target->GetControl(id)->SetTitle(ReadWhole(folder_ + "input.txt"));
            target->NotifyControl(id, NOTIFY_KILLFOCUS, 0, 0);
        }
        break;
    case kAutomationNotify:
        if (MWindow* target = TargetOf(window_, id))
            target->NotifyControl(id, static_cast<int>(lParam & 0xFF), static_cast<WPARAM>(lParam >> 8), 0);
        break;
    case kAutomationKey: {
        QWidget* to = QApplication::focusWidget();
        // A modal dialog takes the keys, as it does on the desktop, even
        // where the platform never activates it.
        if (QWidget* modal = QApplication::activeModalWidget(); modal && (!to || to->window() != modal))
            to = modal->focusWidget() ? modal->focusWidget() : modal;
        if (!to)
            to = QApplication::activeWindow();
        if (!to)
            to = window_.GetWidget();
        if (to) {
            // The capture reads the key symbol, as it does from the desktop.
            // Printable Latin-1 symbols carry their key and text, as the
            // desktop's events do, so they have a name in every layout.
            const auto keysym = static_cast<quint32>(wParam);
            const bool printable = keysym >= 0x20 && keysym <= 0x7e;
            const QString text = printable ? QString(QChar(keysym)) : QString();
            const int key = printable ? QChar(keysym).toUpper().unicode() : static_cast<int>(Qt::Key_unknown);
            QKeyEvent event(lParam ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier, 0, keysym, 0,
                            text);
            QApplication::sendEvent(to, &event);
        }
        break;
    }
    case kAutomationSlide:
        if (MWindow* target = TargetOf(window_, id)) {
            if (auto* slider = dynamic_cast<MSliderBase*>(target->GetControl(id))) {
                slider->SetProgress(static_cast<int>(lParam));
                target->NotifyControl(id, NOTIFY_CHANGING, static_cast<WPARAM>(slider->GetProgress()), 0);
                target->NotifyControl(id, NOTIFY_CLICK, static_cast<WPARAM>(slider->GetProgress()), 0);
            }
        }
        break;
    case kAutomationMenu: {
        // The newest open pop-up menu takes the command as from a click.
        const std::vector<HWND> windows = TopLevelWindows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it)
            if (auto* menu = dynamic_cast<MenuWnd*>(FromHandle(*it))) {
                menu->Choose(static_cast<UINT>(wParam));
                break;
            }
        break;
    }
    case kAutomationTrayMenu:
        // The menu is filled as it is when the desktop opens it; the item is
        // chosen even where the desktop shows no status area.
        if (TrayIcon* tray = window_.Tray(); tray && tray->Menu()) {
            tray->FillMenu();
            const QList<QAction*> items = tray->Menu()->actions();
            if (wParam >= 0 && wParam < items.size())
                items[static_cast<int>(wParam)]->trigger();
        }
        break;
    default:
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
    // Which display server the run is on (offscreen, xcb, wayland).
    out << "platform=" << QGuiApplication::platformName().toStdString() << '\n';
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
    // The key page's buttons with the functions they show, and the one current.
    if (const MouseKeyCtrl* keys = window_.Pages().keys.KeyList()) {
        const auto rows = keys->GetItems();
        for (std::size_t i = 0; i < rows.size(); ++i)
            out << "key." << i << '=' << rows[i].key << '|' << rows[i].name << '|' << rows[i].desc << '\n';
        out << "key_selected=" << keys->GetSelectItem() << '\n';
    }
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
        out << "message_box=" << (box->GetControl(32) ? box->GetControl(32)->GetTitle() : std::string())
            << '\n';
    if (MWindow* flash = FromHandle(FindWindow("", "UpdateTipDlg")))
        out << "firmware_progress="
            << (flash->GetControl(32) ? flash->GetControl(32)->GetTitle() : std::string()) << '\n';
    out << "shot=" << lastShot_ << '\n';
    ListControls(out, window_, "ctl.");
    for (HWND handle : TopLevelWindows()) {
        const MWindow* w = FromHandle(handle);
        if (w && w != &window_ && w->IsWindowVisible())
            ListControls(out, *w, "dlg." + w->GetWindowClassName() + ".");
    }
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
