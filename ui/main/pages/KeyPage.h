#pragma once

#include "ui/main/pages/MainPage.h"

namespace korvanel {

// The key page (container 50, function panel in 51). Behaviour comes with
// the key-assignment feature.
class KeyPage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
    void Layout(const DUI::MRect& client, double s) override;
    DUI::MouseCtrl* MousePicture() const { return mouse_; }
    DUI::MouseKeyCtrl* KeyList() const { return keys_; }
    DUI::MTabLayout* Panel() const { return panel_; }
    void SetKeyListDesign(const DUI::MRect& rect);

private:
    DUI::MouseCtrl* mouse_ = nullptr;
    DUI::MouseKeyCtrl* keys_ = nullptr;
    DUI::MTabLayout* panel_ = nullptr;
    int panelGroup_ = -1;
    int keyListIndex_ = -1;
};

} // namespace korvanel
