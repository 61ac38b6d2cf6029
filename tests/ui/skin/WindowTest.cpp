// Windows: creation order of the virtual operations, modal runs, the
// message facility, timers on a virtual clock, finding windows.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleHints>
#include <QTest>
#include <QTimer>

#include <thread>

#include "platform/Hid.h"
#include "tests/ui/UiTest.h"

using namespace DUI;
using uitest::RecordingDlg;

namespace {

// SetUp makes sure the application exists. TearDown uninstalls any clock, so a ManualClock that
// lived on a test's stack is not left installed for the next test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::App(); }
    void TearDown() override { Manager::SetClock(nullptr); }
};

// The rect {100, 50, 400, 250} is left, top, right and bottom, so the client rectangle comes out
// as 400 - 100 = 300 wide and 250 - 50 = 200 high, at origin 0, 0.
TEST_F(WindowTest, CreateCallsInitUIThenOnInitDialogThenUISizeWithTheClientRect) {
    RecordingDlg dlg;
    MRect seen;
    dlg.build = [&](RecordingDlg&, const MRect& client) { seen = client; };
    ASSERT_TRUE(dlg.Create(nullptr, "t", WS_POPUP, 0, MRect{100, 50, 400, 250}));
    EXPECT_EQ(seen, (MRect{0, 0, 300, 200}));
    ASSERT_GE(dlg.calls.size(), 3u);
    EXPECT_EQ(dlg.calls[0], "InitUI");
    EXPECT_EQ(dlg.calls[1], "OnInitDialog");
    EXPECT_EQ(dlg.calls[2], "UISize");

    // Every later size change reaches UISize with the new client rectangle.
    dlg.ShowWindow(SW_SHOW);
    // The new outer rect is 400 × 300. The size reaches UISize through the event loop, which is
    // why the test waits for it.
    dlg.MoveWindow(MRect{100, 50, 500, 350});
    ASSERT_TRUE(uitest::WaitFor([&] {
        return !dlg.sizes.empty() && dlg.sizes.back() == MRect{0, 0, 400, 300};
    }));
    EXPECT_EQ(dlg.GetClientRect(), (MRect{0, 0, 400, 300}));
}

// DoOK ends the run with 1 and DoCancel with 2. A WM_CLOSE gives 2 whether or not its wparam
// carries a value, and DoOK called from a worker thread still gives 1.
TEST_F(WindowTest, ModalRunEndsWithTheResultOfDoOKDoCancelOrAClose) {
    struct Case {
        const char* name;
        std::function<void(MWindow&)> end;
        int result;
    };
    std::vector<Case> cases = {
        {"DoOK", [](MWindow& w) { w.DoOK(); }, 1},
        {"DoCancel", [](MWindow& w) { w.DoCancel(); }, 2},
        {"WM_CLOSE without result", [](MWindow& w) { PostMessage(w.GetSafeHwnd(), WM_CLOSE, 0, 0); }, 2},
        {"WM_CLOSE carrying 2", [](MWindow& w) { PostMessage(w.GetSafeHwnd(), WM_CLOSE, 2, 0); }, 2},
        {"DoOK from another thread", [](MWindow& w) { std::thread([&w] { w.DoOK(); }).join(); }, 1},
    };
    for (const auto& c : cases) {
        RecordingDlg dlg;
        ASSERT_TRUE(dlg.Open(200, 100, false));
        // ShowModal blocks, so the ending is scheduled 10 ms ahead to run inside the modal loop.
        QTimer::singleShot(10, [&] { c.end(dlg); });
        EXPECT_EQ(dlg.ShowModal(true), c.result) << c.name;
        EXPECT_FALSE(dlg.IsWindowVisible()) << c.name;
    }
}

