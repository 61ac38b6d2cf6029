// Entries and clicks on the pages with real key and mouse events, in the main
// window over a read virtual mouse: what is typed is committed by Enter or
// by leaving the field and reaches the mouse's queue; Escape takes it back
// and stores nothing; a click on a DPI stage makes its value ready for
// typing; a right click on a macro makes that macro the one acted on.
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QTest>

#include "MainWindowFixture.h"
#include "link/MouseConnection.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/skin/Manager.h"

namespace korvanel::test {
namespace {

using namespace DUI;

class PageEntriesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(bus_.Plug(1, sim::Connection::Wired));
        Open();
        Discover();
        win_->Mouse().RefreshAndReadConfiguration(false);
        uitest::Pump();
        profile_ = win_->CurrentProfile();
        ASSERT_GT(profile_, 0);
        // Focus moves only inside the active window.
        Activate();
        Tasks();
    }
    std::string Stored(const std::string& key) {
        std::string value;
        db_.SelectConfigValue(profile_, key, value);
        return value;
    }
    // The tasks queued for the worker since the last look.
    std::vector<int> Tasks() {
        std::vector<int> tasks;
        while (auto code = win_->Queue().TryPop())
            tasks.push_back(*code);
        return tasks;
    }
    // The saving notice and the DPI indicator are windows of their own:
    // where the platform lets them take the activation, the window gets it
    // back (and gives the focus to the control that last had it).
    void Activate() {
        win_->GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(win_->GetWidget()));
    }
    void Focus(QLineEdit* field) {
        Activate();
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(uitest::WaitFor([&] { return field->hasFocus(); }));
    }
    // Replaces the field's text by typing, as the user does.
    void TypeInto(QLineEdit* field, const char* text) {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
    DPIControl* Stages() { return dynamic_cast<DPIControl*>(Ctl(ids::kDpiStages)); }
    int profile_ = 0;
};

TEST_F(PageEntriesTest, ResponseTimeTypedIsStoredAndSentOnEnterOrLeavingAndEscapeTakesItBack) {
    Frame().SelectTab(2);
    auto* edit = dynamic_cast<MEdit*>(Ctl(ids::kResponseTime));
    ASSERT_NE(edit, nullptr);
    QLineEdit* field = edit->GetLineEdit();
    const std::string before = Stored("button_respondtime");
    ASSERT_NE(before, "15");

    // Escape: the field shows the value before, nothing is stored or sent.
    Focus(field);
    TypeInto(field, "15");
    QTest::keyClick(field, Qt::Key_Escape);
    uitest::Pump();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(edit->GetTitle(), before);
    EXPECT_EQ(field->text().toStdString(), before);
    EXPECT_EQ(Stored("button_respondtime"), before);
    EXPECT_TRUE(Tasks().empty());

    // Enter: stored and queued for the mouse at once.
    Focus(field);
    TypeInto(field, "15");
    QTest::keyClick(field, Qt::Key_Return);
    uitest::Pump();
    EXPECT_EQ(Stored("button_respondtime"), "15");
    EXPECT_EQ(Tasks(), std::vector<int>{kTaskSetSleepOptions});

    // Leaving the field commits as well; leaving it unchanged sends nothing.
    Focus(field);
    TypeInto(field, "9");
    field->clearFocus();
    uitest::Pump();
    EXPECT_EQ(Stored("button_respondtime"), "9");
    EXPECT_EQ(Tasks(), std::vector<int>{kTaskSetSleepOptions});
    Focus(field);
    field->clearFocus();
    uitest::Pump();
    EXPECT_TRUE(Tasks().empty());
}

