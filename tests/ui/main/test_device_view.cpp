// What the mouse flows show in the window: a configuration read fills the
// pages from the profile it wrote, and the tab strip routes by tab id.
#include <string>

#include "MainWindowFixture.h"
#include "link/MouseConnection.h"
#include "ui/main/pages/ControlIds.h"

namespace korvanel::test {

using namespace DUI;

namespace {

std::string Stored(DeviceDatabase& db, int profile, const std::string& key) {
    std::string text;
    db.SelectConfigValue(profile, key, text);
    return text;
}

} // namespace

TEST_F(MainWindowTest, ConfigurationReadFillsThePages) {
    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Wired));
    ASSERT_TRUE(bus_.SetBattery(1, 64, true));
    Open();
    Discover();
    // Task 1 as the worker runs it.
    win_->Mouse().RefreshAndReadConfiguration(false);
    uitest::Pump();
    ASSERT_EQ(win_->Mouse().LastReadResult(), 1);
    const int profile = win_->CurrentProfile();
    ASSERT_GT(profile, 0) << "the model's profiles were not opened";
    EXPECT_FALSE(win_->ProfileButtonText().empty());

    // The DPI group mirrors the stages the read stored.
    auto* stages = dynamic_cast<DPIControl*>(Ctl(116));
    ASSERT_NE(stages, nullptr);
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(std::to_string(stages->GetDPIValue(n)),
                  Stored(db_, profile, "dpi_group" + std::to_string(n) + "_value"))
            << "stage " << n;
    EXPECT_EQ(std::to_string(stages->GetSelectItem()), Stored(db_, profile, "dpi_index"));
    const int dpi = stages->GetDPIValue(-1);
    EXPECT_EQ(dynamic_cast<DPISlider*>(Ctl(117))->GetProgress(),
              SliderPosition(win_->Mouse().State().sensor, dpi));

    // The report rates offered follow the mouse's option count, by rate code.
    auto* rates = dynamic_cast<ReporteCtrl*>(Ctl(125));
    EXPECT_EQ(rates->GetCount(), win_->Mouse().State().rateOptions == 7 ? 7 : 4);
    EXPECT_EQ(std::to_string(rates->GetSelectKey()), Stored(db_, profile, "report_rate"));

    // Battery on the frame and on the model's card.
    EXPECT_EQ(dynamic_cast<BatteryCtrl*>(Ctl(43))->GetBatteryLevel(), win_->Mouse().State().battery);
    EXPECT_EQ(Frame().DeviceList()->GetDevice(0)->battery, win_->Mouse().State().battery);

    // A cable read labels the mouse firmware and leaves the receiver's alone.
    const std::string mouse = Ctl(243)->GetTitle();
    EXPECT_EQ(mouse.rfind(GetText(551) + ": V", 0), 0u) << mouse;
    EXPECT_EQ(Ctl(244)->GetTitle(), GetText(552));
    EXPECT_TRUE(Ctl(248)->IsEnabled());
    EXPECT_FALSE(Ctl(249)->IsEnabled());

    // The lighting rows show in the language of the window, active one chosen.
    auto* modes = dynamic_cast<MListBase*>(Ctl(197));
    ASSERT_GT(modes->GetCount(), 0);
    EXPECT_GE(modes->GetCurSel(), 0);
    bool languageText = false;
    for (int text = 280; text <= 285; ++text)
        languageText = languageText || modes->GetItemText(modes->GetCurSel()) == GetText(text);
    EXPECT_TRUE(languageText) << modes->GetItemText(modes->GetCurSel());

    // Another language composes both again rather than dropping the version.
    const int mode = static_cast<int>(modes->GetItemData(modes->GetCurSel()));
    const std::string english = modes->GetItemText(modes->GetCurSel());
    const std::string version = mouse.substr(GetText(551).size()); // ": V1.23"
    win_->ChangeLanguageTo(2052);
    EXPECT_EQ(Ctl(243)->GetTitle(), GetTextFor(2052, 551) + version)
        << "the version went with the language change";
    EXPECT_EQ(modes->GetItemData(modes->GetCurSel()), mode);
    EXPECT_NE(modes->GetItemText(modes->GetCurSel()), english);
    ChangeLanguage(1033, AppSettings());
}

