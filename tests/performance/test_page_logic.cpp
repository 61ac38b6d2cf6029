// The performance and lighting pages' logic without a window: the DPI grid
// of every sensor, what each control's edit stores in a real profile and
// which task it queues, and how the stored rows are shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/DpiCodec.h"
#include "link/LightingRows.h"
#include "link/ProfileSnapshot.h"
#include "link/Tasks.h"
#include "performance/AdvancedSettings.h"
#include "performance/DpiStages.h"
#include "performance/LightingEdits.h"
#include "store/DeviceDatabase.h"
#include "store/SQLite.h"
#include "tests/performance/ProfileStoreTest.h"

namespace korvanel {
namespace {

// Sensor codes that no table lists fall back to a default grid: 50 to 26000, with 333 snapping to
// 300.
constexpr int kUnlisted = 0x42; // a sensor code no table names

// Each in-range case snaps down onto the sensor's grid, and values outside the range clamp to its
// ends: for 0x04, 4700 becomes 4500, 50 becomes 100 and 9000 becomes 8000; for 0x80, the step is
// 1.
TEST(DpiGrid, TypedValuesSnapOntoEverySensorsGrid) {
    struct Case {
        int sensor, typed, stored;
    } cases[] = {
        {0x04, 4700, 4500},
        {0x04, 9000, 8000},
        {0x04, 50, 100},
        {0x04, 3999, 3900},
        {0x05, 6425, 6400},
        {0x05, 10, 50},
        {0x05, 20000, 12000},
        {0x10, 4850, 4800},
        {0x12, 99, 100},
        {0x11, 10075, 10050},
        {0x11, 30, 50},
        {0x11, 30000, 24000},
        {0x19, 16150, 16100},
        {0x19, 40000, 30000},
        {0x19, 0, 100},
        {0x25, 7400, 7000},
        {0x25, 80, 100},
        {0x25, 4999, 4900},
        {0x25, 12000, 10000},
        {0x26, 150, 200},
        {0x26, 9999, 9900},
        {0x35, 16999, 16000},
        {0x35, 55, 100},
        {0x80, 12345, 12345},
        {0x80, 7, 100},
        {0x80, 26001, 26000},
        {0x95, 75, 100},
        {0x95, 26049, 26000},
        {0x96, 32049, 32000},
        {0x96, 149, 100},
        {kUnlisted, 26049, 26000},
        {kUnlisted, 333, 300},
        {kUnlisted, 10, 50},
    };
    // The sensor is printed in hex and std::dec switches back, so the typed value is shown in
    // decimal.
    for (const Case& c : cases)
        EXPECT_EQ(SnapDpi(c.sensor, c.typed), c.stored) << std::hex << c.sensor << std::dec << " " << c.typed;
}

// SliderDpi of SliderPosition is not always the starting DPI: for 0x04, 4000 maps to position 40,
// but position 40 gives 4500.
TEST(DpiGrid, SliderPositionsAndTheirDpiIncludingTheRowsThatAreNoInverse) {
    struct Case {
        // Cases in mode 2 look up SliderDpi two positions further on: for 0x95, 1000 shows at 19,
        // and position 21 gives 1050.
        int sensor, dpi, position, dpiOfPosition; // dpiOfPosition: SliderDpi(sensor, position + mode)
        int mode = 0;
    } cases[] = {
        {0x04, 4000, 40, 4500},
        {0x04, 5000, 41, 5000},
        {0x05, 6400, 128, 6400},
        {0x05, 7000, 134, 7000},
        {0x10, 4800, 48, 4800},
        {0x12, 3300, 33, 3300},
        {0x11, 10000, 200, 10000},
        {0x11, 11500, 215, 11500},
        {0x11, 17000, 225, 17000},
        {0x19, 16000, 160, 16000},
        {0x19, 20000, 164, 20000},
        {0x25, 5000, 50, 5000},
        {0x25, 6000, 52, 6000},
        {0x35, 16000, 160, 16000},
        {0x80, 12345, 12345, 12345},
        {kUnlisted, 26000, 520, 26000},
        // 0x26: a DPI above 5000 shows one position past the one giving it,
        // and below it one position before.
        {0x26, 5500, 51, 6000},
        {0x26, 1000, 9, 1000},
        // 0x95 and 0x96 slide in mode 2: the shown position gives 100 more.
        {0x95, 1000, 19, 1050, 2},
        {0x96, 32000, 639, 32000, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SliderPosition(c.sensor, c.dpi), c.position)
            << std::hex << c.sensor << std::dec << " " << c.dpi;
        EXPECT_EQ(SliderDpi(c.sensor, c.position + c.mode), c.dpiOfPosition)
            << std::hex << c.sensor << std::dec << " at " << c.position;
    }
    // Position 215 gives 11500 and 225 gives 17000 on the 0x11 slider, the same values the drag
    // test below releases on.
    EXPECT_EQ(SliderDpi(0x11, 215), 11500);
    EXPECT_EQ(SliderDpi(0x11, 225), 17000);
}

// Six stages doubling from 400 to 12800, with stage 4 (6400) active and a colour stored only for
// stage 1.
class DpiGroupTest : public ProfileStoreTest {
protected:
    void SetUp() override {
        ProfileStoreTest::SetUp();
        const int dpi[] = {400, 800, 1600, 3200, 6400, 12800};
        for (int n = 0; n < 6; ++n)
            ASSERT_TRUE(db.UpdateConfigValue(profile, "dpi_group" + std::to_string(n) + "_value",
                                             std::to_string(dpi[n])));
        Store("dpi_count", "6");
        Store("dpi_index", "4");
        Store("dpi_group1_rgb", "65280");
    }
    void Store(const std::string& key, const std::string& value) {
        ASSERT_TRUE(db.UpdateConfigValue(profile, key, value));
    }
    DpiGroupView Refresh() {
        // The sensor is forced to 0x11 after reading, so every view and slider position uses that
        // grid whatever the profile holds.
        ProfileSettings s = ReadProfileSettings(db, profile, false);
        s.sensor = 0x11;
        return RefreshDpiGroup(state, s);
    }
    DpiGroupState state;
};

// Stage 0 has no stored colour and gets the fallback colour; the slider sits at stage 4's DPI of
// 6400.
TEST_F(DpiGroupTest, RefreshListsTheStoredStagesAndRemembersTheActiveOne) {
    const DpiGroupView view = Refresh();
    EXPECT_EQ(view.count, 6);
    ASSERT_EQ(view.stages.size(), 6u);
    EXPECT_EQ(view.stages[5].dpi, 12800);
    EXPECT_EQ(view.stages[1].colour, 65280u);
    EXPECT_EQ(view.stages[0].colour, FallbackStageColour(0)); // none stored
    EXPECT_EQ(view.selected, 4);
    EXPECT_EQ(view.sliderPosition, SliderPosition(0x11, 6400));
    EXPECT_EQ(state.shownCount, 6);
    EXPECT_EQ(state.active, 4);

    // A stored stage beyond the count shows the first.
    Store("dpi_count", "2");
    EXPECT_EQ(Refresh().selected, 0);
    EXPECT_EQ(Stored("dpi_index"), "4") << "a refresh stores nothing";
}

// Cutting six stages to three with index 4 active clamps the index to the last stage, 2, whose DPI
// is 1600; one DPI task is queued, and the page state keeps 4.
TEST_F(DpiGroupTest, StageCountSixToThreeWithStageFourActiveMovesOntoTheLast) {
    Refresh();
    const StageCountEdit e = ChangeStageCount(db, profile, 0x11, 3);
    EXPECT_EQ(Stored("dpi_count"), "3");
    EXPECT_EQ(Stored("dpi_index"), "2");
    EXPECT_EQ(e.view.stages.size(), 3u);
    EXPECT_EQ(e.view.selected, 2);
    EXPECT_EQ(e.view.sliderPosition, SliderPosition(0x11, 1600));
    EXPECT_EQ(e.outcome.tasks, std::vector<int>{kTaskSetDpiStages});
    EXPECT_TRUE(e.outcome.notice);
    EXPECT_EQ(state.active, 4) << "the count change leaves the page state";

    // More stages keep the active one.
    ChangeStageCount(db, profile, 0x11, 5);
    EXPECT_EQ(Stored("dpi_index"), "2");
}

// The index is stored even when the active stage is selected again, but only a change queues the
// DPI task and moves the indicator; a stage of -1 means none is selected.
TEST_F(DpiGroupTest, SelectingStoresTheStageButOnlyANewOneWritesTheMouse) {
    Refresh();
    DpiEdit e = SelectStage(db, profile, 0x11, state, 4, 6400);
    EXPECT_EQ(Stored("dpi_index"), "4");
    EXPECT_TRUE(e.outcome.Nothing()) << "re-selecting the active stage queues nothing";

    e = SelectStage(db, profile, 0x11, state, 1, 800);
    EXPECT_EQ(Stored("dpi_index"), "1");
    EXPECT_EQ(e.outcome.tasks, std::vector<int>{kTaskSetDpiStages});
    EXPECT_TRUE(e.outcome.notice);
    EXPECT_EQ(e.outcome.indicatorDpi, 800);
    EXPECT_EQ(e.sliderPosition, SliderPosition(0x11, 800));
    EXPECT_EQ(state.active, 1);

    EXPECT_TRUE(SelectStage(db, profile, 0x11, state, -1, 0).outcome.Nothing());
}

// Text is snapped on the 0x11 grid: 10075 becomes 10050, 30000 clamps to 24000, and text that is
// not a number becomes the minimum, 50. Only typing into a stage other than the active one shows
// the indicator and makes that stage active.
TEST_F(DpiGroupTest, TypedValuesSnapStoreAndWriteOnce) {
    Refresh();
    struct Case {
        int stage;
        const char* text;
        int stored;
        bool newActive;
    } cases[] = {
        {4, "10075", 10050, false},
        {4, "abc", 50, false},
        {4, "30000", 24000, false},
        {2, "2000", 2000, true},
    };
    for (const Case& c : cases) {
        const DpiEdit e = TypeStageValue(db, profile, 0x11, state, c.stage, c.text);
        EXPECT_EQ(e.dpi, c.stored) << c.text;
        EXPECT_EQ(Stored("dpi_group" + std::to_string(c.stage) + "_value"), std::to_string(c.stored))
            << c.text;
        EXPECT_EQ(e.outcome.tasks, std::vector<int>{kTaskSetDpiStages}) << c.text;
        EXPECT_EQ(e.outcome.indicatorDpi.has_value(), c.newActive) << c.text;
        EXPECT_EQ(e.sliderPosition, SliderPosition(0x11, c.stored)) << c.text;
    }
    EXPECT_EQ(state.active, 2);
}

// Every drag position is stored at once, but only the release (the last argument) queues a task;
// releasing at 215 stores 11500.
TEST_F(DpiGroupTest, DraggingStoresEveryMoveAndTheReleaseWritesOnce) {
    Refresh();
    int queued = 0;
    for (int p = 100; p < 200; ++p) {
        const DpiEdit e = SlideStage(db, profile, 0x11, 4, p, false);
        queued += int(e.outcome.tasks.size());
        EXPECT_EQ(Stored("dpi_group4_value"), std::to_string(SliderDpi(0x11, p)));
    }
    EXPECT_EQ(queued, 0) << "a drag without release queues nothing";
    const DpiEdit e = SlideStage(db, profile, 0x11, 4, 215, true);
    EXPECT_EQ(Stored("dpi_group4_value"), "11500");
    EXPECT_EQ(e.outcome.tasks, std::vector<int>{kTaskSetDpiStages});
    EXPECT_TRUE(SlideStage(db, profile, 0x11, -1, 215, true).outcome.Nothing()) << "no stage selected";
}

// A colour of 0 stands for a cancelled or black choice and changes nothing; 0x0000FF is stored in
// decimal as 255 and sends the colours task with the stage's 800 on the indicator.
TEST_F(DpiGroupTest, AChosenColourIsStoredAndSentButCancelOrBlackChangeNothing) {
    EXPECT_TRUE(ColourStage(db, profile, 0x11, 1, 800, 0).outcome.Nothing());
    EXPECT_EQ(Stored("dpi_group1_rgb"), "65280");
    const DpiEdit e = ColourStage(db, profile, 0x11, 1, 800, 0x0000FF);
    EXPECT_EQ(Stored("dpi_group1_rgb"), "255");
    EXPECT_EQ(e.outcome.tasks, std::vector<int>{kTaskSetDpiColours});
    EXPECT_EQ(e.outcome.indicatorDpi, 800);
}

// Option counts of 4 and 6 both offer four rates ending at 1000Hz; 7 offers seven, with codes 16
// at index 4 and 64 (8000Hz) last.
TEST(ReportRates, OfferedForOptionCounts) {
    EXPECT_EQ(OfferedRates(6).size(), 4u);
    EXPECT_EQ(OfferedRates(4).size(), 4u);
    EXPECT_STREQ(OfferedRates(6).back().text, "1000Hz");
    ASSERT_EQ(OfferedRates(7).size(), 7u);
    EXPECT_EQ(OfferedRates(7).back().code, 64);
    EXPECT_STREQ(OfferedRates(7).back().text, "8000Hz");
    EXPECT_EQ(OfferedRates(7)[4].code, 16);
}

// All three boxes ticked give a flag of 12, and a stored 53 shows only the first box, so reading
// and storing do not round-trip the extra bits.
TEST(AdvancedControls, WhatEachControlShowsForStoredValues) {
    EXPECT_EQ(SensorBoxesOf(53), (std::array<bool, 3>{true, false, false}))
        << "motion sync is not kept by the mouse";
    EXPECT_EQ(SensorFlagOf({true, true, true}), 12) << "the stray bits and motion sync are dropped";
    EXPECT_EQ(SensorFlagOf({false, false, false}), 0);
    struct {
        const char* stored;
        bool high;
    } liftOff[] = {{"2", true}, {"1", false}, {"2.0", false}, {"", false}, {"02", false}};
    for (const auto& c : liftOff)
        EXPECT_EQ(LiftOffHigh(c.stored), c.high) << c.stored;
    EXPECT_FALSE(TickedFor(2));
    EXPECT_TRUE(TickedFor(1));
    EXPECT_FALSE(TickedFor(0));
}

// Commits clamp to 4..20 and report when the shown text had to change: empty or non-numeric text
// becomes 4, "012" is rewritten to "12", and an eleven-digit value clamps to 20 instead of
// wrapping.
TEST(AdvancedControls, ResponseTimeCommitsClampToFourToTwenty) {
    struct {
        const char* typed;
        const char* shown;
        bool rewritten;
    } cases[] = {{"2", "4", true},    {"25", "20", true},  {"abc", "4", true},
                 {"12", "12", false}, {"", "4", true},     {"4", "4", false},
                 {"20", "20", false}, {"012", "12", true}, {"99999999999", "20", true}};
    for (const auto& c : cases) {
        const ResponseCommit commit = CommitResponseTime(c.typed);
        EXPECT_EQ(commit.text, c.shown) << c.typed;
        EXPECT_EQ(commit.rewritten, c.rewritten) << c.typed;
    }
}

// Sleep values count ten-second units: 30 is five minutes, 42 × 10 s is 7 min, 45 is 7.5 min, and
// 1 is 10 s, shown as 0.2 min; 0 and 42 match no item.
TEST(AdvancedControls, SleepItemsAndValuesNoItemCarries) {
    EXPECT_EQ(SleepItemOf(30), 2) << "the item \"5 min\"";
    EXPECT_EQ(SleepDataOf(kSleepMinutes[2]), 30);
    EXPECT_EQ(SleepItemOf(180), 7);
    EXPECT_FALSE(SleepItemOf(0));
    EXPECT_FALSE(SleepItemOf(42));
    EXPECT_EQ(UnlistedSleepText(42, "min"), "7 min");
    EXPECT_EQ(UnlistedSleepText(45, "min"), "7.5 min");
    EXPECT_EQ(UnlistedSleepText(0, "min"), "0 min");
    EXPECT_EQ(UnlistedSleepText(1, "min"), "0.2 min") << "ten seconds";
}

// Each edit stores its keys and queues exactly one task with a saving notice; the report rate goes
// into both the wired and the wireless key, and five minutes of sleep is stored as 30.
TEST_F(ProfileStoreTest, EachAdvancedEditStoresItsKeysAndQueuesItsTask) {
    struct Case {
        EditOutcome outcome;
        std::vector<std::pair<const char*, const char*>> stored;
        int task;
    } cases[] = {
        {StoreReportRate(db, profile, 16),
         {{"report_rate", "16"}, {"report_rate_wireless", "16"}},
         kTaskSetReportRate},
        {StoreLiftOff(db, profile, true), {{"liftoff_height", "2"}}, kTaskSetAdvancedSensor},
        {StoreSensorOptions(db, profile, {true, true, true}),
         {{"sensor_flag", "12"}}, // motion sync is not kept
         kTaskSetAdvancedSensor},
        {StoreSleepTime(db, profile, SleepDataOf(5)), {{"sleep_light", "30"}}, kTaskSetSleepOptions},
        {StoreMoveOption(db, profile, "move_wakeup", true), {{"move_wakeup", "1"}}, kTaskSetSleepOptions},
        {StoreMoveOption(db, profile, "move_closelight", false),
         {{"move_closelight", "0"}},
         kTaskSetSleepOptions},
        {SendResponseTime(db, profile, "12"), {{"button_respondtime", "12"}}, kTaskSetSleepOptions},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.outcome.tasks, std::vector<int>{c.task});
        EXPECT_TRUE(c.outcome.notice);
        for (const auto& [key, value] : c.stored)
            EXPECT_EQ(Stored(key), value) << key;
    }
    // StoreResponseTime only stores. EnterResponseTime then compares the entry with the stored
    // value and sends only when the two differ.
    EXPECT_TRUE(StoreResponseTime(db, profile, "20"));
    EXPECT_EQ(Stored("button_respondtime"), "20");
    // An entry ending on the stored value sends nothing; another value is
    // stored and sent.
    EXPECT_TRUE(EnterResponseTime(db, profile, "20").Nothing());
    const EditOutcome entered = EnterResponseTime(db, profile, "7");
    EXPECT_EQ(entered.tasks, std::vector<int>{kTaskSetSleepOptions});
    EXPECT_EQ(Stored("button_respondtime"), "7");
}

// An edit that could not be written (another program holds the file) sends
// nothing and shows no saving notice: the mouse would get the old value.
TEST_F(ProfileStoreTest, AnEditThatIsNotStoredQueuesNothing) {
    // A second connection takes an exclusive lock, and a 5 ms busy timeout makes each write fail
    // quickly instead of waiting.
    SQLiteDB other;
    ASSERT_TRUE(other.Open(db.Path(), "", kOpenExisting));
    db.SetBusyTimeout(5);
    ASSERT_EQ(other.Execute("BEGIN EXCLUSIVE"), kSqliteOk);
    const EditOutcome advanced[] = {
        StoreReportRate(db, profile, 16),
        StoreLiftOff(db, profile, true),
        StoreSensorOptions(db, profile, {true, true, true}),
        StoreSleepTime(db, profile, SleepDataOf(5)),
        StoreMoveOption(db, profile, "move_wakeup", false),
        SendResponseTime(db, profile, "12"),
    };
    for (const EditOutcome& o : advanced)
        EXPECT_TRUE(o.Nothing());
    DpiGroupState state;
    state.active = 0;
    EXPECT_TRUE(SelectStage(db, profile, 0x11, state, 2, 1600).outcome.Nothing());
    // The failed selection leaves the page's active stage at 0.
    EXPECT_EQ(state.active, 0);
    EXPECT_TRUE(TypeStageValue(db, profile, 0x11, state, 1, "3000").outcome.Nothing());
    EXPECT_TRUE(SlideStage(db, profile, 0x11, 1, 40, true).outcome.Nothing());
    EXPECT_TRUE(ColourStage(db, profile, 0x11, 1, 800, 0x00FF00).outcome.Nothing());
    ASSERT_EQ(other.Execute("ROLLBACK"), kSqliteOk);
    // Once the lock is rolled back, the same edit is stored and queues its task again.
    EXPECT_FALSE(StoreReportRate(db, profile, 16).Nothing());
}

// ------------------------------------------------------------- lighting

TEST(LightGroups, ConfigFuncDecidesTheGroupsAndTheBackground) {
    // Each effect code decides which control groups are shown and how tall the background is; an
    // effect code of 0 shows no group and the shortest background, 170.
    struct {
        int configFunc;
        LightGroups groups;
        int height;
    } cases[] = {
        {0x3, {true, true, false, false}, 430},   // flowing, neon, wave
        {0x813, {true, true, true, true}, 658},   // breathing: all four
        {0x11, {true, false, false, true}, 658},  // steady
        {0x0, {false, false, false, false}, 170}, // off
        {0x2, {false, true, false, false}, 170},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LightGroupsOf(c.configFunc), c.groups) << std::hex << c.configFunc;
        EXPECT_EQ(LightBackgroundHeight(c.configFunc), c.height) << std::hex << c.configFunc;
    }
    // The percentage is level × 25, clamped to 0..100, so 7 shows 100 and -1 shows 0.
    const int percents[][2] = {{0, 0}, {1, 25}, {2, 50}, {3, 75}, {4, 100}, {7, 100}, {-1, 0}};
    for (const auto& p : percents)
        EXPECT_EQ(BrightnessPercent(p[0]), p[1]) << p[0];
    struct {
        const char* text;
        int value;
        bool rewritten;
    } channels[] = {{"300", 255, true}, {"255", 255, false}, {"0", 0, false},    {"abc", 0, true},
                    {"", 0, true},      {"07", 7, true},     {"999xyz", 0, true}};
    for (const auto& c : channels) {
        const ChannelCommit commit = CommitChannel(c.text);
        EXPECT_EQ(commit.value, c.value) << c.text;
        EXPECT_EQ(commit.rewritten, c.rewritten) << c.text;
    }
}

