// Model defaults written over a new profile's constant rows, the colour text
// rule and the report-rate reset; and selecting a model.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "StoreTestSupport.h"
#include "store/DeviceDatabase.h"
#include "store/ModelSelection.h"
#include "store/ProfileDefaults.h"

namespace korvanel {
namespace {

// Each case reads the text after its first character as up to three two-digit hexadecimal parts,
// red in the low byte, green times 256, blue times 65536: "#ffa320" gives 0xff=255, plus 0xa3=163
// times 256, plus 0x20=32 times 65536. Fewer than two or more than six digits give 0, a short last
// part counts alone ("#F0F0F" has blue 0xF), and a part stops at its first non-hex character, so
// "1G" is 1 and "G0" is 0.
TEST(ColorTextToRgb, PositionalHexParts) {
    struct Case {
        const char* text;
        int rgb;
    } cases[] = {
        {"#FF0000", 255},
        {"#0000FF", 16711680},
        {"#00FF00", 65280},
        {"#ffa320", 255 + 163 * 256 + 32 * 65536},
        {"x123456", 0x12 + 0x34 * 256 + 0x56 * 65536}, // the first character is never read
        {"#FFFFFF", 16777215},
        {"#FF00", 255}, // no blue part
        {"#F0F0F", 0xF0 + 0xF0 * 256 + 0xF * 65536},
        {"#FF", 255},
        {"#F", 0},       // fewer than two
        {"#FF00001", 0}, // more than six
        {"", 0},
        {"#", 0},
        {"#G0FF00", 65280}, // red stops at once at G
        {"#1G2G3G", 1 + 2 * 256 + 3 * 65536},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorTextToRgb(c.text), c.rgb) << c.text;
}

// Each test gets a fresh data home, a database opened for model "m" with one new profile, and an
// empty program folder where Describe writes the model's description.
class ModelDefaultsTest : public ::testing::Test {
protected:
    test::TempDataHome home;
    DeviceDatabase db;
    std::string program;
    int profile = 0;

