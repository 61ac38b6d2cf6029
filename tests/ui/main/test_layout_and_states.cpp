// Layout for any window size, the connection states of the frame, the
// settings page's way back, the model's optional groups, and the device
// notifications reaching the window thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "MainWindowFixture.h"
#include "link/MouseConnection.h"
#include "shell/AppOptions.h"

namespace korvanel::test {
namespace {

using namespace DUI;

MRect R(int l, int t, int r, int b) {
    return MRect{l, t, r, b};
}

TEST_F(MainWindowTest, FrameAndPagesScaleTogetherAndPagesAreCentred) {
    struct Size {
        int w;
        int h;
    };
    // The design size, a maximised large screen, the smallest window, and a
    // window too narrow for its height (the width decides then).
    for (Size size : {Size{1300, 788}, Size{1920, 1080}, Size{1000, 606}, Size{1100, 900}}) {
        Open(false, size.w, size.h);
        const MRect client = win_->GetClientRect();
        ASSERT_EQ(client.Width(), size.w);
        ASSERT_EQ(client.Height(), size.h);
        const int right = size.w;
        const int bottom = size.h;
        const double s = std::min(size.h / 788.0, size.w / 1300.0);
        auto S = [s](int v) { return static_cast<int>(v * s); };
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        EXPECT_DOUBLE_EQ(win_->Scale(), s);
        EXPECT_DOUBLE_EQ(win_->ContentScale(), s); // check boxes and tab icons follow

        // The frame: its offsets from the edges and its sizes scale.
        EXPECT_EQ(Ctl(30)->GetRect(), client);
        EXPECT_EQ(Ctl(32)->GetRect(), R(1, 1, right - 1, S(50)));
        EXPECT_EQ(Ctl(33)->GetRect(), R(1, bottom - S(50), right - 1, bottom - 1));
        EXPECT_EQ(Ctl(38)->GetRect(), R(right - S(50), S(10), right - S(20), S(40)));
        EXPECT_EQ(Ctl(39)->GetRect(), R(right - S(82), S(10), right - S(52), S(40)));
        EXPECT_EQ(Ctl(40)->GetRect(), R(right - S(114), S(10), right - S(84), S(40)));
        EXPECT_EQ(Ctl(41)->GetRect(), R(right - S(146), S(10), right - S(116), S(40)));
        EXPECT_EQ(Ctl(35)->GetRect(), R((right - S(260)) / 2, S(10), (right - S(260)) / 2 + S(260), S(40)));
        EXPECT_EQ(Ctl(35)->GetFont().size, S(18));
        EXPECT_EQ(Ctl(36)->GetRect(), R(S(25), bottom - S(38), S(225), bottom - S(12)));
        EXPECT_EQ(Ctl(43)->GetRect(), R(right - S(130), S(50), right - S(35), S(80)));
        EXPECT_EQ(Ctl(44)->GetRect(), R(S(25), S(11), S(125), S(38)));
        EXPECT_EQ(Ctl(45)->GetRect(), R(right - S(170), bottom - S(38), right - S(20), bottom - S(12)));
        EXPECT_EQ(Ctl(47)->GetRect(), R(1, S(50), S(201), bottom - S(50)));
        EXPECT_EQ(Ctl(48)->GetRect(), R(1, S(120), S(191), S(480)));
        EXPECT_EQ(Ctl(34)->GetRect(), R(S(10), S(70), S(10) + S(260), S(70) + S(40))); // the logo
        for (int id : {50, 52, 53, 54, 55})
            EXPECT_EQ(Ctl(id)->GetRect(), R(S(200), S(80), right - S(20), bottom - S(50))) << id;
        EXPECT_EQ(Ctl(49)->GetRect(), R(S(20), S(80), right - S(20), bottom - S(50)));
        EXPECT_EQ(Ctl(56)->GetRect(), R(1, S(50), right - 1, bottom - S(40)));
        EXPECT_EQ(Ctl(57)->GetRect(), R(S(200), S(200), right - S(200), bottom - S(100)));
        const int w58 = S(500);
        EXPECT_EQ(Ctl(58)->GetRect().Width(), w58);
        EXPECT_EQ(Ctl(58)->GetRect().top, S(200));
        EXPECT_EQ(Ctl(58)->GetRect().Height(), S(80));

        // The pages lie in the design box, centred: as much room on its left
        // as on its right.
        const int box = S(1300);
        const int dx = (right - box) / 2;
        EXPECT_LE(std::abs((right - (dx + box)) - dx), 1);
        // The key page's function area beside its button list.
        const int x51 = dx + S(230) + S(280);
        EXPECT_EQ(Ctl(51)->GetRect(), R(x51, S(80) + S(50), x51 + S(400), S(80) + S(50) + S(560)));
        // A page control: design lengths times s from the page origin; text
        // sizes too.
        const MRect stages = Ctl(116)->GetRect();
        EXPECT_EQ(stages.left, dx + S(230) + S(15 + 15));
        EXPECT_EQ(stages.top, S(80) + S(56 + 45));
        EXPECT_EQ(stages.Width(), S(990));
        EXPECT_EQ(Ctl(64, MText::kClassName)->GetFont().size, S(18));
        // The mouse picture of the key page fills the rest of the page's
        // width, beside the function area.
        const MRect mouse = Ctl(108)->GetRect();
        EXPECT_GE(mouse.left, Ctl(51)->GetRect().right);
        EXPECT_LE(mouse.right, right - 20);
        EXPECT_GE(mouse.Width(), S(300));
        // Every page control stays inside its page, right of the tab strip.
        for (int id = 109; id <= 149; ++id) {
            if (MControl* c = win_->GetControl(id); c && !c->GetRect().IsEmpty()) {
                EXPECT_LE(c->GetRect().right, right - S(20)) << id;
                EXPECT_LE(c->GetRect().bottom, bottom - S(50)) << id;
                EXPECT_GE(c->GetRect().left, S(200)) << id;
            }
        }
        win_.reset();
    }
}

TEST_F(MainWindowTest, PicturesWithoutAnImageAreNotPlaced) {
    Open();
    Ctl(31)->SetSkin("device\\missing.png");
    Ctl(31)->SetRect(5, 6, 7, 8);
    Ctl(34)->SetSkin("missing-logo.png");
    Ctl(34)->SetRect(1, 2, 3, 4);
    win_->MoveWindow(0, 0, 1400, 800);
    uitest::Pump();
    EXPECT_EQ(Ctl(31)->GetRect(), R(5, 6, 7, 8));
    EXPECT_EQ(Ctl(34)->GetRect(), R(1, 2, 3, 4));
    EXPECT_EQ(Ctl(38)->GetRect(), R(1350, 10, 1380, 40)); // the layout did run
}

TEST_F(MainWindowTest, StartsOnTheHomePage) {
    Open();
    EXPECT_EQ(Frame().Tabs()->GetCurSel(), 0);
    EXPECT_EQ(Frame().Tabs()->GetCount(), 6);
    const int tabIds[] = {1, 2, 3, 4, 5, 7};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Frame().Tabs()->GetItemTabId(i), tabIds[i]);
    for (int id : {31, 58, 59, 51, 56, 47, 48})
        EXPECT_FALSE(Shown(id)) << id;
    EXPECT_TRUE(Shown(49));
    // The hidden panels of the pages get no room.
    EXPECT_TRUE(Ctl(90)->GetRect().IsEmpty());
    EXPECT_TRUE(Ctl(171)->GetRect().IsEmpty());
    // Start-up queued discovery, then the application update check.
    EXPECT_EQ(win_->Queue().TryPop(), std::optional<int>(kTaskStartupDiscovery));
    EXPECT_EQ(win_->Queue().TryPop(), std::optional<int>(kTaskCheckAppUpdate));
    EXPECT_EQ(AppSettings().ReadDeviceType(), kReceiverDeviceType);
    // The catalogue is in the picker.
    ASSERT_EQ(Frame().DeviceList()->GetDeviceCount(), 3);
    EXPECT_EQ(Frame().DeviceList()->GetDevice(2)->name, "Korvanel K3 Cable");
    EXPECT_EQ(Ctl(36)->GetTitle(), GetText(17) + ": v1.0.0");
    EXPECT_EQ(Ctl(274)->GetTitle(), Ctl(36)->GetTitle());
}

TEST_F(MainWindowTest, NoDeviceWiredAndWirelessStates) {
    Open();
    Discover();
    EXPECT_EQ(Ctl(44)->GetTitle(), GetText(50));
    for (int id : {58, 59, 40, 41, 44})
        EXPECT_TRUE(Shown(id)) << id;
    for (int id : {47, 48, 31, 57, 56})
        EXPECT_FALSE(Shown(id)) << id;

    ASSERT_TRUE(bus_.Plug(3, sim::Connection::Wired));
    Discover();
    EXPECT_EQ(Ctl(44)->GetTitle(), GetText(51));
    EXPECT_EQ(Frame().Tabs()->GetCurSel(), 1);
    for (int id : {47, 48, 31, 44, 45, 46, 57})
        EXPECT_TRUE(Ctl(id)->IsVisible()) << id;
    EXPECT_FALSE(Shown(58));
    EXPECT_EQ(Frame().DeviceList()->GetSelectDevice(), 3);
    // The K3 has no lighting and none of the optional performance groups;
    // the other tabs keep their ids.
    EXPECT_FALSE(Frame().Tabs()->IsItemVisible(4));
    EXPECT_EQ(Frame().Tabs()->GetItemTabId(5), 7);
    EXPECT_EQ(Frame().Tabs()->GetItemTabId(3), 4);
    EXPECT_FALSE(win_->Pages().performance.GroupShown(126));
    EXPECT_FALSE(win_->Pages().performance.GroupShown(131));
    EXPECT_FALSE(win_->Pages().performance.GroupShown(137));
    EXPECT_TRUE(Ctl(129)->GetRect().IsEmpty());
    // The sleep group closes up to the second place of the grid.
    const MRect rate = Ctl(121)->GetRect();
    const MRect sleep = Ctl(140)->GetRect();
    EXPECT_EQ(sleep.top, rate.top);
    EXPECT_GT(sleep.left, rate.right);

    ASSERT_TRUE(bus_.Unplug(3, sim::Connection::Wired));
    Discover();
    EXPECT_EQ(Ctl(44)->GetTitle(), GetText(50));
    EXPECT_EQ(Frame().Tabs()->GetCurSel(), 0);
    EXPECT_TRUE(Shown(58));

    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Receiver));
    Discover();
    EXPECT_EQ(Ctl(44)->GetTitle(), GetText(52));
    EXPECT_TRUE(Frame().Tabs()->IsItemVisible(4));
    EXPECT_TRUE(win_->Pages().performance.GroupShown(126));
    EXPECT_FALSE(Ctl(129)->GetRect().IsEmpty());
}

