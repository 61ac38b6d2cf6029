// The macro page in the main window: recording keys in virtual time, the
// insert menu and the item editor, moves, the macro list with its menu, and
// the exchange files with their failure messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <fstream>

#include "MainWindowFixture.h"
#include "profiles/ExchangeStore.h"
#include "tests/profiles/MacroRowsTest.h"
#include "ui/dialogs/FileChoice.h"
#include "ui/dialogs/RecordEditDlg.h"
#include "ui/main/WindowMessages.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/skin/Manager.h"

namespace korvanel::test {
namespace {

using namespace DUI;

constexpr unsigned kKeyA = 0x61, kKeyB = 0x62;

class MacroPageTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Installs the manual clock so recorded delays come from `clock_.Advance` calls and not
        // from real time, which keeps measured delays exact across runs.
        Manager::SetClock(&clock_);
        ASSERT_TRUE(db_.OpenForModel(data_.path().toStdString() + "/", "k7w"));
    }
    void TearDown() override {
        // Clears any file chooser that a test installed, so it cannot answer a dialog opened later
        // in teardown or in the next test.
        SetFileChooser({});
        MainWindowTest::TearDown();
        Manager::SetClock(nullptr);
        db_.Close();
    }
    MacroPage& Page() { return win_->Pages().macros; }
    void Click(int id, int param = 0) { win_->NotifyControl(id, NOTIFY_CLICK, param, 0); }
    void Notify(int id, int code, int param = 0) { win_->NotifyControl(id, code, param, 0); }
    void Menu(UINT message, int command) { Page().OnMenuCommand(message, command); }
    // A key as the desktop delivers it to the focused window.
    void Key(unsigned keysym, bool down, QWidget* to = nullptr) {
        // Builds the event from the keysym the way the desktop would: the key code is the
        // upper-case character, so 0x61 gives 65 and 0x62 gives 66, which are the values the
        // recorded rows carry.
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, QChar(keysym).toUpper().unicode(),
                        Qt::NoModifier, 0, keysym, 0, QString(QChar(keysym)));
        QApplication::sendEvent(to ? to : win_->GetWidget(), &event);
    }
    // Presses and releases a key, advancing virtual time by `pauseMs` in between, so a measured
    // delay between the two equals `pauseMs`.
    void Tap(unsigned keysym, int pauseMs = 0) {
        Key(keysym, true);
        clock_.Advance(pauseMs);
        Key(keysym, false);
    }
    // Opens the window over the store with `n` macros read into the page.
    void OpenWith(int n) {
        // Inserts the macros before `Open`, so the window finds them when it first reads the
        // store; `FillMacroLists` then loads them into the page.
        for (int i = 1; i <= n; ++i)
            ASSERT_GT(db_.InsertMacro("M" + std::to_string(i)), 0);
        Open();
        Page().FillMacroLists();
    }
    std::vector<MacroItem> Stored(int id) {
        std::vector<MacroItem> items;
        db_.SelectMacroItems(id, items);
        return items;
    }
    MacroList* List() { return dynamic_cast<MacroList*>(Ctl(156)); }
    CRecordList* Events() { return dynamic_cast<CRecordList*>(Ctl(166)); }
    // Reduces the page's rows to (type, value) pairs, so a whole recording can be compared with
    // one expected vector.
    std::vector<std::pair<int, int>> Shape() { return TypesAndValues(Page().Rows()); }

    // Virtual time starts at 5000 ms and moves only when a test advances it.
    ManualClock clock_{5000};
};

