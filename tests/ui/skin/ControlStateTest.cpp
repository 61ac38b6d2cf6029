// Control state: what the program puts in comes back unchanged, from the
// GUI thread and from a worker, and the widget follows the state.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QWidget>

#include <thread>

#include "tests/ui/UiTest.h"

using namespace DUI;
using uitest::RecordingDlg;

namespace {

// The 35 class names that CreateControl accepts by string; the loops below repeat each check for
// every one of them.
const std::vector<std::string> kClasses = {
    "MPicture",     "MText",       "MButton",      "MButton2",     "MButton3",     "CTextButton",
    "CImageButton", "CIconButton", "CHelpButton",  "CCheckButton", "CRadioButton", "CColorButton",
    "MComboBox",    "MComboBox2",  "MEdit",        "NumberEdit",   "MTabCtrl",     "MTabLayout",
    "BatteryCtrl",  "CDeviceList", "CDeviceState", "DPIControl",   "DPISlider",    "LightSlider",
    "ReporteCtrl",  "MouseCtrl",   "MouseKeyCtrl", "MacroList",    "CRecordList",  "DListBox",
    "MPalette",     "CArea",       "CRoundArea",   "MProgress",    "MProgress2"};

// Each test gets a fresh RecordingDlg, opened at 800 by 600; uitest::App() runs before it opens,
// and the 800 width is what the right-to-left test mirrors against.
class ControlStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        ASSERT_TRUE(dlg.Open(800, 600));
    }
    RecordingDlg dlg;
};

// Runs `fn` on a second thread and waits for it.
void OnWorker(const std::function<void()>& fn) {
    // The worker is joined before returning, so every setter has run before the caller reads
    // anything back on the test thread.
    std::thread(fn).join();
}

TEST_F(ControlStateTest, EveryClassIsCreatedByNameAndUnknownNamesGiveNothing) {
    for (const auto& name : kClasses) {
        // Every class is created with the same id, 300, so GetID checks the id passed in rather
        // than one the dialog picks.
        MControl* c = dlg.CreateControl(name, 300, MRect{10, 10, 110, 40}, "x", 1, 1);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_EQ(c->GetClassName(), name);
        EXPECT_EQ(c->GetID(), 300);
        EXPECT_NE(c->GetWidget(), nullptr) << name;
    }
    // An unknown class name yields nullptr, and nothing is registered under its id either.
    EXPECT_EQ(dlg.CreateControl("NoSuchControl", 301, MRect{}, "", 1, 1), nullptr);
    EXPECT_EQ(dlg.GetControl(301), nullptr);
}

TEST_F(ControlStateTest, CommonStateSetOnAWorkerIsReadBackAtOnceAndReachesTheWidget) {
    for (const auto& name : kClasses) {
        MControl* c = dlg.CreateControl(name, 40, MRect{0, 0, 10, 10}, "", 1, 1);
        ASSERT_NE(c, nullptr);
        OnWorker([c] {
            // MRect takes left, top, right and bottom: {20, 30, 220, 70} becomes the QRect(20, 30,
            // 200, 40) checked on the widget below, since the width is 220 - 20 and the height is
            // 70 - 30.
            c->SetRect(20, 30, 220, 70);
            c->SetTitle("Ünïcode 标题");
            c->SetToolTip("tip");
            c->SetEnabled(false);
            c->SetFont("黑体", 18, true, true);
            c->SetTextAlign(DT_CENTER | DT_VCENTER);
            c->SetTextColor(0xFF3E556Du);
            c->SetSkin("img_button.png", 4);
        });
        // Getters answer without a trip through the GUI thread.
        EXPECT_EQ(c->GetRect(), (MRect{20, 30, 220, 70})) << name;
        EXPECT_EQ(c->GetTitle(), "Ünïcode 标题") << name;
        EXPECT_EQ(c->GetToolTip(), "tip") << name;
        EXPECT_FALSE(c->IsEnabled()) << name;
        EXPECT_EQ(c->GetFont(), (MFont{"黑体", 18, true, true})) << name;
        EXPECT_EQ(c->GetTextAlign(), DT_CENTER | DT_VCENTER) << name;
        EXPECT_EQ(c->GetTextColor(), 0xFF3E556Du) << name;
        EXPECT_EQ(c->GetSkin(), "img_button.png") << name;
        EXPECT_EQ(c->GetSkinStates(), 4) << name;
        QWidget* w = c->GetWidget();
        // The widget is only updated later, so the test polls for it with WaitFor, while the
        // getters above were checked at once.
        ASSERT_TRUE(uitest::WaitFor([&] { return w->geometry() == QRect(20, 30, 200, 40); })) << name;
        EXPECT_FALSE(w->isEnabled()) << name;
        EXPECT_EQ(w->toolTip(), "tip") << name;
        // Visibility follows the same path: the flag reads false right away, and the widget hides
        // later.
        OnWorker([c] { c->SetVisible(false); });
        EXPECT_FALSE(c->IsVisible());
        ASSERT_TRUE(uitest::WaitFor([&] { return !w->isVisible(); })) << name;
    }
}