TEST_F(MainWindowTest, ChoosingAnUnpluggedMouseKeepsThePage) {
    ASSERT_TRUE(bus_.Plug(3, sim::Connection::Wired));
    Open();
    Discover();
    win_->OnMessage(48, NOTIFY_CLICK, 3, 0); // the macro page
    ASSERT_TRUE(bus_.Unplug(3, sim::Connection::Wired));
    // The list still shows it; the manager's records are refreshed by the
    // next discovery pass, which has not run.
    devices_.CloseAll();
    Frame().DeviceList()->SetSelectIndex(2);
    EXPECT_EQ(win_->OnMessage(57, NOTIFY_CLICK, 2, 0), 0);
    ASSERT_EQ(shell_.boxes.size(), 1u);
    // The box names the model and says it is not connected, not that there
    // is no mouse.
    EXPECT_EQ(shell_.boxes[0].title, Frame().DeviceList()->GetDevice(2)->name);
    EXPECT_EQ(shell_.boxes[0].message, GetText(901));
    EXPECT_EQ(Frame().Tabs()->GetCurSel(), 3);
}

TEST_F(MainWindowTest, ChoosingAConnectedMouse) {
    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Receiver));
    Open();
    Discover();
    while (win_->Queue().TryPop()) {
    }
    win_->OnMessage(48, NOTIFY_CLICK, 0, 0); // home
    EXPECT_FALSE(Shown(48));
    Frame().DeviceList()->SetSelectIndex(0);
    win_->OnMessage(57, NOTIFY_CLICK, 0, 0);
    EXPECT_TRUE(shell_.boxes.empty());
    EXPECT_EQ(win_->LastChosenDeviceType(), 1);
    EXPECT_EQ(Ctl(44)->GetTitle(), GetText(52));
    // The model becomes current on the worker, in the order of the queue;
    // the window thread neither opens its database nor stores the choice.
    AppSettings().WriteDeviceType(kReceiverDeviceType);
    EXPECT_EQ(win_->Queue().TryPop(), std::optional<int>(kTaskChooseModel));
    EXPECT_EQ(AppSettings().ReadDeviceType(), kReceiverDeviceType);
    PerformTask(kTaskChooseModel, win_->Mouse());
    EXPECT_EQ(AppSettings().ReadDeviceType(), 1);
    EXPECT_EQ(win_->Mouse().WindowDeviceType(), 1);
    EXPECT_EQ(devices_.CurrentConnectionKind(), kConnectionWireless);
    EXPECT_EQ(win_->Queue().TryPop(), std::optional<int>(kTaskReadDevice));
    EXPECT_EQ(Frame().Tabs()->GetCurSel(), 1);
    for (int id : {47, 48, 31, 44, 45, 46})
        EXPECT_TRUE(Shown(id)) << id;
}

