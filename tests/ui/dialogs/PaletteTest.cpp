// The colour picker: what each control does to the chosen colour, and the
// channel fields' limits.
#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include <functional>

#include "performance/ColourChannels.h"
#include "tests/ui/UiTest.h"
#include "ui/dialogs/MousePaletteDlg.h"

using namespace DUI;
using namespace korvanel;

namespace {

TEST(ColourChannels, FieldTextsBecomeChannelValues) {
    struct Case {
        const char* text;
        int value;
    };
    // Digit strings are limited to 255, even when too large for any integer type. Any non-digit
    // gives 0, including a minus sign or trailing letters. Leading zeros are ignored, so "0007"
    // gives 7.
    const Case cases[] = {{"0", 0},
                          {"128", 128},
                          {"255", 255},
                          {"256", 255},
                          {"300", 255},
                          {"", 0},
                          {"abc", 0},
                          {"999xyz", 0},
                          {"-5", 0},
                          {"0007", 7},
                          {"99999999999999999999", 255}};
    for (const auto& c : cases)
        EXPECT_EQ(ChannelFromText(c.text), c.value) << c.text;
    // Red sits in the low byte, green in the next and blue in the third; 0x123456 splits into red
    // 0x56, green 0x34 and blue 0x12. static_assert checks these at compile time.
    static_assert(ComposeColour(255, 0, 0) == 255);
    static_assert(ComposeColour(0, 255, 0) == 65280);
    static_assert(ComposeColour(0, 0, 255) == 16711680);
    static_assert(RedOf(0x123456) == 0x56 && GreenOf(0x123456) == 0x34 && BlueOf(0x123456) == 0x12);
}

class PaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        uitest::App();
        ASSERT_TRUE(owner.Open(1300, 788));
    }
    // Runs the picker and acts on it from inside its modal run.
    Colour RunPicker(Colour initial, const std::function<void(MousePaletteDlg&)>& act) {
        // The dialog lives in this frame, so the lambda captures it by reference. The zero-delay
        // timer fires once Run's modal loop starts; Run returns the chosen colour, which is 0 in
        // the cancel cases below.
        MousePaletteDlg dlg(initial);
        QTimer::singleShot(0, [&] { act(dlg); });
        return dlg.Run(owner.GetSafeHwnd());
    }
    // Both helpers assume a control with `id` exists.
    static std::string Field(MousePaletteDlg& d, int id) { return d.GetControl(id)->GetTitle(); }
    static void Click(MousePaletteDlg& d, int id) {
        QTest::mouseClick(d.GetControl(id)->GetWidget(), Qt::LeftButton);
    }
    uitest::RecordingDlg owner;
};

TEST_F(PaletteTest, OpensCentredWithTheGivenColourInEveryControl) {
    RunPicker(255, [&](MousePaletteDlg& d) {
        EXPECT_EQ(FindWindow(MousePaletteDlg::kClassName, ""), d.GetSafeHwnd());
        EXPECT_EQ(d.GetWindowRect().Width(), MousePaletteDlg::kWidth);
        EXPECT_EQ(d.GetWindowRect().Height(), MousePaletteDlg::kHeight);
        EXPECT_EQ(Field(d, MousePaletteDlg::kRedField), "255");
        EXPECT_EQ(Field(d, MousePaletteDlg::kGreenField), "0");
        EXPECT_EQ(Field(d, MousePaletteDlg::kBlueField), "0");
        // 255 is pure red, and the preview and the palette both start on it.
        EXPECT_EQ(dynamic_cast<CArea*>(d.GetControl(MousePaletteDlg::kPreview))->GetColor(), 255u);
        EXPECT_EQ(dynamic_cast<MPalette*>(d.GetControl(MousePaletteDlg::kPalette))->GetColor(), 255u);
        EXPECT_EQ(d.GetControl(MousePaletteDlg::kOk)->GetRect(), (MRect{210, 270, 310, 300}));
        // The fields draw one state of the edit image, as the pages' fields
        // do; the whole strip of four would draw frames inside the frame.
        for (int id : {MousePaletteDlg::kRedField, MousePaletteDlg::kGreenField, MousePaletteDlg::kBlueField})
            EXPECT_EQ(d.GetControl(id)->GetImageSize(), (MSize{100, 30})) << id;
        d.DoCancel();
    });
}