class LightingTest : public ProfileStoreTest {
protected:
    std::vector<LightRecord> Rows() {
        std::vector<LightRecord> rows;
        db.SelectLightRows(profile, rows);
        return rows;
    }
    // Fails the calling test, without stopping it, when the profile has no row for that mode.
    LightRecord Row(int mode) {
        LightRecord row;
        EXPECT_TRUE(db.SelectLightRow(profile, mode, row)) << mode;
        return row;
    }
    static constexpr std::array<bool, 6> kAll{true, true, true, true, true, true};
};

TEST_F(LightingTest, DefaultRowsFollowTheEnabledEffects) {
    // Three of the six effects are enabled, so three rows are created and 3 is returned; a second
    // call returns 0 because rows exist already.
    EXPECT_EQ(EnsureDefaultLighting(db, profile, {true, false, true, false, false, true}, 3), 3);
    const std::vector<LightListEntry> list = LightListOf(Rows());
    ASSERT_EQ(list.size(), 3u);
    const int modes[][2] = {{1, 280}, {3, 282}, {0, 285}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].mode, modes[i][0]);
        EXPECT_EQ(list[i].text, modes[i][1]);
    }
    EXPECT_EQ(ActiveLightMode(Rows()), 3) << "the description's default effect";
    const LightView view = LightViewOf(Row(3));
    EXPECT_EQ(view.brightness, 4);
    EXPECT_EQ(view.speed, 2);
    EXPECT_EQ(view.colour, 255u);
    EXPECT_EQ(view.slotColours[6], 16777215u);
    EXPECT_EQ(EnsureDefaultLighting(db, profile, kAll, 3), 0) << "rows exist already";
}

