// The profile exchange file: what an export writes, and what an import takes
// from whole, partial and reordered files.
#include <gtest/gtest.h>

#include <map>

#include "profiles/ProfileFile.h"

namespace korvanel {
namespace {

// Builds a profile with two key rows, two light modes, twelve named settings and six DPI groups.
// The lighting flag decides whether the light section is written at all.
ProfileFileSource Source(bool lighting) {
    ProfileFileSource s;
    s.name = "Profile 1";
    KeyMacroRecord k;
    k.key_code = 2;
    k.macro_type = 1;
    k.macro_value = 2;
    k.macro_desc = "Right click";
    s.keys.push_back(k);
    k.key_code = 4;
    k.macro_type = 2;
    k.macro_value = 0x05;
    k.macro_value2 = 65;
    k.macro_desc = "Ctrl+ Alt+ A";
    s.keys.push_back(k);
    s.lighting = lighting;
    s.activeLightMode = 3;
    LightRecord l;
    l.mode = 3;
    l.brightness = 2;
    l.speed = 1;
    l.colorful = 1;
    l.color_value = {255, 65280, 16711680, 16776960, 65535, 16711935, 16777215};
    s.lights.push_back(l);
    l.mode = 0;
    s.lights.push_back(l);
    // The map is static so the capture-free lambda in setting can reach it after this function
    // returns; each call resets its contents.
    static std::map<std::string, std::string> stored;
    stored = {{"dpi_flag", "0"},           {"dpi_index", "2"},    {"dpi_count", "4"},
              {"report_rate", "16"},       {"sensor_flag", "12"}, {"liftoff_height", "2"},
              {"button_respondtime", "8"}, {"sleep_light", "30"}, {"move_wakeup", "1"},
              {"move_closelight", "0"},    {"scroll_flag", "0"},  {"e-sports_flag", "1"}};
    for (int n = 0; n < 6; ++n) {
        stored["dpi_group" + std::to_string(n) + "_value"] = std::to_string(800 * (n + 1));
        // The colour cycles through 255 shifted by 0, 8 and 16 bits, so DPI6 (n = 5, 5 % 3 = 2)
        // gets 255 << 16 = 16711680, as the order test expects.
        stored["dpi_group" + std::to_string(n) + "_rgb"] = std::to_string(255 << (n % 3 * 8));
    }
    // A key not in the map gives an empty string.
    s.setting = [](std::string_view key) {
        auto it = stored.find(std::string(key));
        return it == stored.end() ? std::string() : it->second;
    };
    return s;
}

TEST(ProfileFile, TheDocumentInItsOrder) {
    const std::string text = BuildProfileFile(Source(true)).GetText();
    // These pieces must appear in this order. Each one is searched for from where the previous one
    // was found.
    const char* order[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"Profile 1\">",
        "<keyitems>",
        "<item key_code=\"2\" macro_type=\"1\" macro_value=\"2\" macro_value2=\"0\" "
        "macro_value3=\"0\" macro_desc=\"Right click\"/>",
        "<Lightitems lightmode=\"3\">",
        "<item light_mode=\"3\" brightness=\"2\" speed=\"1\" direction=\"0\" colorful=\"1\" "
        "colorindex=\"0\" color_value1=\"255\"",
        "<Mouse_DPI dpi_flag=\"0\" dpi_index=\"2\" dpi_count=\"4\">",
        "<DPI1 value=\"800\" color=\"255\"/>",
        "<DPI6 value=\"4800\" color=\"16711680\"/>",
        "<Mouse>\r\n<button_respondtime value=\"8\"/>\r\n<report_rate value=\"16\"/>",
        "<move_closelight value=\"0\"/>\r\n</Mouse>\r\n</profileinfo>\r\n</profile>\r\n"};
    std::size_t at = 0;
    for (const char* piece : order) {
        const auto found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << "\n" << text;
        // The search restarts at the start of the previous match, not after it, so only the order
        // of the pieces is checked.
        at = found;
    }
    // Without lighting the whole Lightitems section is left out.
    EXPECT_EQ(BuildProfileFile(Source(false)).GetText().find("Lightitems"), std::string::npos);
}

TEST(ProfileFile, ExportThenImportGivesTheSameRowsAndSettings) {
    const ProfileFileSource src = Source(true);
    XmlDocument doc(BuildProfileFile(src).GetText());
    // The second argument says whether the reading model has lighting; it decides whether light
    // modes are taken from the file.
    const auto in = ReadProfileFile(doc, true);
    ASSERT_TRUE(in);
    EXPECT_TRUE(in->keyItems);
    ASSERT_EQ(in->keys.size(), 2u);
    EXPECT_EQ(in->keys[1].macro_value2, 65);
    EXPECT_EQ(in->keys[1].macro_desc, "Ctrl+ Alt+ A");
    EXPECT_EQ(in->activeLightMode, 3);
    ASSERT_EQ(in->lights.size(), 2u);
    EXPECT_EQ(in->lights[0].color_value, src.lights[0].color_value);
    std::map<std::string, std::string> settings(in->settings.begin(), in->settings.end());
    // Expected: the three Mouse_DPI attributes, a value and a colour for each of the six DPI
    // groups, and the nine Mouse elements.
    EXPECT_EQ(settings.size(), 3u + 12u + 9u);
    for (const auto& [key, value] : settings)
        EXPECT_EQ(value, src.setting(key)) << key;
    // Read by a model without lighting, the light modes are skipped.
    XmlDocument again(BuildProfileFile(src).GetText());
    // activeLightMode is an optional, and it holds no value here, which is different from mode 0.
    EXPECT_FALSE(ReadProfileFile(again, false)->activeLightMode);
}

TEST(ProfileFile, PartialAndReorderedFiles) {
    const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    {
        // Mouse before Mouse_DPI: the sections are looked up in their written
        // order, so Mouse_DPI is found and Mouse, behind it, is not.
        XmlDocument doc(decl + "<profile><profileinfo><Mouse><report_rate value=\"2\"/></Mouse>"
                               "<Mouse_DPI dpi_index=\"1\"/></profileinfo></profile>");
        const auto in = ReadProfileFile(doc, true);
        ASSERT_TRUE(in);
        // keyItems records whether a keyitems element exists at all, apart from whether it holds
        // rows; the next case has an empty one and gets true.
        EXPECT_FALSE(in->keyItems);
        // The three Mouse_DPI attributes are listed even when absent, each with an empty text.
        EXPECT_EQ(in->settings, (std::vector<std::pair<std::string, std::string>>{
                                    {"dpi_flag", ""}, {"dpi_index", "1"}, {"dpi_count", ""}}));
    }
    {
        // No Lightitems: the light modes stay; a Mouse element without its
        // value sets an empty text.
        XmlDocument doc(
            decl + "<profile><profileinfo><keyitems/><Mouse><sleep_light/></Mouse></profileinfo></profile>");
        const auto in = ReadProfileFile(doc, true);
        ASSERT_TRUE(in);
        EXPECT_TRUE(in->keyItems);
        EXPECT_TRUE(in->keys.empty());
        EXPECT_FALSE(in->activeLightMode);
        EXPECT_EQ(in->settings, (std::vector<std::pair<std::string, std::string>>{{"sleep_light", ""}}));
    }
    // A file with another root element, and text that does not parse, both give no result.
    for (const std::string& bad : {decl + "<macro/>", std::string("<profile><profileinfo>")}) {
        XmlDocument doc(bad);
        EXPECT_FALSE(ReadProfileFile(doc, true)) << bad;
    }
}

TEST(ProfileFile, TheNameComesFromTheFilesBaseName) {
    // The last four characters of the base name are cut whatever they are, so "a.xm" gives an
    // empty name, "配置文件夹" gives "配" and "Spiel-配置" gives "Spie".
    EXPECT_EQ(ProfileNameOfFile("/home/u/Game.xml"), "Game");
    EXPECT_EQ(ProfileNameOfFile("配置.xml"), "配置");
    EXPECT_EQ(ProfileNameOfFile("/tmp/a.xm"), "");
    EXPECT_EQ(ProfileNameOfFile("/tmp/配置文件夹"), "配"); // characters, not bytes
    EXPECT_EQ(ProfileNameOfFile("Spiel-配置"), "Spie");
}

} // namespace
} // namespace korvanel
