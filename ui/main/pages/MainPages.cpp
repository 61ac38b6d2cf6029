/*
 * Creates every page of the main window and joins them. The constructor binds each page's
 * callbacks to the window's database, task queue, message boxes and mouse, and to the other pages.
 * Build creates the controls in stacking order, and Layout hands every page the scale and its
 * rectangle. RefreshTexts and Retire pass on to every page. The callbacks capture the window by
 * reference or this, so they must not outlive either.
 */
#include "ui/main/pages/MainPages.h"

#include "link/KeyCodes.h"
#include "link/MouseConnection.h"
#include "link/TaskQueue.h"
#include "link/Tasks.h"
#include "shell/Language.h"
#include "ui/dialogs/MousePaletteDlg.h"
#include "ui/dialogs/UIMessageBox.h"
#include "ui/main/DeviceMainDlg.h"

namespace korvanel {

using namespace DUI;

MainPages::MainPages(DeviceMainDlg& window)
    : frame(window), settings(window, window.Settings()), info(window), keys(window),
      performance(window, [&window] { window.OpenDesktopMouseSettings(); }), macros(window),
      lighting(window) {
    // Layout, RefreshTexts and Retire visit pages in this order, frame first.
    all_ = {&frame, &settings, &info, &keys, &performance, &macros, &lighting};
    // The information page's reset button asks the frame's question, not
    // the frame's button.
    info.onFactoryReset = [this] { frame.ConfirmFactoryReset(); };
    // Both reset buttons lead to the frame's one confirmation.
    settings.onFactoryReset = [this] { frame.ConfirmFactoryReset(); };
    settings.onBack = [this] { frame.LeaveSettings(true); };
    settings.versionText = [this] { return frame.VersionText(); };
    frame.onSettingsOpened = [this] { settings.LoadOptions(); };
    settings.onCheckUpdates = [&window] { window.Queue().Push(kTaskCheckAppUpdate); };
    settings.onLanguage = [&window](int lcid) { window.ChangeLanguageTo(lcid); };
    settings.executablePath = [&window] { return window.ExecutablePath(); };
    settings.openUrl = [&window](const std::string& url) { window.Shell().OpenUrl(url); };
    settings.links = [&window] { return window.Catalogue().Software(); };
    info.onCheckMouseFirmware = [&window] {
        // Without a firmware address for the model nothing is queued; a message box with texts 580
        // and 551 is shown instead.
        if (!window.ModelFirmwareUrl().empty())
            window.Queue().Push(kTaskCheckFirmwareUpdate);
        else
            window.Shell().MessageBox(window, GetText(580), GetText(551), CUIMessageBox::kModeOk);
    };
    // The key page's list of macros follows the macro page's.
    macros.onMacrosChanged = [this] { keys.RefreshMacroChoices(); };
    // The settings pages store through the window's database into the
    // worker's current profile and queue their writes with the worker.
    SettingsServices services;
    // One set of services is assigned to both the performance and the lighting page, so both store
    // and queue the same way.
    services.db = &window.Database();
    services.profile = [&window] { return window.CurrentProfile(); };
    services.queue = [&window](int task) { window.Queue().Push(task); };
    services.saveNotice = [&window] { window.ShowSaveWait(); };
    services.dpiIndicator = [&window](int dpi) { window.ShowDpiIndicator(dpi); };
    services.confirm = [&window](int text, int title) {
        // Returns the message box's raw result; the performance page's DPI reset treats 2 as a
        // refusal.
        return window.Shell().MessageBox(window, GetText(text), GetText(title), CUIMessageBox::kModeOkCancel);
    };
    services.pickColour = [&window](Colour initial) {
        return MousePaletteDlg(initial).Run(window.GetSafeHwnd());
    };
    services.model = [&window] { return window.ModelFacts(); };
    performance.services = services;
    lighting.services = services;
    info.onCheckReceiverFirmware = [&window] {
        window.Shell().MessageBox(window, GetText(580), GetText(552), CUIMessageBox::kModeOk);
    };
    KeyPage::Hooks keyHooks;
    // The key page owns its row store once the hooks are moved into it.
    keyHooks.store = std::make_unique<DatabaseKeyRows>(window.Database());
    keyHooks.profile = [&window] { return window.CurrentProfile(); };
    keyHooks.macros = [&window] { return StoredMacroChoices(window.Database()); };
    keyHooks.download = [&window](int macroSlot) {
        // A negative slot means no macro goes with the download. The key download is queued and
        // the save notice shown in every case.
        if (macroSlot >= 0)
            window.Mouse().SetPendingMacro(macroSlot);
        window.Queue().Push(kTaskDownloadKeys);
        window.ShowSaveWait();
    };
    keyHooks.confirm = [&window](int title, int message) {
        // Unlike services.confirm, this gives true only for result 1.
        return window.Shell().MessageBox(window, GetText(message), GetText(title),
                                         CUIMessageBox::kModeOkCancel) == 1;
    };
    keyHooks.usageOf = [](int vk) { return static_cast<int>(KeyUsage(vk)); };
    keys.SetHooks(std::move(keyHooks));
}

void MainPages::Build() {
    // Creation order is stacking order: the model picture lies above the
    // device pages, and the settings page above everything it covers.
    frame.Build();
    // The frame's lower layer comes first, the device pages above it, then the frame's upper layer
    // and the settings page over all.
    for (MainPage* page :
         {static_cast<MainPage*>(&info), static_cast<MainPage*>(&keys), static_cast<MainPage*>(&performance),
          static_cast<MainPage*>(&macros), static_cast<MainPage*>(&lighting)})
        page->Build();
    frame.BuildOverPages();
    settings.Build();
}

void MainPages::Layout(const MRect& client, double s) {
    // The frame spans the window; the pages lie in the centred design box.
    const MRect content = ContentBox(client, s);
    for (MainPage* page : all_) {
        // Set before Layout so each page's Origin scales with the same s.
        page->SetLayoutScale(s);
        page->Layout(page == &frame ? client : content, s);
    }
}

void MainPages::RefreshTexts() {
    for (MainPage* page : all_)
        page->RefreshTexts();
}

void MainPages::Retire() {
    // Called as the window closes, so calls already queued into any page are dropped.
    for (MainPage* page : all_)
        page->Retire();
}

} // namespace korvanel