TEST_F(MacroPageTest, RecordingWithFixedDelaysStoresTheKeysAndRestsTheOtherControls) {
    OpenWith(0);
    EXPECT_TRUE(Ctl(ids::kMacroListHint)->IsVisible());
    for (int id : {158, 174, 175, 176, 178, 181, 183, 184})
        EXPECT_FALSE(Ctl(id)->IsEnabled()) << id << " would change nothing without a macro";
    Click(172); // no macro yet
    ASSERT_EQ(shell_.boxes.size(), 1u);
    EXPECT_EQ(shell_.boxes[0].title, GetText(358));
    EXPECT_EQ(shell_.boxes[0].message, GetText(387));
    EXPECT_FALSE(Page().Recording());

    Click(157);
    ASSERT_NE(Page().SelectedMacroId(), 0);
    EXPECT_EQ(List()->GetItemText(0), GetText(351) + " 1");
    EXPECT_FALSE(Ctl(ids::kMacroListHint)->IsVisible());
    EXPECT_TRUE(Ctl(ids::kMacroEventsHint)->IsVisible());
    Click(176);
    EXPECT_TRUE(Ctl(178)->IsEnabled());
    Ctl(178)->SetTitle("50");
    Notify(178, NOTIFY_KILLFOCUS);

    Click(172);
    ASSERT_TRUE(Page().Recording());
    EXPECT_EQ(Ctl(172)->GetTitle(), GetText(359));
    for (int id : {48, 45, 156, 157, 158, 166, 167, 168, 169, 174, 176, 178, 183, 184, 190})
        EXPECT_FALSE(Ctl(id)->IsEnabled()) << id;
    EXPECT_TRUE(Ctl(172)->IsEnabled());
    Tap(kKeyA);
    Tap(kKeyB);
    Click(172);
    EXPECT_FALSE(Page().Recording());
    EXPECT_EQ(Ctl(172)->GetTitle(), GetText(358));
    EXPECT_TRUE(Ctl(156)->IsEnabled());
    EXPECT_TRUE(Ctl(178)->IsEnabled()); // the fixed delay is still chosen
    EXPECT_TRUE(Ctl(184)->IsEnabled()); // and so is a play count

    // Each tap gives a press row and a release row, and each is followed by a delay row of the
    // fixed 50 ms typed into control 178.
    const std::vector<std::pair<int, int>> want = {{2, 65}, {1, 50}, {3, 65}, {1, 50},
                                                   {2, 66}, {1, 50}, {3, 66}, {1, 50}};
    ASSERT_EQ(Shape(), want);
    EXPECT_EQ(Page().Rows()[0].text, "↓  A");
    EXPECT_EQ(TypesAndValues(RowsFromItems(Stored(Page().SelectedMacroId()))), want);
    MacroHeader h;
    ASSERT_TRUE(db_.SelectMacroHeader(Page().SelectedMacroId(), h));
    EXPECT_EQ(h.delay_type, 2);
    EXPECT_EQ(h.delay_time, 50);
    EXPECT_FALSE(Ctl(ids::kMacroEventsHint)->IsVisible());
}

TEST_F(MacroPageTest, MeasuredDelaysRunInVirtualTimeAndTheLimitStopsTheRecording) {
    OpenWith(1);
    Click(175);
    Click(172);
    Key(kKeyA, true);
    clock_.Advance(40000); // a long pause is capped
    Key(kKeyA, false);
    clock_.Advance(120);
    Click(172);
    // The 40000 ms hold is stored as 31000, which is the cap. The 120 ms between the release and
    // the stop click becomes the last delay.
    EXPECT_EQ(Shape(), (std::vector<std::pair<int, int>>{{2, 65}, {1, 31000}, {3, 65}, {1, 120}}));

    // 28 events in the list: two more end the recording with its message.
    std::vector<MacroRow> rows;
    // 28 stored rows plus the press and release of one tap with no delays makes 30, the count at
    // which recording ends by itself.
    for (int i = 0; i < 28; ++i)
        rows.push_back({"↓  A", 2, 65, i});
    ASSERT_TRUE(SaveMacroItems(db_, Page().SelectedMacroId(), rows));
    Page().ShowMacro(Page().SelectedMacroId());
    Click(174); // no delays
    Click(172);
    Tap(kKeyB);
    EXPECT_FALSE(Page().Recording());
    ASSERT_EQ(shell_.boxes.size(), 1u);
    EXPECT_EQ(shell_.boxes[0].title, GetText(355));
    EXPECT_EQ(shell_.boxes[0].message, GetText(386));
    // The limit still saves everything captured, all 30 rows.
    EXPECT_EQ(Stored(Page().SelectedMacroId()).size(), 30u);
    Key(kKeyA, true); // the capture ended with the recording
    // A key after the automatic stop adds no row, so capture was released together with the
    // recording state.
    EXPECT_EQ(Page().Rows().size(), 30u);
}

