// The window as a desktop citizen: where it opens and how small it may get,
// what the close button does without a tray, the tray's menu and tip, the
// low-battery notice, and the notices that say why no mouse can be used.
#include <QAction>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "link/MouseConnection.h"
#include "platform/HidrawAccess.h"
#include "profiles/Profiles.h"
#include "ui/main/TrayIcon.h"

namespace korvanel::test {
namespace {

using namespace DUI;

class RecordingNotifier : public DesktopNotifier {
public:
    std::vector<std::string> titles;
    bool Notify(const std::string& title, const std::string&) override {
        titles.push_back(title);
        return true;
    }
};

TEST(MainWindowPlacementTest, OpensInsideTheScreenAndFitsSmallScreens) {
    // A 1366 x 768 screen less a top and a bottom panel.
    const MRect small{0, 28, 1366, 736};
    const MSize minimum = DeviceMainDlg::MinimumSize(small);
    EXPECT_LE(minimum.cx, 1366);
    EXPECT_LE(minimum.cy, 708);
    struct Case {
        const char* what;
        MRect work;
        MRect remembered;
        MRect placed;
    } cases[] = {
        // First start: the design, shrunk to the screen in proportion, centred.
        {"design on a large screen", {0, 0, 1920, 1080}, {}, {310, 146, 1610, 934}},
        {"design on a small screen", small, {}, {99, 28, 1267, 736}},
        // Remembered: kept where it fits, moved and cut where it does not.
        {"remembered inside", {0, 0, 1920, 1080}, {100, 50, 1300, 850}, {100, 50, 1300, 850}},
        {"remembered off the screen", small, {2000, -300, 3300, 488}, {66, 28, 1366, 736}},
        {"remembered larger than the screen", small, {0, 0, 1900, 1000}, {0, 28, 1366, 736}},
        {"remembered below the minimum", {0, 0, 1920, 1080}, {10, 10, 210, 110}, {10, 10, 1010, 616}},
    };
    for (const auto& c : cases) {
        const MRect r = DeviceMainDlg::PlaceInWorkArea(c.work, c.remembered);
        EXPECT_EQ(r, c.placed) << c.what;
        EXPECT_GE(r.left, c.work.left) << c.what;
        EXPECT_GE(r.top, c.work.top) << c.what;
        EXPECT_LE(r.right, c.work.right) << c.what;
        EXPECT_LE(r.bottom, c.work.bottom) << c.what;
    }
    // A screen smaller than the minimum still gets a window that fits.
    const MSize tiny = DeviceMainDlg::MinimumSize({0, 0, 800, 600});
    EXPECT_EQ(tiny, (MSize{800, 600}));
}

TEST_F(MainWindowTest, TheMinimumSizeIsEnforcedAndEdgesResize) {
    Open();
    QWidget* w = win_->GetWidget();
    ASSERT_NE(w, nullptr);
    const MSize minimum = DeviceMainDlg::MinimumSize(GetWorkArea());
    EXPECT_EQ(w->minimumSize(), QSize(minimum.cx, minimum.cy));
    // The caption strip moves the window; the pages below it do not.
    win_->MoveWindow(0, 0, 1300, 788);
    uitest::Pump();
    const int far = QGuiApplication::styleHints()->startDragDistance() + 2;
    for (QPoint at : {QPoint(600, 400), QPoint(600, 25)}) {
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
    }
    EXPECT_EQ(win_->SystemMoveCount(), 0);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(600, 400));
    QMouseEvent drag(QEvent::MouseMove, QPointF(600 + far * 3, 400), QPointF(), Qt::NoButton, Qt::LeftButton,
                     {});
    QCoreApplication::sendEvent(w, &drag);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(600 + far * 3, 400));
    EXPECT_EQ(win_->SystemMoveCount(), 0);
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(1298, 400));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(1298, 400));
    EXPECT_EQ(win_->SystemResizeCount(), 1);
}

TEST_F(MainWindowTest, CloseWithoutATrayMinimisesInsteadOfHiding) {
    AppSettings().WriteInt(kValueExitMode, 1);
    Open();
    win_->OnUserCloseWindow();
    uitest::Pump();
    // The offscreen desktop has no tray: the window must stay reachable.
    EXPECT_TRUE(win_->IsWindowVisible());
    EXPECT_TRUE(win_->IsMinimized());
    EXPECT_FALSE(win_->ExitRequested());
    AppSettings().WriteInt(kValueExitMode, 0);
}

