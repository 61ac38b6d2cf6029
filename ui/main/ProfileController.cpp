#include "ui/main/ProfileController.h"

#include <system_error>

#include "link/DeviceConnection.h"
#include "link/MouseConnection.h"
#include "performance/SettingEdits.h"
#include "profiles/ExchangeStore.h"
#include "profiles/KeyAssignment.h"
#include "profiles/ProfileFile.h"
#include "profiles/Profiles.h"
#include "shell/Language.h"
#include "store/DeviceDatabase.h"
#include "ui/dialogs/FileChoice.h"
#include "ui/dialogs/ProfileDlg.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/main/DeviceMainDlg.h"
#include "ui/main/WindowMessages.h"
#include "ui/main/pages/ControlIds.h"
#include "ui/main/pages/MainPages.h"
#include "xml/XmlDocument.h"

namespace korvanel {

using namespace DUI;

namespace {

constexpr int kNoticeTitle = 576;
constexpr int kNoMouseText = 57;
constexpr int kImportText = 26;
// "Some values of the file could not be used and keep their current value:"
constexpr int kKeptValuesText = 1060;
constexpr int kExportText = 27;
constexpr int kNotWrittenText = 850;
constexpr int kNotReadText = 851;
constexpr int kNotProfileText = 852;
constexpr int kNotStoredText = 853;

} // namespace

// ------------------------------------------------- the window's entry points

void DeviceMainDlg::SwitchProfile(int profileId) {
    profiles_->Switch(profileId);
}

void DeviceMainDlg::OpenProfileChooser() {
    profiles_->OpenChooser();
}

// ------------------------------------------------------------ the controller

ProfileController::ProfileController(DeviceMainDlg& window) : win_(window) {}

ProfileController::~ProfileController() = default;

int ProfileController::ActiveProfile() {
    const int active = win_.Database().SelectActiveProfile();
    return active > 0 ? active : win_.CurrentProfile();
}

void ProfileController::Report(int text) {
    win_.Shell().MessageBox(win_, GetText(text), GetText(kNoticeTitle), CUIMessageBox::kModeOk);
}

void ProfileController::OpenChooser() {
    if (chooser_)
        return; // a second click while it closes
    if (!win_.Connection().ModelPresent()) {
        Report(kNoMouseText);
        return;
    }
    DeviceDatabase& db = win_.Database();
    std::vector<ProfileRecord> rows;
    db.SelectProfiles(rows);
    ProfileDlg::Setup setup;
    const std::string word = GetText(kProfileWordText);
    for (const ProfileRecord& row : rows)
        setup.entries.push_back({row.profile, ChooserDisplayName(row.name, word)});
    setup.current = ActiveProfile();
    setup.importText = GetText(kImportText);
    setup.exportText = GetText(kExportText);
    setup.rename = [this, &db](int id, const std::string& name) {
        if (!db.RenameProfile(id, name))
            return false;
        // The status button follows at once, not when the chooser closes.
        if (id == ActiveProfile())
            win_.SetProfileButtonText(DisplayName(name, GetText(kProfileWordText)));
        return true;
    };
    setup.request = [this](int request, int id) {
        win_.PostWindowMessage(kMsgProfileChooser, static_cast<WPARAM>(request), id);
    };

    MControl* button = win_.GetControl(ids::kProfileButton);
    if (!button)
        return;
    const MRect r = button->GetRect();
    const MPoint topLeft = win_.ClientToScreen({r.left, r.top});
    const MPoint bottomRight = win_.ClientToScreen({r.right, r.bottom});

    ProfileDlg dlg(std::move(setup));
    chooser_ = &dlg;
    dlg.Run(win_.GetSafeHwnd(), MRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
    chooser_ = nullptr;
    dlg.DestroyWindow();

    // What the chooser asked for, now that it is gone (unless the window
    // went with it).
    auto waiting = std::move(waiting_);
    waiting_.clear();
    if (!win_.GetSafeHwnd())
        return;
    for (const auto& [request, profile] : waiting)
        OnRequest(request, profile);
}

void ProfileController::CloseChooser() {
    if (chooser_)
        chooser_->Dismiss();
}

void ProfileController::OnRequest(WPARAM request, LPARAM profile) {
    if (chooser_) {
        waiting_.emplace_back(request, profile);
        return;
    }
    switch (request) {
    case ProfileDlg::kSwitch:
        Switch(static_cast<int>(profile));
        break;
    case ProfileDlg::kImportFile:
        Import();
        break;
    case ProfileDlg::kExportFile:
        Export(static_cast<int>(profile));
        break;
    default:
        break;
    }
}

bool ProfileController::Switch(int profile) {
    DeviceDatabase& db = win_.Database();
    std::string stored;
    // Only the open model's own profiles, and only with its mouse there:
    // the switch is a write of the whole profile to it.
    if (profile <= 0 || !win_.Connection().ModelPresent() || !db.SelectProfileName(profile, stored))
        return false;
    // Made active even when it already is: the click writes it again.
    if (!db.ActivateProfile(profile))
        return false;
    win_.SetProfileButtonText(DisplayName(stored, GetText(kProfileWordText)));
    win_.Mouse().SwitchProfile(profile);
    return true;
}

bool ProfileController::Export(int profile) {
    DeviceDatabase& db = win_.Database();
    std::string stored;
    if (profile <= 0 || !db.SelectProfileName(profile, stored))
        return false;
    const std::string shown = DisplayName(stored, GetText(kProfileWordText));
    FileChoiceRequest ask;
    ask.save = true;
    ask.title = GetText(kExportText);
    ask.suggestedName = shown + ".xml";
    ask.filter = "Profile (*.xml)";
    ask.suffix = "xml";
    const std::optional<std::string> path = ChooseFile(&win_, ask);
    if (!path || path->empty())
        return false;
    XmlDocument doc = BuildProfileFile(ProfileFileSourceOf(db, profile, shown, win_.ModelFacts().lighting));
    if (!doc.SaveFile(*path)) {
        Report(kNotWrittenText);
        return false;
    }
    return true;
}

bool ProfileController::Import() {
    FileChoiceRequest ask;
    ask.title = GetText(kImportText);
    ask.filter = "MouseKey (*.xml)";
    const std::optional<std::string> path = ChooseFile(&win_, ask);
    if (!path || path->empty())
        return false;
    XmlDocument doc;
    if (!doc.LoadFile(*path) && doc.LastFileStatus() != FileReadStatus::Ok) {
        Report(kNotReadText);
        return false;
    }
    const bool lighting = win_.ModelFacts().lighting;
    std::optional<ProfileFileContents> file = ReadProfileFile(doc, lighting);
    if (!file) {
        Report(kNotProfileText);
        return false;
    }
    const int profile = ActiveProfile();
    const std::string name = ProfileNameOfFile(*path);
    // Every value goes through the rules of the page that edits it, as the
    // command line's import does; what they refuse keeps the profile's value.
    DeviceDatabase& db = win_.Database();
    const int sensor = win_.Pages().performance.Sensor();
    const ProfileSettingRules rules = ImportRules(db, profile, sensor);
    const std::vector<std::string> kept = CheckProfileFile(*file, rules);
    // A file that takes the main click from the left button is imported only
    // when the user says so, as the key page asks.
    if (TakesLeftClick(*file) &&
        win_.Shell().MessageBox(win_, GetText(kTextLeftButtonMessage), GetText(kTextLeftButtonTitle),
                                CUIMessageBox::kModeOkCancel) != 1)
        return false;
    if (profile <= 0 || !ApplyProfileFile(db, profile, *file, name, rules)) {
        Report(kNotStoredText);
        return false;
    }
    win_.SetProfileButtonText(DisplayName(name, GetText(kProfileWordText)));
    if (!kept.empty()) {
        // Say which values of the file were not taken, one line each.
        std::string text = GetText(kKeptValuesText);
        if (text.empty())
            text = GetTextFor(1033, kKeptValuesText);
        for (const std::string& line : kept)
            text += "\n" + line;
        win_.Shell().MessageBox(win_, text, GetText(kNoticeTitle), CUIMessageBox::kModeOk);
    }
    // Task 5: the pages show the imported values and the mouse gets them.
    win_.Mouse().SwitchProfile(profile);
    return true;
}

} // namespace korvanel
