// The update progress dialogs: layout, progress from the worker, failure.
#include <gtest/gtest.h>

#include <QTimer>

#include <thread>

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
    std::thread([&] { dlg.Progress(42); }).join();
    uitest::Pump();
    EXPECT_EQ(dlg.GetControl(UpdateProcessDlg::kLabel)->GetTitle(), GetText(590) + ": 42%");
    EXPECT_EQ(dynamic_cast<MProgress*>(dlg.GetControl(UpdateProcessDlg::kBar))->GetPos(), 42);
    dlg.Fail("the update could not be downloaded");
    EXPECT_EQ(dlg.GetControl(UpdateProcessDlg::kLabel)->GetTitle(), "the update could not be downloaded");
    EXPECT_EQ(dynamic_cast<MProgress*>(dlg.GetControl(UpdateProcessDlg::kBar))->GetPos(), 42);
}

TEST(UpdateDialogs, TheFirmwareDialogEndsWithTheWorkersOkAction) {
    uitest::App();
    uitest::RecordingDlg owner;
    ASSERT_TRUE(owner.Open(1300, 788));
    UpdateTipDlg dlg;
    ASSERT_TRUE(dlg.Create(owner.GetSafeHwnd(), "UpdateTipDlg", WS_POPUP, WS_EX_TOOLWINDOW,
                           MRect{0, 0, UpdateTipDlg::kWidth, UpdateTipDlg::kHeight}));
    EXPECT_EQ(dlg.GetControl(UpdateTipDlg::kLabel)->GetTitle(), "升级中");
    EXPECT_EQ(dlg.GetControl(UpdateTipDlg::kBar)->GetRect(), (MRect{20, 80, 371, 116}));
    std::vector<int> seen;
    std::thread worker;
    QTimer::singleShot(0, [&] {
        worker = std::thread([&] {
            for (int p : {5, 7, 10, 55, 99})
                dlg.Progress(p, GetText(592));
            dlg.Finish();
        });
    });
    EXPECT_EQ(dlg.ShowModal(true), 1);
    worker.join();
    EXPECT_EQ(dlg.GetControl(UpdateTipDlg::kLabel)->GetTitle(), GetText(592) + ": 99%");
}

} // namespace