TEST_F(PaletteTest, EachControlChangesTheChosenColour) {
    struct Case {
        const char* name;
        std::function<void(MousePaletteDlg&)> act;
        Colour result;
    };
    const Case cases[] = {
        {"OK keeps the initial colour", [](MousePaletteDlg& d) { Click(d, MousePaletteDlg::kOk); }, 255},
        {"a preset, then OK",
         [](MousePaletteDlg& d) {
             // Presets count up from kFirstPreset. The third one gives green, 65280 = 0x00FF00,
             // and puts it in the fields and the palette.
             Click(d, MousePaletteDlg::kFirstPreset + 2); // green
             EXPECT_EQ(Field(d, MousePaletteDlg::kGreenField), "255");
             EXPECT_EQ(Field(d, MousePaletteDlg::kRedField), "0");
             EXPECT_EQ(dynamic_cast<MPalette*>(d.GetControl(MousePaletteDlg::kPalette))->GetColor(), 65280u);
             Click(d, MousePaletteDlg::kOk);
         },
         65280},
        {"a typed field beyond the byte is limited",
         [](MousePaletteDlg& d) {
             d.GetControl(MousePaletteDlg::kBlueField)->SetTitle("300");
             // Setting the title alone changes nothing. The kill-focus notification makes the
             // dialog read the field, limit 300 to 255 and redraw the preview, while red keeps its
             // initial 255.
             d.OnMessage(MousePaletteDlg::kBlueField, NOTIFY_KILLFOCUS, 0, 0);
             EXPECT_EQ(Field(d, MousePaletteDlg::kBlueField), "255");
             EXPECT_EQ(dynamic_cast<CArea*>(d.GetControl(MousePaletteDlg::kPreview))->GetColor(),
                       ComposeColour(255, 0, 255));
             Click(d, MousePaletteDlg::kOk);
         },
         ComposeColour(255, 0, 255)},
        {"the palette unchecks the presets",
         [](MousePaletteDlg& d) {
             Click(d, MousePaletteDlg::kFirstPreset);
             EXPECT_TRUE(d.GetControl(MousePaletteDlg::kFirstPreset)->GetCheck());
             // NOTIFY_CHANGING carries the colour in its first parameter. 0x00FF8000 splits into
             // red 0x00, green 0x80 (128) and blue 0xFF (255), and the checked preset is cleared.
             d.OnMessage(MousePaletteDlg::kPalette, NOTIFY_CHANGING, 0x00FF8000, 0);
             EXPECT_FALSE(d.GetControl(MousePaletteDlg::kFirstPreset)->GetCheck());
             EXPECT_EQ(Field(d, MousePaletteDlg::kRedField), "0");
             EXPECT_EQ(Field(d, MousePaletteDlg::kGreenField), "128");
             EXPECT_EQ(Field(d, MousePaletteDlg::kBlueField), "255");
             Click(d, MousePaletteDlg::kOk);
         },
         0x00FF8000},
        {"the close button cancels",
         [](MousePaletteDlg& d) {
             // The preset choice is thrown away: closing returns 0, not the preset's colour.
             Click(d, MousePaletteDlg::kFirstPreset + 1);
             Click(d, MousePaletteDlg::kClose);
         },
         0},
        {"closed from outside", [](MousePaletteDlg& d) { PostMessage(d.GetSafeHwnd(), WM_CLOSE, 0, 0); }, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunPicker(255, c.act), c.result) << c.name;
    // After all cases, no picker window may remain.
    EXPECT_EQ(FindWindow(MousePaletteDlg::kClassName, ""), nullptr);
}

} // namespace
