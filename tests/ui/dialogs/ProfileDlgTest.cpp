// The profile chooser: where it opens, what a click, a rename, the two
// buttons and a click elsewhere ask of the window, and that nothing is asked
// twice.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "tests/ui/UiTest.h"
#include "ui/dialogs/ProfileDlg.h"

using namespace DUI;
using namespace korvanel;

namespace {

using Requests = std::vector<std::pair<int, int>>;

class ProfileDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        ASSERT_TRUE(owner.Open(1300, 788));
    }

    ProfileDlg::Setup Setup(int current) {
        ProfileDlg::Setup s;
        for (int id = 1; id <= 4; ++id)
            s.entries.push_back({id, names[id]});
        s.current = current;
        s.importText = "Import";
        s.exportText = "Export";
        s.rename = [this](int id, const std::string& name) {
            if (refuseRenames)
                return false;
            names[id] = name;
            return true;
        };
        s.request = [this](int request, int id) { requests.emplace_back(request, id); };
        return s;
    }

    // Runs the chooser with profile `current` chosen and acts on it from
    // inside its modal run; the run must end by itself.
    void RunChooser(int current, const std::function<void(ProfileDlg&)>& act) {
        ProfileDlg dlg(Setup(current));
        bool ended = false;
        QTimer::singleShot(0, [&] { act(dlg); });
        // A run that does not end fails the test instead of hanging it.
        QTimer::singleShot(3000, [&] {
            if (!ended)
                dlg.Dismiss();
        });
        dlg.Run(owner.GetSafeHwnd(), MRect{1130, 750, 1280, 776});
        ended = true;
        dlg.DestroyWindow();
        uitest::Pump();
    }

    // The in-place rename of `row` ending with `text`, as the list reports it.
    static void TypeName(ProfileDlg& d, int row, const std::string& text) {
        auto* list = dynamic_cast<DListBox*>(d.GetControl(ProfileDlg::kList));
        list->SetItemText(row, text);
        d.OnMessage(ProfileDlg::kList, NOTIFY_KILLFOCUS, row, 0);
    }
    static void ClickRow(ProfileDlg& d, int row) {
        dynamic_cast<DListBox*>(d.GetControl(ProfileDlg::kList))->SetCurSel(row);
        d.OnMessage(ProfileDlg::kList, NOTIFY_CLICK, row, 0);
    }
    static void LoseActivation(ProfileDlg& d) {
        d.OnNcActivate(true);
        d.OnNcActivate(false);
    }

    uitest::RecordingDlg owner;
    std::map<int, std::string> names{{1, "Profile 1"}, {2, "Konfiguration 2"}, {3, "Profile 3"}, {4, "Work"}};
    Requests requests;
    bool refuseRenames = false;
};

TEST_F(ProfileDlgTest, OpensAboveTheButtonAsWideAsItWithTheCurrentProfileChosen) {
    const MRect r = ProfileDlg::PlaceAbove(MRect{1130, 750, 1280, 776});
    EXPECT_EQ(r.left, 1130);
    EXPECT_EQ(r.right, 1280);
    EXPECT_EQ(r.top, 750 - 210);
    EXPECT_EQ(r.bottom, 750 - 5);

    RunChooser(2, [&](ProfileDlg& d) {
        EXPECT_EQ(d.GetWindowRect().Width(), 150);
        EXPECT_EQ(d.GetWindowRect().Height(), 205);
        auto* list = dynamic_cast<DListBox*>(d.GetControl(ProfileDlg::kList));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 4);
        EXPECT_EQ(list->GetItemText(1), "Konfiguration 2");
        EXPECT_EQ(list->GetItemData(3), 4);
        EXPECT_EQ(list->GetCurSel(), 1);
        // The buttons share the bottom row, either side of the middle.
        const MRect import = d.GetControl(ProfileDlg::kImport)->GetRect();
        const MRect exportButton = d.GetControl(ProfileDlg::kExport)->GetRect();
        EXPECT_EQ(import.left, 10);
        EXPECT_EQ(import.right, 75 - 5);
        EXPECT_EQ(exportButton.left, 75 + 5);
        EXPECT_EQ(exportButton.right, 150 - 10);
        EXPECT_EQ(import.top, 205 - 35);
        EXPECT_EQ(import.bottom, 205 - 7);
        EXPECT_EQ(d.GetControl(ProfileDlg::kBackground)->GetRect().bottom, 205 - 45);
        // A picture for looking at, beside the gallery's.
        QDir().mkpath(KORVANEL_GALLERY_OUT);
        EXPECT_TRUE(d.GetWidget()->grab().save(KORVANEL_GALLERY_OUT "/profile-chooser.png"));
        d.Dismiss();
    });
    EXPECT_TRUE(requests.empty());
}

