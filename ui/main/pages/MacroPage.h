#pragma once

#include "ui/main/pages/MainPage.h"

namespace korvanel {

// The macro page (container 53); behaviour comes with the macro features.
class MacroPage : public MainPage {
public:
    using MainPage::MainPage;
    void Build() override;
};

} // namespace korvanel