// The worker posts 500 messages whose ids cycle through 1692..1694, with wparam i and lparam -i.
// Joining first ensures every message is queued before the wait, and the comparison then checks
// both order and payload.
TEST_F(WindowTest, MessagesPostedFromAnotherThreadArriveInOrderOnTheGuiThread) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(100, 100, false));
    HWND h = dlg.GetSafeHwnd();
    constexpr int kCount = 500;
    std::thread worker([h] {
        for (int i = 0; i < kCount; ++i)
            PostMessage(h, 1692 + (i % 3), WPARAM(i), LPARAM(-i));
    });
    worker.join();
    ASSERT_TRUE(uitest::WaitFor([&] { return dlg.messages.size() == kCount; }));
    for (int i = 0; i < kCount; ++i) {
        EXPECT_EQ(dlg.messages[i], std::make_tuple(UINT(1692 + (i % 3)), WPARAM(i), LPARAM(-i))) << i;
    }
}

// The worker blocks inside SendMessage until the GUI thread has handled message 1800. The test
// waits here for the message to arrive before joining the worker. Both expected results are twice
// the wparam: 21 gives 42, and 5 gives 10 when sent from the GUI thread itself.
TEST_F(WindowTest, SendMessageFromAWorkerWaitsForTheGuiThreadsResult) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(100, 100, false));
    LRESULT result = 0;
    std::thread worker([&] { result = SendMessage(dlg.GetSafeHwnd(), 1800, 21, 0); });
    ASSERT_TRUE(uitest::WaitFor([&] { return !dlg.messages.empty(); }));
    worker.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(SendMessage(dlg.GetSafeHwnd(), 1800, 5, 0), 10);
}

// A message posted before the window dies is still accepted. After the window is gone, IsWindow is
// false, PostMessage fails and SendMessage returns 0.
TEST_F(WindowTest, AHandleOutlivingItsWindowIsNotFoundAndMessagesToItAreDropped) {
    HWND h;
    {
        RecordingDlg dlg;
        ASSERT_TRUE(dlg.Open(100, 100, false));
        h = dlg.GetSafeHwnd();
        EXPECT_TRUE(PostMessage(h, 1700, 1, 1)); // queued, window then destroyed
        EXPECT_TRUE(IsWindow(h));
    }
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, 1700, 2, 2));
    EXPECT_EQ(SendMessage(h, 1800, 1, 0), 0);
    uitest::Pump(); // the queued message finds no window: nothing happens
}

// A match needs both the class name "MWindow" and the exact title, and a destroyed window is no
// longer found.
TEST_F(WindowTest, FindWindowMatchesClassNameAndTitle) {
    RecordingDlg a, b;
    ASSERT_TRUE(a.Create(nullptr, "MessageBox", WS_POPUP, 0, MRect{0, 0, 50, 50}));
    ASSERT_TRUE(b.Create(nullptr, "WaitDlg", WS_POPUP, 0, MRect{0, 0, 50, 50}));
    EXPECT_EQ(FindWindow("MWindow", "MessageBox"), a.GetSafeHwnd());
    EXPECT_EQ(FindWindow("MWindow", "WaitDlg"), b.GetSafeHwnd());
    EXPECT_EQ(FindWindow("OtherClass", "WaitDlg"), nullptr);
    EXPECT_EQ(FindWindow("MWindow", "CustomKeyDlg"), nullptr);
    b.DestroyWindow();
    EXPECT_EQ(FindWindow("MWindow", "WaitDlg"), nullptr);
}

