// What the user does with the mouse and the keyboard, and the notification
// codes the window receives for it.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "tests/ui/UiTest.h"

using namespace DUI;
using uitest::Note;
using uitest::RecordingDlg;

namespace {

// The fixture opens a 900 by 600 dialog and waits until it is both visible and active. Without
// that, focus checks and key clicks would not reach the widgets.
class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        ASSERT_TRUE(dlg.Open(900, 600));
        ASSERT_TRUE(uitest::WaitFor([&] { return dlg.GetWidget()->isVisible(); }));
        // Focus only moves inside the active window.
        dlg.GetWidget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dlg.GetWidget()));
    }
    // A negative x means no point was given, and the click lands in the widget's centre.
    void Click(MControl* c, QPoint at = QPoint(-1, -1)) {
        QWidget* w = c->GetWidget();
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at.x() < 0 ? w->rect().center() : at);
    }
    RecordingDlg dlg;
};

TEST_F(InteractionTest, AClickOnAnyButtonSendsCode2AndTogglesWhatShouldToggle) {
    struct Case {
        const char* cls;
        bool checkedAfterOne;
        bool checkedAfterTwo;
    };
    // The first flag is the check state after one click, the second after two. Toggles go true
    // then false; radio and colour buttons stay checked.
    const Case cases[] = {
        {"MButton", false, false},     {"MButton2", false, false},     {"MButton3", true, false},
        {"CTextButton", false, false}, {"CImageButton", false, false}, {"CIconButton", false, false},
        {"CHelpButton", false, false}, {"CCheckButton", true, false},  {"CRadioButton", true, true},
        {"CColorButton", true, true},
    };
    int id = 500;
    for (const auto& c : cases) {
        // The id is pre-incremented, so the first class gets 501. That same value is then expected
        // in the note.
        MControl* b = dlg.CreateControl(c.cls, ++id, MRect{10, 10, 150, 40}, "b", 1, 1);
        dlg.notes.clear();
        Click(b);
        EXPECT_EQ(dlg.notes, (std::vector<Note>{{id, NOTIFY_CLICK, 0}})) << c.cls;
        EXPECT_EQ(b->GetCheck(), c.checkedAfterOne) << c.cls;
        Click(b);
        EXPECT_EQ(b->GetCheck(), c.checkedAfterTwo) << c.cls;
        // The pointer entering a button is reported with a code of its own.
        dlg.recordHover = true;
        dlg.notes.clear();
        b->Enter();
        EXPECT_EQ(dlg.notes, (std::vector<Note>{{id, NOTIFY_HOVER, 0}})) << c.cls;
        dlg.recordHover = false;
        // Each button is hidden before the next class is created at the same rectangle.
        b->SetVisible(false);
    }
}