TEST_F(LightingTest, AColourGoesToTheSelectedSlotOrTheFirstColour) {
    EnsureDefaultLighting(db, profile, kAll, 4);
    const LightRecord before = Row(2);
    // Effect 2 takes the colour in slot 2 and leaves its other six slots unchanged.
    EditOutcome e = ApplyColour(db, profile, 2, 65280, 2);
    EXPECT_EQ(e.tasks, std::vector<int>{kTaskSetLightMode});
    LightRecord after = Row(2);
    EXPECT_EQ(after.color_value[2], 65280);
    for (int i : {0, 1, 3, 4, 5, 6})
        EXPECT_EQ(after.color_value[i], before.color_value[i]) << i;

    // Effect 3 uses a single colour, so slot 2 is ignored, slot 0 takes the colour and slot 2
    // keeps 16711680.
    ApplyColour(db, profile, 3, 65280, 2);
    after = Row(3);
    EXPECT_EQ(after.color_value[0], 65280) << "one colour: the first takes it";
    EXPECT_EQ(after.color_value[2], 16711680);

    EXPECT_TRUE(ApplyColour(db, profile, 9, 65280, 0).Nothing()) << "no row of that effect";
}

TEST_F(LightingTest, EffectBrightnessSpeedAndRestore) {
    EnsureDefaultLighting(db, profile, kAll, 4);
    // Choosing effect 2 makes it active and queues the lighting task; effect 9 has no row, so
    // nothing changes and 2 stays active.
    EXPECT_EQ(ChooseEffect(db, profile, 2).tasks, std::vector<int>{kTaskSetLightMode});
    EXPECT_EQ(db.SelectActiveLightMode(profile), 2);
    EXPECT_TRUE(ChooseEffect(db, profile, 9).Nothing());
    EXPECT_EQ(db.SelectActiveLightMode(profile), 2);

    StoreBrightness(db, profile, 2, 1);
    StoreSpeed(db, profile, 2, 3);
    EXPECT_EQ(Row(2).brightness, 1);
    EXPECT_EQ(Row(2).speed, 3);
    EXPECT_EQ(Row(4).brightness, 4) << "other effects keep theirs";

    LightRecord bright = Row(1);
    bright.brightness = 7;
    ASSERT_TRUE(db.UpdateLightRow(1, bright));
    // A stored brightness of 7 is above the scale and still shows as 100%.
    EXPECT_EQ(BrightnessPercent(LightViewOf(Row(1)).brightness), 100);

    // Restoring rebuilds the rows for the three enabled effects with default values, so effect 2's
    // brightness returns to 4 and effect 1 becomes active.
    EXPECT_EQ(RestoreLighting(db, profile, {true, true, true, false, false, false}, 1).tasks,
              std::vector<int>{kTaskSetLightMode});
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(Row(2).brightness, 4);
    EXPECT_EQ(db.SelectActiveLightMode(profile), 1);
}

