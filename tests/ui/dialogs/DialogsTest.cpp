// The secondary dialogs: layout, timing of the two notices on a virtual
// clock, the message box results and the about box's version text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QTimer>

#include <thread>

#include "platform/Hid.h"
#include "shell/Language.h"
#include "tests/ui/UiTest.h"
#include "ui/dialogs/AboutDlg.h"
#include "ui/dialogs/DPIMsgDlg.h"
#include "ui/dialogs/SaveNotice.h"
#include "ui/dialogs/SaveWaitDlg.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/skin/gallery/Gallery.h"

using namespace DUI;
using namespace korvanel;

namespace {

// Each test gets a virtual clock, so timed hiding is checked by moving time by hand, plus a
// 1300x788 owner window for the dialogs.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        // The clock is installed before any dialog starts a timer; TearDown puts back the default
        // by passing nullptr.
        Manager::SetClock(&clock);
        ASSERT_TRUE(owner.Open(1300, 788));
    }
    void TearDown() override { Manager::SetClock(nullptr); }
    // Moves virtual time on and lets due timers fire.
    void Advance(std::uint32_t ms) {
        // Pumping first lets posted work settle before time moves. RunDueTimers then fires what
        // has come due, and the second pump handles whatever those timers posted.
        uitest::Pump();
        clock.Advance(ms);
        Manager::RunDueTimers();
        uitest::Pump();
    }
    ManualClock clock;
    uitest::RecordingDlg owner;
};

TEST_F(DialogsTest, TheDpiIndicatorStaysTwoSecondsAfterTheLastValue) {
    DPIMsgDlg dlg;
    ASSERT_TRUE(
        dlg.Create(owner.GetSafeHwnd(), "DPIMsgDlg", WS_POPUP, WS_EX_TOOLWINDOW, MRect{0, 0, 300, 130}));
    dlg.ShowWindow(SW_HIDE);
    EXPECT_TRUE(dlg.IsTopmost());

    dlg.Show(800);
    EXPECT_TRUE(dlg.IsWindowVisible());
    Advance(1000);
    // The worker reports the next change.
    std::thread([&] { dlg.Show(3200); }).join();
    // The second value restarts the two-second timeout. At this point only 1.5 s have passed since
    // it arrived, so the indicator is still up; 500 ms more reaches 2 s and it hides.
    Advance(1500); // 2.5 s after the first, 1.5 s after the second
    EXPECT_TRUE(dlg.IsWindowVisible());
    Advance(500);
    EXPECT_FALSE(dlg.IsWindowVisible());

    EXPECT_EQ(dlg.GetValue(), 3200);
    EXPECT_EQ(static_cast<MText*>(dlg.GetControl(31))->GetTitle(), "3200");
    EXPECT_EQ(static_cast<MProgress*>(dlg.GetControl(33))->GetPos(), 3200);
    // A 3200 value on a bar whose maximum is 16000 fills one fifth of it.
    EXPECT_EQ(static_cast<MProgress*>(dlg.GetControl(33))->GetMax(), 16000);
    MRect work = GetWorkArea();
    // The 300x130 window sits 2 px in from the work area's right and bottom edges, giving
    // right-302 and bottom-132.
    EXPECT_EQ(dlg.GetWindowRect(),
              (MRect{work.right - 302, work.bottom - 132, work.right - 2, work.bottom - 2}));
}

TEST_F(DialogsTest, TheDpiIndicatorsCloseButtonHidesIt) {
    DPIMsgDlg dlg;
    ASSERT_TRUE(
        dlg.Create(owner.GetSafeHwnd(), "DPIMsgDlg", WS_POPUP, WS_EX_TOOLWINDOW, MRect{0, 0, 300, 130}));
    dlg.Show(1600);
    MControl* close = dlg.GetControl(30);
    ASSERT_NE(close, nullptr);
    // The close button is a 30x30 square that ends 6 px short of the 300 px wide window's right
    // edge.
    EXPECT_EQ(close->GetRect(), (MRect{264, 10, 294, 40}));
    QTest::mouseClick(close->GetWidget(), Qt::LeftButton);
    EXPECT_FALSE(dlg.IsWindowVisible());
    // A click notification from control 32 is reported as handled (1), while a hover over the
    // close button is not (0).
    EXPECT_EQ(dlg.OnMessage(32, NOTIFY_CLICK, 0, 0), 1);
    EXPECT_EQ(dlg.OnMessage(30, NOTIFY_HOVER, 0, 0), 0);
}