TEST_F(MainWindowTest, LowBatteryColoursTheIndicatorAndNotifiesOncePerDischarge) {
    RecordingNotifier notifier;
    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Receiver));
    auto env = Env(false);
    env.notifier = &notifier;
    win_ = std::make_unique<DeviceMainDlg>(env, &shell_);
    ASSERT_TRUE(win_->Open(true));
    Discover();
    win_->Mouse().RefreshAndReadConfiguration(false);
    uitest::Pump();
    ASSERT_TRUE(win_->Connection().ModelPresent());
    // The levels the mouse reports, one after the other.
    struct Step {
        int level;
        int charging;
        size_t notices;
    } steps[] = {{80, 0, 0}, {20, 0, 0}, {15, 0, 1}, {14, 0, 1}, {10, 1, 1}, {13, 0, 2}, {12, 0, 2}};
    for (const auto& s : steps) {
        win_->SetBatteryInfo(s.level, s.charging);
        uitest::Pump();
        EXPECT_EQ(notifier.titles.size(), s.notices) << s.level;
        EXPECT_EQ(BatteryDrawnLow(dynamic_cast<BatteryCtrl*>(Ctl(43))->GetBatteryLevel(), s.charging != 0),
                  s.level <= 20 && !s.charging)
            << s.level;
    }
    ASSERT_FALSE(notifier.titles.empty());
    EXPECT_EQ(notifier.titles[0], GetText(906));
    // The tip names the model, its battery and whether it charges.
    const std::string tip = win_->TrayTip();
    EXPECT_NE(tip.find(FormatNumber(GetText(904), 12)), std::string::npos) << tip;
    win_->SetBatteryInfo(40, 1);
    uitest::Pump();
    EXPECT_NE(win_->TrayTip().find(GetText(905)), std::string::npos) << win_->TrayTip();
}

// The window over a mouse plugged in by cable and read, as the worker's
// start-up turn leaves it.
class ConnectedWindowTest : public MainWindowTest {
protected:
    void OpenConnected(int deviceType) {
        ASSERT_TRUE(bus_.Plug(deviceType, sim::Connection::Wired));
        Open();
        Discover();
        win_->Mouse().RefreshAndReadConfiguration(false);
        uitest::Pump();
    }
};

TEST_F(ConnectedWindowTest, TrayMenuOpensSwitchesProfilesAndExits) {
    OpenConnected(3);
    const int before = win_->CurrentProfile();
    ASSERT_GT(before, 0);

    TrayIcon tray(win_->GetSafeHwnd());
    int chosen = 0;
    std::vector<TrayProfile> profiles = {
        {1, "Profile 1", true}, {2, "Profile 2", false}, {3, "Profile 3", false}, {4, "Profile 4", false}};
    tray.SetProfiles([&] { return profiles; }, [&](int id) { chosen = id; });
    tray.FillMenu();
    std::vector<QAction*> items;
    for (QAction* a : tray.Menu()->actions())
        if (!a->isSeparator())
            items.push_back(a);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0]->text().toStdString(), GetText(903));
    EXPECT_TRUE(items[1]->isChecked());
    EXPECT_FALSE(items[2]->isChecked());
    EXPECT_EQ(items[5]->text().toStdString(), GetText(12));
    items[3]->trigger();
    EXPECT_EQ(chosen, 3);
    // No mouse: only "Open" and "Exit".
    profiles.clear();
    tray.FillMenu();
    int count = 0;
    for (QAction* a : tray.Menu()->actions())
        count += a->isSeparator() ? 0 : 1;
    EXPECT_EQ(count, 2);

    // The window's switch makes the profile active and shows its name.
    const int other = before == 2 ? 3 : 2;
    win_->SwitchProfile(other);
    win_->Mouse().ApplyProfile(); // task 5, as the worker runs it
    uitest::Pump();
    EXPECT_EQ(win_->CurrentProfile(), other);
    std::string stored;
    db_.SelectProfileName(other, stored);
    EXPECT_EQ(win_->ProfileButtonText(), DisplayName(stored, GetText(61)));
}