TEST_F(ProfileDlgTest, AClickSwitchesAndClosesAlsoOnTheCurrentProfile) {
    for (int row : {2, 0}) {
        requests.clear();
        RunChooser(1, [&](ProfileDlg& d) {
            ClickRow(d, row);
            ClickRow(d, 3); // the chooser is closing: nothing more
            LoseActivation(d);
        });
        EXPECT_EQ(requests, (Requests{{ProfileDlg::kSwitch, row + 1}})) << "row " << row;
    }
}

TEST_F(ProfileDlgTest, RenamingStoresAtOnceAndAnEmptyNameChangesNothing) {
    RunChooser(1, [&](ProfileDlg& d) {
        auto* list = dynamic_cast<DListBox*>(d.GetControl(ProfileDlg::kList));
        TypeName(d, 3, "");
        EXPECT_EQ(names[4], "Work");
        EXPECT_EQ(list->GetItemText(3), "Work") << "the row shows the name that stayed";
        EXPECT_FALSE(d.Edited());
        refuseRenames = true;
        TypeName(d, 3, "Refused");
        EXPECT_EQ(list->GetItemText(3), "Work");
        EXPECT_FALSE(d.Edited());
        refuseRenames = false;
        TypeName(d, 3, "Shooter");
        EXPECT_EQ(names[4], "Shooter");
        EXPECT_TRUE(d.Edited());
        EXPECT_EQ(d.EditedId(), 4);
        d.Dismiss();
    });
    EXPECT_TRUE(requests.empty());
}

TEST_F(ProfileDlgTest, AClickElsewhereSwitchesToARenamedProfile) {
    // Profile 3 renamed while 1 is current: leaving the chooser switches to 3.
    RunChooser(1, [&](ProfileDlg& d) {
        TypeName(d, 2, "Sniper");
        LoseActivation(d);
    });
    EXPECT_EQ(names[3], "Sniper");
    EXPECT_EQ(requests, (Requests{{ProfileDlg::kSwitch, 3}}));

    // Without a rename it only closes.
    requests.clear();
    RunChooser(1, [&](ProfileDlg& d) { LoseActivation(d); });
    EXPECT_TRUE(requests.empty());

    // Escape is a way out as well.
    RunChooser(1, [&](ProfileDlg& d) {
        TypeName(d, 1, "Racing");
        d.OnKeyDown(Qt::Key_Escape);
    });
    EXPECT_EQ(requests, (Requests{{ProfileDlg::kSwitch, 2}}));
}

TEST_F(ProfileDlgTest, ImportAndExportGoToTheChosenProfileSwitchingFirstAfterARename) {
    struct Case {
        int button;
        bool rename;
        Requests expected;
    } cases[] = {
        {ProfileDlg::kImport, false, {{ProfileDlg::kImportFile, 2}}},
        {ProfileDlg::kExport, false, {{ProfileDlg::kExportFile, 2}}},
        {ProfileDlg::kImport, true, {{ProfileDlg::kSwitch, 2}, {ProfileDlg::kImportFile, 2}}},
        {ProfileDlg::kExport, true, {{ProfileDlg::kSwitch, 2}, {ProfileDlg::kExportFile, 2}}},
    };
    for (const Case& c : cases) {
        requests.clear();
        RunChooser(2, [&](ProfileDlg& d) {
            if (c.rename)
                TypeName(d, 3, "Renamed");
            d.OnMessage(c.button, NOTIFY_CLICK, 0, 0);
            LoseActivation(d); // the close takes the activation: nothing more
        });
        EXPECT_EQ(requests, c.expected) << c.button << " rename " << c.rename;
    }
}

TEST_F(ProfileDlgTest, ARightClickOrF2StartsTheRenameOfARow) {
    RunChooser(1, [&](ProfileDlg& d) {
        auto* list = dynamic_cast<DListBox*>(d.GetControl(ProfileDlg::kList));
        d.OnMessage(ProfileDlg::kList, NOTIFY_RCLICK, 2, 0);
        QLineEdit* field = list->GetWidget()->findChild<QLineEdit*>();
        ASSERT_NE(field, nullptr);
        EXPECT_TRUE(field->isVisible());
        EXPECT_EQ(field->text().toStdString(), "Profile 3");
        field->setText("Tactics");
        // F2 renames the chosen row; the open field is finished first.
        d.OnKeyDown(Qt::Key_F2);
        EXPECT_EQ(names[3], "Tactics");
        EXPECT_EQ(d.EditedId(), 3);
        QLineEdit* next = nullptr;
        for (QLineEdit* f : list->GetWidget()->findChildren<QLineEdit*>())
            if (f->isVisible())
                next = f;
        ASSERT_NE(next, nullptr);
        EXPECT_EQ(next->text().toStdString(), "Profile 1");
        d.Dismiss();
    });
}

} // namespace
