// The key page in the main window: what the worker's read shows, choices
// from the lists and the picture, the captured key combination, the left
// button's question, the restores, the macro list, and a layout in which
// the list, the function area and the picture never overlap.
#include <QDir>
#include <QKeyEvent>

#include <thread>

#include "MainWindowFixture.h"
#include "link/MouseConnection.h"
#include "profiles/KeyAssignment.h"

namespace korvanel::test {
namespace {

using namespace DUI;

class KeyPageTest : public MainWindowTest {
protected:
    void OpenRead(int width = 1300, int height = 788) {
        ASSERT_TRUE(bus_.Plug(1, sim::Connection::Wired));
        Open(false, width, height);
        Discover();
        win_->Mouse().RefreshAndReadConfiguration(false);
        uitest::Pump();
        ASSERT_GT(win_->CurrentProfile(), 0);
    }
    LRESULT Send(int id, int code = NOTIFY_CLICK, int param = 0) {
        return win_->OnMessage(id, code, param, 0);
    }
    MouseKeyCtrl* List() { return win_->Pages().keys.KeyList(); }
    MouseCtrl* Picture() { return win_->Pages().keys.MousePicture(); }
    bool Row(int keyCode, KeyMacroRecord& row) {
        return db_.SelectKeyMacroRecord(win_->CurrentProfile(), keyCode, row);
    }
    std::string Desc(int index) { return List()->GetItem(index)->desc; }
    int QueuedDownloads() {
        int n = 0;
        while (auto code = win_->Queue().TryPop())
            n += *code == kTaskDownloadKeys;
        return n;
    }
    // The window as it looks, beside the program's screenshots.
    void Shot(const std::string& name) {
        uitest::Pump();
        const QDir screens(KORVANEL_MAINUI_OUT "/../screens");
        QDir().mkpath(screens.path());
        EXPECT_TRUE(win_->GetWidget()->grab().save(screens.filePath(QString::fromStdString(name) + ".png")));
    }
    void Key(std::uint32_t keysym, bool down, Qt::KeyboardModifiers held = Qt::NoModifier) {
        QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, held, 0, keysym, 0);
        QCoreApplication::sendEvent(win_->GetWidget(), &e);
    }
};

TEST_F(KeyPageTest, ListAndPictureAgreeAndListsAssign) {
    OpenRead();
    ASSERT_EQ(List()->GetItemCount(), 6);
    EXPECT_EQ(List()->GetSelectItem(), 0);
    EXPECT_EQ(Desc(1), GetText(107));
    Send(68, NOTIFY_CLICK, 2);
    EXPECT_EQ(Picture()->GetSelectItem(), 2);
    EXPECT_EQ(Ctl(70)->GetTitle(), List()->GetItem(2)->name);
    Send(108, NOTIFY_CLICK, 4);
    EXPECT_EQ(List()->GetSelectItem(), 4);
    EXPECT_EQ(win_->Pages().keys.Logic().CurrentKeyCode(), 4);

    QueuedDownloads();
    Send(75, NOTIFY_CLICK, 1); // volume down
    KeyMacroRecord r;
    ASSERT_TRUE(Row(4, r));
    EXPECT_EQ(r.macro_type, 3);
    EXPECT_EQ(r.macro_value, 7);
    EXPECT_EQ(Desc(4), GetText(118));
    EXPECT_EQ(QueuedDownloads(), 1);
    EXPECT_TRUE(Ctl(75, MComboBox2::kClassName)->GetCheck());
    EXPECT_FALSE(Ctl(73, MComboBox2::kClassName)->GetCheck());

    // The left button asks; Cancel leaves it as it was.
    shell_.answer = 2;
    Send(68, NOTIFY_CLICK, 0);
    Send(73, NOTIFY_CLICK, 1);
    EXPECT_FALSE(Row(0, r));
    ASSERT_FALSE(shell_.boxes.empty());
    EXPECT_EQ(shell_.boxes.back().title, GetText(177));
    EXPECT_EQ(QueuedDownloads(), 0);

    // Another language describes the buttons in its words.
    win_->ChangeLanguageTo(2052);
    uitest::Pump();
    EXPECT_EQ(Desc(1), GetTextFor(2052, 107));
    EXPECT_EQ(Desc(4), GetTextFor(2052, 118));
}

TEST_F(KeyPageTest, CapturedKeyWithTogglesAndDisabling) {
    OpenRead();
    Send(68, NOTIFY_CLICK, 3);
    Send(85);
    EXPECT_TRUE(Ctl(93)->IsVisible());
    EXPECT_FALSE(Ctl(102)->IsVisible());
    Send(93, NOTIFY_SETFOCUS);
    EXPECT_TRUE(win_->Pages().keys.Capturing());
    Key(0xFFE3, true); // left Ctrl alone: ignored
    EXPECT_EQ(Ctl(93)->GetTitle(), "");
    // Ctrl+Shift+A typed: the key names the box, the held modifiers tick
    // their toggles (and clear Alt, ticked before).
    Ctl(96)->SetCheck(true);
    Key(0xFFE1, true, Qt::ControlModifier);
    Key('a', true, Qt::ControlModifier | Qt::ShiftModifier);
    Key('a', false, Qt::ControlModifier | Qt::ShiftModifier);
    Key(0xFFE1, false, Qt::ControlModifier | Qt::ShiftModifier);
    Key(0xFFE3, false, Qt::ControlModifier);
    EXPECT_EQ(Ctl(93)->GetTitle(), "A");
    EXPECT_TRUE(Ctl(94)->GetCheck());  // Ctrl
    EXPECT_TRUE(Ctl(97)->GetCheck());  // Shift
    EXPECT_FALSE(Ctl(96)->GetCheck()); // Alt
    EXPECT_FALSE(Ctl(95)->GetCheck()); // Win
    Send(93, NOTIFY_KILLFOCUS);
    EXPECT_FALSE(win_->Pages().keys.Capturing());
    Send(98);
    KeyMacroRecord r;
    ASSERT_TRUE(Row(3, r));
    EXPECT_EQ(r.macro_type, 2);
    EXPECT_EQ(r.macro_value, 0x04);
    EXPECT_EQ(r.macro_value2, 0x03);
    EXPECT_EQ(Desc(3), "Ctrl+Shift+A");
    EXPECT_TRUE(Ctl(93)->IsVisible()); // the panel stays open

    Send(89);
    EXPECT_FALSE(Ctl(93)->IsVisible());
    ASSERT_TRUE(Row(3, r));
    EXPECT_EQ(r.macro_type, 9);
    EXPECT_EQ(Desc(3), GetText(139));
    EXPECT_TRUE(Ctl(89, MButton2::kClassName)->GetCheck());
}

TEST_F(KeyPageTest, RepeatPanelRestoresAndMacroChoices) {
    OpenRead();
    Send(68, NOTIFY_CLICK, 2);
    Send(87);
    EXPECT_TRUE(Ctl(105)->IsVisible());
    Ctl(105)->SetTitle("3");
    Send(105, NOTIFY_KILLFOCUS);
    EXPECT_EQ(Ctl(105)->GetTitle(), "5");
    Ctl(102)->SetTitle("4");
    Send(106);
    KeyMacroRecord r;
    ASSERT_TRUE(Row(2, r));
    EXPECT_EQ(r.macro_type, 7);
    EXPECT_EQ(r.macro_value, 5);
    EXPECT_EQ(r.macro_value2, 4);
    // Showing the button again opens the panel with its values.
    Send(68, NOTIFY_CLICK, 1);
    EXPECT_FALSE(Ctl(105)->IsVisible());
    Send(68, NOTIFY_CLICK, 2);
    EXPECT_TRUE(Ctl(105)->IsVisible());
    EXPECT_EQ(Ctl(102)->GetTitle(), "4");

    // A macro made elsewhere appears after the refresh and is assigned.
    const int macro = db_.InsertMacro("Burst");
    ASSERT_GT(macro, 0);
    win_->Pages().keys.RefreshMacroChoices();
    auto* macros = dynamic_cast<MListBase*>(Ctl(77, MComboBox2::kClassName));
    ASSERT_EQ(macros->GetCount(), 1);
    Send(68, NOTIFY_CLICK, 1);
    Send(77, NOTIFY_CLICK, 0);
    ASSERT_TRUE(Row(1, r));
    EXPECT_EQ(r.macro_type, 4);
    EXPECT_EQ(r.macro_value, macro);
    EXPECT_EQ(Desc(1), "Burst");

    shell_.answer = 1;
    Send(71); // restore button 1
    EXPECT_FALSE(Row(1, r));
    EXPECT_EQ(Desc(1), GetText(107));
    EXPECT_TRUE(Row(2, r));
    Send(67); // restore all
    EXPECT_FALSE(Row(2, r));
    EXPECT_EQ(Desc(2), GetText(108));
    EXPECT_EQ(List()->GetSelectItem(), 0);
}

TEST_F(KeyPageTest, OnlyTheRowOfTheButtonsFunctionShowsAChoice) {
    OpenRead();
    const int lists[] = {73, 75, 77, 79, 81, 83};
    // Exactly the list `current` shows an item and the active mark; the
    // others show the dash (0: none does).
    auto expectOnly = [&](int current, const char* when) {
        for (int id : lists) {
            auto* list = dynamic_cast<MListBase*>(Ctl(id, MComboBox2::kClassName));
            ASSERT_NE(list, nullptr) << id;
            EXPECT_EQ(list->GetCheck(), id == current) << when << ": list " << id;
            EXPECT_EQ(list->GetCurSel() >= 0, id == current) << when << ": list " << id;
            if (id != current) {
                EXPECT_EQ(list->GetTitle(), "\xE2\x80\x94") << when << ": list " << id;
            }
        }
    };
    Send(68, NOTIFY_CLICK, 1); // the right button: a mouse function
    expectOnly(73, "right button");
    Send(68, NOTIFY_CLICK, 4);
    Send(75, NOTIFY_CLICK, 1); // volume down
    expectOnly(75, "media");
    Send(81, NOTIFY_CLICK, 0); // DPI cycle
    expectOnly(81, "dpi");
    Send(89); // disabled: a button, no list
    expectOnly(0, "disabled");
    EXPECT_TRUE(Ctl(89, MButton2::kClassName)->GetCheck());
    Send(68, NOTIFY_CLICK, 1);
    expectOnly(73, "back on the right button");
    EXPECT_FALSE(Ctl(89, MButton2::kClassName)->GetCheck());
}

TEST_F(KeyPageTest, TheKeyListTextScalesWithTheWindow) {
    std::vector<std::pair<int, int>> seen; // text size, row height
    for (auto [w, h] : {std::pair{1000, 606}, std::pair{1300, 788}, std::pair{1920, 1080}}) {
        OpenRead(w, h);
        Frame().SelectTab(1);
        seen.emplace_back(List()->GetFont().size, List()->GetItemHeight());
        win_.reset();
        bus_.Unplug(1, sim::Connection::Wired);
        uitest::Pump();
    }
    EXPECT_LT(seen[0].first, seen[1].first) << "too large at the minimum size";
    EXPECT_LT(seen[1].first, seen[2].first) << "too small maximised";
    EXPECT_LT(seen[0].second, seen[2].second);
}

TEST_F(KeyPageTest, CallsQueuedByTheWorkerAreDroppedWhenTheWindowCloses) {
    OpenRead();
    // The worker's last read hands rows and a macro refresh over to the
    // window thread just before the exit; the window closes before the
    // queue is served, taking its controls with it.
    std::thread worker([&] {
        win_->RefreshKeyList();
        win_->RefreshMacroPage();
    });
    worker.join();
    win_->OnClose();
    uitest::Pump(); // would reach the key page's gone controls
    EXPECT_EQ(win_->GetControl(70), nullptr);
    win_.reset();
    uitest::Pump();
}

TEST_F(KeyPageTest, ListFunctionAreaAndPictureNeverOverlap) {
    for (auto [w, h] : {std::pair{1300, 788}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        OpenRead(w, h);
        Frame().SelectTab(1);
        win_->Pages().keys.Layout(win_->GetClientRect(), win_->Scale());
        for (int panel : {0, 85, 87}) {
            if (panel)
                Send(panel);
            const MRect page = Ctl(50)->GetRect();
            const MRect list = Ctl(65)->GetRect();
            const MRect keys = List()->GetRect();
            const MRect area = Ctl(51)->GetRect();
            const MRect picture = Picture()->GetRect();
            auto inside = [](const MRect& in, const MRect& out) {
                return in.left >= out.left && in.right <= out.right && in.top >= out.top &&
                       in.bottom <= out.bottom;
            };
            auto apart = [](const MRect& a, const MRect& b) {
                return a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
            };
            EXPECT_TRUE(inside(keys, list));
            EXPECT_TRUE(inside(list, page));
            EXPECT_TRUE(inside(area, page));
            EXPECT_TRUE(inside(picture, page));
            EXPECT_GT(picture.Width(), 300);
            EXPECT_TRUE(apart(list, area));
            EXPECT_TRUE(apart(area, picture));
            EXPECT_TRUE(apart(list, picture));
            // The model's picture lies inside the marker panel.
            const MRect model = Ctl(31)->GetRect();
            EXPECT_GT(model.Width(), 100);
            EXPECT_TRUE(inside(model, picture));
            EXPECT_TRUE(Ctl(51)->IsVisible()); // a button is current: its function shows
            Shot("keys-" + std::to_string(w) + "x" + std::to_string(h) +
                 (panel == 85   ? "-combination"
                  : panel == 87 ? "-repeat"
                                : ""));
            // The function area's controls, panels included, stay in it.
            for (int id : {69, 73, 83, 89, 90, 93, 97, 98, 99, 105, 106}) {
                const MRect r = Ctl(id)->GetRect();
                if (r.Width() > 0) {
                    EXPECT_TRUE(inside(r, area)) << id;
                }
            }
        }
        win_.reset();
        bus_.Unplug(1, sim::Connection::Wired);
        uitest::Pump();
    }
}

} // namespace
} // namespace korvanel::test