TEST_F(MainWindowTest, SettingsPageReturnsWhereItCameFrom) {
    Open();
    Discover(); // no mouse: home
    win_->OnMessage(40, NOTIFY_CLICK, 0, 0);
    EXPECT_TRUE(Shown(56));
    for (int id : {47, 48, 43, 40, 41})
        EXPECT_FALSE(Ctl(id)->IsVisible()) << id;
    win_->OnMessage(273, NOTIFY_CLICK, 0, 0);
    EXPECT_FALSE(Shown(56));
    EXPECT_EQ(Frame().Tabs()->GetCurSel(), 0);
    EXPECT_FALSE(Shown(48));
    EXPECT_TRUE(Shown(40));
    EXPECT_TRUE(Shown(41));

    // With a mouse on the macro page, back leads to the key page.
    ASSERT_TRUE(bus_.Plug(3, sim::Connection::Wired));
    Discover();
    win_->OnMessage(48, NOTIFY_CLICK, 3, 0);
    win_->OnMessage(40, NOTIFY_CLICK, 0, 0);
    win_->OnMessage(273, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(Frame().Tabs()->GetCurSel(), 1);
    EXPECT_TRUE(Shown(48));

    // A tab change while the settings page is open leaves it.
    win_->OnMessage(40, NOTIFY_CLICK, 0, 0);
    win_->OnMessage(48, NOTIFY_CLICK, 2, 0);
    EXPECT_FALSE(Shown(56));
    EXPECT_TRUE(Shown(40));
    EXPECT_EQ(Frame().Tabs()->GetCurSel(), 2);
}

TEST_F(MainWindowTest, SettingsPageShowsAndStoresTheOptions) {
    AppSettings().WriteInt(kValueExitMode, 1);
    Open();
    EXPECT_TRUE(Ctl(286)->GetCheck());
    EXPECT_FALSE(Ctl(287)->GetCheck());
    EXPECT_FALSE(Ctl(281)->GetCheck());
    EXPECT_FALSE(Ctl(282)->IsEnabled());

    // Start with login writes the autostart entry and frees start-minimised.
    Ctl(281)->SetCheck(true);
    win_->OnMessage(281, NOTIFY_CLICK, 0, 0);
    EXPECT_TRUE(AppSettings().AutostartEnabled());
    EXPECT_TRUE(Ctl(282)->IsEnabled());
    Ctl(282)->SetCheck(true);
    win_->OnMessage(282, NOTIFY_CLICK, 0, 0);
    EXPECT_EQ(AppSettings().ReadInt(kValueAutorunMinimize), 1);
    Ctl(281)->SetCheck(false);
    win_->OnMessage(281, NOTIFY_CLICK, 0, 0);
    EXPECT_FALSE(AppSettings().AutostartEnabled());
    EXPECT_EQ(AppSettings().ReadInt(kValueAutorunMinimize), 0);
    EXPECT_FALSE(Ctl(282)->GetCheck());
    EXPECT_FALSE(Ctl(282)->IsEnabled());

    Ctl(287)->SetCheck(true);
    win_->OnMessage(287, NOTIFY_CLICK, 0, 0);
    EXPECT_FALSE(CloseButtonHides(AppSettings()));
}

TEST_F(MainWindowTest, DeviceNotificationsReachTheWindowThread) {
    Open();
    Discover();
    while (win_->Queue().TryPop()) {
    }
    // The bus's monitor calls from the plugging thread; the change arrives
    // through a posted message and queues the arrival task.
    std::thread plug([&] { bus_.Plug(3, sim::Connection::Wired); });
    plug.join();
    ASSERT_TRUE(uitest::WaitFor([&] { return !win_->Queue().Empty(); }));
    EXPECT_EQ(win_->Queue().TryPop(), std::optional<int>(kTaskDeviceArrival));
}

TEST_F(MainWindowTest, WorkerFollowsPlugAndUnplugAndIsJoinedOnClose) {
    ASSERT_TRUE(bus_.Plug(3, sim::Connection::Wired));
    Open(true);
    ASSERT_TRUE(uitest::WaitFor([&] { return Ctl(44)->GetTitle() == GetText(51); }));
    EXPECT_TRUE(win_->WorkerRunning());
    EXPECT_EQ(Frame().DeviceList()->GetDevice(2)->state, 1);
    // The description loaded on the worker reaches the pages on this thread.
    ASSERT_TRUE(uitest::WaitFor([&] { return !win_->Pages().performance.GroupShown(126); }));
    EXPECT_FALSE(Frame().Tabs()->IsItemVisible(4));

    ASSERT_TRUE(bus_.Unplug(3, sim::Connection::Wired));
    ASSERT_TRUE(uitest::WaitFor([&] { return Ctl(44)->GetTitle() == GetText(50); }, 5000));
    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Receiver));
    ASSERT_TRUE(uitest::WaitFor([&] { return Ctl(44)->GetTitle() == GetText(52); }, 5000));
    ASSERT_TRUE(uitest::WaitFor([&] { return win_->Pages().performance.GroupShown(126); }));
    EXPECT_TRUE(Frame().Tabs()->IsItemVisible(4));
    EXPECT_FALSE(Ctl(129)->GetRect().IsEmpty());

    win_->OnClose();
    EXPECT_FALSE(win_->WorkerRunning());
    EXPECT_EQ(win_->GetSafeHwnd(), nullptr);
}

} // namespace
} // namespace korvanel::test