TEST_F(MainWindowTest, TheNoMouseNoticeSaysWhyNoMouseCanBeUsed) {
    // A catalogue mouse's node that this user may not open.
    QTemporaryDir tree;
    QDir(tree.path()).mkpath("sys/class/hidraw/hidraw5/device");
    QDir(tree.path()).mkpath("dev");
    {
        QFile uevent(tree.path() + "/sys/class/hidraw/hidraw5/device/uevent");
        ASSERT_TRUE(uevent.open(QIODevice::WriteOnly));
        uevent.write("HID_ID=0003:00000000:00000000\n");
    }
    auto env = Env(false);
    env.sysRoot = tree.path().toStdString() + "/sys";
    env.devRoot = tree.path().toStdString() + "/dev";
    env.canOpenNode = [](const std::string&) { return false; };
    win_ = std::make_unique<DeviceMainDlg>(env, &shell_);
    ASSERT_TRUE(win_->Open(true));
    Discover();
    // No node of a catalogue mouse: the plain notice.
    EXPECT_EQ(Frame().Notice(), 56);
    EXPECT_EQ(Ctl(59)->GetTitle(), GetText(56));

    // The node of the first catalogue identity, closed to us.
    const auto models = devices_.SupportedModels();
    ASSERT_FALSE(models.empty());
    char id[64];
    std::snprintf(id, sizeof id, "HID_ID=0003:%08X:%08X\n", models[0].vendorId, models[0].productId);
    {
        QFile uevent(tree.path() + "/sys/class/hidraw/hidraw5/device/uevent");
        ASSERT_TRUE(uevent.open(QIODevice::WriteOnly | QIODevice::Truncate));
        uevent.write(id);
        QFile node(tree.path() + "/dev/hidraw5");
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    }
    win_->UpdateNoDeviceNotice();
    EXPECT_EQ(Frame().Notice(), 902);
    const std::string text = Ctl(59)->GetTitle();
    EXPECT_NE(text.find(env.devRoot + "/hidraw5"), std::string::npos) << text;
    EXPECT_NE(text.find("70-korvanel.rules"), std::string::npos) << text;
    EXPECT_EQ(text.find("%s"), std::string::npos) << text;

    // The mouse leaves its receiver: only the receiver answers, so the mouse
    // sleeps or is out of range.
    env.canOpenNode = [](const std::string&) { return true; };
    win_.reset();
    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Receiver));
    win_ = std::make_unique<DeviceMainDlg>(env, &shell_);
    ASSERT_TRUE(win_->Open(true));
    Discover();
    win_->Mouse().RefreshAndReadConfiguration(false);
    uitest::Pump();
    ASSERT_TRUE(bus_.SetLinked(1, false));
    win_->Mouse().HandleNotification(); // the receiver's connection report
    uitest::Pump();
    EXPECT_EQ(Frame().Notice(), 900);
    EXPECT_TRUE(Shown(59));
    EXPECT_EQ(Ctl(59)->GetTitle(), GetText(900));
    // A change the sleeping mouse cannot take: not "saving", but kept for
    // its wake, and the notice and the state line say so.
    EXPECT_FALSE(win_->Mouse().SendReportRate());
    uitest::Pump();
    EXPECT_EQ(Frame().Notice(), 1150);
    EXPECT_EQ(Ctl(59)->GetTitle(), GetText(1150));
    EXPECT_EQ(Frame().StateText(), 1151);
    win_->UpdateNoDeviceNotice(); // chosen again, it keeps saying so
    EXPECT_EQ(Frame().Notice(), 1150);
    // Texts follow the language, the notice included.
    win_->ChangeLanguageTo(2052);
    EXPECT_EQ(Ctl(59)->GetTitle(), GetTextFor(2052, 1150));
    ChangeLanguage(1033, AppSettings());
}

TEST_F(MainWindowTest, CardsOfModelsThatAreNotConnectedSaySo) {
    Open();
    Discover();
    EXPECT_EQ(Frame().DeviceList()->GetOfflineLabel(), GetText(50));
    win_->ChangeLanguageTo(2052);
    EXPECT_EQ(Frame().DeviceList()->GetOfflineLabel(), GetTextFor(2052, 50));
    ChangeLanguage(1033, AppSettings());
}

} // namespace
} // namespace korvanel::test

namespace korvanel::test {
namespace {

TEST_F(ConnectedWindowTest, ALanguageChangeRenamesButtonsListsAndTheProfileAtOnce) {
    OpenConnected(1);
    auto* keys = win_->Pages().keys.KeyList();
    auto* markers = win_->Pages().keys.MousePicture();
    ASSERT_GT(keys->GetItemCount(), 0);
    const auto englishKeys = keys->GetItems();
    const auto englishMarkers = markers->GetItems();
    const std::string englishProfile = win_->ProfileButtonText();
    ASSERT_FALSE(englishProfile.empty());

    win_->ChangeLanguageTo(2052);
    // The worker's turn of the queued re-application (no worker runs here).
    std::optional<int> code;
    while ((code = win_->Queue().TryPop()))
        if (*code == kTaskReapplyTexts)
            break;
    ASSERT_EQ(code, std::optional<int>(kTaskReapplyTexts));
    win_->Mouse().ReapplyTexts();
    uitest::Pump();

    const auto chineseKeys = keys->GetItems();
    ASSERT_EQ(chineseKeys.size(), englishKeys.size());
    size_t functionsRenamed = 0;
    for (size_t i = 0; i < chineseKeys.size(); ++i) {
        EXPECT_NE(chineseKeys[i].name, englishKeys[i].name) << i;
        EXPECT_EQ(chineseKeys[i].key, englishKeys[i].key) << i;
        functionsRenamed += chineseKeys[i].desc != englishKeys[i].desc ? 1 : 0;
    }
    // Function names such as "DPI+" read the same in both languages.
    EXPECT_GE(functionsRenamed * 2, chineseKeys.size());
    const auto chineseMarkers = markers->GetItems();
    ASSERT_EQ(chineseMarkers.size(), englishMarkers.size());
    for (size_t i = 0; i < chineseMarkers.size(); ++i)
        EXPECT_NE(chineseMarkers[i].name, englishMarkers[i].name) << i;
    EXPECT_NE(win_->ProfileButtonText(), englishProfile);
    EXPECT_EQ(win_->ProfileButtonText().rfind(GetTextFor(2052, 61), 0), 0u) << win_->ProfileButtonText();
    ChangeLanguage(1033, AppSettings());
}

} // namespace
} // namespace korvanel::test