// All times are virtual. Timer 7 has a 100 ms period and timer 8 a 250 ms period, and timers run
// only when RunDueTimers is called.
TEST_F(WindowTest, TimersFireByTheInstalledClockAndStopWhenKilled) {
    korvanel::ManualClock clock;
    Manager::SetClock(&clock);
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(100, 100, false));
    dlg.SetTimer(7, 100);
    dlg.SetTimer(8, 250);
    // At t = 99 nothing is due. At t = 100 only timer 7 fires.
    clock.Advance(99);
    Manager::RunDueTimers();
    EXPECT_TRUE(dlg.timers.empty());
    clock.Advance(1);
    Manager::RunDueTimers();
    EXPECT_EQ(dlg.timers, (std::vector<UINT>{7}));
    // Setting a running timer again restarts its period.
    clock.Advance(50);
    // At t = 150 timer 7 restarts, so its next run is at 250, not at 200. Advancing to t = 249
    // fires nothing.
    dlg.SetTimer(7, 100);
    clock.Advance(99);
    Manager::RunDueTimers();
    EXPECT_EQ(dlg.timers, (std::vector<UINT>{7}));
    clock.Advance(101); // t = 350 after start: 7 due again, 8 due
    Manager::RunDueTimers();
    // By t = 350 both timers are due, yet a single call adds 7 only once, followed by 8.
    EXPECT_EQ(dlg.timers, (std::vector<UINT>{7, 7, 8}));
    dlg.KillTimer(7);
    dlg.KillTimer(8);
    clock.Advance(1000);
    Manager::RunDueTimers();
    // After both timers are killed, 1000 more ms add nothing.
    EXPECT_EQ(dlg.timers.size(), 3u);
}

// Visibility and topmost state set from a worker are read back at once. The Qt widget follows
// later through the event loop, hence the wait.
TEST_F(WindowTest, ShowWindowAndTopmostStateAreReadableAtOnceFromAnyThread) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(100, 100, false));
    EXPECT_FALSE(dlg.IsWindowVisible());
    std::thread([&] {
        dlg.ShowWindow(SW_SHOW);
        dlg.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    }).join();
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_TRUE(dlg.IsTopmost());
    ASSERT_TRUE(uitest::WaitFor([&] { return dlg.GetWidget()->isVisible(); }));
    EXPECT_TRUE(dlg.GetWidget()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Hiding from the GUI thread is expected to take effect on the widget without waiting.
    dlg.ShowWindow(SW_HIDE);
    EXPECT_FALSE(dlg.GetWidget()->isVisible());
}

// The window keeps its width of 200. The horizontal margins must match exactly, while the vertical
// margins may differ by 1 px, allowing an odd leftover.
TEST_F(WindowTest, CenterWindowPlacesTheWindowInTheMiddleOfTheWorkArea) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(200, 100, false));
    dlg.CenterWindow();
    MRect work = GetWorkArea();
    MRect r = dlg.GetWindowRect();
    EXPECT_EQ(r.Width(), 200);
    EXPECT_EQ(r.left - work.left, work.right - r.right);
    EXPECT_NEAR(r.top - work.top, work.bottom - r.bottom, 1);
}

} // namespace

namespace {

// A dialog that closes itself from the click handler of its own button.
class SelfClosingDlg : public RecordingDlg {
public:
    // After recording the notification, a click destroys the dialog from inside the handler of the
    // button being clicked.
    LRESULT OnMessage(int id, int code, WPARAM param, LPARAM extra) override {
        RecordingDlg::OnMessage(id, code, param, extra);
        if (code == NOTIFY_CLICK)
            DestroyWindow();
        return 1;
    }
};

// The QPointer turns null once the button's widget is deleted. The handle and the control lookup
// fail at once, but the widget itself only goes after the event loop runs, and the click is noted
// exactly once.
TEST_F(WindowTest, AClickHandlerMayDestroyTheWindowOfTheButtonBeingClicked) {
    SelfClosingDlg dlg;
    ASSERT_TRUE(dlg.Open(200, 100));
    auto* close = dlg.Create<MButton>(38, {10, 10, 100, 40}, "close");
    QPointer<QWidget> face = close->GetWidget();
    HWND h = dlg.GetSafeHwnd();
    QTest::mouseClick(face, Qt::LeftButton);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(dlg.GetControl(38), nullptr);
    // The button and its widget go once the event loop is back.
    ASSERT_TRUE(uitest::WaitFor([&] { return face.isNull(); }));
    EXPECT_EQ(dlg.notes.size(), 1u);
}

} // namespace

