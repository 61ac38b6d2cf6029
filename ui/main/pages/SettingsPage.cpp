/*
 * Builds the settings page in container 56 from controls at fixed positions, fills its options
 * from the settings store and routes each control's notification, by id, to a frame callback or a
 * store write. Build creates every control and ends with LoadOptions, so the store must be
 * readable before Build runs. The language box is refilled both by LoadOptions and by the text
 * refresh that Build registers. A callback the frame left unset is skipped.
 */
#include "ui/main/pages/SettingsPage.h"

#include "devices/Catalogue.h"
#include "shell/AppOptions.h"
#include "shell/Language.h"
#include "shell/Settings.h"
#include "shell/Startup.h"

namespace korvanel {

using namespace DUI;

namespace {

constexpr int kFactoryResetText = 558;
constexpr int kFactoryResetTip = 1052;

} // namespace

// The client rectangle is ignored: the page lays out from the container's own top-left corner, so
// every coordinate given in Build is relative to where the container sits.
MPoint SettingsPage::Origin(const MRect& /*client*/) const {
    const MRect area = container_->GetRect();
    return {area.left, area.top};
}

void SettingsPage::Build() {
    UseContainer(56);
    auto* bk = container_->Create<MPicture>(272, {});
    bk->SetSkin("img_area_bkg.png");
    filled_.push_back({bk, 0});

    auto* back = Add<CImageButton>(273, {20, 15, 52, 47});
    back->SetSkin("img_return.png", 4);
    Add<CArea>(283, {100, 70, 600, 330});
    Add<CArea>(284, {700, 70, 1200, 330});
    auto* version = Add<MText>(274, {130, 90, 580, 120}, 16);
    // The lambda reads versionText when it runs, not when Build runs, so a callback wired later
    // still shows; an unset callback gives an empty title.
    Composed([this, version] { version->SetTitle(versionText ? versionText() : std::string()); });
    Add<MText>(275, {130, 130, 580, 160}, 16); // the update state, empty until a check
    AddButton(276, {130, 180, 330, 214}, 612, 16);
    // The mouse's factory reset, named as such (not the program's options).
    Tip(AddButton(277, {340, 180, 590, 214}, kFactoryResetText, 16), kFactoryResetTip);
    AddLabel(278, {130, 240, 300, 270}, 600, 16);
    language_ = Add<MComboBox>(279, {310, 238, 490, 268}, 14);
    language_->SetSkin("img_combobox.png", 4);
    AddLabel(280, {730, 90, 1170, 120}, 603, 16);
    login_ = Add<CCheckButton>(281, {730, 130, 1170, 160}, 16);
    login_->SetSkin("btn_checkbox.png", 8);
    Text(login_, 604);
    minimized_ = Add<CCheckButton>(282, {760, 170, 1170, 200}, 16);
    minimized_->SetSkin("btn_checkbox.png", 8);
    Text(minimized_, 605);
    AddLabel(285, {730, 220, 1170, 250}, 607, 16);
    hide_ = Add<CRadioButton>(286, {730, 260, 1170, 290}, 16);
    exit_ = Add<CRadioButton>(287, {730, 300, 1170, 330}, 16);
    // Both radio buttons share one group name, and LoadOptions checks exactly one of them, from
    // the single closeHides flag.
    for (auto [radio, text] : {std::pair{hide_, 608}, std::pair{exit_, 609}}) {
        radio->SetSkin("btn_radiobox.png", 8);
        radio->SetGroup("IDC_SET_STC_EXITMODE");
        Text(radio, text);
    }
    auto* links = Add<MText>(288, {100, 380, 1200, 410}, 16);
    links->SetTextAlign(DT_CENTER | DT_VCENTER);
    Text(links, 2);
    const int linkTexts[] = {3, 615, 616};
    // The three link buttons get ids 289 to 291, each 330 wide and placed 370 apart: i = 0 spans
    // 100..430, i = 1 470..800, i = 2 840..1170. OnNotify maps those ids to the website, feedback
    // and qa addresses in that order.
    for (int i = 0; i < 3; ++i) {
        auto* link = Add<CTextButton>(289 + i, {100 + i * 370, 430, 430 + i * 370, 470}, 20);
        link->SetTextAlign(DT_CENTER | DT_VCENTER);
        link->SetUnderline(true);
        Text(link, linkTexts[i]);
    }
    // Registered with the page's other text refreshes, so the box is rebuilt and its selection set
    // again when the texts change.
    texts_.push_back([this] { FillLanguageBox(); });
    LoadOptions();
}

// Each item carries its lcid as item data; the selection is then found by that data, not by
// position.
void SettingsPage::FillLanguageBox() {
    language_->DeleteAllItems();
    for (const auto& choice : LanguageBoxItems(OfferedLanguages()))
        language_->AddItem(std::string(choice.name), choice.lcid);
    language_->SelectItemData(CurrentLanguage());
}

// Also called after the login option is written, so the boxes show what the store now holds; the
// minimized box is enabled or greyed as the stored options say.
void SettingsPage::LoadOptions() {
    FillLanguageBox();
    const AppOptions options = ReadAppOptions(settings_);
    login_->SetCheck(options.startWithLogin);
    minimized_->SetEnabled(options.startMinimizedEnabled);
    minimized_->SetCheck(options.startMinimized);
    hide_->SetCheck(options.closeHides);
    exit_->SetCheck(!options.closeHides);
}

// Returns 1 for every id the page handles and 0 for any other, leaving those to the caller.
LRESULT SettingsPage::OnNotify(int id, int /*code*/, WPARAM /*param*/, LPARAM /*extra*/) {
    switch (id) {
    case 273:
        if (onBack)
            onBack();
        return 1;
    case 276:
        if (onCheckUpdates)
            onCheckUpdates();
        return 1;
    case 277:
        if (onFactoryReset)
            onFactoryReset();
        return 1;
    case 279: {
        // The lcid comes from the selected item's data; a value of zero or less is not passed to
        // onLanguage.
        const int lcid = static_cast<int>(language_->GetItemData(language_->GetCurSel()));
        if (lcid > 0 && onLanguage)
            onLanguage(lcid);
        return 1;
    }
    case 281:
        // An unset executablePath gives an empty path. LoadOptions then rereads every option,
        // since this write can change whether the minimized option is enabled.
        SetStartWithLogin(settings_, login_->GetCheck(), executablePath ? executablePath() : std::string());
        LoadOptions();
        return 1;
    case 282:
        SetStartMinimized(settings_, minimized_->GetCheck());
        return 1;
    case 286:
    case 287:
        // 286 is the hide choice, so 287 stores false.
        SetCloseHides(settings_, id == 286);
        return 1;
    case 289:
    case 290:
    case 291: {
        // An empty address is never opened, whether links is unset or the chosen field holds
        // nothing.
        const SoftwareInfo site = links ? links() : SoftwareInfo{};
        const std::string& url = id == 289 ? site.website : id == 290 ? site.feedback : site.qa;
        if (!url.empty() && openUrl)
            openUrl(url);
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace korvanel
