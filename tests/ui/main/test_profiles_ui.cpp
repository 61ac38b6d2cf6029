// The profiles in the window: the names on the profile button and in the
// chooser, the chooser's requests (message 1705), the switch that makes every
// page and the mouse follow the new profile, and the profile files with the
// message boxes of a file that cannot be used.
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "MainWindowFixture.h"
#include "link/MouseConnection.h"
#include "link/TaskQueue.h"
#include "ui/dialogs/FileChoice.h"
#include "ui/dialogs/ProfileDlg.h"
#include "ui/main/ProfileController.h"
#include "ui/main/WindowMessages.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel::test {

using namespace DUI;

namespace {

class ProfilesWindowTest : public MainWindowTest {
protected:
    // A wired mouse read as task 1 reads it; the tasks queued since the
    // start are dropped, so the test sees only its own.
    void OpenWithMouse() {
        // A failed ASSERT here ends only this helper, and the test continues without a mouse.
        ASSERT_TRUE(bus_.Plug(1, sim::Connection::Wired));
        Open();
        Discover();
        // The configuration is read on the test thread, and the pump delivers what it posts to the
        // window.
        win_->Mouse().RefreshAndReadConfiguration(false);
        uitest::Pump();
        ASSERT_EQ(win_->Mouse().LastReadResult(), 1);
        DrainQueue();
    }
    std::vector<int> DrainQueue() {
        std::vector<int> codes;
        // The queue is popped until empty, and the codes come back in the order they were queued.
        while (auto code = win_->Queue().TryPop())
            codes.push_back(*code);
        return codes;
    }
    // The worker's turn of the queued switch (task 5).
    void PerformSwitch() {
        // Exactly one queued apply-profile task is required, so any other task queued by the
        // switch fails here.
        ASSERT_EQ(DrainQueue(), std::vector<int>{kTaskApplyProfile});
        win_->Mouse().ApplyProfile();
        uitest::Pump();
    }
    // Clicks the profile button and acts on the chooser from inside its run.
    void WithChooser(const std::function<void(ProfileDlg&)>& act) {
        bool acted = false;
        // The click does not return until the chooser closes, so the action is posted ahead and
        // runs once the chooser's loop is turning.
        QTimer::singleShot(0, [&] {
            ProfileDlg* chooser = win_->Profiles().Chooser();
            // This ASSERT leaves only the lambda, and acted then stays false for the check after
            // the click.
            ASSERT_NE(chooser, nullptr);
            acted = true;
            act(*chooser);
        });
        win_->OnMessage(ids::kProfileButton, NOTIFY_CLICK, 0, 0);
        uitest::Pump();
        EXPECT_TRUE(acted);
        // Once the chooser has closed, the controller no longer holds it.
        EXPECT_EQ(win_->Profiles().Chooser(), nullptr);
    }
    // The list is taken by reference, so it must be a DListBox.
    static DListBox& List(ProfileDlg& d) { return *dynamic_cast<DListBox*>(d.GetControl(ProfileDlg::kList)); }
    std::string Name(int profile) {
        std::string name;
        // The result of the lookup is not checked, so a profile that is not found gives an empty
        // name.
        db_.SelectProfileName(profile, name);
        return name;
    }
    std::string Setting(int profile, const std::string& key) {
        std::string v;
        db_.SelectConfigValue(profile, key, v);
        return v;
    }
    void Request(WPARAM request, LPARAM profile) {
        // The request kind travels in wParam and the profile id in lParam.
        ASSERT_TRUE(win_->PostWindowMessage(kMsgProfileChooser, request, profile));
        uitest::Pump();
    }
    void AnswerFileDialog(std::optional<std::string> path) {
        // A nullopt answers the file dialog as if it were cancelled.
        SetFileChooser([path](const FileChoiceRequest&) { return path; });
    }
    void TearDown() override {
        // The file dialog answer is removed before the base teardown, so later tests do not reuse
        // this lambda.
        SetFileChooser({});
        MainWindowTest::TearDown();
    }
    std::string Folder() { return data_.path().toStdString() + "/"; }
};

TEST_F(ProfilesWindowTest, FirstReadGivesFourDefaultProfilesWithTheFirstActive) {
    OpenWithMouse();
    std::vector<ProfileRecord> rows;
    ASSERT_EQ(db_.SelectProfiles(rows), 4);
    for (int n = 0; n < 4; ++n) {
        EXPECT_EQ(rows[n].name, "Profile " + std::to_string(n + 1));
        // Only the first profile has status 1.
        EXPECT_EQ(rows[n].status, n == 0 ? 1 : 0);
    }
    EXPECT_EQ(win_->CurrentProfile(), 1);
    EXPECT_EQ(Ctl(ids::kProfileButton)->GetTitle(), "Profile 1");
}

TEST_F(ProfilesWindowTest, DefaultNamesOfOtherLanguagesOnTheButtonAndInTheChooser) {
    OpenWithMouse();
    // Profiles 2 to 4 get default names in other languages.
    ASSERT_TRUE(db_.RenameProfile(2, "Konfiguration 2"));
    ASSERT_TRUE(db_.RenameProfile(3, "การตั้งค่า 3"));
    ASSERT_TRUE(db_.RenameProfile(4, "配置 4"));
    win_->SwitchProfile(2);
    // The button shows the English default name for the German one.
    EXPECT_EQ(Ctl(ids::kProfileButton)->GetTitle(), "Profile 2");
    win_->SwitchProfile(3);
    EXPECT_EQ(Ctl(ids::kProfileButton)->GetTitle(), "Profile 3") << "the Thai word over its 10 units";
    WithChooser([&](ProfileDlg& d) {
        // The chooser knows only the English and Chinese words.
        EXPECT_EQ(List(d).GetItemText(1), "Konfiguration 2");
        EXPECT_EQ(List(d).GetItemText(2), "การตั้งค่า 3");
        // The Chinese default name is shown as the English "Profile 4".
        EXPECT_EQ(List(d).GetItemText(3), "Profile 4");
        EXPECT_EQ(List(d).GetCurSel(), 2) << "the active profile is chosen";
        // Exactly as wide as the profile button, above it.
        const MRect button = Ctl(ids::kProfileButton)->GetRect();
        const MPoint top = win_->ClientToScreen({button.left, button.top});
        EXPECT_EQ(d.GetWindowRect().left, top.x);
        EXPECT_EQ(d.GetWindowRect().Width(), button.Width());
        // The chooser sits above the button, its bottom 5 units above the button's top in screen
        // coordinates.
        EXPECT_EQ(d.GetWindowRect().bottom, top.y - 5);
        d.Dismiss();
    });
}

TEST_F(ProfilesWindowTest, ASwitchRewritesTheMouseAndEveryPageFollows) {
    OpenWithMouse();
    ASSERT_TRUE(db_.UpdateConfigValue(1, "report_rate", "8"));
    ASSERT_TRUE(db_.UpdateConfigValue(1, "dpi_group0_value", "1600"));
    ASSERT_TRUE(db_.UpdateConfigValue(2, "report_rate", "2"));
    ASSERT_TRUE(db_.UpdateConfigValue(2, "dpi_group0_value", "400"));
    auto* rates = dynamic_cast<ReporteCtrl*>(Ctl(ids::kReportRates));
    auto* stages = dynamic_cast<DPIControl*>(Ctl(ids::kDpiStages));
    auto* modes = dynamic_cast<MListBase*>(Ctl(ids::kLightModes));

    // A click on another row: the button at once, the rest in task 5's turn.
    WithChooser([&](ProfileDlg& d) { d.OnMessage(ProfileDlg::kList, NOTIFY_CLICK, 1, 0); });
    EXPECT_EQ(Ctl(ids::kProfileButton)->GetTitle(), "Profile 2");
    // The database and the button change at once; the pages and the mouse follow only in
    // PerformSwitch.
    EXPECT_EQ(db_.SelectActiveProfile(), 2);
    PerformSwitch();
    EXPECT_EQ(win_->CurrentProfile(), 2);
    EXPECT_EQ(rates->GetSelectKey(), 2);
    EXPECT_EQ(stages->GetDPIValue(0), 400);
    EXPECT_EQ(bus_.GetFirmwareState(1)->reportRate, 2);
    // Profile 2 now has light rows of its own: give it another effect.
    std::vector<LightRecord> lights;
    ASSERT_GT(db_.SelectLightRows(2, lights), 1);
    // A mode other than profile 1's active one is picked, so the switch back to profile 2 shows a
    // difference on the page and the mouse.
    const int otherMode = lights[0].mode == db_.SelectActiveLightMode(1) ? lights[1].mode : lights[0].mode;
    ASSERT_TRUE(db_.ActivateLightMode(2, otherMode));

    // Back to profile 1, and the current one clicked again is written again.
    for (int round = 0; round < 2; ++round) {
        // Frames are cleared each round, so the count checked belongs to that switch alone. The
        // second round clicks profile 1 while it is already current.
        bus_.ClearReceivedFrames(1);
        WithChooser([&](ProfileDlg& d) { d.OnMessage(ProfileDlg::kList, NOTIFY_CLICK, 0, 0); });
        PerformSwitch();
        EXPECT_EQ(win_->CurrentProfile(), 1);
        EXPECT_EQ(rates->GetSelectKey(), 8);
        EXPECT_EQ(stages->GetDPIValue(0), 1600);
        EXPECT_EQ(modes->GetItemData(modes->GetCurSel()), db_.SelectActiveLightMode(1));
        EXPECT_EQ(bus_.GetFirmwareState(1)->reportRate, 8);
        EXPECT_GE(bus_.ReceivedFrames(1).size(), 7u) << "keys, light, stages, colours, rate, sensor, sleep";
    }
    const int firstProfileLight = bus_.GetFirmwareState(1)->lightMode;
    win_->SwitchProfile(2);
    PerformSwitch();
    EXPECT_EQ(modes->GetItemData(modes->GetCurSel()), otherMode);
    EXPECT_NE(bus_.GetFirmwareState(1)->lightMode, firstProfileLight);

    // Ids the model does not have change nothing.
    win_->SwitchProfile(9);
    win_->SwitchProfile(0);
    EXPECT_TRUE(DrainQueue().empty());
    EXPECT_EQ(db_.SelectActiveProfile(), 2);
}

TEST_F(ProfilesWindowTest, RenamingAnotherProfileAndClickingOutsideSwitchesToIt) {
    OpenWithMouse();
    WithChooser([&](ProfileDlg& d) {
        // Row 2 is profile 3.
        List(d).SetItemText(2, "Sniper");
        d.OnMessage(ProfileDlg::kList, NOTIFY_KILLFOCUS, 2, 0);
        EXPECT_EQ(Name(3), "Sniper") << "stored at once";
        // The empty name is not stored, so profile 4 keeps its name.
        List(d).SetItemText(3, "");
        d.OnMessage(ProfileDlg::kList, NOTIFY_KILLFOCUS, 3, 0);
        // The chooser closes on losing activation. The checks after show profile 3 active and its
        // new name on the button.
        d.OnNcActivate(true);
        d.OnNcActivate(false);
    });
    EXPECT_EQ(Name(4), "Profile 4");
    EXPECT_EQ(db_.SelectActiveProfile(), 3);
    EXPECT_EQ(Ctl(ids::kProfileButton)->GetTitle(), "Sniper");
    PerformSwitch();
    EXPECT_EQ(win_->CurrentProfile(), 3);
}

TEST_F(ProfilesWindowTest, RenamingTheActiveProfileShowsOnTheButtonAtOnce) {
    OpenWithMouse();
    const int active = db_.SelectActiveProfile();
    ASSERT_GT(active, 0);
    const std::string longName(60, 'W');
    WithChooser([&](ProfileDlg& d) {
        // Row active - 1 is the active profile, since rows start at profile 1.
        List(d).SetItemText(active - 1, longName);
        d.OnMessage(ProfileDlg::kList, NOTIFY_KILLFOCUS, active - 1, 0);
        EXPECT_EQ(Ctl(ids::kProfileButton)->GetTitle(), longName) << "the button waits for the chooser";
        EXPECT_EQ(Ctl(ids::kProfileButton)->GetToolTip(), longName);
        d.Dismiss();
    });
    EXPECT_EQ(Ctl(ids::kProfileButton)->GetTitle(), longName);
}

TEST_F(ProfilesWindowTest, ExportThenImportThroughTheChooser) {
    OpenWithMouse();
    KeyMacroRecord key;
    key.profile = 1;
    key.key_code = 2;
    key.macro_type = 2;
    key.macro_value = 4;
    key.macro_value2 = 5;
    key.macro_desc = "Ctrl+ A";
    // The key row and the rate of 4 belong to profile 1 and go into the export.
    ASSERT_GT(db_.SaveKeyMacroRecord(key), 0);
    ASSERT_TRUE(db_.UpdateConfigValue(1, "report_rate", "4"));

    // Export: the name typed without an extension gets one.
    AnswerFileDialog(Folder() + "Tournament");
    WithChooser([&](ProfileDlg& d) { d.OnMessage(ProfileDlg::kExport, NOTIFY_CLICK, 0, 0); });
    ASSERT_TRUE(std::filesystem::exists(Folder() + "Tournament.xml"));
    EXPECT_TRUE(DrainQueue().empty()) << "an export writes nothing to the mouse";

    // Import into profile 2, chosen just before: the file goes to it even
    // though the worker has not taken the switch yet.
    win_->SwitchProfile(2);
    AnswerFileDialog(Folder() + "Tournament.xml");
    WithChooser([&](ProfileDlg& d) { d.OnMessage(ProfileDlg::kImport, NOTIFY_CLICK, 0, 0); });
    EXPECT_EQ(Name(1), "Profile 1");
    // The imported profile takes the file's name without its extension.
    EXPECT_EQ(Name(2), "Tournament");
    EXPECT_EQ(Ctl(ids::kProfileButton)->GetTitle(), "Tournament");
    EXPECT_EQ(Setting(2, "report_rate"), "4");
    std::vector<KeyMacroRecord> keys;
    ASSERT_EQ(db_.SelectKeyMacroRecords(2, keys), 1);
    EXPECT_EQ(keys[0].macro_desc, "Ctrl+ A");
    PerformSwitch();
    EXPECT_EQ(bus_.GetFirmwareState(1)->reportRate, 4);
    EXPECT_TRUE(shell_.boxes.empty()) << "an exported profile imports whole: " << shell_.boxes.front().message;
}

TEST_F(ProfilesWindowTest, AnImportGoesThroughThePagesRulesAndAsksBeforeTakingTheLeftClick) {
    OpenWithMouse();
    const int active = db_.SelectActiveProfile();
    ASSERT_GT(active, 0);
    const std::string before = Setting(active, "report_rate");
    const std::string file = Folder() + "Hostile.xml";
    // Key 0 gets macro type 9, and the DPI, response time, rate and sleep values lie outside their
    // ranges.
    std::ofstream(file) << "<profile><profileinfo><keyitems>"
                           "<item key_code=\"0\" macro_type=\"9\" macro_value=\"1\"/></keyitems>"
                           "<Mouse_DPI dpi_flag=\"0\" dpi_index=\"14\" dpi_count=\"99\">"
                           "<DPI1 value=\"99999999999\" color=\"abc\"/></Mouse_DPI>"
                           "<Mouse><button_respondtime value=\"1000\"/><report_rate value=\"0\"/>"
                           "<sleep_light value=\"-1\"/></Mouse></profileinfo></profile>";

    // Declined: the file would take the main click away, nothing is stored.
    shell_.answer = 2;
    AnswerFileDialog(file);
    WithChooser([&](ProfileDlg& d) { d.OnMessage(ProfileDlg::kImport, NOTIFY_CLICK, 0, 0); });
    ASSERT_EQ(shell_.boxes.size(), 1u);
    EXPECT_NE(Name(active), "Hostile");
    std::vector<KeyMacroRecord> keys;
    EXPECT_EQ(db_.SelectKeyMacroRecords(active, keys), 0);

    // Confirmed: the button row goes in, every out-of-range value keeps the
    // profile's own, and the user is told which.
    shell_.answer = 1;
    shell_.boxes.clear();
    AnswerFileDialog(file);
    WithChooser([&](ProfileDlg& d) { d.OnMessage(ProfileDlg::kImport, NOTIFY_CLICK, 0, 0); });
    EXPECT_EQ(Name(active), "Hostile");
    // The file's rate of 0 is refused, so the profile keeps its earlier rate.
    EXPECT_EQ(Setting(active, "report_rate"), before);
    ASSERT_EQ(shell_.boxes.size(), 2u) << "the question, then the values kept";
    EXPECT_NE(shell_.boxes[1].message.find("report_rate"), std::string::npos) << shell_.boxes[1].message;
    EXPECT_NE(shell_.boxes[1].message.find("sleep_light"), std::string::npos) << shell_.boxes[1].message;
}

TEST_F(ProfilesWindowTest, FilesThatCannotBeUsedAreReported) {
    OpenWithMouse();
    std::ofstream(Folder() + "macros.xml") << "<?xml version=\"1.0\"?>\r\n<macro_list/>\r\n";
    std::ofstream(Folder() + "broken.xml") << "<profile><profileinfo>";
    // Request 1 imports and 2 exports, and text gives the message id expected in the box.
    struct Case {
        WPARAM request;
        std::optional<std::string> path;
        int text; // 0: no message
    } cases[] = {
        {2, std::nullopt, 0}, // cancelled
        {1, std::nullopt, 0},
        {2, Folder() + "no/such/folder/p.xml", 850},
        {1, Folder() + "missing.xml", 851},
        {1, Folder(), 851}, // a folder
        {1, Folder() + "macros.xml", 852},
        {1, Folder() + "broken.xml", 852},
    };
    for (const Case& c : cases) {
        shell_.boxes.clear();
        AnswerFileDialog(c.path);
        // Every case targets profile 1.
        Request(c.request, 1);
        if (c.text == 0) {
            EXPECT_TRUE(shell_.boxes.empty()) << c.request;
        } else {
            ASSERT_EQ(shell_.boxes.size(), 1u) << c.path.value_or("");
            EXPECT_EQ(shell_.boxes[0].message, GetText(c.text));
            EXPECT_EQ(shell_.boxes[0].title, GetText(576));
        }
        // No case queues a task or renames profile 1.
        EXPECT_TRUE(DrainQueue().empty()) << c.path.value_or("");
        EXPECT_EQ(Name(1), "Profile 1");
    }
    // Message 1705 with wParam 0 is the switch.
    Request(0, 4);
    // The switch stores profile 4 as active at once; the worker then applies it.
    EXPECT_EQ(db_.SelectActiveProfile(), 4);
    PerformSwitch();
    EXPECT_EQ(win_->CurrentProfile(), 4);
}

} // namespace
} // namespace korvanel::test