TEST_F(DialogsTest, SavingThreeTimesShowsOneNoticeThatHidesTwoSecondsAfterTheLast) {
    SaveWaitDlg notice;
    // With false, the window is not even created.
    notice.Show(owner.GetSafeHwnd(), false); // the model does not want it
    EXPECT_FALSE(notice.IsCreated());

    notice.Show(owner.GetSafeHwnd());
    HWND first = notice.GetSafeHwnd();
    Advance(400);
    notice.Show(owner.GetSafeHwnd());
    Advance(400);
    notice.Show(owner.GetSafeHwnd());
    // All three Shows reuse the first window, and a lookup by title finds that same window.
    EXPECT_EQ(notice.GetSafeHwnd(), first);
    EXPECT_EQ(FindWindow("MWindow", "SaveWaitDlg"), first);
    auto* bar = static_cast<MProgress2*>(notice.GetControl(33));
    EXPECT_TRUE(bar->IsRunning());
    // The last Show came at 800 ms. The notice must still be up 1999 ms after it and gone at
    // exactly 2000 ms.
    Advance(1999);
    EXPECT_TRUE(notice.IsWindowVisible());
    Advance(1);
    EXPECT_FALSE(notice.IsWindowVisible());
    // The window stays for the next save.
    notice.Show(owner.GetSafeHwnd());
    EXPECT_TRUE(notice.IsWindowVisible());
    EXPECT_EQ(notice.GetSafeHwnd(), first);
    // Showing again reuses the kept window and shows language text 630.
    EXPECT_EQ(static_cast<MText*>(notice.GetControl(32))->GetTitle(), GetText(630));
}

TEST_F(DialogsTest, SavesInARowKeepOneStatusLineNoticeUpTwoSecondsAfterTheLast) {
    SaveNotice notice(owner);
    MNotice* c = notice.Control();
    ASSERT_NE(c, nullptr);
    notice.Place(owner.GetClientRect());
    EXPECT_FALSE(c->IsVisible());
    notice.Show();
    Advance(400);
    notice.Show();
    Advance(400);
    notice.Show();
    // One control on the window, no window of its own.
    EXPECT_EQ(c->GetWindow(), &owner);
    EXPECT_EQ(FindWindow("MWindow", "SaveWaitDlg"), nullptr);
    // The count rises to 3 while the one control stays on the owner window.
    EXPECT_EQ(c->GetShowCount(), 3);
    Advance(1999);
    EXPECT_TRUE(c->IsVisible());
    Advance(1);
    EXPECT_FALSE(c->IsVisible());
    // It sits on the status line, after the version text, clear of the page
    // and of the profile and reset buttons on the right, and its text fits.
    const MRect r = c->GetRect();
    const MRect client = owner.GetClientRect();
    // The notice must lie in the bottom 50 px band, start at or after x=225, and leave more than
    // 330 px free on the right.
    EXPECT_GE(r.top, client.bottom - 50);
    EXPECT_LE(r.bottom, client.bottom);
    EXPECT_GE(r.left, 225);
    EXPECT_LT(r.right, client.right - 330);
    EXPECT_EQ(c->GetTitle(), GetText(630));
    notice.Show();
    // Hide also drops the pending timeout, so after a full 2000 ms the notice does not reappear.
    notice.Hide();
    EXPECT_FALSE(c->IsVisible());
    Advance(2000);
    EXPECT_FALSE(c->IsVisible());
}

TEST_F(DialogsTest, TheSavingBarRunsOnTheAnimationTimer) {
    SaveWaitDlg notice;
    notice.Show(owner.GetSafeHwnd());
    auto* bar = static_cast<MProgress2*>(notice.GetControl(33));
    int before = bar->GetRunOffset();
    // Two 16 ms steps, about two animation frames, must move the running bar's offset.
    Advance(16);
    Advance(16);
    EXPECT_NE(bar->GetRunOffset(), before);
}