namespace {

// Records the argument of every OnNcActivate call, in order.
class ActivationDlg : public RecordingDlg {
public:
    std::vector<bool> activations;
    bool OnNcActivate(bool active) override {
        activations.push_back(active);
        return true;
    }
};

// Activating the other window must end the record with a false entry, and an earlier true entry
// must show that the chooser was activated first.
TEST_F(WindowTest, AWindowLearnsWhenItLosesTheActivation) {
    ActivationDlg chooser;
    RecordingDlg other;
    ASSERT_TRUE(chooser.Open(200, 200));
    ASSERT_TRUE(other.Open(200, 200));
    chooser.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(chooser.GetWidget()));
    other.GetWidget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(other.GetWidget()));
    ASSERT_TRUE(uitest::WaitFor([&] { return !chooser.activations.empty() && !chooser.activations.back(); }));
    EXPECT_TRUE(std::find(chooser.activations.begin(), chooser.activations.end(), true) !=
                chooser.activations.end());
}

} // namespace

namespace {

// OnMaximize toggles the window: the first call lays it out at the work area's size, and the
// second restores 1300 × 788.
TEST_F(WindowTest, MaximisingLaysTheWindowOutForTheWorkAreaAndRestoringGoesBack) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(1300, 788));
    dlg.OnMaximize();
    EXPECT_TRUE(dlg.IsMaximized());
    MRect work = GetWorkArea();
    ASSERT_TRUE(uitest::WaitFor([&] {
        return dlg.sizes.back() == MRect{0, 0, work.Width(), work.Height()};
    }));
    dlg.OnMaximize(); // the same button restores
    EXPECT_FALSE(dlg.IsMaximized());
    ASSERT_TRUE(uitest::WaitFor([&] { return dlg.sizes.back() == MRect{0, 0, 1300, 788}; }));
}

// The caption is the top 50 px, so y = 20 falls inside it and y = 300 below it. A double click
// maximises only once SetResizable is on and only on the caption, and a second one restores.
TEST_F(WindowTest, ADoubleClickOnTheCaptionOfASizableWindowMaximisesAndRestores) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(1300, 788));
    dlg.SetCaptionHeight(50);
    QWidget* w = dlg.GetWidget();
    // Not sizable: the caption only drags.
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_FALSE(dlg.IsMaximized());
    dlg.SetResizable(true, MSize{1000, 606});
    // Below the caption a double click is the window's own.
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(600, 300));
    EXPECT_FALSE(dlg.IsMaximized());
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_TRUE(dlg.IsMaximized());
    const MRect work = GetWorkArea();
    ASSERT_TRUE(uitest::WaitFor([&] {
        return dlg.sizes.back() == MRect{0, 0, work.Width(), work.Height()};
    }));
    QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(600, 20));
    EXPECT_FALSE(dlg.IsMaximized());
    ASSERT_TRUE(uitest::WaitFor([&] { return dlg.sizes.back() == MRect{0, 0, 1300, 788}; }));
}

} // namespace

namespace {

// far is startDragDistance plus 2, so it always lies beyond the threshold. A 1 px move stays below
// it.
TEST_F(WindowTest, OnlyADragPastTheDragDistanceOnTheCaptionMovesTheWindow) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(600, 400));
    dlg.SetCaptionHeight(60);
    QWidget* w = dlg.GetWidget();
    const int far = QGuiApplication::styleHints()->startDragDistance() + 2;
    // A click, and a press and release without movement: never a move.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(300, 20));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(300, 20));
    EXPECT_EQ(dlg.SystemMoveCount(), 0);
    // A drag below the caption: no move either.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(300, 200));
    QMouseEvent below(QEvent::MouseMove, QPointF(300 + far, 200), QPointF(), Qt::NoButton, Qt::LeftButton,
                      {});
    QCoreApplication::sendEvent(w, &below);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(300 + far, 200));
    EXPECT_EQ(dlg.SystemMoveCount(), 0);
    // A short drag on the caption stays a click; a long one moves once.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(300, 20));
    QMouseEvent near(QEvent::MouseMove, QPointF(301, 20), QPointF(), Qt::NoButton, Qt::LeftButton, {});
    QCoreApplication::sendEvent(w, &near);
    EXPECT_EQ(dlg.SystemMoveCount(), 0);
    for (int step = 1; step <= 3; ++step) {
        QMouseEvent drag(QEvent::MouseMove, QPointF(300 + far * step, 20), QPointF(), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(w, &drag);
    }
    // Three moves past the threshold during one press start exactly one system move.
    EXPECT_EQ(dlg.SystemMoveCount(), 1);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(300 + far * 3, 20));
}

