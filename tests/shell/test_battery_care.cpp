// Battery care: what counts as low, the one notice per discharge, the tray
// tip, and the safe filling of translated texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/BatteryCare.h"

namespace korvanel {
namespace {

class RecordingNotifier : public DesktopNotifier {
public:
    std::vector<std::string> bodies;
    bool accept = true;
    bool Notify(const std::string& title, const std::string& body) override {
        EXPECT_EQ(title, "Low");
        bodies.push_back(body);
        return accept;
    }
};

TEST(BatteryCareTest, LowLevelIsOneToTwenty) {
    struct Case {
        int level;
        bool low;
    } cases[] = {{0, false}, {1, true}, {15, true}, {20, true}, {21, false}, {80, false}, {100, false}};
    for (const auto& c : cases)
        EXPECT_EQ(BatteryLow(c.level), c.low) << c.level;
}

TEST(BatteryCareTest, OneNoticePerDischarge) {
    RecordingNotifier notifier;
    BatteryWatch watch(&notifier);
    // Each step: level, charging, whether a notice goes out now.
    struct Step {
        int level;
        bool charging;
        bool notice;
    } steps[] = {
        {80, false, false}, {20, false, false}, {16, false, false}, // low colour, no notice yet
        {15, false, true},                                          // falls to 15: the notice
        {15, false, false}, {14, false, false}, {5, false, false},  // the same discharge
        {0, false, false},                                          // a report without battery data
        {6, true, false},                                           // charging ends the discharge
        {14, false, true},                                          // unplugged low again: a new one
        {30, false, false}, {12, false, true},                      // a fresh battery, then low again
    };
    int sent = 0;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(watch.Update(s.level, s.charging, "M7", "Low", "%s at %d%%"), s.notice) << "step " << i;
        sent += s.notice ? 1 : 0;
    }
    ASSERT_EQ(notifier.bodies.size(), static_cast<size_t>(sent));
    EXPECT_EQ(notifier.bodies[0], "M7 at 15%");
    EXPECT_EQ(notifier.bodies[1], "M7 at 14%");
}

TEST(BatteryCareTest, AMissingServiceCountsAsWarnedAndNoNotifierSendsNothing) {
    RecordingNotifier notifier;
    notifier.accept = false;
    BatteryWatch watch(&notifier);
    EXPECT_FALSE(watch.Update(10, false, "M7", "Low", "%s %d"));
    EXPECT_TRUE(watch.Warned());
    EXPECT_FALSE(watch.Update(9, false, "M7", "Low", "%s %d"));
    EXPECT_EQ(notifier.bodies.size(), 1u); // tried once, not at every report

    BatteryWatch none(nullptr);
    EXPECT_FALSE(none.Update(10, false, "M7", "Low", "%s %d"));
}

TEST(BatteryCareTest, TrayTipNamesProductModelBatteryAndCharging) {
    const TrayTipTexts texts{"Battery: %d%%", "charging", "Not connected"};
    struct Case {
        std::string model;
        int level;
        bool charging;
        std::string tip;
    } cases[] = {
        {"", 0, false, "Center\nNot connected"},
        {"", 50, true, "Center\nNot connected"}, // an old level of a mouse that left
        {"M7", 0, false, "Center\nM7"},          // a wired mouse reports no battery
        {"M7", 80, false, "Center\nM7\nBattery: 80%"},
        {"M7", 15, true, "Center\nM7\nBattery: 15% (charging)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComposeTrayTip("Center", c.model, c.level, c.charging, texts), c.tip) << c.tip;
}

TEST(BatteryCareTest, TranslatedTextsAreFilledWithoutTrustingTheirSpecifiers) {
    EXPECT_EQ(FormatText("%s: %d%%", "M7", 9), "M7: 9%");
    // A specifier without an argument, or of another kind, stays as written.
    EXPECT_EQ(FormatText("%s %s %d %d %x %", "a", 1), "a %s 1 %d %x %");
    EXPECT_EQ(FormatNumber("%s%d", 3), "%s3");
    EXPECT_EQ(FormatTexts("at %s, rules %s, %d", {"/dev/hidraw1", "/r"}), "at /dev/hidraw1, rules /r, %d");
    EXPECT_EQ(FormatTexts("", {"x"}), "");
}

} // namespace
} // namespace korvanel