// Runs a message box and acts on it from inside its modal run.
int RunBox(HWND owner, int mode, const std::function<void(MWindow&)>& act) {
    // A zero-delay timer runs once the modal loop inside ShowMessageBox handles events, so `act`
    // sees the open box. If no box is found, `act` is not run.
    QTimer::singleShot(0, [act] {
        HWND h = FindWindow("MWindow", "MessageBox");
        if (MWindow* w = FromHandle(h))
            act(*w);
    });
    // Blocks until the box closes and returns its result.
    return ShowMessageBox("message", owner, "title", mode);
}

void ClickControl(MWindow& w, int id) {
    MControl* c = w.GetControl(id);
    ASSERT_NE(c, nullptr) << id;
    QTest::mouseClick(c->GetWidget(), Qt::LeftButton);
}

TEST_F(DialogsTest, MessageBoxResultsForEachModeAndButton) {
    struct Case {
        const char* name;
        int mode;
        std::function<void(MWindow&)> act;
        int result;
    };
    // Result 1 means accepted and 2 means cancelled. With two buttons, a close from outside or
    // Escape cancels. In OK-only mode, Escape acknowledges with 1. Mode 1 has no buttons, and
    // closing it gives 2.
    const Case cases[] = {
        {"mode 0, OK", CUIMessageBox::kModeOk, [](MWindow& w) { ClickControl(w, 33); }, 1},
        {"mode 4, OK", CUIMessageBox::kModeOkCancel, [](MWindow& w) { ClickControl(w, 33); }, 1},
        {"mode 4, Cancel", CUIMessageBox::kModeOkCancel, [](MWindow& w) { ClickControl(w, 34); }, 2},
        {"closed from outside", CUIMessageBox::kModeOkCancel,
         [](MWindow& w) { PostMessage(w.GetSafeHwnd(), WM_CLOSE, 2, 0); }, 2},
        {"a mode without buttons, closed", 1,
         [](MWindow& w) { PostMessage(w.GetSafeHwnd(), WM_CLOSE, 0, 0); }, 2},
        {"mode 4, Enter", CUIMessageBox::kModeOkCancel,
         [](MWindow& w) { QTest::keyClick(w.GetWidget(), Qt::Key_Return); }, 1},
        {"mode 4, keypad Enter", CUIMessageBox::kModeOkCancel,
         [](MWindow& w) { QTest::keyClick(w.GetWidget(), Qt::Key_Enter); }, 1},
        {"mode 4, Escape", CUIMessageBox::kModeOkCancel,
         [](MWindow& w) { QTest::keyClick(w.GetWidget(), Qt::Key_Escape); }, 2},
        {"mode 0, Escape acknowledges", CUIMessageBox::kModeOk,
         [](MWindow& w) { QTest::keyClick(w.GetWidget(), Qt::Key_Escape); }, 1},
        {"mode 4, another key does nothing, then Escape", CUIMessageBox::kModeOkCancel,
         [](MWindow& w) {
             QTest::keyClick(w.GetWidget(), Qt::Key_A);
             EXPECT_TRUE(w.IsModalRunning());
             QTest::keyClick(w.GetWidget(), Qt::Key_Escape);
         },
         2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunBox(owner.GetSafeHwnd(), c.mode, c.act), c.result) << c.name;
    // After every case has run, no window titled MessageBox may remain.
    EXPECT_EQ(FindWindow("MWindow", "MessageBox"), nullptr);
}

TEST_F(DialogsTest, MessageBoxButtonsSitSymmetricallyAboutTheCentre) {
    struct Layout {
        bool topmost = false;
        std::vector<MRect> buttons;
        std::vector<std::string> texts;
    };
    auto layoutOf = [&](int mode) {
        Layout out;
        RunBox(owner.GetSafeHwnd(), mode, [&](MWindow& w) {
            out.topmost = w.IsTopmost();
            for (int id : {33, 34})
                if (MControl* b = w.GetControl(id)) {
                    out.buttons.push_back(b->GetRect());
                    out.texts.push_back(b->GetTitle());
                }
            // DoCancel ends the modal run once the layout has been recorded.
            w.DoCancel();
        });
        return out;
    };
    Layout one = layoutOf(CUIMessageBox::kModeOk);
    EXPECT_TRUE(one.topmost);
    ASSERT_EQ(one.buttons.size(), 1u);
    // The single button spans 60..370, so its centre is x=215.
    EXPECT_EQ(one.buttons[0], (MRect{60, 180, 370, 216}));
    EXPECT_EQ(one.texts[0], GetText(20));

    Layout two = layoutOf(CUIMessageBox::kModeOkCancel);
    ASSERT_EQ(two.buttons.size(), 2u);
    EXPECT_EQ(two.buttons[0], (MRect{95, 180, 195, 216}));
    EXPECT_EQ(two.buttons[1], (MRect{235, 180, 335, 216}));
    // The two 100 px buttons keep a 20 px gap on each side of x=215: one ends at 195 and the other
    // starts at 235.
    EXPECT_EQ(215 - two.buttons[0].right, two.buttons[1].left - 215);
    EXPECT_EQ(two.texts, (std::vector<std::string>{GetText(23), GetText(25)}));

    // Mode 2 shows no buttons at all.
    EXPECT_TRUE(layoutOf(2).buttons.empty());
}

TEST_F(DialogsTest, AboutBoxShowsTheFirmwareVersionTwiceAndClosesWithOK) {
    // These pairs pin the version format, including a four-digit value and zero.
    const std::pair<int, const char*> versions[] = {{0x105, "Firmware: v1.05"},
                                                    {0x1234, "Firmware: v1.34"},
                                                    {0x5, "Firmware: v0.05"},
                                                    {0, "Firmware: v0.00"}};
    for (auto [release, text] : versions)
        EXPECT_EQ(AboutDlg::FirmwareText("Firmware", release), text) << release;

    AboutDlg about(0x105);
    // The checks run inside the modal run, after the controls exist; clicking control 30 ends the
    // run with 1.
    QTimer::singleShot(0, [&] {
        auto* a = static_cast<MText*>(about.GetControl(34));
        auto* b = static_cast<MText*>(about.GetControl(33));
        EXPECT_EQ(a->GetTitle(), AboutDlg::FirmwareText(GetText(16), 0x105));
        EXPECT_EQ(a->GetTitle(), b->GetTitle());
        EXPECT_EQ(a->GetRect(), (MRect{150, 150, 350, 185}));
        EXPECT_EQ(about.GetPaintManager().GetBackColor(0), 0x1A1A1Au);
        ClickControl(about, 30);
    });
    EXPECT_EQ(about.Run(owner.GetSafeHwnd()), 1);
}

TEST_F(DialogsTest, GalleryRendersEveryControlClassAndEveryDialogToPng) {
    QDir out(KORVANEL_GALLERY_OUT);
    ASSERT_TRUE(out.mkpath("."));
    // Each rendered picture is saved as a PNG to the gallery folder, under its own name.
    auto pictures = gallery::RenderAll();
    std::vector<std::string> names;
    for (const auto& [name, image] : pictures) {
        names.push_back(name);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_TRUE(image.save(out.filePath(QString::fromStdString(name) + ".png"))) << name;
    }
    // The names must come in exactly this order.
    EXPECT_EQ(names, (std::vector<std::string>{"controls", "dpi_indicator", "saving_notice", "message_box_0",
                                               "message_box_4", "about", "palette", "update_process",
                                               "update_tip"}));
    gallery::GalleryDlg page;
    ASSERT_TRUE(page.Create(nullptr, "Gallery", WS_POPUP, 0,
                            MRect{0, 0, gallery::GalleryDlg::kWidth, gallery::GalleryDlg::kHeight}));
    // The gallery page must show one entry for each registered control class.
    EXPECT_EQ(page.ShownClasses().size(), ControlClassNames().size());
}

} // namespace