TEST_F(ControlStateTest, AMissingImageHasSizeZeroAndDrawsWithoutFailing) {
    for (const auto& name : kClasses) {
        MControl* c = dlg.CreateControl(name, 41, MRect{0, 0, 120, 40}, "text", 1, 1);
        // The image name points at a file that does not exist; the control must still report a
        // size and paint.
        c->SetSkin("no_such_image.png", 4);
        EXPECT_EQ(c->GetImageSize(), (MSize{0, 0})) << name;
        // grab() makes the widget paint. The 120-pixel width comes from the rectangle 0..120 given
        // at creation, even though there is no image.
        QImage shot = c->GetWidget()->grab().toImage();
        EXPECT_EQ(shot.width(), 120) << name;
    }
    // An empty name gives the same zero size as a missing file.
    EXPECT_EQ(ImageCache::SizeOf(""), (MSize{0, 0}));
}

TEST_F(ControlStateTest, ContainersShowAndHideTheirChildren) {
    auto* page = dlg.Create<MTabLayout>(49, {0, 0, 400, 300});
    // Creating through the page makes the page the parent, which GetParent confirms.
    auto* child = page->Create<MButton>(60, {10, 10, 100, 40}, "in page");
    EXPECT_EQ(child->GetParent(), page);
    EXPECT_TRUE(child->IsShown());
    page->SetVisible(false);
    EXPECT_TRUE(child->IsVisible()); // its own flag is untouched
    // IsShown takes the parent into account, while IsVisible reports only the control's own flag.
    EXPECT_FALSE(child->IsShown());
    EXPECT_FALSE(child->GetWidget()->isVisible());
    page->SetVisible(true);
    EXPECT_TRUE(child->GetWidget()->isVisible());
}

TEST_F(ControlStateTest, ListControlsKeepItemsDataAndSelection) {
    auto* box = dlg.Create<MComboBox>(145, {0, 0, 100, 30});
    // Each value d becomes the text "d/6 min": 6 gives "1 min" and 180 gives "30 min". Value 60 is
    // at index 4, so selecting it by data gives cursel 4.
    const int data[] = {6, 12, 30, 36, 60, 90, 120, 180};
    OnWorker([&] {
        for (int d : data)
            box->AddItem(std::to_string(d / 6) + " min", d);
        EXPECT_TRUE(box->SelectItemData(60));
    });
    EXPECT_EQ(box->GetCount(), 8);
    EXPECT_EQ(box->GetCurSel(), 4);
    EXPECT_EQ(box->GetItemData(7), 180);
    EXPECT_EQ(box->GetItemText(0), "1 min");
    // A value no item carries keeps the selection.
    EXPECT_FALSE(box->SelectItemData(7));
    EXPECT_EQ(box->GetCurSel(), 4);
    // Index 99 is out of range: it clears the selection to -1, and reading data there gives 0.
    box->SetCurSel(99);
    EXPECT_EQ(box->GetCurSel(), -1);
    EXPECT_EQ(box->GetItemData(99), 0);
    // The QComboBox gets its items later than the control's own list, so its count is polled.
    ASSERT_TRUE(uitest::WaitFor([&] { return box->GetComboBox()->count() == 8; }));

    auto* rate = dlg.Create<ReporteCtrl>(125, {0, 0, 400, 40});
    // The second argument is the key. The item keyed 1 is also at index 1, and its colour is
    // RGB(4, 5, 6).
    rate->AddItem("125", 8, RGB(1, 2, 3));
    rate->AddItem("1000", 1, RGB(4, 5, 6));
    EXPECT_EQ(rate->GetSelectKey(), -1);
    EXPECT_TRUE(rate->SelectKey(1));
    EXPECT_EQ(rate->GetSelectKey(), 1);
    EXPECT_EQ(rate->GetItemColor(1), RGB(4, 5, 6));
    // Clearing the items also clears the selected key back to -1.
    rate->DeleteAllItems();
    EXPECT_EQ(rate->GetCount(), 0);
    EXPECT_EQ(rate->GetSelectKey(), -1);
}

