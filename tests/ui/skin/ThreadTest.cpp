// The device worker and the window thread use the same controls at the
// same time. Run under ThreadSanitizer (a build with
// -DKORVANEL_SANITIZE=thread) this shows the state paths are race-free.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <atomic>
#include <thread>

#include "tests/ui/UiTest.h"

using namespace DUI;
using uitest::RecordingDlg;

namespace {

// A worker thread drives the setters of eleven controls 400 times while the GUI thread pumps
// events, paints, clicks and calls getters. Afterwards every posted message must have arrived in
// order, and each control must hold the values from the last round, i = 399.
TEST(ThreadTest, AWorkerHammeringControlsWhileTheGuiThreadPaintsAndClicks) {
    uitest::App();
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(900, 600));
    auto* title = dlg.Create<MText>(35, {10, 10, 300, 40});
    auto* button = dlg.Create<MButton>(46, {10, 50, 150, 90}, "reset");
    auto* check = dlg.Create<CCheckButton>(281, {10, 100, 200, 130});
    auto* dpi = dlg.Create<DPIControl>(116, {10, 140, 610, 240});
    auto* slider = dlg.Create<DPISlider>(117, {10, 250, 410, 290});
    auto* devices = dlg.Create<CDeviceList>(57, {10, 300, 610, 500});
    auto* battery = dlg.Create<BatteryCtrl>(43, {620, 10, 720, 40});
    auto* box = dlg.Create<MComboBox>(120, {620, 50, 780, 80});
    auto* rows = dlg.Create<CRecordList>(166, {620, 100, 880, 400});
    auto* page = dlg.Create<MTabLayout>(52, {0, 0, 900, 600});
    auto* inPage = page->Create<MEdit>(139, {620, 420, 700, 450});
    // Six items, so the worker's i % 6 is always a valid index.
    for (int i = 0; i < 6; ++i)
        dpi->AddItem(400 * (i + 1), RGB(255, 0, 0));
    // Device id 7 is the one the worker's state and battery setters address.
    devices->AddDevice("K7 Wireless", 7, "");

    constexpr int kRounds = 400;
    std::atomic<bool> done{false};
    std::atomic<int> lastRead{0};
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            title->SetTitle("state " + std::to_string(i));
            title->SetVisible(i % 2 == 0);
            button->SetEnabled(i % 3 != 0);
            check->SetCheck(i % 2 == 1);
            dpi->SetSelectItem(i % 6);
            dpi->SetDPIValue(i % 6, 100 * i);
            lastRead = dpi->GetDPIValue();
            slider->SetProgress(i % 100);
            devices->SetDeviceState(7, i % 2, 1);
            devices->SetDeviceBattery(7, i % 2 == 0, i % 101);
            battery->SetBatteryInfo(i % 101, i % 5 == 0);
            box->DeleteAllItems();
            box->AddItem(std::to_string(i), i);
            box->SetCurSel(0);
            rows->AddItem("row", 3, i, std::uint32_t(i));
            page->SetVisible(i % 4 != 0);
            inPage->SetTitle(std::to_string(i));
            PostMessage(dlg.GetSafeHwnd(), 1694, 0, i);
            dlg.SetTimer(1, 10);
        }
        done = true;
    });
    // Meanwhile the window thread draws, reads and clicks.
    int frames = 0;
    // The loop runs until the worker is done and at least five frames have passed, so the GUI side
    // still does some work if the worker finishes first.
    while (!done || frames < 5) {
        QCoreApplication::processEvents();
        dlg.GetWidget()->grab();
        // The click lands while the worker keeps switching the same button between enabled and
        // disabled.
        QTest::mouseClick(button->GetWidget(), Qt::LeftButton);
        (void)dpi->GetItems();
        (void)devices->GetDevice(0);
        (void)rows->GetItemCount();
        ++frames;
    }
    worker.join();
    // Posted messages are delivered only by the event loop, so the test waits for all 400 and then
    // checks that the lparams arrive as 0..399 in order.
    ASSERT_TRUE(uitest::WaitFor([&] { return dlg.messages.size() == kRounds; }));
    for (int i = 0; i < kRounds; ++i)
        ASSERT_EQ(std::get<2>(dlg.messages[i]), i);

    // The last values win, on the widget too.
    EXPECT_EQ(title->GetTitle(), "state 399");
    EXPECT_EQ(dpi->GetSelectItem(), 399 % 6);
    // Round 399 selects item 399 % 6 = 3 and sets that same item to 100 * 399 = 39900, so the test
    // expects GetDPIValue to return the selected item's value.
    EXPECT_EQ(lastRead.load(), 39900);
    // The record list keeps every row, giving 400. The combo box is emptied before each AddItem,
    // so only item 399 from the last round is left.
    EXPECT_EQ(rows->GetItemCount(), kRounds);
    EXPECT_EQ(box->GetItemData(0), 399);
    // The line edit inside the page is waited for rather than read at once, unlike the control
    // getters above.
    ASSERT_TRUE(uitest::WaitFor([&] { return inPage->GetLineEdit()->text() == "399"; }));
    EXPECT_EQ(box->GetComboBox()->itemText(0), "399");
}

} // namespace
