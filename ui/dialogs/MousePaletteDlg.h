// The colour picker of the DPI stages and the lighting page: a palette, a
// preview, red/green/blue fields and eight preset swatches. It returns the
// chosen colour, or 0 when the user closes it (0 is also black, which the
// callers treat as "nothing chosen").
#pragma once

#include <string>

#include "performance/ColourChannels.h"
#include "ui/skin/Controls.h"

namespace korvanel {

class MousePaletteDlg : public DUI::MDialog {
public:
    static constexpr const char* kClassName = "PaletteDlg";
    static constexpr int kWidth = 330;
    static constexpr int kHeight = 320;

    enum ControlId : int {
        kClose = 31,
        kPalette = 32,
        kPreview = 33,
        kRedLabel = 34,
        kGreenLabel = 35,
        kBlueLabel = 36,
        kRedField = 37,
        kGreenField = 38,
        kBlueField = 39,
        kFirstPreset = 40,
        kLastPreset = 47,
        kOk = 48,
    };

    explicit MousePaletteDlg(Colour initial) : m_colour(initial) {}

    // Creates the picker centred on `owner` and runs it modally; the chosen
    // colour, 0 when cancelled. GUI thread.
    Colour Run(DUI::HWND owner);
    Colour GetColour() const { return m_colour; }
    std::string GetWindowClassName() const override { return kClassName; }

    void InitUI(const DUI::MRect& client) override;
    int OnInitDialog() override;
    DUI::LRESULT OnMessage(int id, int code, DUI::WPARAM param, DUI::LPARAM extra) override;
    void OnClose() override;

private:
    // Shows `colour` everywhere but in `source` (the control it came from).
    void Show(Colour colour, int source);
    void FieldEdited();

    Colour m_colour;
};

} // namespace korvanel
