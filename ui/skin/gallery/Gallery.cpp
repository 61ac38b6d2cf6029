/*
 * Builds a page holding one sample of each control class listed in Specimens(), laid out in rows
 * under class-name labels, with a row of buttons that open secondary dialogs, and renders that
 * page and those dialogs to images. Specimens() supplies each class name, size and fill function.
 * InitUI creates each control by name through CreateControl, applies its fill and records the
 * names that were created, which ShownClasses returns. OnMessage handles clicks on the dialog
 * buttons and keeps two of the dialogs for the life of the process. RenderAll creates each window
 * in turn, grabs it through Grab and destroys it before making the next.
 */
#include "ui/skin/gallery/Gallery.h"

#include <QWidget>

#include <functional>

#include "platform/Paths.h"
#include "shell/Language.h"
#include "ui/dialogs/AboutDlg.h"
#include "ui/dialogs/DPIMsgDlg.h"
#include "ui/dialogs/MousePaletteDlg.h"
#include "ui/dialogs/SaveWaitDlg.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/dialogs/UpdateDialogs.h"

namespace korvanel::gallery {

using namespace DUI;

namespace {

// One sample on the page: the class name handed to CreateControl, the control's width and height
// in pixels, and a function that loads it with sample data once it exists.
struct Specimen {
    const char* cls;
    int width;
    int height;
    // Receives the control as a plain MControl; setters that need a concrete type are adapted
    // through As.
    std::function<void(MControl*)> fill;
};

// Adapts a setter written for one control type to the MControl signature the table stores. When
// the created control is not a T, dynamic_cast yields null and the setter is skipped, so that
// specimen stays empty.
template <class T>
std::function<void(MControl*)> As(std::function<void(T*)> f) {
    return [f](MControl* c) {
        if (auto* t = dynamic_cast<T*>(c))
            f(t);
    };
}

// Built afresh on each call. The order of the list is the order of the specimens on the page, left
// to right and row by row.
std::vector<Specimen> Specimens() {
    // Captured by value in the device list's fill, because that lambda runs in InitUI after this
    // function has returned and this local no longer exists.
    std::string pictures = Manager::GetSkinFolder() + "device/";
    return {
        {"MPicture", 260, 40, [](MControl* c) { c->SetSkin("logo.png", 1); }},
        {"MText", 220, 40,
         [](MControl* c) {
             c->SetTitle("Text 文本 1600");
             c->SetFont("", 18, true);
         }},
        {"MNotice", 140, 24,
         [](MControl* c) {
             c->SetTitle("Saving…");
             c->SetFont("", 13);
             c->SetVisible(true);
         }},
        {"MButton", 140, 36,
         [](MControl* c) {
             c->SetTitle("Apply");
             c->SetSkin("img_button.png", 4);
         }},
        {"MButton2", 120, 32,
         [](MControl* c) {
             c->SetTitle("Setting");
             c->SetSkin("img_button2.png", 4);
             c->SetCheck(true);
         }},
        {"MButton3", 80, 32,
         [](MControl* c) {
             c->SetTitle("Ctrl");
             c->SetSkin("img_button2.png", 4);
         }},
        {"CTextButton", 200, 30,
         [](MControl* c) {
             c->SetTitle("www.example.test");
             c->SetFont("", 16, false, true);
         }},
        {"CImageButton", 30, 30, [](MControl* c) { c->SetSkin("sysbtn_close.png", 4); }},
        {"CIconButton", 150, 30, As<CIconButton>([](CIconButton* b) {
             b->SetTitle("Profile 1");
             b->SetSkin("img_button.png", 4);
             b->SetIcon("icon\\icon_arrow_up.png");
         })},
        {"CHelpButton", 20, 20,
         [](MControl* c) {
             c->SetSkin("img_help.png", 4);
             c->SetTitle("Help text shown as the tool tip");
         }},
        {"CCheckButton", 200, 24,
         [](MControl* c) {
             c->SetTitle("Start with login");
             c->SetSkin("btn_checkbox.png", 8);
             c->SetCheck(true);
         }},
        {"CRadioButton", 200, 24,
         [](MControl* c) {
             c->SetTitle("1.0mm");
             c->SetSkin("btn_radiobox.png", 8);
             c->SetCheck(true);
         }},
        {"CColorButton", 26, 26, As<CColorButton>([](CColorButton* b) {
             b->SetColor(RGB(255, 120, 0));
             b->SetCheck(true);
         })},
        {"MComboBox", 160, 30, As<MComboBox>([](MComboBox* b) {
             b->SetSkin("img_combobox.png", 4);
             // Two items go in, and SetCurSel(1) is given the index of the last one.
             for (const char* s : {"English", "简体中文"})
                 b->AddItem(s);
             b->SetCurSel(1);
         })},
        {"MComboBox2", 160, 30, As<MComboBox2>([](MComboBox2* b) {
             b->SetSkin("img_combobox.png", 4);
             b->AddItem("Left click", 1);
             b->SetCurSel(0);
             b->SetCheck(true);
         })},
        {"MEdit", 160, 30, As<MEdit>([](MEdit* e) {
             e->SetSkin("img_edit.png", 4);
             e->SetHint("Press a key");
         })},
        {"NumberEdit", 80, 30, As<NumberEdit>([](NumberEdit* e) {
             e->SetSkin("img_edit.png", 4);
             e->SetNumber(8);
         })},
        {"MTabCtrl", 190, 180, As<MTabCtrl>([](MTabCtrl* t) {
             t->SetItemBkImage("img_tabitem_bkg.png");
             t->AddItem("Home", "icon\\tab_home.png");
             t->AddItem("Keys", "icon\\tab_key.png");
             t->AddItem("DPI", "icon\\tab_dpi.png");
             t->SelectItem(1);
         })},
        {"MTabLayout", 200, 60, [](MControl* c) { c->SetSkin("img_area_content.png", 1); }},
        {"BatteryCtrl", 95, 30, As<BatteryCtrl>([](BatteryCtrl* b) {
             b->SetImages("icon\\icon_battery_bkg.png", "icon\\icon_batteryvalue.png",
                          "icon\\icon_charge.png");
             b->SetBatteryInfo(72, false);
         })},
        {"CDeviceList", 540, 280, As<CDeviceList>([pictures](CDeviceList* d) {
             d->SetImages("area_device.png", "device_mode.png", "icon\\icon_battery_bkg.png",
                          "icon\\icon_batteryvalue.png", "icon\\icon_charge.png");
             d->SetVersionLabel("Firmware");
             d->AddDevice("K7 Wireless", 7, pictures + "k7w.png");
             d->AddDevice("K3", 3, pictures + "k3.png");
             d->SetDeviceState(7, 1, 1);
             d->SetDeviceBattery(7, true, 64);
             d->SetDeviceVersion(7, 0x105);
             d->SetSelectIndex(0);
         })},
        {"CDeviceState", 100, 27,
         [](MControl* c) {
             c->SetSkin("img_area.png", 1);
             c->SetTitle("Wireless");
         }},
        {"DPIControl", 520, 90, As<DPIControl>([](DPIControl* d) {
             const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0)};
             const int values[] = {400, 800, 1600, 3200};
             // i walks both arrays together, so item i pairs values[i] with colors[i]: 1600, for
             // example, goes with RGB(0, 0, 255). The bound of 4 matches the length of both
             // arrays.
             for (int i = 0; i < 4; ++i)
                 d->AddItem(values[i], colors[i]);
             d->SetSelectItem(2);
         })},
        {"DPISlider", 400, 40, As<DPISlider>([](DPISlider* s) {
             s->SetSkin("img_dpi_bar.png", 1);
             s->SetStepCount(160);
             s->SetProgress(16);
             s->SetDPIDesc("100", "16000");
         })},
        {"LightSlider", 240, 30, As<LightSlider>([](LightSlider* s) {
             s->SetThumbImage("img_slider_bar.png");
             s->SetStepCount(4);
             s->SetProgress(3);
         })},
        {"ReporteCtrl", 360, 36, As<ReporteCtrl>([](ReporteCtrl* r) {
             r->AddItem("125", 8, RGB(80, 200, 120));
             r->AddItem("250", 4, RGB(80, 200, 200));
             r->AddItem("500", 2, RGB(80, 150, 255));
             r->AddItem("1000", 1, RGB(200, 100, 255));
             r->SelectKey(1);
         })},
        {"MouseCtrl", 500, 280, As<MouseCtrl>([](MouseCtrl* m) {
             m->SetSkin("img_key_bkg.png", 1);
             m->AddItem("Left", 0, 0, {200, 80}, {120, 40}, false);
             m->AddItem("Right", 1, 1, {300, 80}, {380, 40}, false);
             m->AddItem("Forward", 3, 0, {190, 170}, {120, 170}, true);
             m->SetSelectItem(1);
         })},
        {"MouseKeyCtrl", 300, 140, As<MouseKeyCtrl>([](MouseKeyCtrl* k) {
             k->SetSkin("img_list_bkg.png", 4);
             k->AddItem("Left button", "Left click", 0);
             k->AddItem("Right button", "Right click", 1);
             k->AddItem("Forward", "Macro: build", 3);
             k->SetSelectItem(0);
         })},
        {"MacroList", 220, 110, As<MacroList>([](MacroList* l) {
             l->SetSkin("img_list_bkg.png", 4);
             l->SetEditImage("btn_more.png");
             l->AddItem("Combo 1", 1);
             l->AddItem("宏 2", 2);
             l->SetCurSel(0);
         })},
        {"CRecordList", 300, 130, As<CRecordList>([](CRecordList* r) {
             r->SetImages("icon\\icon_list.png", "img_list_bkg.png", "btn_more.png");
             r->AddItem("\xE2\x86\x93  A", 3, 4, 1);
             r->AddItem("50 ms", 1, 50, 2);
             r->AddItem("\xE2\x86\x91  A", 4, 4, 3);
             r->SetSelectItem(1);
         })},
        {"DListBox", 220, 110, As<DListBox>([](DListBox* l) {
             l->SetSkin("img_list_bkg.png", 4);
             for (int i = 1; i <= 4; ++i)
                 l->AddItem("Profile " + std::to_string(i), i);
             l->SetCurSel(0);
         })},
        {"MPalette", 170, 110, As<MPalette>([](MPalette* p) { p->SetColor(RGB(0, 180, 255)); })},
        {"CArea", 90, 50, As<CArea>([](CArea* a) { a->SetColor(RGB(0, 180, 255)); })},
        {"CRoundArea", 16, 16, As<CRoundArea>([](CRoundArea* a) { a->SetColor(0xFF40D080u); })},
        {"MProgress", 240, 20, As<MProgress>([](MProgress* p) {
             p->SetMax(16000);
             p->SetPos(3200);
         })},
        {"MProgress2", 240, 20, As<MProgress2>([](MProgress2* p) {
             // Advances the animation 40 steps by calling OnMTimer directly, without waiting for a
             // timer, so even an immediate grab shows it past its start.
             p->SetRun(true, -1);
             for (int i = 0; i < 40; ++i)
                 p->OnMTimer();
         })},
    };
}

} // namespace