TEST_F(MacroPageTest, InsertingEditingAndMovingEvents) {
    OpenWith(1);
    const int id = Page().SelectedMacroId();
    Menu(kMsgRecordInsertMenu, 105); // left click, nothing selected
    // With nothing selected, the left-click pair is added with a 10 ms delay after the press and
    // after the release.
    ASSERT_EQ(Shape(), (std::vector<std::pair<int, int>>{{4, 1}, {1, 10}, {5, 1}, {1, 10}}));
    const auto rows = Page().Rows();
    // Press and release share one timestamp, and the two delays follow at +1 and +2, keeping them
    // ordered after the press.
    EXPECT_EQ(rows[0].timestamp, rows[2].timestamp);
    EXPECT_EQ(rows[1].timestamp, rows[0].timestamp + 1);
    EXPECT_EQ(rows[3].timestamp, rows[0].timestamp + 2);

    // The right-click pair is appended after the first four rows, so its press is row 4 and its
    // release is row 6.
    Menu(kMsgRecordInsertMenu, 107); // a right-click pair after it
    Notify(166, NOTIFY_CLICK, 4);    // its press
    EXPECT_TRUE(Ctl(188)->IsVisible());
    EXPECT_FALSE(Ctl(187)->IsVisible());
    auto* buttons = dynamic_cast<MComboBox*>(Ctl(188));
    // For a key row the button box shows and the delay field hides; the box starts on the row's
    // current button (data 3).
    EXPECT_EQ(buttons->GetItemData(buttons->GetCurSel()), 3) << "the box starts at the row's button";
    buttons->SetCurSel(buttons->FindItemData(5)); // Forward
    Click(188, buttons->GetCurSel());
    // Choosing the button with data 5 gives value 16 and the text "Forward" on the press. The next
    // check shows the matching release, row 6, changes with it.
    EXPECT_EQ(Page().Rows()[4], (MacroRow{"↓  Forward", 4, 16, Page().Rows()[4].timestamp}));
    EXPECT_EQ(Page().Rows()[6].value, 16);
    EXPECT_EQ(Page().Rows()[6].text, "↑  Forward");

    Events()->SetSelectItem(3);
    Menu(kMsgRecordInsertMenu, 103); // a delay before row 3
    EXPECT_EQ(Page().Rows()[3].type, 1);
    // One delay inserted before row 3 brings the 8 rows to 9.
    EXPECT_EQ(Page().Rows().size(), 9u);

    Notify(166, NOTIFY_CLICK, 1); // a delay: the field takes the value, clamped
    ASSERT_TRUE(Ctl(187)->IsVisible());
    EXPECT_EQ(Ctl(187)->GetTitle(), "10");
    Ctl(187)->SetTitle("99999");
    Notify(187, NOTIFY_KILLFOCUS);
    // 99999 is clamped to 10000, and the row stores the clamped value under its original
    // timestamp.
    EXPECT_EQ(Ctl(187)->GetTitle(), "10000");
    EXPECT_EQ(Page().Rows()[1], (MacroRow{"10000 ms", 1, 10000, rows[1].timestamp}));

    // Moves: the menu's top and bottom, the buttons' up and down.
    Events()->SetSelectItem(8);
    // Command 100 moves the selected row 8 to the top and keeps it selected. The delay at the
    // bottom then sits at row 0, hence type 1 there.
    Menu(kMsgRecordListMenu, 100);
    EXPECT_EQ(Events()->GetSelectItem(), 0);
    EXPECT_EQ(Page().Rows()[0].type, 1);
    Click(191);
    EXPECT_EQ(Events()->GetSelectItem(), 1);
    Click(190);
    // A second move up at row 0 leaves the selection at 0.
    Click(190); // at the top: stays
    EXPECT_EQ(Events()->GetSelectItem(), 0);
    Menu(kMsgRecordListMenu, 103);
    EXPECT_EQ(Events()->GetSelectItem(), 8);
    // Every move is saved at once, so the store matches the list row for row.
    EXPECT_EQ(RowsFromItems(Stored(id)), Page().Rows());

    Click(168); // delete the selected row
    EXPECT_EQ(Stored(id).size(), 8u);
    Click(169);
    EXPECT_TRUE(Stored(id).empty());
    EXPECT_TRUE(Ctl(ids::kMacroEventsHint)->IsVisible());
}

TEST_F(MacroPageTest, AFullListRefusesTheInsertMenu) {
    OpenWith(1);
    // 200 delay rows fill the list, so the insert button must refuse before any menu is built.
    ASSERT_TRUE(SaveMacroItems(db_, Page().SelectedMacroId(), std::vector<MacroRow>(200, {"5 ms", 1, 5, 1})));
    Page().ShowMacro(Page().SelectedMacroId());
    Click(167);
    ASSERT_EQ(shell_.boxes.size(), 1u);
    EXPECT_EQ(shell_.boxes[0].title, GetText(368));
    EXPECT_EQ(shell_.boxes[0].message, GetText(386));
    for (HWND h : TopLevelWindows())
        EXPECT_EQ(dynamic_cast<MenuWnd*>(FromHandle(h)), nullptr) << "a menu opened";
}