TEST_F(InteractionTest, TabReachesTheButtonsAndSpaceOrEnterActivatesTheFocusedOne) {
    auto* first = dlg.Create<MButton>(61, {10, 10, 110, 40}, "first");
    auto* edit = dlg.Create<MEdit>(62, {10, 50, 110, 80});
    auto* box = dlg.Create<CCheckButton>(63, {10, 90, 110, 120}, "box");
    auto* text = dlg.Create<MText>(64, {10, 130, 110, 160}, "label");
    first->GetWidget()->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->GetWidget()->hasFocus());
    // Space on the focused button sends the same click note as the mouse, with its id, 61.
    QTest::keyClick(first->GetWidget(), Qt::Key_Space);
    EXPECT_EQ(dlg.notes, (std::vector<Note>{{61, NOTIFY_CLICK, 0}}));
    // Tab goes on to the field, then to the check box; a label is skipped.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit->GetWidget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), box->GetWidget());
    // The label never takes focus, which is why Tab goes from the check box's neighbour straight
    // to it and skips the label.
    EXPECT_EQ(text->GetWidget()->focusPolicy(), Qt::NoFocus);
    // Return toggles the focused check box just as Space or a click does.
    QTest::keyClick(box->GetWidget(), Qt::Key_Return);
    EXPECT_TRUE(box->GetCheck());
    // A click on a button does not take the focus away from a field.
    edit->GetWidget()->setFocus(Qt::TabFocusReason);
    Click(first);
    EXPECT_EQ(QApplication::focusWidget(), edit->GetWidget());
    // A disabled button takes the key but sends nothing.
    first->SetEnabled(false);
    dlg.notes.clear();
    // The key goes to the disabled button, and the note list stays empty.
    QTest::keyClick(first->GetWidget(), Qt::Key_Space);
    EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(InteractionTest, ADisabledButtonOrAReleaseOutsideSendsNothing) {
    auto* b = dlg.Create<MButton>(46, {10, 10, 110, 40}, "reset");
    b->SetEnabled(false);
    Click(b);
    b->SetEnabled(true);
    // The press is inside the 100-pixel-wide button, but the release at x 300 is outside it, so no
    // click note is sent.
    QTest::mousePress(b->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(b->GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 5));
    EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(InteractionTest, RadioButtonsOfOneGroupExcludeEachOtherAndLeaveOtherGroupsAlone) {
    auto* hide = dlg.Create<CRadioButton>(286, {10, 10, 200, 30}, "hide");
    auto* quit = dlg.Create<CRadioButton>(287, {10, 40, 200, 70}, "quit");
    auto* other = dlg.Create<CRadioButton>(129, {10, 80, 200, 100}, "1.0mm");
    // Radio buttons exclude each other by group name. The third button's different group keeps it
    // checked through all of this.
    for (auto* r : {hide, quit})
        r->SetGroup("IDC_SET_STC_EXITMODE");
    other->SetGroup("IDC_PER_STC_LOD");
    other->SetCheck(true);
    hide->SetCheck(true);
    Click(quit);
    EXPECT_TRUE(quit->GetCheck());
    EXPECT_FALSE(hide->GetCheck());
    EXPECT_TRUE(other->GetCheck());
    // Set by the program the same rule holds.
    hide->SetCheck(true);
    EXPECT_FALSE(quit->GetCheck());
    // Only the user's click produced a note; SetCheck from the program sent none.
    EXPECT_EQ(dlg.notes, (std::vector<Note>{{287, NOTIFY_CLICK, 0}}));
}

TEST_F(InteractionTest, AnEditSends30WhenItGetsTheFocusAnd29WhenItLosesIt) {
    auto* edit = dlg.Create<MEdit>(93, {10, 10, 200, 40});
    auto* other = dlg.Create<MEdit>(102, {10, 60, 200, 90});
    dlg.SetFocusControl(edit);
    // Focus notes arrive later, so the test polls before typing.
    ASSERT_TRUE(uitest::WaitFor([&] { return !dlg.notes.empty(); }));
    QTest::keyClicks(edit->GetLineEdit(), "F5");
    EXPECT_EQ(edit->GetTitle(), "F5");
    dlg.SetFocusControl(other);
    // Three notes are expected: the set on 93, the kill when focus leaves it, and the set on 102.
    // The test waits until all three are in.
    ASSERT_TRUE(uitest::WaitFor([&] { return dlg.notes.size() >= 3; }));
    EXPECT_EQ(
        dlg.notes,
        (std::vector<Note>{{93, NOTIFY_SETFOCUS, 0}, {93, NOTIFY_KILLFOCUS, 0}, {102, NOTIFY_SETFOCUS, 0}}));
    // Enter ends the entry like leaving the field.
    QTest::keyClick(other->GetLineEdit(), Qt::Key_Return);
    EXPECT_EQ(dlg.notes.back(), (Note{102, NOTIFY_KILLFOCUS, 0}));
}

TEST_F(InteractionTest, ANumberEditRefusesLettersButKeepsDigits) {
    auto* edit = dlg.Create<NumberEdit>(139, {10, 10, 100, 40});
    edit->GetLineEdit()->setFocus();
    // The 'x' is dropped while the digits on both sides of it are kept.
    QTest::keyClicks(edit->GetLineEdit(), "1x2");
    EXPECT_EQ(edit->GetTitle(), "12");
    EXPECT_EQ(edit->GetNumber(), 12);
}

TEST_F(InteractionTest, DraggingASliderNotifiesEveryMoveAndCode2OnRelease) {
    auto* slider = dlg.Create<LightSlider>(204, {0, 0, 420, 40});
    slider->SetStepCount(4);
    QWidget* w = slider->GetWidget();
    int y = 20;
    // The slider is 420 wide with 4 steps. The press at x 14 is step 0, x 210 lands on step 2 and
    // the release at x 410 on step 4.
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(14, y)); // the start of the track
    // The move is built by hand so that it carries LeftButton as held, which makes the slider
    // treat it as a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(210, y), w->mapToGlobal(QPointF(210, y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
    EXPECT_EQ(slider->GetProgress(), 2);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(410, y));
    EXPECT_EQ(slider->GetProgress(), 4);
    ASSERT_FALSE(dlg.notes.empty());
    EXPECT_EQ(dlg.notes.front(), (Note{204, NOTIFY_CHANGING, 2}));
    EXPECT_EQ(dlg.notes.back(), (Note{204, NOTIFY_CLICK, 4}));
    // Every note except the last must be a change note; only the release sends the click code.
    for (size_t i = 0; i + 1 < dlg.notes.size(); ++i)
        EXPECT_EQ(dlg.notes[i].code, NOTIFY_CHANGING);
}