TEST_F(PageEntriesTest, DpiValueEscapeStoresNothingAndAClickOnAStageReadiesItsValue) {
    Frame().SelectTab(2);
    DPIControl* stages = Stages();
    ASSERT_GE(stages->GetItemCount(), 2);
    const int first = stages->GetSelectItem();
    const int other = first == 0 ? 1 : 0;

    // One click on another stage: it is selected and its value takes keys.
    const QRect box = stages->ItemRect(other, stages->GetWidget()->rect());
    QTest::mouseClick(stages->GetWidget(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(box.center().x(), box.top() + 4));
    uitest::Pump();
    EXPECT_EQ(stages->GetSelectItem(), other);
    Activate();
    QLineEdit* field = stages->GetLineEdit();
    ASSERT_TRUE(uitest::WaitFor([&] { return field->hasFocus(); })) << "typed digits would go nowhere";
    const std::string key = "dpi_group" + std::to_string(other) + "_value";
    const std::string stored = Stored(key);
    EXPECT_EQ(field->text().toStdString(), stored);
    Tasks();

    // 30000 then Escape: the value shown before comes back, nothing is
    // stored or sent.
    QTest::keyClicks(field, "30000");
    QTest::keyClick(field, Qt::Key_Escape);
    uitest::Pump();
    EXPECT_EQ(field->text().toStdString(), stored);
    EXPECT_EQ(Stored(key), stored);
    EXPECT_EQ(std::to_string(stages->GetDPIValue(other)), stored);
    EXPECT_TRUE(Tasks().empty());

    // Enter commits: snapped and sent.
    Focus(field);
    TypeInto(field, "2000");
    QTest::keyClick(field, Qt::Key_Return);
    uitest::Pump();
    EXPECT_EQ(Stored(key), "2000");
    EXPECT_EQ(Tasks(), std::vector<int>{kTaskSetDpiStages});
}

class MacroEntriesTest : public PageEntriesTest {
protected:
    void SetUp() override {
        PageEntriesTest::SetUp();
        first_ = db_.InsertMacro("First");
        second_ = db_.InsertMacro("Second");
        ASSERT_GT(second_, 0);
        MacroItem a{};
        a.macro_id = first_;
        a.type = static_cast<int>(MacroItemType::KeyDown);
        a.value = 4;
        ASSERT_GT(db_.InsertMacroItem(a), 0);
        win_->Pages().macros.FillMacroLists();
        Frame().SelectTab(3);
        uitest::Pump();
    }
    MacroList* List() { return dynamic_cast<MacroList*>(Ctl(156)); }
    QPoint RowCentre(int row) {
        const int h = List()->GetItemHeight();
        return QPoint(List()->GetWidget()->width() / 3, row * h + h / 2);
    }
    int first_ = 0, second_ = 0;
};

TEST_F(MacroEntriesTest, ARightClickSelectsAndShowsTheRowAndTheCommandsActOnIt) {
    ASSERT_EQ(win_->Pages().macros.SelectedMacroId(), first_);
    ASSERT_EQ(win_->Pages().macros.Rows().size(), 1u);
    QWidget* w = List()->GetWidget();
    const QPoint at = RowCentre(1);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &menu);
    uitest::Pump();
    EXPECT_EQ(List()->GetCurSel(), 1);
    EXPECT_EQ(win_->Pages().macros.SelectedMacroId(), second_) << "the highlighted macro is the one acted on";
    EXPECT_TRUE(win_->Pages().macros.Rows().empty()) << "the events shown are the second macro's (none)";
    // Escape closes the menu; the delete button then deletes the second.
    for (HWND h : TopLevelWindows())
        if (auto* open = dynamic_cast<MenuWnd*>(FromHandle(h)))
            open->DestroyWindow();
    uitest::Pump();
    win_->NotifyControl(158, NOTIFY_CLICK, 0, 0);
    MacroHeader header;
    EXPECT_TRUE(db_.SelectMacroHeader(first_, header)) << "the first macro was deleted";
    EXPECT_FALSE(db_.SelectMacroHeader(second_, header));
}

TEST_F(MacroEntriesTest, TheMarkOnTheSelectedRowOpensItsMenu) {
    QWidget* w = List()->GetWidget();
    const int h = List()->GetItemHeight();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(w->width() - h / 2, h / 2));
    uitest::Pump();
    bool opened = false;
    for (HWND hwnd : TopLevelWindows())
        if (auto* open = dynamic_cast<MenuWnd*>(FromHandle(hwnd))) {
            opened = true;
            EXPECT_GT(open->GetItems().size(), 1u) << "the menu of a macro: import and export";
            open->DestroyWindow();
        }
    EXPECT_TRUE(opened);
    uitest::Pump();
}

TEST_F(MacroEntriesTest, RecordingRestsTheSettingsAndFactoryResetsAndTheEditorNamesItsValue) {
    win_->NotifyControl(172, NOTIFY_CLICK, 0, 0); // record
    ASSERT_TRUE(win_->Pages().macros.Recording());
    for (int id : {40, 250, 277})
        EXPECT_FALSE(Ctl(id)->IsEnabled()) << id << " stays clickable while recording";
    win_->NotifyControl(172, NOTIFY_CLICK, 0, 0); // stop
    for (int id : {40, 250, 277})
        EXPECT_TRUE(Ctl(id)->IsEnabled()) << id;

    // The item editor labels a key's value and a delay's as what they are.
    MacroItem delay{};
    delay.macro_id = first_;
    delay.type = static_cast<int>(MacroItemType::Delay);
    delay.value = 30;
    delay.record_index = 1;
    ASSERT_GT(db_.InsertMacroItem(delay), 0);
    win_->Pages().macros.ShowMacro(first_);
    const std::vector<MacroRow> rows = win_->Pages().macros.Rows();
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        win_->NotifyControl(166, NOTIFY_CLICK, row, 0);
        const bool isDelay = rows[row].type == static_cast<int>(MacroItemType::Delay);
        EXPECT_EQ(Ctl(189)->GetTitle(), GetText(isDelay ? 398 : 397)) << row;
    }
}

TEST_F(MacroEntriesTest, EscapeInARenameKeepsTheName) {
    QWidget* w = List()->GetWidget();
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, RowCentre(0));
    uitest::Pump();
    auto* field = w->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(uitest::WaitFor([&] { return field->hasFocus(); }));
    QTest::keyClicks(field, "Renamed");
    QTest::keyClick(field, Qt::Key_Escape);
    uitest::Pump();
    EXPECT_EQ(List()->GetItemText(0), "First");
    MacroHeader header;
    ASSERT_TRUE(db_.SelectMacroHeader(first_, header));
    EXPECT_EQ(header.name, "First");

    // Enter renames.
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, RowCentre(0));
    uitest::Pump();
    field = nullptr;
    for (auto* f : w->findChildren<QLineEdit*>())
        if (f->isVisible())
            field = f;
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(uitest::WaitFor([&] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClicks(field, "Renamed");
    QTest::keyClick(field, Qt::Key_Return);
    uitest::Pump();
    EXPECT_EQ(List()->GetItemText(0), "Renamed");
}

} // namespace
} // namespace korvanel::test