TEST_F(ControlStateTest, DataControlsGiveBackExactlyWhatWasPutIn) {
    auto* dpi = dlg.Create<DPIControl>(116, {0, 0, 600, 100});
    auto* keys = dlg.Create<MouseKeyCtrl>(68, {0, 0, 300, 400});
    auto* mouse = dlg.Create<MouseCtrl>(108, {0, 0, 500, 280});
    auto* rows = dlg.Create<CRecordList>(166, {0, 0, 400, 300});
    auto* devices = dlg.Create<CDeviceList>(57, {0, 0, 800, 300});
    auto* battery = dlg.Create<BatteryCtrl>(43, {0, 0, 95, 30});
    auto* slider = dlg.Create<DPISlider>(117, {0, 0, 400, 40});

    OnWorker([&] {
        dpi->AddItem(800, RGB(255, 0, 0));
        dpi->AddItem(1600, RGB(0, 255, 0));
        dpi->AddItem(3200, RGB(0, 0, 255));
        dpi->SetSelectItem(1);
        // This replaces stage 2's 3200 with 6400, and the next line recolours stage 0. Both
        // changes show up in GetItems below, and the other fields stay as added.
        dpi->SetDPIValue(2, 6400);
        dpi->SetItemColor(0, RGB(9, 8, 7));
        keys->AddItem("Left", "Left click", 0);
        keys->AddItem("Forward", "Macro: m1", 4);
        keys->SetItemDesc(1, "Disabled");
        mouse->AddItem("Left", 0, 0, {105, 95}, {20, 60}, false);
        mouse->AddItem("Side", 4, 1, {53, 176}, {300, 200}, true);
        mouse->SetSelectItem(1);
        rows->AddItem("↓  A", 3, 4, 1000);
        rows->AddItem("10 ms", 1, 10, 1010);
        rows->AddItem("↑  A", 4, 4, 1020);
        devices->AddDevice("K7 Wireless", 7, "/x/k7w.png");
        devices->AddDevice("K3", 3, "/x/k3.png");
        devices->SetDeviceState(7, 1, 1);
        devices->SetDeviceBattery(7, true, 64);
        devices->SetDeviceVersion(7, 0x105);
        devices->SetSelectIndex(0);
        battery->SetBatteryInfo(77, true);
        slider->SetStepCount(232);
        slider->SetMode(2);
        slider->SetProgress(215);
        slider->SetDPIDesc("50", "24000");
    });

    EXPECT_EQ(dpi->GetItems(), (std::vector<DPIControl::Item>{
                                   {800, RGB(9, 8, 7)}, {1600, RGB(0, 255, 0)}, {6400, RGB(0, 0, 255)}}));
    EXPECT_EQ(dpi->GetSelectItem(), 1);
    // Without an index, GetDPIValue returns the selected stage's value (stage 1, so 1600). Index 5
    // is past the three stages and gives 0. The edit text shows the selected value.
    EXPECT_EQ(dpi->GetDPIValue(), 1600);
    EXPECT_EQ(dpi->GetDPIValue(2), 6400);
    EXPECT_EQ(dpi->GetDPIValue(5), 0);
    EXPECT_EQ(dpi->GetEditText(), "1600");

    EXPECT_EQ(keys->GetItem(1), (MouseKeyCtrl::Item{"Forward", "Disabled", 4}));
    // FindKey matches the third field, 4, and finds row 1. GetItem(2) is empty because only rows 0
    // and 1 exist.
    EXPECT_EQ(keys->FindKey(4), 1);
    EXPECT_FALSE(keys->GetItem(2).has_value());

    EXPECT_EQ(mouse->GetItemCount(), 2);
    EXPECT_EQ(mouse->GetItem(1), (MouseCtrl::Item{"Side", 4, 1, {53, 176}, {300, 200}, true}));
    EXPECT_EQ(mouse->GetSelectItem(), 1);

    EXPECT_EQ(rows->GetItemCount(), 3);
    EXPECT_EQ(rows->GetEventCount(), 2); // the delay is not an event
    EXPECT_EQ(rows->GetItem(1), (CRecordList::Row{"10 ms", 1, 10, 1010}));
    // The row added with 4, 4 and 1020 is found at index 2.
    EXPECT_EQ(rows->FindItem(1020, 4), 2);

    auto entry = devices->GetDevice(0);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->name, "K7 Wireless");
    EXPECT_EQ(entry->picture, "/x/k7w.png");
    EXPECT_EQ(entry->kind, 1);
    EXPECT_EQ(entry->state, 1);
    EXPECT_EQ(entry->battery, 64);
    EXPECT_TRUE(entry->charging);
    EXPECT_EQ(entry->version, 0x105);
    // Devices are addressed by id, not by index: the device at index 0 reports id 7, and an
    // unknown id (99) makes SetDeviceState return false.
    EXPECT_EQ(devices->GetSelectDevice(), 7);
    EXPECT_FALSE(devices->SetDeviceState(99, 1, 1));
    devices->SetAllDisconnected();
    EXPECT_EQ(devices->GetDevice(0)->state, 0);
    devices->SetSelectIndex(-1);
    // With no selection, GetSelectDevice returns 0.
    EXPECT_EQ(devices->GetSelectDevice(), 0);

    EXPECT_EQ(battery->GetBatteryLevel(), 77);
    EXPECT_TRUE(battery->IsCharging());
    EXPECT_EQ(slider->GetProgress(), 215);
    EXPECT_EQ(slider->GetMode(), 2);
    EXPECT_EQ(slider->GetDPIDesc(), std::make_pair(std::string("50"), std::string("24000")));
    // SetProgress(999) is above the step count of 232 and is clamped down to it.
    slider->SetProgress(999);
    EXPECT_EQ(slider->GetProgress(), 232); // clamped to the step count
}