TEST_F(LightingTest, ACommandLineChangeStoresTheRowAsThePageDoes) {
    EnsureDefaultLighting(db, profile, kAll, 4);
    LightChange change;
    change.mode = 2;
    change.brightness = 1;
    change.speed = 4;
    // The parsed colours fill the slots from slot 0 in order; hex text is read as red-green-blue,
    // so "0000ff" is stored as 16711680.
    change.colours = {*ColourFromHex("00FF00"), *ColourFromHex("0000ff")};
    EXPECT_EQ(StoreLightChange(db, profile, change).tasks, std::vector<int>{kTaskSetLightMode});
    const LightRecord row = Row(2);
    EXPECT_EQ(row.brightness, 1);
    EXPECT_EQ(row.speed, 4);
    EXPECT_EQ(row.color_value[0], 65280);
    EXPECT_EQ(row.color_value[1], 16711680);
    EXPECT_EQ(row.color_value[2], 16711680) << "the third slot keeps its blue";
    EXPECT_EQ(db.SelectActiveLightMode(profile), 2);

    // Without a mode the active effect changes; bad values change nothing.
    LightChange speed;
    speed.speed = 1;
    // A change without a mode applies to the active effect, 2.
    EXPECT_FALSE(StoreLightChange(db, profile, speed).Nothing());
    EXPECT_EQ(Row(2).speed, 1);
    LightChange bad;
    bad.brightness = 5;
    // A brightness of 5 or a mode without a row is refused as a whole, so neither the active
    // effect nor the stored brightness moves.
    EXPECT_TRUE(StoreLightChange(db, profile, bad).Nothing());
    bad = {};
    bad.mode = 9;
    EXPECT_TRUE(StoreLightChange(db, profile, bad).Nothing());
    EXPECT_EQ(db.SelectActiveLightMode(profile), 2);
    EXPECT_EQ(Row(2).brightness, 1);

    // ColourHex writes red first, so 255 (red in the low byte) prints as FF0000.
    EXPECT_EQ(ColourHex(255), "FF0000");
    EXPECT_EQ(ColourHex(16711680), "0000FF");
    // Only exactly six hex digits are accepted, without a 0x prefix; the case of the letters does
    // not matter.
    for (const char* text : {"", "FF00", "GG0000", "FF00001", "0xFF00"})
        EXPECT_FALSE(ColourFromHex(text)) << text;
}

} // namespace
} // namespace korvanel
