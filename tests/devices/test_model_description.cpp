// Reading a model description and applying it to the window: the piecewise
// "only what is present" rule, the forward-only lookups, buttons and their
// default functions, and the shipped description files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "devices/ModelDescription.h"
#include "platform/NumberText.h"

namespace korvanel {
namespace {

// Records what the loader does to the controls.
class FakeView : public ModelDescriptionView {
public:
    // SetMousePicture reports these as the picture's size; with 300 by 400 the loader places the
    // picture, while the test that sets the width to 1 gets no picture rect at all.
    int pictureWidth = 300;
    int pictureHeight = 400;
    std::string picture;
    // Optionals and counters record whether the loader called a setter at all, which the
    // partial-update tests check apart from the value.
    std::optional<ModelRect> pictureRect;
    std::optional<bool> lightingTab;
    int tabRelayouts = 0;
    int performanceRelayouts = 0;
    // Markers and rows are flattened to strings so a test compares the whole sequence, in order,
    // with one expectation.
    std::vector<std::string> markers;
    std::vector<std::string> rows;
    // Stays -1 until SelectFirstButton sets 0; ClearButtons resets it.
    int selected = -1;
    std::optional<ModelRect> keyListRect;

    void SetMousePicture(const std::string& skinImage, int& width, int& height) override {
        picture = skinImage;
        width = pictureWidth;
        height = pictureHeight;
    }
    // A fixed right edge makes the picture rect predictable: its left is 1300 - 150 - width.
    int ClientRight() override { return 1300; }
    void SetMousePictureRect(const ModelRect& rect) override { pictureRect = rect; }
    void SetLightingTabVisible(bool visible) override { lightingTab = visible; }
    void RelayoutTabs() override { ++tabRelayouts; }
    void RelayoutPerformancePage() override { ++performanceRelayouts; }
    void ClearButtons() override {
        markers.clear();
        rows.clear();
        selected = -1;
    }
    void AddButtonMarker(const std::string& name, int keyCode, int direction, ModelPoint from, ModelPoint to,
                         bool dashed) override {
        markers.push_back(name + " " + std::to_string(keyCode) + " " + std::to_string(direction) + " (" +
                          std::to_string(from.x) + "," + std::to_string(from.y) + ")-(" +
                          std::to_string(to.x) + "," + std::to_string(to.y) + ")" +
                          (dashed ? " dashed" : ""));
    }
    void AddKeyRow(const std::string& name, const std::string& functionText, int keyCode) override {
        rows.push_back(name + "|" + functionText + "|" + std::to_string(keyCode));
    }
    void SelectFirstButton() override { selected = 0; }
    int ButtonMarkerCount() override { return static_cast<int>(markers.size()); }
    void SetKeyListRect(const ModelRect& rect) override { keyListRect = rect; }
    // A scale of 1.0 lets tests expect KeyListRect(count, 1.0).
    double Scale() override { return 1.0; }
};

// Looked-up texts come back as T plus the id, so a name of 177 shows up as T177 and reveals which
// id was used.
std::string Text(int id) {
    return "T" + std::to_string(id);
}

// A failed parse is reported but still returns a default description, so the calling test goes on.
ModelDescription Parse(const std::string& xml) {
    ModelDescription d;
    EXPECT_TRUE(ParseModelDescription(xml, d)) << xml;
    return d;
}

// The three keys cover rects of three, one and two numbers and a dashed value of yes; light_3
// stands before light_2 on purpose.
const char* kThreeKeys = R"(<?xml version="1.0"?>
<mouse>
  <image_file mouse_img="m.png"/>
  <menu light="1"/>
  <custom show_dpitips="1" show_savetips="1" show_lod="1" show_sensor="0" show_respondtime="1"/>
  <firmware url="http://fw.example/m.txt"/>
  <mouse_key>
    <key name="177" key_value="0" direction="0" rect="120#300#85" func_desc="106" dashed="0" func_type="1" func_value="1"/>
    <key name="107" key_value="1" direction="1" rect="40" func_desc="107" dashed="1" func_type="1" func_value="3"/>
    <key name="142" key_value="5" direction="1" rect="7#55" func_desc="142" dashed="yes" func_type="5" func_value="3"/>
  </mouse_key>
  <mouse_info>
    <dpi_info default_dpi="0" dpi_count="2"><dpi_1 value="400" color="#FF0000"/></dpi_info>
    <light_info default_light="3">
      <light_1 enable="1"/><light_3 enable="1"/><light_2 enable="1"/><light_6 enable="0"/>
    </light_info>
  </mouse_info>
</mouse>)";

TEST(ModelDescription, ThreeButtonsBecomeMarkersRowsAndDefaultFunctionsInFileOrder) {
    ModelWindowState state;
    state.default_functions.resize(9); // from a previous model: replaced as a whole
    FakeView view;
    ApplyModelDescription(Parse(kThreeKeys), state, view, Text);

    // Rect 120#300#85 gives x1 120, x2 300, y 85, drawn (120,85)-(300,85); 40 is y alone, so both
    // ends are (0,40); 7#55 gives x1 7 and y 55. Only dashed="1" adds dashed, since yes reads as
    // 0.
    EXPECT_EQ(view.markers,
              (std::vector<std::string>{"T177 0 0 (120,85)-(300,85)", "T107 1 1 (0,40)-(0,40) dashed",
                                        "T142 5 1 (7,55)-(0,55)"}));
    // Each row is the name text, the func_desc text and the key_value slot.
    EXPECT_EQ(view.rows, (std::vector<std::string>{"T177|T106|0", "T107|T107|1", "T142|T142|5"}));
    EXPECT_EQ(view.selected, 0);
    ASSERT_EQ(state.default_functions.size(), 3u);
    // The third key's default function: key_value 5 fills key_code and layout_value, name 142 the
    // layout_desc, func_type and func_value the macro type and value, and func_desc the
    // macro_desc.
    KeyMacroRecord dpi;
    dpi.key_code = 5;
    dpi.layout_value = 5;
    dpi.layout_desc = "142";
    dpi.macro_type = 5;
    dpi.macro_value = 3;
    dpi.macro_desc = "142";
    EXPECT_EQ(state.default_functions[2], dpi);
    EXPECT_EQ(state.default_functions[0].macro_desc, "106");
    // The key list rect depends only on the number of buttons and the scale.
    EXPECT_EQ(view.keyListRect, KeyListRect(3, 1.0));
}

TEST(ModelDescription, WindowFlagsFromMenuCustomFirmwareAndLighting) {
    ModelWindowState state;
    FakeView view;
    ApplyModelDescription(Parse(kThreeKeys), state, view, Text);
    // The skin image is joined to the device folder with a backslash.
    EXPECT_EQ(view.picture, "device\\m.png");
    // Left 1300 - 300 - 150 = 850, right 1150; top 120 and bottom 120 + 400 = 520.
    EXPECT_EQ(view.pictureRect, (ModelRect{1300 - 300 - 150, 120, 1300 - 150, 520}));
    EXPECT_TRUE(state.lighting);
    EXPECT_EQ(view.lightingTab, true);
    EXPECT_EQ(view.tabRelayouts, 1);
    // show_sensor="0" gives the one false flag, in the fourth place.
    EXPECT_EQ(state.custom, (ModelCustomFlags{true, true, true, false, true}));
    EXPECT_EQ(view.performanceRelayouts, 1);
    EXPECT_EQ(state.firmware_url, "http://fw.example/m.txt");
    EXPECT_EQ(state.default_light, 3);
    // light_3 stands before light_2: the forward search finds 2 and then
    // never goes back for 3.
    EXPECT_EQ(state.light_enable, (std::array<bool, 6>{true, true, false, false, false, false}));
}

TEST(ModelDescription, OnlyThePartsPresentReplaceThePreviousModelsState) {
    ModelWindowState state;
    FakeView view;
    ApplyModelDescription(Parse(kThreeKeys), state, view, Text);

    // A second model with custom lacking show_lod and no menu, buttons or lights.
    FakeView second;
    second.pictureWidth = 1; // the picture file does not exist
    ApplyModelDescription(
        Parse(R"(<mouse><image_file mouse_img="none.png"/><custom show_dpitips="1"/></mouse>)"), state,
        second, Text);
    EXPECT_TRUE(state.lighting); // kept: no menu
    EXPECT_FALSE(second.lightingTab.has_value());
    EXPECT_FALSE(second.pictureRect.has_value());
    // custom is replaced as a whole: attributes missing from the second file become false instead
    // of keeping the first model's values.
    EXPECT_EQ(state.custom, (ModelCustomFlags{true, false, false, false, false}));
    EXPECT_EQ(state.firmware_url, "http://fw.example/m.txt");
    // Without mouse_key the previous defaults stay and the view gets no markers or key list rect.
    EXPECT_EQ(state.default_functions.size(), 3u);
    EXPECT_EQ(second.markers.size(), 0u);
    EXPECT_FALSE(second.keyListRect.has_value());
    // No light_info either, so default_light keeps 3.
    EXPECT_EQ(state.default_light, 3);

    // Non-numeric values read as 0, so "yes" is no lighting.
    ApplyModelDescription(Parse(R"(<mouse><menu light="yes"/><mouse_key/></mouse>)"), state, second, Text);
    EXPECT_FALSE(state.lighting);
    EXPECT_EQ(second.lightingTab, false);
    EXPECT_TRUE(state.default_functions.empty()); // an empty mouse_key clears them
    // SelectFirstButton is called even when there are no buttons.
    EXPECT_EQ(second.selected, 0);
}

TEST(ModelDescription, ElementsOutOfOrderAreNotSeen) {
    // The first lookup scans the whole level and finds image_file last; every
    // later lookup starts after it and finds nothing.
    ModelDescription d = Parse(R"(<mouse><menu light="1"/><firmware url="u"/><custom show_lod="1"/>
        <image_file mouse_img="late.png"/></mouse>)");
    EXPECT_EQ(d.mouse_img, "late.png");
    EXPECT_FALSE(d.lighting.has_value());
    EXPECT_FALSE(d.custom.has_value());
    EXPECT_FALSE(d.firmware_url.has_value());

    // A missing element leaves the search where it was.
    d = Parse(R"(<mouse><custom show_lod="1"/><firmware url="u"/></mouse>)");
    // Neither image_file nor menu is present, so the search stays at the start and finds custom,
    // then firmware after it.
    EXPECT_EQ(d.custom->show_lod, true);
    EXPECT_EQ(d.firmware_url, "u");
}

TEST(ModelDescription, BrokenFilesAreRejectedWhole) {
    ModelDescription d;
    d.firmware_url = "untouched";
    // Empty text, an unclosed menu, a device root instead of mouse, and plain text are all
    // refused.
    for (const char* text : {"", "<mouse><menu light=\"1\"></mouse>", "<device><menu light=\"1\"/></device>",
                             "not xml at all"}) {
        EXPECT_FALSE(ParseModelDescription(text, d)) << text;
        // A refused file leaves the output untouched rather than half filled.
        EXPECT_EQ(d.firmware_url, "untouched");
    }
    EXPECT_FALSE(LoadModelDescriptionFile("/nonexistent/k7w.xml", d));
    // A missing file yields defaults without mouse_info.
    EXPECT_FALSE(LoadModelDefaults("/nonexistent/k7w.xml").has_mouse_info);
}

TEST(ModelDescription, ButtonRectAndNumbers) {
    struct Case {
        const char* text;
        int x1, x2, y;
    } cases[] = {
        {"120#300#85", 120, 300, 85}, {"85", 0, 0, 85},         {"7#55", 7, 0, 55},   {"", 0, 0, 0},
        {"a#b#c", 0, 0, 0},           {" 12#-3#+4", 12, -3, 4}, {"1#2#3#4", 1, 2, 3},
    };
    for (const auto& c : cases) {
        // Starting at -1 shows every output is written, even for empty text.
        int x1 = -1, x2 = -1, y = -1;
        ParseButtonRect(c.text, x1, x2, y);
        EXPECT_EQ(x1, c.x1) << c.text;
        EXPECT_EQ(x2, c.x2) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
    }
    // DecimalValue skips leading spaces, stops at the first non-digit, gives 0 without digits and
    // clamps an overflow to INT_MAX.
    EXPECT_EQ(DecimalValue("  42abc"), 42);
    EXPECT_EQ(DecimalValue("-7"), -7);
    EXPECT_EQ(DecimalValue("x1"), 0);
    EXPECT_EQ(DecimalValue("99999999999999999999"), 2147483647);
}

TEST(ModelDescription, KeyListRectScalesWithTheWindow) {
    // At scale 1 the list spans x 255 to 465 from y 170, and its height is 10 + 45 per button +
    // 200, so 480 for six buttons.
    EXPECT_EQ(KeyListRect(6, 1.0), (ModelRect{255, 170, 465, 170 + 10 + 45 * 6 + 200}));
    // At 1.5: h = (15 + 45) x 3 + 200 = 380, x = 252, y = 80 + 75 + 60 = 215.
    EXPECT_EQ(KeyListRect(3, 1.5), (ModelRect{267, 215, 582, 215 + 15 + 380}));
}

TEST(ModelDescription, DefaultsFollowTheirOwnForwardSearch) {
    ModelDescription d = Parse(R"(<mouse><mouse_info>
        <light_info default_light="2"/>
        <report_rate default_value="8"/>
        <dpi_info default_dpi="0" dpi_count="4">
          <dpi_1 value="400" color="#FF0000"/><dpi_3 value="1200"/><dpi_2 value="800"/><dpi_4 value="1600"/>
        </dpi_info>
        <sleep_light value="12"/><lod value="2" lod="7"/>
      </mouse_info></mouse>)");
    const ModelDefaults& m = d.defaults;
    ASSERT_TRUE(m.has_mouse_info);
    ASSERT_TRUE(m.dpi.has_value());
    // Defaults keep the raw attribute texts.
    EXPECT_EQ(m.dpi->dpi_count, "4");
    // stages is indexed from 0, so stages[1] is dpi_2.
    EXPECT_EQ(m.dpi->stages[1]->value, "800");
    EXPECT_FALSE(m.dpi->stages[2].has_value()); // dpi_3 before dpi_2
    EXPECT_EQ(m.dpi->stages[3]->value, "1600");
    EXPECT_FALSE(m.report_rate.has_value()); // before dpi_info in the file
    EXPECT_EQ(m.report_rate_alone, "8");     // the report-rate reset looks from the start
    EXPECT_EQ(m.sleep_light, "12");
    EXPECT_FALSE(m.move_wakeup.has_value());
    // The lod element's value attribute gives lod_value and its lod attribute gives lod_count.
    EXPECT_EQ(m.lod_value, "2");
    EXPECT_EQ(m.lod_count, "7");
    EXPECT_EQ(d.default_light, 2); // light_info may stand anywhere
}

// Every shipped description: well formed, buttons with distinct slots that
// reach the mouse, known function types, DPI stages matching their count.
TEST(ModelDescription, ShippedFilesAreConsistent) {
    std::string folder = std::string(KORVANEL_SOURCE_DIR) + "/data/";
    int files = 0;
    // Every .xml in data/device is checked; its stem is the model's attr and must also name its
    // picture.
    for (const auto& entry : std::filesystem::directory_iterator(folder + "device")) {
        if (entry.path().extension() != ".xml")
            continue;
        ++files;
        std::string attr = entry.path().stem().string();
        SCOPED_TRACE(attr);
        ModelDescription d;
        ASSERT_TRUE(LoadModelDescriptionFile(ModelDescriptionPath(folder, attr), d));
        // Each shipped file must have all five top-level parts in the order the forward search
        // finds them.
        ASSERT_TRUE(d.mouse_img && d.lighting && d.custom && d.firmware_url && d.buttons);
        EXPECT_EQ(*d.mouse_img, attr + ".png");
        std::set<int> slots;
        for (const auto& b : *d.buttons) {
            // insert's second member is false when the slot was already taken.
            EXPECT_TRUE(slots.insert(b.key_value).second) << "duplicate slot " << b.key_value;
            EXPECT_GE(b.key_value, 0);
            EXPECT_LE(b.key_value, 8);
            EXPECT_GE(b.func_type, 1);
            EXPECT_LE(b.func_type, 9);
            EXPECT_GT(b.name, 0);
            EXPECT_GT(b.func_desc, 0);
        }
        const ModelDefaults& m = d.defaults;
        ASSERT_TRUE(m.dpi.has_value());
        int count = DecimalValue(m.dpi->dpi_count);
        EXPECT_GE(count, 1);
        EXPECT_LE(count, 6);
        // default_dpi is an index from 0, so it must stay below the count.
        EXPECT_LT(DecimalValue(m.dpi->default_dpi), count);
        for (int i = 0; i < 6; ++i) {
            const auto& stage = m.dpi->stages[static_cast<size_t>(i)];
            // Stages must exist for exactly the first count indexes, each with a seven-character
            // colour like #FF0000.
            EXPECT_EQ(stage.has_value(), i < count) << "stage " << i;
            if (stage) {
                EXPECT_EQ(stage->color.size(), 7u);
            }
        }
        ASSERT_TRUE(m.report_rate.has_value());
        EXPECT_TRUE(std::set<std::string>({"1", "2", "4", "8", "16", "32", "64"}).count(*m.report_rate));
        if (*d.lighting) {
            EXPECT_TRUE(d.default_light.has_value());
        }
    }
    // The count is fixed, so adding or removing a shipped description means changing it here.
    EXPECT_EQ(files, 3);
}

} // namespace
} // namespace korvanel

namespace korvanel {
namespace {

// A description cut off anywhere (a half-copied file) is rejected or read in
// part, never a crash; what it yields is still applied safely.
TEST(ModelDescription, TruncatedFilesNeverBreakTheReader) {
    std::string path = ModelDescriptionPath(std::string(KORVANEL_SOURCE_DIR) + "/data/", "k7w");
    std::ifstream in(path, std::ios::binary);
    std::string full((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(full.size(), 100u);
    int accepted = 0;
    // Taking a prefix every three bytes, starting from the empty one, keeps the run short; the
    // empty prefix is always refused.
    for (size_t n = 0; n <= full.size(); n += 3) {
        ModelDescription d;
        // substr on a string_view cuts the text without copying it.
        if (!ParseModelDescription(std::string_view(full).substr(0, n), d))
            continue;
        ++accepted;
        ModelWindowState state;
        FakeView view;
        ApplyModelDescription(d, state, view, Text);
        if (d.buttons) {
            // An accepted prefix draws one marker per button it yielded.
            EXPECT_EQ(view.markers.size(), d.buttons->size());
        }
    }
    // At least one prefix, possibly only a long one, must be accepted.
    EXPECT_GE(accepted, 1);
}

} // namespace
} // namespace korvanel