void GalleryDlg::InitUI(const MRect& client) {
    // The title spans the client width less 20-pixel margins at both sides, and the close button
    // sits in the last 30 pixels before the right margin.
    auto* title = Create<MText>(1, {20, 8, client.right - 20, 40}, "Controls");
    title->SetFont("黑体", 20, true);
    auto* close = Create<CImageButton>(kClose, {client.right - 50, 10, client.right - 20, 40});
    close->SetSkin("sysbtn_close.png", 4);

    // Specimens flow left to right in rows, each under its class name.
    int x = 20, y = 50, rowHeight = 0, id = 10;
    // Worked example, if client.right were 1300: the row limit is 1280, and x runs 20, 304, 548,
    // 712, 876, 1020, 1154. At that point the 200-pixel text button would end at 1354, so it wraps
    // to x 20 and y 50 + 60 + 14 = 124.
    for (const auto& s : Specimens()) {
        // A column is at least 110 pixels wide, so a narrow specimen such as the 20-pixel help
        // button still leaves room for its class-name label. The control itself keeps its own
        // width.
        int w = std::max(s.width, 110);
        // A specimen that would cross the right margin starts a new row. The very first specimen
        // of a row is placed even when it is wider than the space available.
        if (x + w > client.right - 20) {
            x = 20;
            y += rowHeight + 14;
            rowHeight = 0;
        }
        // Every label uses id 2 and the title uses 1. The specimens take ids from 10 upward, which
        // keeps them apart from those ids and from the dialog buttons in the 900s.
        auto* label = Create<MText>(2, {x, y, x + w, y + 18}, s.cls);
        label->SetFont("", 12);
        label->SetTextColor(0xFF8A929Eu);
        // id is incremented even when creation fails, so each specimen's id follows from its
        // position in the table.
        MControl* c = CreateControl(s.cls, id++, MRect{x, y + 20, x + s.width, y + 20 + s.height}, "");
        // A class the library cannot create returns null. Its label still appears, but no fill
        // runs and its name is left out of m_classes, so ShownClasses lists only the classes that
        // were created.
        if (c) {
            s.fill(c);
            m_classes.push_back(s.cls);
        }
        x += w + 24;
        // The row height is the tallest specimen plus the 20 pixels its label takes. The next row
        // then begins 14 pixels below it.
        rowHeight = std::max(rowHeight, s.height + 20);
    }

    // The dialogs open from here in the interactive gallery.
    int bx = 300, by = 8;
    // Six buttons, 140 pixels wide and 155 apart, starting at x 300. The last one starts at 1075
    // and ends at 1215. The pair is copied into bid and text on each pass.
    for (auto [bid, text] :
         {std::pair{kOpenIndicator, "DPI indicator"}, std::pair{kOpenSaving, "Saving notice"},
          std::pair{kOpenMessage, "Message box"}, std::pair{kOpenConfirm, "Confirmation"},
          std::pair{kOpenAbout, "About"}, std::pair{kOpenPalette, "Colour picker"}}) {
        auto* b = Create<MButton>(bid, {bx, by, bx + 140, by + 32}, text);
        b->SetSkin("img_button.png", 4);
        bx += 155;
    }
    // Starts the animation timer at a 40-millisecond period; per MWindow, it calls OnMTimer on the
    // controls registered through AddMTimer.
    SetMTimer(40);
}