TEST_F(MainWindowTest, HomeCardsShowEachModelsOwnValues) {
    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Wired));
    Open();
    Discover();
    CDeviceList* cards = Frame().DeviceList();
    const int k7 = cards->FindDevice(1), k5 = cards->FindDevice(2);
    ASSERT_GE(k7, 0);
    ASSERT_GE(k5, 0);
    // A battery never read is not a battery of 0 %.
    EXPECT_LT(cards->GetDevice(k5)->battery, 0);
    // By cable the release number is the mouse's firmware.
    const int cable = cards->GetDevice(k7)->version;
    EXPECT_GT(cable, 0);
    // Behind a receiver its own number is not shown: the card keeps the
    // mouse's, then takes the mouse's version read, and a later discovery
    // pass does not put the receiver's number back.
    win_->SetDeviceState(1, kConnectionWireless, 1);
    win_->SetDeviceVersion(1, 0x105);
    EXPECT_EQ(cards->GetDevice(k7)->version, cable);
    win_->ShowReceiverVersion("1.26");
    EXPECT_EQ(cards->GetDevice(k7)->version, 0x126);
    win_->SetDeviceVersion(1, 0x105);
    EXPECT_EQ(cards->GetDevice(k7)->version, 0x126);
    win_->SetDeviceState(1, kConnectionWired, 1);
    win_->SetDeviceVersion(1, 0x123);
    EXPECT_EQ(cards->GetDevice(k7)->version, 0x123);
    // A model behind a receiver whose mouse was never read shows no number.
    win_->SetDeviceState(2, kConnectionWireless, 1);
    win_->SetDeviceVersion(2, 0x105);
    EXPECT_EQ(cards->GetDevice(k5)->version, 0);
}

TEST_F(MainWindowTest, TheNotConnectedLabelShowsHoweverTheMouseWent) {
    ASSERT_TRUE(bus_.Plug(1, sim::Connection::Wired));
    Open();
    Discover();
    // Off its receiver: the state text, then the home page (as the link's
    // report does it).
    Frame().SetStateText(texts::kNoDevice);
    Frame().SelectTab(0);
    EXPECT_TRUE(Shown(44)) << "the label went with the home page";
    // The cable pulled with no receiver: the same label.
    Frame().ShowNoDevice();
    EXPECT_TRUE(Shown(44));
    EXPECT_EQ(Ctl(44)->GetTitle(), GetText(texts::kNoDevice));
    // A connected mouse's home page leaves the state to its pages.
    Frame().ShowConnected(kConnectionWired);
    Frame().SelectTab(0);
    EXPECT_FALSE(Shown(44));
}

TEST_F(MainWindowTest, TabStripRoutesByTabId) {
    // The K3 has no lighting tab: item 4 is hidden, the others keep their ids.
    ASSERT_TRUE(bus_.Plug(3, sim::Connection::Wired));
    Open();
    Discover();
    struct Case {
        int index;
        int page;
        bool picture;
    };
    for (Case c :
         {Case{1, 50, true}, Case{2, 52, false}, Case{3, 53, false}, Case{5, 55, false}, Case{1, 50, true}}) {
        EXPECT_EQ(win_->OnMessage(48, NOTIFY_CLICK, c.index, 0), 1) << c.index;
        EXPECT_TRUE(Ctl(c.page)->IsVisible()) << c.index;
        EXPECT_EQ(Ctl(31)->IsVisible(), c.picture) << c.index;
        EXPECT_TRUE(Shown(48)) << c.index;
    }
    // An index outside the strip changes nothing.
    EXPECT_EQ(win_->OnMessage(48, NOTIFY_CLICK, 9, 0), 0);
    EXPECT_TRUE(Ctl(50)->IsVisible());
    // Home hides the strip and the panels around it.
    EXPECT_EQ(win_->OnMessage(48, NOTIFY_CLICK, 0, 0), 1);
    for (int id : {47, 48, 31, 44, 45, 46, 43})
        EXPECT_FALSE(Shown(id)) << id;
}

} // namespace korvanel::test
