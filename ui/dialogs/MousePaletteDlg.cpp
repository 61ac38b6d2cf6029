/*
 * Runs a modal colour picker and keeps the colour being edited in `m_colour`. InitUI creates the
 * palette, the preview, three channel fields and eight preset swatches, then calls Show to fill
 * them all from the starting colour. Every change goes through Show: palette changes arrive with
 * the colour in the message parameter, the fields are read back when they lose focus or when OK is
 * pressed, and a swatch supplies its colour from `kPresets`. Closing, by the button or from
 * outside, sets `m_colour` to 0 before cancelling. Run therefore returns a colour only after OK.
 */
#include "ui/dialogs/MousePaletteDlg.h"

#include <string>

namespace korvanel {

using namespace DUI;

namespace {

// The preset swatches, left to right. The fifth and the seventh are the
// same magenta; the row keeps its eight places.
constexpr Colour kPresets[] = {255, 16711680, 65280, 65535, 16711935, 16776960, 16711935, 16777215};
// Each swatch is 26 pixels square and a swatch starts every 35 pixels, which leaves a 9-pixel gap
// between them.
constexpr int kPresetSize = 26;
constexpr int kPresetPitch = 35;
constexpr int kFieldRowPitch = 35;
// All eight swatches share this one group name.
constexpr const char* kPresetGroup = "DEFAULTCOLOR";

} // namespace

Colour MousePaletteDlg::Run(HWND owner) {
    if (!Create(owner, "Palette", WS_POPUP, 0, MRect{0, 0, kWidth, kHeight}))
        return 0;
    CenterWindow(owner);
    const int result = ShowModal(true);
    // Only a modal result of 1 returns the colour; any other result gives 0.
    return result == 1 ? m_colour : 0;
}

void MousePaletteDlg::InitUI(const MRect& client) {
    GetPaintManager().SetBackColor(0x1A1A1A, 0x969696);
    const int w = client.right, h = client.bottom;

    auto* close = Create<CImageButton>(kClose, {w - 50, 15, w - 20, 45});
    close->SetSkin("sysbtn_close.png", 4);

    Create<MPalette>(kPalette, {30, 60, 200, 220});
    Create<CArea>(kPreview, {210, 60, 300, 110});

    const char* labels[] = {"R:", "G:", "B:"};
    for (int row = 0; row < 3; ++row) {
        // The rows start at 120, 155 and 190.
        const int top = 120 + row * kFieldRowPitch;
        // The ids follow the row, so kRedLabel + 1 and + 2 are the green and blue labels; the
        // fields use kRedField + row in the same way.
        auto* label = Create<MText>(kRedLabel + row, {210, top, 240, top + 26}, labels[row]);
        label->SetTextAlign(DT_LEFT | DT_VCENTER);
        label->SetTextColor(0xFF969696u);
        auto* field = Create<NumberEdit>(kRedField + row, {240, top, 300, top + 26});
        field->SetSkin("img_edit.png", 4);
        // Three characters are enough for channel values up to 255.
        field->SetMaxLength(3);
    }

    // n runs from 0 to 7, putting swatch lefts at 30, 65 and so on up to 275; the last swatch ends
    // at 301, inside the 330-pixel width.
    for (int n = 0; n <= kLastPreset - kFirstPreset; ++n) {
        const int left = 30 + n * kPresetPitch;
        auto* preset =
            Create<CColorButton>(kFirstPreset + n, {left, 230, left + kPresetSize, 230 + kPresetSize});
        preset->SetColor(kPresets[n]);
        preset->SetGroup(kPresetGroup);
    }

    auto* ok = Create<MButton>(kOk, {w - 120, h - 50, w - 20, h - 20}, "OK");
    ok->SetSkin("img_button.png", 4);

    // A source of 0 matches no control id, so every control is filled.
    Show(m_colour, 0);
}

void MousePaletteDlg::Show(Colour colour, int source) {
    m_colour = colour;
    // The palette is not written back while it is the control reporting the change.
    if (source != kPalette)
        if (auto* palette = dynamic_cast<MPalette*>(GetControl(kPalette)))
            palette->SetColor(colour);
    if (auto* preview = dynamic_cast<CArea*>(GetControl(kPreview)))
        preview->SetColor(colour);
    const int channels[] = {RedOf(colour), GreenOf(colour), BlueOf(colour)};
    for (int row = 0; row < 3; ++row) {
        MControl* field = GetControl(kRedField + row);
        const std::string text = std::to_string(channels[row]);
        // Only fields whose text differs from the channel value are rewritten.
        if (field && field->GetTitle() != text)
            field->SetTitle(text);
    }
}

void MousePaletteDlg::FieldEdited() {
    // Zeroed so that a field that cannot be found counts as 0.
    int channels[3] = {};
    for (int row = 0; row < 3; ++row)
        if (MControl* field = GetControl(kRedField + row))
            channels[row] = ChannelFromText(field->GetTitle());
    // The fields are rewritten with the limited values by Show().
    Show(ComposeColour(channels[0], channels[1], channels[2]), 0);
}

int MousePaletteDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    // Enter takes the colour, Escape leaves it, as the two buttons do.
    SetDialogKeys(kOk, kClose);
    return 1;
}

LRESULT MousePaletteDlg::OnMessage(int id, int code, WPARAM param, LPARAM) {
    // The message parameter carries the palette's colour. The swatch checks are cleared because
    // the colour no longer comes from a swatch.
    if (id == kPalette && (code == NOTIFY_CHANGING || code == NOTIFY_CLICK)) {
        for (int p = kFirstPreset; p <= kLastPreset; ++p)
            if (MControl* preset = GetControl(p))
                preset->SetCheck(false);
        Show(static_cast<Colour>(param), kPalette);
        return 1;
    }
    // The fields have ids 37 to 39; their values are taken once the user leaves a field.
    if (id >= kRedField && id <= kBlueField && code == NOTIFY_KILLFOCUS) {
        FieldEdited();
        return 1;
    }
    if (code != NOTIFY_CLICK)
        return 0;
    if (id >= kFirstPreset && id <= kLastPreset) {
        // The index is the offset from the first swatch: id 42 takes kPresets[2]. Passing the
        // swatch id still lets Show update the palette.
        Show(kPresets[id - kFirstPreset], id);
        return 1;
    }
    if (id == kOk) {
        // A field still being typed in counts as edited.
        FieldEdited();
        DoOK();
        return 1;
    }
    if (id == kClose) {
        // Zeroed so that both Run and GetColour report that nothing was chosen.
        m_colour = 0;
        DoCancel();
        return 1;
    }
    return 0;
}

void MousePaletteDlg::OnClose() {
    if (IsModalRunning()) {
        // As for the close button: a window closed from outside during the modal run chooses
        // nothing.
        m_colour = 0;
        DoCancel();
    }
    DestroyWindow();
}

} // namespace korvanel