// Returns a copy, so callers never hold a reference into the dialog.
std::vector<std::string> GalleryDlg::ShownClasses() const {
    return m_classes;
}

LRESULT GalleryDlg::OnMessage(int id, int code, WPARAM, LPARAM) {
    // Only clicks are handled. Any other notification returns 0 before the switch is reached.
    if (code != NOTIFY_CLICK)
        return 0;
    // Function-local statics: each dialog is made on its first click and reused on every later
    // click for the rest of the process.
    static DPIMsgDlg* indicator = nullptr;
    static SaveWaitDlg* saving = nullptr;
    switch (id) {
    case kOpenIndicator:
        if (!indicator) {
            indicator = new DPIMsgDlg; // lives as long as the gallery tool
            indicator->Create(GetSafeHwnd(), "DPIMsgDlg", WS_POPUP, WS_EX_TOOLWINDOW, MRect{0, 0, 300, 130});
        }
        // The value is 400 plus 400 times a number from 0 to 19, so it ranges from 400 to 8000 in
        // steps of 400. A draw of 7, for example, gives 3200.
        indicator->Show(400 + 400 * (std::rand() % 20));
        break;
    case kOpenSaving:
        if (!saving)
            saving = new SaveWaitDlg;
        saving->Show(GetSafeHwnd());
        break;
    case kOpenMessage:
        ShowMessageBox(GetText(57), GetSafeHwnd(), GetText(576), CUIMessageBox::kModeOk);
        break;
    case kOpenConfirm:
        ShowMessageBox(GetText(571), GetSafeHwnd(), GetText(570), CUIMessageBox::kModeOkCancel);
        break;
    case kOpenAbout: {
        // A local object that is destroyed when this case's block ends.
        AboutDlg about(0x105);
        about.Run(GetSafeHwnd());
        break;
    }
    case kOpenPalette: {
        MousePaletteDlg palette(255);
        palette.Run(GetSafeHwnd());
        break;
    }
    case kClose:
        // Ends the gallery's modal run with result 1.
        DoOK();
        break;
    default:
        // Ids this switch does not know report 0. Every handled id breaks out to return 1.
        return 0;
    }
    return 1;
}

