// The update progress dialogs: layout, progress from the worker, failure.
#include <gtest/gtest.h>

#include <QTimer>

#include <thread>

#include <QApplication>
#include <QKeyEvent>

#include "shell/Language.h"
#include "tests/ui/UiTest.h"
#include "ui/dialogs/UpdateDialogs.h"

using namespace DUI;
using namespace korvanel;

namespace {

TEST(UpdateDialogs, DownloadProgressFromTheWorkerAndAFailure) {
    uitest::App();
    UpdateProcessDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr, "UpdateProcessDlg", WS_POPUP, WS_EX_TOOLWINDOW,
                           MRect{0, 0, UpdateProcessDlg::kWidth, UpdateProcessDlg::kHeight}));
    EXPECT_EQ(dlg.GetControl(UpdateProcessDlg::kLabel)->GetRect(), (MRect{10, 30, 340, 50}));
    EXPECT_EQ(dlg.GetControl(UpdateProcessDlg::kBar)->GetRect(), (MRect{10, 60, 340, 80}));
    // Progress runs on its own thread and is joined, then events are pumped, so the label and bar
    // are read only after anything that call left for the GUI thread has run.
    std::thread([&] { dlg.Progress(42); }).join();
    uitest::Pump();
    // The label reads text 590, a colon and the percent: 42 gives "<590>: 42%", and the bar's
    // position is the same 42.
    EXPECT_EQ(dlg.GetControl(UpdateProcessDlg::kLabel)->GetTitle(), GetText(590) + ": 42%");
    EXPECT_EQ(dynamic_cast<MProgress*>(dlg.GetControl(UpdateProcessDlg::kBar))->GetPos(), 42);
    // Called on the GUI thread, Fail sets the label at once, with no pump before the check.
    dlg.Fail("the update could not be downloaded");
    EXPECT_EQ(dlg.GetControl(UpdateProcessDlg::kLabel)->GetTitle(), "the update could not be downloaded");
    // Progress that arrives after the failure does not cover it.
    dlg.Progress(50);
    EXPECT_EQ(dlg.GetControl(UpdateProcessDlg::kLabel)->GetTitle(), "the update could not be downloaded");
}

TEST(UpdateDialogs, AFailureShowsTheWholeMessageWithACloseButtonThatEndsTheDialog) {
    uitest::App();
    uitest::RecordingDlg owner;
    ASSERT_TRUE(owner.Open(1300, 788));
    const std::string message =
        GetText(594) + ": " + GetText(1002); // the download failed: the longest reason
    // Closed by a click on Close, then by Escape. Before: no button, and the
    // dialog stayed until a click and Escape; the message was cut.
    for (bool byEscape : {false, true}) {
        UpdateProcessDlg dlg;
        ASSERT_TRUE(dlg.Create(owner.GetSafeHwnd(), "UpdateProcessDlg", WS_POPUP, WS_EX_TOOLWINDOW,
                               MRect{0, 0, UpdateProcessDlg::kWidth, UpdateProcessDlg::kHeight}));
        MControl* close = dlg.GetControl(UpdateProcessDlg::kClose);
        ASSERT_NE(close, nullptr);
        EXPECT_FALSE(close->IsVisible());
        std::thread worker;
        // ShowModal below blocks in its own loop, so the checks are queued as zero-delay timers
        // that run inside that loop; Fail comes from a worker thread, and the checks run 50 ms
        // later.
        QTimer::singleShot(0, [&] {
            worker = std::thread([&] { dlg.Fail(message, "the server answered HTTP 404"); });
            QTimer::singleShot(50, [&] {
                MControl* label = dlg.GetControl(UpdateProcessDlg::kLabel);
                EXPECT_EQ(label->GetTitle(), message);
                // Fail's second argument becomes the label's tooltip, while its first is the
                // label's text.
                EXPECT_EQ(label->GetToolTip(), "the server answered HTTP 404");
                EXPECT_TRUE(close->IsVisible());
                EXPECT_EQ(close->GetTitle(), GetText(5));
                EXPECT_FALSE(dlg.GetControl(UpdateProcessDlg::kBar)->IsVisible());
                // On failure the client area grows to at least kFailedHeight to make room for the
                // wrapped message.
                EXPECT_GE(dlg.GetClientRect().Height(), UpdateProcessDlg::kFailedHeight);
                // The message's rectangle holds it whole: wrapped, a line of
                // at most ~45 characters per 340 pixels.
                const MRect r = label->GetRect();
                // Integer division counts whole 16-pixel lines, each worth 45 characters: a
                // 64-pixel rectangle gives 4 lines, so 180 characters, which must cover the
                // message's length.
                EXPECT_GE(r.Height() / 16 * 45, static_cast<int>(message.size()));
                if (byEscape) {
                    QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                    QCoreApplication::sendEvent(dlg.GetWidget(), &key);
                    EXPECT_EQ(dlg.GetSafeHwnd(), nullptr) << "Escape left the dialog open";
                    // If Escape did not end the dialog, the click still ends ShowModal, so the
                    // pass returns.
                    if (dlg.GetSafeHwnd())
                        dlg.NotifyControl(UpdateProcessDlg::kClose, NOTIFY_CLICK, 0,
                                          0); // keep the test finite
                } else {
                    dlg.NotifyControl(UpdateProcessDlg::kClose, NOTIFY_CLICK, 0, 0);
                }
            });
        });
        dlg.ShowModal(true);
        // The worker captured dlg by reference, so it is joined here, before dlg leaves scope at
        // the end of the pass.
        worker.join();
        // Closing the dialog does not clear its failed state.
        EXPECT_TRUE(dlg.Failed());
    }
}

TEST(UpdateDialogs, TheFirmwareDialogEndsWithTheWorkersOkAction) {
    uitest::App();
    uitest::RecordingDlg owner;
    ASSERT_TRUE(owner.Open(1300, 788));
    UpdateTipDlg dlg;
    ASSERT_TRUE(dlg.Create(owner.GetSafeHwnd(), "UpdateTipDlg", WS_POPUP, WS_EX_TOOLWINDOW,
                           MRect{0, 0, UpdateTipDlg::kWidth, UpdateTipDlg::kHeight}));
    // The opening title is a literal string, not a lookup by text number.
    EXPECT_EQ(dlg.GetControl(UpdateTipDlg::kLabel)->GetTitle(), "升级中");
    EXPECT_EQ(dlg.GetControl(UpdateTipDlg::kBar)->GetRect(), (MRect{20, 80, 371, 116}));
    std::vector<int> seen;
    std::thread worker;
    // The worker starts only once the modal loop runs; its Finish is what ends ShowModal with 1.
    QTimer::singleShot(0, [&] {
        worker = std::thread([&] {
            for (int p : {5, 7, 10, 55, 99})
                dlg.Progress(p, GetText(592));
            dlg.Finish();
        });
    });
    EXPECT_EQ(dlg.ShowModal(true), 1);
    worker.join();
    // The last Progress call (99, with text 592) sets the final label, and Finish leaves it
    // unchanged.
    EXPECT_EQ(dlg.GetControl(UpdateTipDlg::kLabel)->GetTitle(), GetText(592) + ": 99%");
}

} // namespace