TEST_F(InteractionTest, PickingFromTheComboBoxPopupSelectsAndSendsCode2) {
    auto* box = dlg.Create<MComboBox>(279, {10, 10, 200, 40});
    box->AddItem("English", 1033);
    box->AddItem("中文", 2052);
    box->SetCurSel(0);
    QComboBox* q = box->GetComboBox();
    q->showPopup();
    ASSERT_TRUE(uitest::WaitFor([&] { return q->view()->isVisible(); }));
    // Item 1 is picked in the popup's view and confirmed with Return. The note carries the index
    // 1, and the data 2052 follows from it.
    q->view()->setCurrentIndex(q->model()->index(1, 0));
    QTest::keyClick(q->view(), Qt::Key_Return);
    ASSERT_TRUE(uitest::WaitFor([&] { return !dlg.notes.empty(); }));
    EXPECT_EQ(dlg.notes, (std::vector<Note>{{279, NOTIFY_CLICK, 1}}));
    EXPECT_EQ(box->GetCurSel(), 1);
    EXPECT_EQ(box->GetItemData(box->GetCurSel()), 2052);
}

TEST_F(InteractionTest, ListsSelectOnClickAndReportTheRow) {
    auto* list = dlg.Create<DListBox>(31, {0, 0, 300, 200});
    list->SetItemHeight(40);
    for (int i = 0; i < 4; ++i)
        list->AddItem("Profile " + std::to_string(i + 1), i + 1);
    // The rows are 40 high, so y 85 falls in row 85 / 40 = 2. The note reports that row.
    Click(list, QPoint(50, 85));
    EXPECT_EQ(list->GetCurSel(), 2);
    EXPECT_EQ(dlg.notes.back(), (Note{31, NOTIFY_CLICK, 2}));

    auto* rows = dlg.Create<CRecordList>(166, {0, 200, 300, 400});
    rows->SetItemHeight(30);
    for (int i = 0; i < 20; ++i)
        rows->AddItem("row", 3, i, std::uint32_t(i));
    // With 30-pixel rows, y 45 is row 1.
    Click(rows, QPoint(50, 45));
    EXPECT_EQ(rows->GetSelectItem(), 1);
    EXPECT_EQ(dlg.notes.back(), (Note{166, NOTIFY_CLICK, 1}));
    // Twenty rows do not fit: the wheel scrolls them.
    QWheelEvent wheel(QPointF(50, 50), rows->GetWidget()->mapToGlobal(QPointF(50, 50)), QPoint(),
                      QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(rows->GetWidget(), &wheel);
    EXPECT_EQ(rows->GetTopIndex(), 2);
}

// Seven rates take two rows of four columns (75 wide, 40 high in a 300 by 80
// control); four take one row in the middle. A click selects the box it hits.
TEST_F(InteractionTest, TheReportRateBoxesSelectWhereTheyAreDrawn) {
    auto* rates = dlg.Create<ReporteCtrl>(125, {0, 0, 300, 80});
    // 125 << i gives 125, 250 and so on up to 8000, with keys 0 to 6.
    for (int i = 0; i < 7; ++i)
        rates->AddItem(std::to_string(125 << i) + "Hz", i, RGB(0, 0x80, 0xFF));
    const struct {
        QPoint at;
        int selected;
    } sevenRates[] = {{{10, 10}, 0}, {{230, 30}, 3}, {{10, 50}, 4}, {{160, 70}, 6}};
    for (const auto& c : sevenRates) {
        Click(rates, c.at);
        EXPECT_EQ(rates->GetCurSel(), c.selected) << c.at.x() << "," << c.at.y();
        EXPECT_EQ(dlg.notes.back(), (Note{125, NOTIFY_CLICK, WPARAM(c.selected)}));
    }
    // The empty place after the last box selects nothing.
    dlg.notes.clear();
    // The point (260, 70) would be column 3 of row 1, index 7, but there is no box there. The
    // selection stays at 6 and no note is sent.
    Click(rates, QPoint(260, 70));
    EXPECT_EQ(rates->GetCurSel(), 6);
    EXPECT_TRUE(dlg.notes.empty());

    rates->DeleteAllItems();
    for (int i = 0; i < 4; ++i)
        rates->AddItem(std::to_string(125 << i) + "Hz", i, RGB(0, 0x80, 0xFF));
    // With four boxes, the single row is centred vertically, so y 40 hits box 2 and y 5 is above
    // it.
    Click(rates, QPoint(160, 40));
    EXPECT_EQ(rates->GetCurSel(), 2);
    dlg.notes.clear();
    Click(rates, QPoint(160, 5)); // above the row
    EXPECT_TRUE(dlg.notes.empty());
}

TEST_F(InteractionTest, RenamingAListRowInPlaceSends29WithTheRow) {
    auto* list = dlg.Create<MacroList>(156, {0, 0, 300, 200});
    list->AddItem("macro 1", 11);
    list->AddItem("macro 2", 12);
    // EditItem opens a QLineEdit child over row 1, and Return commits the new text.
    list->EditItem(1);
    auto* editor = list->GetWidget()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText("renamed");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(uitest::WaitFor([&] { return !dlg.notes.empty(); }));
    EXPECT_EQ(dlg.notes.back(), (Note{156, NOTIFY_KILLFOCUS, 1}));
    EXPECT_EQ(list->GetItemText(1), "renamed");
    // Renaming changes only the text; the row's data, 12, stays.
    EXPECT_EQ(list->GetItemData(1), 12);
}

TEST_F(InteractionTest, TheTabStripShowsOnlyTheSelectedPageAndSkipsHiddenItems) {
    auto* tabs = dlg.Create<MTabCtrl>(48, {0, 0, 190, 360});
    std::vector<MTabLayout*> pages;
    for (int i = 0; i < 3; ++i) {
        pages.push_back(dlg.Create<MTabLayout>(49 + i, {200, 0, 800, 500}));
        tabs->AddItem("tab", "icon\\tab_home.png", pages.back(), i + 1);
    }
    tabs->SelectItem(0);
    // Item 1 is hidden, so the rows below it move up. The click at y 90 lands on item 2.
    tabs->SetItemVisible(1, false);
    // The second visible row is item 2 now.
    Click(tabs, QPoint(50, 90));
    EXPECT_EQ(dlg.notes.back(), (Note{48, NOTIFY_CLICK, 2}));
    EXPECT_EQ(tabs->GetCurSel(), 2);
    EXPECT_FALSE(pages[0]->IsVisible());
    EXPECT_TRUE(pages[2]->IsVisible());
    // Each tab id was set as i + 1, so item 2 carries id 3.
    EXPECT_EQ(tabs->GetItemTabId(2), 3);
}

TEST_F(InteractionTest, DpiStagesSelectOnClickAskForAColourOnTheBarAndEditTheValue) {
    auto* dpi = dlg.Create<DPIControl>(116, {0, 0, 600, 100});
    for (int v : {400, 800, 1600})
        dpi->AddItem(v, RGB(255, 0, 0));
    dpi->SetSelectItem(0);
    // ItemRect gives stage 1's rectangle. A click near its top selects the stage, and one 8 pixels
    // above its bottom hits the bar.
    QRect second = dpi->ItemRect(1, dpi->GetWidget()->rect());
    Click(dpi, QPoint(second.center().x(), second.top() + 5));
    EXPECT_EQ(dpi->GetSelectItem(), 1);
    // The click selects the stage, then its value takes the focus for typing.
    ASSERT_GE(dlg.notes.size(), 2u);
    // Two notes arrive in order: the click, then the set-focus note for the value field.
    EXPECT_EQ(dlg.notes[dlg.notes.size() - 2], (Note{116, NOTIFY_CLICK, 1}));
    EXPECT_EQ(dlg.notes.back(), (Note{116, NOTIFY_SETFOCUS, 1}));
    EXPECT_TRUE(dpi->GetLineEdit()->hasFocus());
    Click(dpi, QPoint(second.center().x(), second.bottom() - 8));
    EXPECT_EQ(dlg.notes.back(), (Note{116, NOTIFY_ITEM_MENU, 1}));

    QLineEdit* line = dpi->GetLineEdit();
    ASSERT_TRUE(line->isVisible());
    // The field shows the selected stage's value, 800.
    EXPECT_EQ(line->text(), "800");
    line->setFocus();
    line->selectAll();
    QTest::keyClicks(line, "1234");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(dpi->GetEditText(), "1234");
    // Return ends the edit with a kill-focus note for stage 1. The typed text is kept, but the
    // stage's value is not changed by it.
    EXPECT_EQ(dlg.notes.back(), (Note{116, NOTIFY_KILLFOCUS, 1}));
    // The page snaps the value and puts it back.
    dpi->SetEditText("1200");
    // The value shown follows the program's SetDPIValue for the selected stage.
    dpi->SetDPIValue(1, 1200);
    EXPECT_EQ(line->text(), "1200");
}

TEST_F(InteractionTest, AMenuPostsTheChosenCommandToItsOwnerWithTheOwnersMessage) {
    auto* menu =
        MenuWnd::Popup(dlg.GetSafeHwnd(), 1711, {{100, "Top"}, {0, ""}, {103, "Bottom"}}, {50, 50}, 120);
    ASSERT_NE(menu, nullptr);
    HWND h = FindWindow("MWindow", "Menu Window");
    ASSERT_EQ(h, menu->GetSafeHwnd());
    menu->Choose(103);
    ASSERT_TRUE(uitest::WaitFor([&] { return !dlg.messages.empty(); }));
    EXPECT_EQ(dlg.messages.back(), std::make_tuple(UINT(1711), WPARAM(103), LPARAM(0)));
    // The menu goes away once closed.
    ASSERT_TRUE(uitest::WaitFor([&] { return !IsWindow(h); }));

    MenuWnd::Popup(dlg.GetSafeHwnd(), 1709, {{101, "Import"}}, {50, 50});
    HWND second = FindWindow("MWindow", "Menu Window");
    ASSERT_NE(second, nullptr);
    // Closing the menu without a choice posts nothing, so the owner still has just the one earlier
    // message.
    PostMessage(second, WM_CLOSE, 0, 0);
    ASSERT_TRUE(uitest::WaitFor([&] { return !IsWindow(second); }));
    EXPECT_EQ(dlg.messages.size(), 1u);
}

TEST_F(InteractionTest, MouseMarkersSelectOnTheirLabelsWhichStayInsideThePicture) {
    auto* mouse = dlg.Create<MouseCtrl>(108, {0, 0, 500, 280});
    mouse->AddItem("Left side", 3, 0, {140, 140}, {40, 90}, true); // label would start at -70
    mouse->AddItem("Right", 1, 1, {300, 80}, {380, 40}, false);
    // The first label would start at x -70 and is kept inside the picture at 0. The second label
    // must also fit within the 500 by 280 control.
    EXPECT_EQ(mouse->LabelRect(0).left(), 0);
    EXPECT_TRUE(QRect(0, 0, 500, 280).contains(mouse->LabelRect(1)));
    Click(mouse, mouse->LabelRect(1).center());
    EXPECT_EQ(mouse->GetSelectItem(), 1);
    EXPECT_EQ(dlg.notes.back(), (Note{108, NOTIFY_CLICK, 1}));
    Click(mouse, QPoint(250, 270)); // nowhere near a label
    // The click near the bottom hits no label and adds no note, so only the earlier click note
    // remains.
    EXPECT_EQ(dlg.notes.size(), 1u);
}

} // namespace