TEST_F(ControlStateTest, RecordRowsMoveAndSwapWithTheSelectionFollowing) {
    auto* rows = dlg.Create<CRecordList>(166, {0, 0, 400, 300});
    for (int i = 0; i < 5; ++i)
        rows->AddItem("r" + std::to_string(i), 3, i, std::uint32_t(i));
    auto texts = [&] {
        std::string s;
        for (const auto& r : rows->GetItems())
            s += r.text.substr(1);
        return s;
    };
    rows->SetSelectItem(1);
    // Row 1 is taken out and put back at index 4: 0,1,2,3,4 becomes 0,2,3,4,1. The selection
    // follows the moved row to index 4.
    EXPECT_TRUE(rows->MoveItem(1, 4));
    EXPECT_EQ(texts(), "02341");
    EXPECT_EQ(rows->GetSelectItem(), 4);
    // Swapping indexes 4 and 0 gives "12340". The selected row, "1", is now at 0.
    EXPECT_TRUE(rows->SwapItems(4, 0));
    EXPECT_EQ(texts(), "12340");
    EXPECT_EQ(rows->GetSelectItem(), 0);
    // Inserting at 0 pushes every row down by one, so the selection goes from 0 to 1.
    EXPECT_EQ(rows->InsertItem(0, {"rX", 1, 5, 9}), 0);
    EXPECT_EQ(rows->GetSelectItem(), 1);
    // After the insert there are six rows, 0 to 5, so target 6 is out of range and the move fails.
    EXPECT_FALSE(rows->MoveItem(0, 6));
    // Deleting the selected row (index 1, "r1") clears the selection to -1.
    EXPECT_TRUE(rows->DeleteItem(1));
    EXPECT_EQ(rows->GetSelectItem(), -1);
    EXPECT_EQ(texts(), "X2340");
}

TEST_F(ControlStateTest, EditsKeepTheirLimitAndShowWhatTheProgramSets) {
    auto* edit = dlg.Create<MEdit>(93, {0, 0, 200, 30});
    // The limit of 5 applies to a title set by the program too. Setting "1234567" keeps "12345",
    // both in the state and in the QLineEdit.
    edit->SetMaxLength(5);
    edit->SetHint("press a key");
    OnWorker([&] { edit->SetTitle("1234567"); });
    EXPECT_EQ(edit->GetTitle(), "12345");
    ASSERT_TRUE(uitest::WaitFor([&] { return edit->GetLineEdit()->text() == "12345"; }));
    EXPECT_EQ(edit->GetLineEdit()->placeholderText(), "press a key");
    EXPECT_EQ(edit->GetLineEdit()->maxLength(), 5);

    auto* number = dlg.Create<NumberEdit>(139, {0, 0, 80, 30});
    number->SetNumber(12);
    EXPECT_EQ(number->GetNumber(), 12);
    // A title with no digits reads back as the number 0.
    number->SetTitle("abc");
    EXPECT_EQ(number->GetNumber(), 0);
}

} // namespace