namespace {

// Shows the window before grabbing it, so its show handling has run before the image is taken.
QImage Grab(MWindow& w) {
    w.ShowWindow(SW_SHOW);
    QWidget* widget = w.GetWidget();
    // A window without a widget gives a null image. main counts that as a file it cannot write.
    return widget ? widget->grab().toImage() : QImage();
}

} // namespace

// Each window lives in its own block, so it is destroyed before the next one is made. Entries come
// out in the order they are grabbed.
std::vector<std::pair<std::string, QImage>> RenderAll() {
    std::vector<std::pair<std::string, QImage>> out;
    {
        GalleryDlg page;
        // The page is made at the gallery's full fixed size, with no owner window.
        page.Create(nullptr, "Gallery", WS_POPUP, 0, MRect{0, 0, GalleryDlg::kWidth, GalleryDlg::kHeight});
        out.emplace_back("controls", Grab(page));
    }
    {
        DPIMsgDlg indicator;
        indicator.Create(nullptr, "DPIMsgDlg", WS_POPUP, WS_EX_TOOLWINDOW, MRect{0, 0, 300, 130});
        // Show(3200) is called before the grab, so the picture shows that value.
        indicator.Show(3200);
        out.emplace_back("dpi_indicator", Grab(indicator));
    }
    {
        SaveWaitDlg saving;
        // Shown with no owner and, unlike the other windows here, not created first through
        // Create.
        saving.Show(nullptr);
        out.emplace_back("saving_notice", Grab(saving));
    }
    // One box per mode, each named after the mode's number. The two boxes are built and destroyed
    // one after the other.
    for (int mode : {CUIMessageBox::kModeOk, CUIMessageBox::kModeOkCancel}) {
        CUIMessageBox box(GetText(570), GetText(571), mode);
        // The background image and mode 1 with a value of 30 are set before Create, so they are in
        // place when the window is created. Per MWindow, mode 1 keeps 30 pixels of every corner
        // unstretched.
        box.LoadBKImage("bk_prompt.png");
        box.SetBackMode(1, 30);
        box.Create(nullptr, "MessageBox", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_LAYERED, MRect{0, 0, 430, 230});
        out.emplace_back("message_box_" + std::to_string(mode), Grab(box));
    }
    {
        AboutDlg about(0x105);
        about.Create(nullptr, "About Window", WS_POPUP, 0, MRect{0, 0, 500, 300});
        out.emplace_back("about", Grab(about));
    }
    {
        MousePaletteDlg palette(0x00FF8000);
        palette.Create(nullptr, "Palette", WS_POPUP, 0,
                       MRect{0, 0, MousePaletteDlg::kWidth, MousePaletteDlg::kHeight});
        out.emplace_back("palette", Grab(palette));
    }
    {
        // Both update dialogs share one block, so both are still alive when the second one is
        // grabbed.
        UpdateProcessDlg download;
        download.Create(nullptr, "UpdateProcessDlg", WS_POPUP, WS_EX_TOOLWINDOW,
                        MRect{0, 0, UpdateProcessDlg::kWidth, UpdateProcessDlg::kHeight});
        // The progress is set before the grab, so the picture shows 64.
        download.Progress(64);
        out.emplace_back("update_process", Grab(download));
        UpdateTipDlg flash;
        flash.Create(nullptr, "UpdateTipDlg", WS_POPUP, WS_EX_TOOLWINDOW,
                     MRect{0, 0, UpdateTipDlg::kWidth, UpdateTipDlg::kHeight});
        flash.Progress(37, GetText(592));
        out.emplace_back("update_tip", Grab(flash));
    }
    return out;
}

} // namespace korvanel::gallery