// The open pop-up menu, if any.
MenuWnd* OpenMenu() {
    for (HWND h : TopLevelWindows())
        if (auto* menu = dynamic_cast<MenuWnd*>(FromHandle(h)))
            return menu;
    return nullptr;
}

TEST_F(MacroPageTest, TheMenusOfferTheirEntriesAndSendTheirCommands) {
    OpenWith(0);
    Notify(156, NOTIFY_RCLICK);
    MenuWnd* menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetItems().size(), 1u); // import only, without a macro
    EXPECT_EQ(menu->GetItems()[0].text, GetText(26));
    // The chooser answers as if cancelled, so choosing import must close the menu and change
    // nothing.
    SetFileChooser([](const FileChoiceRequest&) { return std::nullopt; });
    menu->Choose(101);
    uitest::Pump();
    EXPECT_EQ(OpenMenu(), nullptr);

    Click(157);
    Click(167);
    menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    std::vector<UINT> commands;
    for (const auto& item : menu->GetItems())
        commands.push_back(item.command);
    // With a macro selected, the insert menu lists these five commands in this order.
    EXPECT_EQ(commands, (std::vector<UINT>{105, 106, 107, 101, 103}));
    menu->Choose(106);
    // The chosen command is not applied at once, so the test polls the rows until the pair shows
    // up.
    ASSERT_TRUE(uitest::WaitFor([&] { return Page().Rows().size() == 4u; }));
    EXPECT_EQ(Page().Rows()[0].text, "↓  MB");

    Notify(166, NOTIFY_CLICK, 2);
    // Row 2 is the release of the inserted pair, so moving it to the top (command 100) puts "↑
    // MB" first.
    Notify(166, NOTIFY_ITEM_MENU, 2);
    menu = OpenMenu();
    ASSERT_NE(menu, nullptr);
    menu->Choose(100);
    ASSERT_TRUE(uitest::WaitFor([&] { return Page().Rows()[0].text == "↑  MB"; }));
}

// Runs `act` on the key dialog as soon as it shows.
void OnKeyDialog(std::function<void(RecordEditDlg&)> act) {
    auto timer = std::make_shared<QTimer>();
    QObject::connect(timer.get(), &QTimer::timeout, [timer, act] {
        for (HWND h : TopLevelWindows())
            if (auto* dlg = dynamic_cast<RecordEditDlg*>(FromHandle(h)); dlg && dlg->IsModalRunning()) {
                timer->stop();
                act(*dlg);
                return;
            }
    });
    timer->start(10);
}

TEST_F(MacroPageTest, TheKeyDialogInsertsItsKeyOnlyWithOk) {
    OpenWith(1);
    OnKeyDialog([](RecordEditDlg& dlg) { dlg.NotifyControl(RecordEditDlg::kClose, NOTIFY_CLICK, 0, 0); });
    Menu(kMsgRecordInsertMenu, 101);
    // Closing the dialog inserts nothing.
    EXPECT_TRUE(Page().Rows().empty());

    OnKeyDialog([this](RecordEditDlg& dlg) {
        Key(kKeyB, true, dlg.GetWidget());
        dlg.NotifyControl(RecordEditDlg::kOk, NOTIFY_CLICK, 0, 0);
    });
    Menu(kMsgRecordInsertMenu, 101);
    // The key pressed in the dialog, B, is inserted as a press and release pair, each followed by
    // a 10 ms delay.
    EXPECT_EQ(Shape(), (std::vector<std::pair<int, int>>{{2, 66}, {1, 10}, {3, 66}, {1, 10}}));
    EXPECT_EQ(Page().Rows()[2].text, "↑  B");
}