namespace {

TEST(ManagerTest, FontNamesResolveToInstalledFacesAndChineseFacesToTheCjkFont) {
    // For each name the expected family prefix is listed; an empty name picks the working font.
    uitest::App();
    const std::pair<std::string, const char*> cases[] = {
        {"", "Open Sans"}, // the working font
        {"Open Sans Semibold", "Open Sans"},
        {"黑体", "WenQuanYi Micro Hei"},
    };
    for (const auto& [name, family] : cases) {
        QFontInfo info(Manager::MakeFont(name, 16, false, false));
        // fontconfig may name the semibold cut as a family of its own.
        EXPECT_TRUE(info.family().startsWith(family)) << name << ": " << info.family().toStdString();
        // The face must also keep the requested 16-pixel size.
        EXPECT_EQ(info.pixelSize(), 16) << name;
    }
    // Chinese text in the Latin face still finds its glyphs.
    QFontMetrics fm(Manager::MakeFont("", 16, false, false));
    // The Latin face must have 'A'. The two Chinese characters must measure wider than 16 pixels,
    // so their glyphs come from some font.
    EXPECT_TRUE(fm.inFontUcs4(U'A'));
    EXPECT_GT(fm.horizontalAdvance(QString::fromUtf8("配置")), 16);
}

TEST(ManagerTest, TheApplicationIconLoadsFromTheThemeAndAMissingFileGivesNothing) {
    uitest::App();
    // The skin folder is taken from the theme name checked here.
    EXPECT_EQ(Manager::GetTheme(), "default/");
    HICON icon = MRender::LoadIconFromFile(Manager::GetSkinFolder() + "Korvanel.ico");
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->availableSizes().isEmpty());
    // For a missing file the loader returns nullptr instead of an empty icon.
    EXPECT_EQ(MRender::LoadIconFromFile(Manager::GetSkinFolder() + "missing.ico"), nullptr);
    RecordingDlg dlg;
    // This dialog is local to the test, since ManagerTest has no fixture.
    ASSERT_TRUE(dlg.Open(100, 100, false));
    dlg.SetIcon(icon);
    EXPECT_FALSE(dlg.GetWidget()->windowIcon().isNull());
}

} // namespace

namespace {

// The skin drawing of the controls, reached the way a control paints.
struct SkinPainter : DUI::MControl {
    // The image is filled black first, so any light pixel that ArrowRows finds came from DrawSkin.
    // DrawSkin is reached through the MControl base.
    static QImage Draw(const std::string& image, int states, QSize size) {
        QImage out(size, QImage::Format_ARGB32);
        out.fill(Qt::black);
        QPainter p(&out);
        DrawSkin(p, QRect(QPoint(0, 0), size), image, states, 0);
        return out;
    }
};

// Rows of the arrow column (right 28 pixels, inside the frame) that hold a
// light pixel.
int ArrowRows(const QImage& box) {
    // This scans 20 columns, from width-24 to width-5, and skips 3 rows at the top and bottom for
    // the frame. Each row with a grey above 140 counts once, thanks to the break.
    int rows = 0;
    for (int y = 3; y < box.height() - 3; ++y) {
        for (int x = box.width() - 24; x < box.width() - 4; ++x) {
            if (qGray(box.pixel(x, y)) > 140) {
                ++rows;
                break;
            }
        }
    }
    return rows;
}

} // namespace

TEST(SkinDrawing, AComboBoxTallerThanItsImageKeepsItsArrowShape) {
    const QImage native = SkinPainter::Draw("img_combobox.png", 4, QSize(140, 30));
    // The arrow height at the box's natural 140 by 30 size is the baseline for both tests.
    const int arrow = ArrowRows(native);
    ASSERT_GT(arrow, 0) << "no arrow found in the image";
    // A maximised window draws the box about twice as tall: the arrow stays
    // as it is instead of growing into a tall V.
    EXPECT_EQ(ArrowRows(SkinPainter::Draw("img_combobox.png", 4, QSize(190, 60))), arrow);
}

