#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "profiles/KeyAssignment.h"
#include "ui/main/pages/MainPage.h"
#include "ui/skin/KeyCapture.h"

namespace korvanel {

// The key page (container 50, function area in 51): the button list, the
// function lists with the key-combination and repeat panels, and the mouse
// picture. The rules live in KeyAssignment; this page shows what they
// decide and captures keys for the combination box.
class KeyPage : public MainPage, private KeyPageView {
public:
    // What the page needs of the window, installed before the first use.
    struct Hooks {
        std::unique_ptr<KeyRowStore> store;
        std::function<int()> profile;                     // the profile edits go to
        std::function<std::vector<MacroChoice>()> macros; // every stored macro
        std::function<void(int macroSlot)> download;      // queue the key table
        std::function<bool(int title, int message)> confirm;
        std::function<int(int vk)> usageOf;
    };

    explicit KeyPage(DUI::MWindow& host);
    ~KeyPage() override;
    void SetHooks(Hooks hooks);

    void Build() override;
    void Layout(const DUI::MRect& client, double s) override;
    DUI::LRESULT OnNotify(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;

    DUI::MouseCtrl* MousePicture() const { return mouse_; }
    DUI::MouseKeyCtrl* KeyList() const { return keys_; }
    DUI::MTabLayout* Panel() const { return panel_; }
    void SetKeyListDesign(const DUI::MRect& rect);

    // The rows of `profile` as the worker read them, for the model's
    // buttons: every description, the first button current. Any thread.
    void ShowRows(int profile, std::vector<KeyButton> buttons, std::vector<KeyMacroRecord> rows,
                  std::vector<MacroChoice> macros);
    // Reads the macro names again for the macro list (after the macro page
    // changed them). GUI thread.
    void RefreshMacroChoices();

    const KeyAssignment& Logic() const { return logic_; }
    bool Capturing() const { return capture_.Active(); }

private:
    // The current button's name over the function area.
    void ShowButtonName();
    // KeyPageView
    void SelectButton(int index) override;
    void SetDescription(int index, const std::string& text) override;
    void ShowFunction(const KeyFunctionShown& shown) override;
    void ShowPanel(KeyPanel panel) override;
    void ShowCapturedKey(const std::string& name) override;
    bool Confirm(int titleText, int messageText) override;
    void Download(int macroSlot) override;

    void FillMacroList();
    void SyncProfile();
    int ModifierBits() const;
    // Ticks the four toggles as `bits` (the key table's modifier bits) say.
    void SetModifierToggles(int bits);
    DUI::MComboBox2* ListOf(KeyFunctionType type) const;

    Hooks hooks_;
    KeyAssignment logic_;
    DUI::KeyCapture capture_;
    DUI::MouseCtrl* mouse_ = nullptr;
    DUI::MouseKeyCtrl* keys_ = nullptr;
    DUI::MTabLayout* panel_ = nullptr;
    DUI::MComboBox2* mouseList_ = nullptr;
    DUI::MComboBox2* mediaList_ = nullptr;
    DUI::MComboBox2* macroList_ = nullptr;
    DUI::MComboBox2* shortcutList_ = nullptr;
    DUI::MComboBox2* dpiList_ = nullptr;
    DUI::MComboBox2* specialList_ = nullptr;
    DUI::MEdit* captureBox_ = nullptr;
    DUI::NumberEdit* repeatSecond_ = nullptr; // edit 102
    DUI::NumberEdit* repeatFirst_ = nullptr;  // edit 105
    int panelGroup_ = -1;
    int comboGroup_ = -1;
    int repeatGroup_ = -1;
    double scale_ = 1.0;
};

} // namespace korvanel