TEST_F(MacroPageTest, TheMacroListDeletesRenamesAndTellsTheKeyPage) {
    OpenWith(3);
    int changes = 0;
    Page().onMacrosChanged = [&] { ++changes; };
    const int first = List()->GetItemData(0), third = List()->GetItemData(2);
    ASSERT_TRUE(SaveMacroItems(db_, first, {{"↓  A", 2, 65, 1}}));
    // Selects the middle macro so that the delete removes M2, leaving the first and third in order
    // and the first selected.
    Click(156, 1);
    Click(158);
    EXPECT_EQ(List()->GetItemCount(), 2);
    EXPECT_EQ(List()->GetItemData(0), first);
    EXPECT_EQ(List()->GetItemData(1), third);
    EXPECT_EQ(List()->GetCurSel(), 0);
    EXPECT_EQ(changes, 1);
    // The first macro, now selected, shows its events: an insert adds to
    // them instead of saving four rows over them.
    EXPECT_EQ(Events()->GetItemCount(), 1);
    Menu(kMsgRecordInsertMenu, 103);
    // The delay is added to the first macro's one stored row, giving 2 and not the 4 of a fresh
    // pair.
    EXPECT_EQ(Stored(first).size(), 2u);

    List()->SetItemText(1, "");
    // An empty name is refused and the old name, M3, is shown again.
    Notify(156, NOTIFY_KILLFOCUS, 1);
    EXPECT_EQ(List()->GetItemText(1), "M3");
    List()->SetItemText(1, "Sprint");
    Notify(156, NOTIFY_KILLFOCUS, 1);
    MacroHeader h;
    ASSERT_TRUE(db_.SelectMacroHeader(third, h));
    EXPECT_EQ(h.name, "Sprint");
    // The change count reaches 3 across the two name edits, so the key page is told of names as
    // well as deletions.
    EXPECT_EQ(changes, 3);

    Click(157);
    // A new macro is named with text 351 followed by the macro count after adding it, here 3.
    EXPECT_EQ(List()->GetItemText(2), GetText(351) + " 3");
    EXPECT_EQ(changes, 4);
}

TEST_F(MacroPageTest, FilesAreChosenAndFailuresSaySo) {
    OpenWith(1);
    // Gives the macro a pair of rows (value 4), so the exported files carry events that the
    // imports can bring back.
    Menu(kMsgRecordInsertMenu, 106);
    std::string answer;
    SetFileChooser([&](const FileChoiceRequest& r) -> std::optional<std::string> {
        EXPECT_EQ(r.filter, "Macro (*.xml)");
        // An empty answer stands for a cancelled chooser.
        return answer.empty() ? std::nullopt : std::optional(answer);
    });
    const std::string folder = data_.path().toStdString() + "/";
    answer = folder + "one"; // the extension is added
    Menu(kMsgMacroListMenu, 102);
    answer = folder + "all.xml";
    Menu(kMsgMacroListMenu, 106);
    // A folder that does not exist makes the export fail, and that shows message 802.
    answer = folder + "no/such/folder/x.xml";
    Menu(kMsgMacroListMenu, 102);
    ASSERT_EQ(shell_.boxes.size(), 1u);
    EXPECT_EQ(shell_.boxes[0].message, GetText(802));

    int changes = 0;
    Page().onMacrosChanged = [&] { ++changes; };
    answer = folder + "one.xml";
    Menu(kMsgMacroListMenu, 101);
    answer = folder + "all.xml";
    Menu(kMsgMacroListMenu, 105);
    // Importing one.xml and all.xml adds one macro each, so 1 becomes 3.
    EXPECT_EQ(List()->GetItemCount(), 3);
    EXPECT_EQ(List()->GetCurSel(), 0); // imports leave the selection
    EXPECT_EQ(changes, 2);
    Click(156, 1);
    // The imported macro at index 1 has the exported rows.
    EXPECT_EQ(Shape(), (std::vector<std::pair<int, int>>{{4, 4}, {1, 10}, {5, 4}, {1, 10}}));

    // A well-formed XML file that holds a profile and not a macro, for the import to reject.
    std::ofstream(folder + "profile.xml") << "<?xml version=\"1.0\"?>\r\n<profile/>\r\n";
    answer = folder + "profile.xml";
    Menu(kMsgMacroListMenu, 101);
    answer.clear(); // cancelled: nothing at all
    Menu(kMsgMacroListMenu, 105);
    // Only the failed import adds a box (message 803). The cancelled one shows nothing and imports
    // nothing.
    ASSERT_EQ(shell_.boxes.size(), 2u);
    EXPECT_EQ(shell_.boxes[1].message, GetText(803));
    EXPECT_EQ(List()->GetItemCount(), 3);
}

} // namespace
} // namespace korvanel::test