TEST(SkinDrawing, AComboBoxLowerThanItsImageDrawsItsWholeArrowSmaller) {
    const int arrow = ArrowRows(SkinPainter::Draw("img_combobox.png", 4, QSize(140, 30)));
    ASSERT_GT(arrow, 0);
    // The smallest window draws the box 23 pixels high: the arrow scales
    // evenly instead of losing its middle, which left its two ends, "- -".
    const QImage low = SkinPainter::Draw("img_combobox.png", 4, QSize(200, 23));
    // The arrow may shrink in step with the height, at most by one extra row. For example, 8 rows
    // at 30 high allow 8 * 23 / 30 - 1 = 5 rows at 23 high.
    EXPECT_GE(ArrowRows(low), arrow * 23 / 30 - 1);
    // Its point is its lowest light row, in the middle of the arrow column.
    int lowest = -1;
    // The last match wins, so lowest holds the bottom-most row with a light pixel.
    for (int y = 3; y < low.height() - 3; ++y)
        for (int x = low.width() - 24; x < low.width() - 4; ++x)
            if (qGray(low.pixel(x, y)) > 140)
                lowest = y;
    ASSERT_GE(lowest, 0);
    int left = low.width(), right = 0;
    for (int x = low.width() - 24; x < low.width() - 4; ++x)
        if (qGray(low.pixel(x, lowest)) > 140) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    // At that row the light pixels may span at most 4 pixels, and their middle must lie within 2.5
    // of width-14, the centre of the scanned columns (186 for a width of 200).
    EXPECT_LE(right - left, 4) << "the lowest row is not a point";
    EXPECT_NEAR((left + right) / 2.0, low.width() - 14, 2.5);
}

TEST_F(ControlStateTest, ATitleTooLongForItsPlaceShrinksWrapsOrIsCutWithTheWholeTextAsItsTip) {
    // Rendering the widget makes it paint, and the fit and tip are read after that.
    auto draw = [](MControl* c) {
        QImage image(c->GetWidget()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        c->GetWidget()->render(&image);
    };
    auto* button = dlg.Create<MButton>(40, {10, 10, 130, 40});
    button->SetFont("", 14);
    auto* label = dlg.Create<MText>(41, {10, 50, 130, 110});
    label->SetFont("", 14);
    const QFontMetrics m(Manager::MakeFont("", 14, false, false));
    // A word a little wider than the button's text room (112 pixels).
    std::string word = "M";
    while (m.horizontalAdvance(QString::fromStdString(word)) <= 112)
        word += "i";
    struct Case {
        MControl* control;
        std::string title;
        MControl::TextFit fit;
    };
    const Case cases[] = {
        {button, "Save", MControl::TextFit::Whole},
        {button, word, MControl::TextFit::Smaller},
        {label, "Restore the factory settings", MControl::TextFit::Wrapped},
        {button, "Restore the factory settings of the mouse", MControl::TextFit::Elided},
    };
    for (const auto& c : cases) {
        c.control->SetTitle(c.title);
        draw(c.control);
        // Only the label is expected to wrap. A title that is too long for the button is expected
        // to end up elided.
        EXPECT_EQ(c.control->GetTextFit(), c.fit) << c.title;
        // Only a cut title brings its whole text as the tip.
        EXPECT_EQ(c.control->GetWidget()->toolTip().toStdString(),
                  c.fit == MControl::TextFit::Elided ? c.title : std::string())
            << c.title;
    }
    // A tip of the control's own stays.
    button->SetToolTip("own tip");
    // Once the control has a tip of its own, painting an elided title no longer replaces it.
    draw(button);
    EXPECT_EQ(button->GetWidget()->toolTip().toStdString(), "own tip");
}

TEST_F(ControlStateTest, RightToLeftMirrorsWhereControlsStand) {
    auto* c = dlg.Create<MButton>(40, {10, 20, 110, 50}, "x");
    EXPECT_EQ(c->GetWidget()->geometry(), QRect(10, 20, 100, 30));
    Manager::SetRightToLeft(true);
    uitest::Pump();
    // Mirroring measures x from the dialog's right edge: 800 - 110 = 690, and the width of 100
    // stays the same. GetRect keeps the left-to-right coordinates.
    EXPECT_EQ(c->GetWidget()->geometry(), QRect(800 - 110, 20, 100, 30));
    EXPECT_EQ(c->GetRect(), (MRect{10, 20, 110, 50}));
    Manager::SetRightToLeft(false);
    // Turning right-to-left off again restores the original geometry after the events are pumped.
    uitest::Pump();
    EXPECT_EQ(c->GetWidget()->geometry(), QRect(10, 20, 100, 30));
}
