/*
 * Builds the device-information page's controls and turns its three button clicks into calls of
 * callbacks that the window sets. ShowVersions and ShowReceiverVersion re-title the firmware
 * labels that Build created. The page reaches every control again through Find with the ids from
 * ControlIds.h. The numbers that Build passes (243, 244, 246 to 250) must stay equal to those ids.
 */
#include "ui/main/pages/DeviceInfoPage.h"

#include "link/DeviceManager.h"
#include "link/SettingsFrames.h"
#include "shell/Language.h"
#include "ui/main/pages/ControlIds.h"
#include "update/UpdateCheck.h"

namespace korvanel {

using namespace DUI;

void DeviceInfoPage::Build() {
    UseContainer(55);
    AddPageFrame(192, 193, 194, 76);
    BeginGroup({0, 0});
    for (auto [id, r] : {std::pair{237, MRect{15, 60, 515, 300}}, std::pair{238, MRect{535, 60, 1035, 300}},
                         std::pair{239, MRect{15, 320, 515, 560}}})
        Add<MPicture>(id, r)->SetSkin("img_area_content.png");
    for (auto [id, r] : {std::pair{237, MRect{40, 92, 52, 104}}, std::pair{238, MRect{560, 92, 572, 104}},
                         std::pair{242, MRect{40, 352, 52, 364}}})
        Add<CRoundArea>(id, r);
    AddLabel(243, {62, 82, 500, 114}, 551, 16);
    AddLabel(244, {582, 82, 1020, 114}, 552, 16);
    AddLabel(245, {62, 342, 500, 374}, 558, 16);
    // The update states stay empty until a check has said something.
    Add<MText>(246, {62, 130, 500, 160}, 16);
    Add<MText>(247, {582, 130, 1020, 160}, 16);
    AddButton(248, {40, 230, 260, 266}, 578, 16);
    AddButton(249, {560, 230, 780, 266}, 578, 16);
    AddButton(250, {40, 490, 300, 526}, 558, 16);
}

// Each of the three button ids returns 1 even when no callback is set, so its click counts as
// handled. Any other id returns 0.
LRESULT DeviceInfoPage::OnNotify(int id, int /*code*/, WPARAM /*param*/, LPARAM /*extra*/) {
    switch (id) {
    case ids::kMouseFirmwareUpdate:
        if (onCheckMouseFirmware)
            onCheckMouseFirmware();
        return 1;
    case ids::kReceiverFirmwareUpdate:
        if (onCheckReceiverFirmware)
            onCheckReceiverFirmware();
        return 1;
    case ids::kInfoFactoryReset:
        if (onFactoryReset)
            onFactoryReset();
        return 1;
    default:
        return 0;
    }
}

// Both labels first go back to their bare captions, and both state lines are cleared. Only then
// does the label for the connection kind get its version. For a wireless kind the receiver label
// gets the version, its update button is enabled, and the mouse's button is disabled. Any other
// kind does the reverse.
void DeviceInfoPage::ShowVersions(int connectionKind, int releaseNumber) {
    using namespace ids;
    Find(kMouseVersion)->SetTitle(GetText(texts::kMouseFirmware));
    Find(kReceiverVersion)->SetTitle(GetText(texts::kReceiverFirmware));
    Find(kMouseFirmwareState)->SetTitle("");
    Find(kReceiverFirmwareState)->SetTitle("");
    const bool receiver = connectionKind == kConnectionWireless;
    Find(receiver ? kReceiverVersion : kMouseVersion)
        ->SetTitle(GetText(texts::kMouseFirmware) + ": " + ShortFirmwareVersion(ReleaseHex(releaseNumber)));
    Find(kMouseFirmwareUpdate)->SetEnabled(!receiver);
    Find(kReceiverFirmwareUpdate)->SetEnabled(receiver);
}

// Only the mouse-version label changes here; the state lines and the buttons keep what
// ShowVersions set.
void DeviceInfoPage::ShowReceiverVersion(const std::string& shortVersion) {
    Find(ids::kMouseVersion)->SetTitle(GetText(texts::kMouseFirmware) + ": " + shortVersion);
}

} // namespace korvanel