    void SetUp() override {
        program = home.Root() + "/program/";
        CreateFolders(program + "device");
        ASSERT_TRUE(db.OpenForModel(home.DataFolder(), "m"));
        profile = db.InsertProfile("P", "");
        ASSERT_GT(profile, 0);
    }
    // Writes device/m.xml as an XML header, a CRLF and the given text inside a mouse element; each
    // call replaces the previous file.
    void Describe(const std::string& mouseInfo) {
        std::ofstream(program + "device/m.xml")
            << "<?xml version=\"1.0\"?>\r\n<mouse>" << mouseInfo << "</mouse>";
    }
    // Reads the profile's value for every constant key; v starts empty, so a key the select does
    // not fill reads as "".
    std::map<std::string, std::string> Config() {
        std::map<std::string, std::string> all;
        for (const auto& row : ConstantDefaultRows()) {
            std::string v;
            db.SelectConfigValue(profile, row.key, v);
            all[row.key] = v;
        }
        return all;
    }
    // The keys whose value differs from the constant default.
    std::map<std::string, std::string> Changed() {
        std::map<std::string, std::string> changed;
        // Config already holds exactly the constant keys, so the inner loop only finds each key's
        // own default to compare with.
        for (const auto& [key, value] : Config()) {
            for (const auto& row : ConstantDefaultRows()) {
                if (key == row.key && value != row.value)
                    changed[key] = value;
            }
        }
        return changed;
    }
};

// Four stages with colours and one element per performance setting; lod carries both a value and a
// lod attribute, and the full reset stores the value attribute, 2.
const char* kFull = R"(<mouse_info>
    <dpi_info default_dpi="0" dpi_count="4">
      <dpi_1 value="400" color="#00FF00"/><dpi_2 value="800" color="#FF0000"/>
      <dpi_3 value="1200" color="#0000FF"/><dpi_4 value="1600" color="#FFFFFF"/>
    </dpi_info>
    <report_rate default_value="8"/>
    <sleep_light value="12"/>
    <move_wakeup value="0"/>
    <move_closelight value="0"/>
    <lod value="2" lod="7"/>
    <button_respondtime value="6"/>
  </mouse_info>)";

// With the last argument true only the dpi_ keys change, though kFull also carries report rate and
// timing values. The colours show the channel order: #00FF00 is 0xFF times 256 = 65280, #FF0000 is
// 255, #0000FF is 255 times 65536 = 16711680.
TEST_F(ModelDefaultsTest, DpiOnlyWritesTheStagesAndLeavesTheRest) {
    Describe(kFull);
    ASSERT_TRUE(ApplyModelDefaults(db, profile, program, "m", true));
    using M = std::map<std::string, std::string>;
    EXPECT_EQ(Changed(), (M{{"dpi_index", "0"},
                            {"dpi_flag", "4"},
                            {"dpi_count", "4"},
                            {"dpi_group0_value", "400"},
                            {"dpi_group0_rgb", "65280"},
                            {"dpi_group1_value", "800"},
                            {"dpi_group1_rgb", "255"},
                            {"dpi_group2_value", "1200"},
                            {"dpi_group2_rgb", "16711680"},
                            {"dpi_group3_value", "1600"},
                            {"dpi_group3_rgb", "16777215"}}));
}

// With false the performance elements are written too; stage 5 keeps its constant 6400 because
// kFull describes only four stages.
TEST_F(ModelDefaultsTest, FullResetAlsoWritesThePerformanceSettings) {
    Describe(kFull);
    ASSERT_TRUE(ApplyModelDefaults(db, profile, program, "m", false));
    auto c = Config();
    EXPECT_EQ(c["report_rate"], "8");
    EXPECT_EQ(c["report_rate_wireless"], "1"); // only the report-rate reset writes it
    EXPECT_EQ(c["sleep_light"], "12");
    EXPECT_EQ(c["move_wakeup"], "0");
    EXPECT_EQ(c["move_closelight"], "0");
    EXPECT_EQ(c["liftoff_height"], "2");
    EXPECT_EQ(c["button_respondtime"], "6");
    EXPECT_EQ(c["dpi_group4_value"], "6400");
    std::vector<ProfileRecord> rows;
    EXPECT_EQ(db.SelectProfiles(rows), 1); // no rows were added
    db.Close();
    // The connection is closed first so the separate reader sees the file; 40 rows for the one
    // profile shows the defaults were written over its existing rows, not beside them.
    EXPECT_EQ(test::QueryFile(db.Path(), "SELECT count(*) FROM t_configdata"),
              std::vector<std::string>{"40"});
}

// Elements are looked up in a fixed order, each search starting after the last element found:
// dpi_2 is found past dpi_3, so dpi_3 is then missed; report_rate is found first, so lod, standing
// before it, is missed, while button_respondtime after it is found.
TEST_F(ModelDefaultsTest, ForwardSearchSkipsElementsBeforeTheLastFound) {
    Describe(R"(<mouse_info>
        <dpi_info default_dpi="2" dpi_count="3">
          <dpi_1 value="500" color="#010203"/><dpi_3 value="1500" color="#00FF00"/><dpi_2 value="1000"/>
        </dpi_info>
        <lod value="2"/><report_rate default_value="16"/><button_respondtime value="4"/>
      </mouse_info>)");
    ASSERT_TRUE(ApplyModelDefaults(db, profile, program, "m", false));
    auto c = Config();
    EXPECT_EQ(c["dpi_group0_rgb"], std::to_string(0x01 + 0x02 * 256 + 0x03 * 65536));
    EXPECT_EQ(c["dpi_group1_value"], "1000");
    EXPECT_EQ(c["dpi_group1_rgb"], "0");      // no colour attribute
    EXPECT_EQ(c["dpi_group2_value"], "2400"); // dpi_3 stood before dpi_2
    EXPECT_EQ(c["report_rate"], "16");
    EXPECT_EQ(c["liftoff_height"], "1"); // lod stood before report_rate
    EXPECT_EQ(c["button_respondtime"], "4");
}

// A missing mouse_info root, dpi_info outside it and an unclosed element each fail with no
// constant row changed; a model with no description file fails the full apply, and the report-rate
// reset gives an empty optional.
TEST_F(ModelDefaultsTest, NothingChangesWithoutAUsableDescription) {
    const std::string descriptions[] = {"", "<dpi_info dpi_count=\"2\"/>",
                                        "<mouse_info><dpi_info></mouse_info>"};
    for (const auto& d : descriptions) {
        Describe(d);
        EXPECT_FALSE(ApplyModelDefaults(db, profile, program, "m", false)) << d;
        EXPECT_TRUE(Changed().empty()) << d;
    }
    EXPECT_FALSE(ApplyModelDefaults(db, profile, program, "absent", false));
    EXPECT_FALSE(ApplyReportRateDefault(db, profile, program, "absent").has_value());
}

// The cases run in turn on one profile, so each checks only the keys its own text sets or spoils:
// a negative dpi_count becomes 6 for count and flag, default_dpi 4 beyond three stages becomes 1,
// a value of 99999 becomes 800, and a lod element with only a lod attribute leaves liftoff_height
// 1.
TEST_F(ModelDefaultsTest, ValuesNoPageCouldStoreFallBackToTheConstantDefaults) {
    struct Case {
        const char* description;
        std::map<std::string, std::string> expected;
    } cases[] = {
        {R"(<mouse_info><dpi_info default_dpi="0" dpi_count="-5"><dpi_1 value="800"/></dpi_info></mouse_info>)",
         {{"dpi_count", "6"}, {"dpi_flag", "6"}, {"dpi_index", "0"}, {"dpi_group0_value", "800"}}},
        {R"(<mouse_info><dpi_info default_dpi="4" dpi_count="3"><dpi_1 value="99999"/></dpi_info></mouse_info>)",
         {{"dpi_count", "3"}, {"dpi_index", "1"}, {"dpi_group0_value", "800"}}},
        {R"(<mouse_info><dpi_info><dpi_1/></dpi_info><lod lod="7"/></mouse_info>)",
         {{"dpi_index", "1"},
          {"dpi_count", "6"},
          {"dpi_group0_value", "800"},
          {"dpi_group0_rgb", "0"},
          {"liftoff_height", "1"}}},
        {R"(<mouse_info><report_rate default_value="-1"/><sleep_light value="300"/>)"
         R"(<move_wakeup value="2"/><move_closelight value="1x"/><lod value="3"/>)"
         R"(<button_respondtime value="40"/></mouse_info>)",
         {{"report_rate", "2"},
          {"sleep_light", "1"},
          {"move_wakeup", "1"},
          {"move_closelight", "1"},
          {"liftoff_height", "1"},
          {"button_respondtime", "8"}}},
    };
    for (const auto& c : cases) {
        Describe(c.description);
        std::vector<std::string> notes;
        // Each case must send at least one note through the callback, which here only collects the
        // lines.
        ASSERT_TRUE(ApplyModelDefaults(db, profile, program, "m", false,
                                       [&](const std::string& line) { notes.push_back(line); }));
        auto config = Config();
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(config[key], value) << c.description << " " << key;
        EXPECT_FALSE(notes.empty()) << c.description;
    }
    // The report-rate reset applies the same fallback alone: -1 returns 2 and writes 2 to the
    // wireless rate too.
    Describe(R"(<mouse_info><report_rate default_value="-1"/></mouse_info>)");
    EXPECT_EQ(ApplyReportRateDefault(db, profile, program, "m"), 2);
    EXPECT_EQ(Config()["report_rate_wireless"], "2");
}

// The reset finds report_rate even after button_respondtime and returns the value written;
// button_respondtime keeps its constant 8 although the description gives 4.
TEST_F(ModelDefaultsTest, ReportRateResetWritesBothRates) {
    Describe(R"(<mouse_info><button_respondtime value="4"/><report_rate default_value="4"/></mouse_info>)");
    EXPECT_EQ(ApplyReportRateDefault(db, profile, program, "m"), 4);
    auto c = Config();
    EXPECT_EQ(c["report_rate"], "4");
    EXPECT_EQ(c["report_rate_wireless"], "4");
    EXPECT_EQ(c["button_respondtime"], "8");
}

// Window side of a model switch, recorded.
class NullView : public ModelDescriptionView {
public:
    // Counts AddButtonMarker calls since the last ClearButtons, which ButtonMarkerCount reports;
    // the picture size comes back as 0 by 0 and the scale as 1.
    int markers = 0;
    void SetMousePicture(const std::string&, int& w, int& h) override { w = h = 0; }
    int ClientRight() override { return 0; }
    void SetMousePictureRect(const ModelRect&) override {}
    void SetLightingTabVisible(bool) override {}
    void RelayoutTabs() override {}
    void RelayoutPerformancePage() override {}
    void ClearButtons() override { markers = 0; }
    void AddButtonMarker(const std::string&, int, int, ModelPoint, ModelPoint, bool) override { ++markers; }
    void AddKeyRow(const std::string&, const std::string&, int) override {}
    void SelectFirstButton() override {}
    int ButtonMarkerCount() override { return markers; }
    void SetKeyListRect(const ModelRect&) override {}
    double Scale() override { return 1; }
};

// good.xml has a lighting menu and two keys, bad.xml stops inside its first element; the text
// callback returns an empty string for every id.
TEST(ModelSelection, DatabaseOpensEvenWhenTheDescriptionIsBroken) {
    test::TempDataHome home;
    std::string program = home.Root() + "/program/";
    CreateFolders(program + "device");
    std::ofstream(program + "device/good.xml")
        << R"(<mouse><menu light="1"/><mouse_key><key key_value="0"/><key key_value="1"/></mouse_key></mouse>)";
    std::ofstream(program + "device/bad.xml") << "<mouse><menu light=\"0\">";

    DeviceDatabase db;
    ModelWindowState state;
    NullView view;
    auto text = [](int) { return std::string(); };
    ModelFolders folders{program, home.DataFolder()};
    EXPECT_TRUE(LoadModelDescription(db, folders, "good", state, view, text));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(view.markers, 2);
    // The failed load still leaves the database switched to bad's file, and the window state built
    // from good is not cleared.
    EXPECT_FALSE(LoadModelDescription(db, folders, "bad", state, view, text));
    EXPECT_TRUE(db.IsOpen());
    EXPECT_EQ(db.Path(), home.DbFile("bad"));
    EXPECT_TRUE(state.lighting); // the previous model's state stays
    EXPECT_EQ(state.default_functions.size(), 2u);
}

} // namespace
} // namespace korvanel