// The press points lie 2 px inside the right, left and bottom edges and the bottom-right corner of
// the 600 × 400 window. Nothing resizes until SetResizable, then each edge starts one resize and
// none starts a move. The minimum 400 × 300 is passed to the widget.
TEST_F(WindowTest, EdgesResizeAResizableWindowDownToItsMinimum) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(600, 400));
    QWidget* w = dlg.GetWidget();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(598, 200));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(598, 200));
    EXPECT_EQ(dlg.SystemResizeCount(), 0); // not resizable yet
    dlg.SetResizable(true, MSize{400, 300});
    for (QPoint edge : {QPoint(598, 200), QPoint(2, 200), QPoint(300, 398), QPoint(598, 398)}) {
        QTest::mousePress(w, Qt::LeftButton, {}, edge);
        QTest::mouseRelease(w, Qt::LeftButton, {}, edge);
    }
    EXPECT_EQ(dlg.SystemResizeCount(), 4);
    EXPECT_EQ(dlg.SystemMoveCount(), 0);
    EXPECT_EQ(w->minimumSize(), QSize(400, 300));
    // The middle is no edge.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(300, 200));
    EXPECT_EQ(dlg.SystemResizeCount(), 4);
}

} // namespace

namespace {

// A modal dialog over an owner, without Enter and Escape controls of its own.
class PlainDialog : public MDialog {
public:
    // Three buttons get ids 40, 41 and 42 from the growing vector's size: one at the top right,
    // one at the top left 2 px lower, and one below them.
    void InitUI(const MRect&) override {
        for (MRect r : {MRect{300, 10, 400, 40}, MRect{10, 12, 110, 42}, MRect{10, 100, 110, 130}})
            buttons.push_back(CreateControl("MButton", static_cast<int>(40 + buttons.size()), r, "b"));
    }
    std::vector<MControl*> buttons;
};

TEST_F(WindowTest, EscapeLeavesAModalDialogUnlessItForbidsIt) {
    RecordingDlg owner;
    ASSERT_TRUE(owner.Open(600, 400));
    for (bool allowed : {true, false}) {
        PlainDialog dlg;
        ASSERT_TRUE(dlg.Create(owner.GetSafeHwnd(), "Plain", WS_POPUP, 0, MRect{0, 0, 420, 160}));
        dlg.SetEscapeCloses(allowed);
        // A delay of 0 still runs inside the modal loop that ShowModal starts.
        QTimer::singleShot(0, [&] {
            QTest::keyClick(dlg.GetWidget(), Qt::Key_Escape);
            // A dialog that may not be left is ended by its own code.
            if (!allowed)
                dlg.EndModal(7);
        });
        // Escape ends an allowed dialog with 2, the same as DoCancel. A forbidden one ignores the
        // key and ends with the 7 from EndModal.
        EXPECT_EQ(dlg.ShowModal(true), allowed ? 2 : 7) << allowed;
    }
    // The main window (no owner) never closes on Escape.
    QTest::keyClick(owner.GetWidget(), Qt::Key_Escape);
    EXPECT_TRUE(owner.IsCreated());
}

// Tops 10 and 12 count as one row, so the left button comes before the right one even though the
// right one was created first.
TEST_F(WindowTest, TabWalksTheControlsRowByRowLeftToRight) {
    PlainDialog dlg;
    ASSERT_TRUE(dlg.Create(nullptr, "Plain", WS_POPUP, 0, MRect{0, 0, 420, 160}));
    // Created right, left, then below; the top two are one row (2 px apart).
    QWidget* right = dlg.buttons[0]->GetWidget();
    QWidget* left = dlg.buttons[1]->GetWidget();
    QWidget* below = dlg.buttons[2]->GetWidget();
    // Follows the focus chain, skipping widgets without tab focus, and returns w itself if the
    // chain wraps around to it.
    auto next = [](QWidget* w) {
        QWidget* n = w->nextInFocusChain();
        while (n != w && !(n->focusPolicy() & Qt::TabFocus))
            n = n->nextInFocusChain();
        return n;
    };
    EXPECT_EQ(next(left), right);
    EXPECT_EQ(next(right), below);
    // Moving a control reorders the walk at the next layout.
    dlg.buttons[2]->SetRect(10, 0, 60, 5);
    dlg.OrderTabsByPosition();
    EXPECT_EQ(next(below), left);
}

// boxWidth paints the check box into a transparent image and counts the rows from the first to the
// last pixel with any alpha in column x = 3. It returns bottom - top + 1, or 0 when nothing was
// painted there.
TEST_F(WindowTest, CheckBoxesDrawTheirBoxAtTheWindowsScale) {
    RecordingDlg dlg;
    ASSERT_TRUE(dlg.Open(300, 200));
    auto* box = dynamic_cast<CCheckButton*>(dlg.CreateControl("CCheckButton", 50, {10, 10, 200, 60}, "x"));
    ASSERT_NE(box, nullptr);
    // The box's height: the rows painted in a column just inside its left
    // edge (the text lies further right).
    auto boxWidth = [&] {
        QImage image(200, 60, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        box->Paint(p, QRect(0, 0, 190, 50));
        p.end();
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            if (qAlpha(image.pixel(3, y)) > 0) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return top < 0 ? 0 : bottom - top + 1;
    };
    const int normal = boxWidth();
    dlg.SetContentScale(2.0);
    const int large = boxWidth();
    EXPECT_GT(normal, 8);
    // At scale 2.0 the box must measure twice its normal size within 3 px; for example, normal 13
    // allows 23 to 29.
    EXPECT_GE(large, normal * 2 - 3);
    EXPECT_LE(large, normal * 2 + 3);
}

} // namespace

namespace {

// The image and back mode must yield a window mask that leaves out all four corner pixels but
// keeps the centre and the top edge's middle. After a resize to 600 × 300, the mask must grow to
// include (580, 150) and still exclude the new corner.
TEST_F(WindowTest, ARoundedBackgroundImageCutsTheWindowToItsShape) {
    // Without a compositor nothing blends the transparent corners of the
    // image: the window itself must leave them out.
    RecordingDlg box;
    box.LoadBKImage("bk_prompt.png");
    box.SetBackMode(1, 30);
    ASSERT_TRUE(box.Open(430, 230));
    uitest::Pump();
    const QRegion shape = box.GetWidget()->mask();
    ASSERT_FALSE(shape.isEmpty());
    for (QPoint corner : {QPoint(0, 0), QPoint(429, 0), QPoint(0, 229), QPoint(429, 229)})
        EXPECT_FALSE(shape.contains(corner)) << corner.x() << "," << corner.y();
    EXPECT_TRUE(shape.contains(QPoint(215, 115)));
    EXPECT_TRUE(shape.contains(QPoint(215, 1)));
    // Resized, the shape follows.
    box.MoveWindow(0, 0, 600, 300);
    ASSERT_TRUE(uitest::WaitFor([&] { return box.GetWidget()->mask().contains(QPoint(580, 150)); }));
    EXPECT_FALSE(box.GetWidget()->mask().contains(QPoint(599, 299)));

    // An opaque background keeps the whole rectangle.
    RecordingDlg plain;
    plain.LoadBKImage("main_bkg.png");
    ASSERT_TRUE(plain.Open(400, 300));
    uitest::Pump();
    // An empty mask means the widget has no mask at all, so the opaque image keeps the full
    // rectangle.
    EXPECT_TRUE(plain.GetWidget()->mask().isEmpty());
}

} // namespace
