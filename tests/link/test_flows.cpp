// The read, settings, key, reset and notification flows against the
// in-process virtual mouse, in virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>

#include "FlowFixture.h"
#include "WaitUntil.h"
#include "link/KeyDownload.h"
#include "link/PendingSettings.h"
#include "link/Trace.h"

namespace korvanel {
namespace {

using test::FlowTest;
using Codes = std::vector<int>;

TEST_F(FlowTest, ReadStoresWhatTheMouseHoldsOnceAndKeepsTheRestToInformation) {
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Wired));
    sim::FirmwareState fw = Firmware();
    fw.reportRate = 16;
    fw.dpiCount = 3;
    fw.dpiIndex = 2;
    fw.dpiX = {232, 210, 150, 0, 0, 0};
    fw.dpiY = {16, 1, 1, 1, 1, 1}; // stage 0 comes from Y, the others from X
    fw.dpiColour = {255, 0x20A3FF, 0, 0, 0, 0};
    fw.lightMode = 2;
    fw.lightBrightness = 1;
    fw.lightSpeed = 3;
    fw.sensorOption1 = 1;
    fw.sensorOption2 = 1;
    fw.sleepLight = 30;
    fw.buttonRespondTime = 12;
    ASSERT_TRUE(bus.SetFirmwareState(1, fw));

    connection.InitialDiscovery();
    Commands();
    connection.RefreshAndReadConfiguration(true);
    // Discovery's query, then the read (no 0x20 by cable).
    EXPECT_EQ(Commands(), (Codes{0x10, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17}));

    EXPECT_EQ(Value("report_rate"), "16");
    EXPECT_EQ(Value("report_rate_wireless"), "16");
    EXPECT_EQ(Value("dpi_count"), "3");
    EXPECT_EQ(Value("dpi_flag"), "3");
    EXPECT_EQ(Value("dpi_index"), "2");
    EXPECT_EQ(Value("dpi_group0_value"), "800");
    EXPECT_EQ(Value("dpi_group1_value"), "11000");
    EXPECT_EQ(Value("dpi_group2_value"), "7500");
    EXPECT_EQ(Value("dpi_group3_value"), "3200"); // decodes to 0: kept
    EXPECT_EQ(Value("dpi_group1_rgb"), "2139135");
    EXPECT_EQ(Value("sensor_flag"), "12");
    EXPECT_EQ(Value("sleep_light"), "30");
    EXPECT_EQ(Value("button_respondtime"), "12");
    LightRecord row;
    ASSERT_TRUE(db.SelectLightRow(1, 2, row));
    EXPECT_EQ(row.status, 1);
    EXPECT_EQ(row.brightness, 1);
    EXPECT_EQ(row.speed, 3);
    EXPECT_EQ(db.SelectActiveLightMode(1), 2);

    const MouseState s = connection.State();
    EXPECT_EQ(s.sensor, 0x11);
    EXPECT_EQ(s.maxDpi, 24000);
    EXPECT_EQ(s.rateOptions, 7);
    EXPECT_EQ(s.battery, 80);
    EXPECT_TRUE(window.Has("dpi range 50 24000"));
    EXPECT_TRUE(window.Has("battery 80 0"));

    // The pages around the read, named once each side, then the version labels.
    std::vector<std::string> refreshes;
    for (const auto& l : window.log)
        if (l.rfind("refresh", 0) == 0)
            refreshes.push_back(l);
    // Each settings page is handed profile 1 with its six default light rows.
    EXPECT_EQ(refreshes, (std::vector<std::string>{"refresh profiles", "refresh keys", "refresh macros",
                                                   "refresh performance 1", "refresh lighting 6",
                                                   "refresh keys", "refresh macros", "refresh performance 1",
                                                   "refresh lighting 6", "refresh versions"}));

    // A second read of the same model asks only for the information.
    Set("report_rate", 2);
    EXPECT_TRUE(connection.ReadMouseConfiguration());
    EXPECT_EQ(Commands(), (Codes{0x10}));
    EXPECT_EQ(Value("report_rate"), "2");
    // Until the set is emptied.
    connection.ForgetReadModels();
    EXPECT_TRUE(connection.ReadMouseConfiguration());
    EXPECT_EQ(Commands().size(), 8u);
}

TEST_F(FlowTest, ReceiverReadAsksForTheVersion) {
    Connect(sim::Connection::Receiver);
    EXPECT_EQ(connection.LastReadResult(), 1);
    EXPECT_EQ(connection.State().receiverVersion, "123");
    EXPECT_TRUE(window.Has("receiver version 1.23"));
}

TEST_F(FlowTest, ThreeInformationAttemptsWithTheirPauseThenNoResponse) {
    Connect(sim::Connection::Receiver);
    Commands();
    window.ClearLog();
    ASSERT_TRUE(bus.SetFault(1, {sim::Fault::Kind::Silent, 0}));
    const uint32_t start = clock.TickCount();
    EXPECT_FALSE(connection.ReadMouseConfiguration());
    const uint32_t spent = clock.TickCount() - start;
    EXPECT_EQ(Commands(), (Codes{0x10, 0x10, 0x10}));
    // Three unanswered exchanges of 50 reads of 30 ms and the 1 s pause.
    EXPECT_GE(spent, 3 * 1500u + 1000u);
    EXPECT_LT(spent, 3 * 1600u + 1100u);
    EXPECT_EQ(connection.State().connected, 0);
    // The model is shown as present, so only its own entry is marked.
    EXPECT_TRUE(window.Has("entry 1 kind 1 state 1"));
    EXPECT_FALSE(window.Has("title 52"));
}

// What the window is told about the mouse's view (title, tab, pages, list).
std::vector<std::string> ViewLines(const std::vector<std::string>& log) {
    std::vector<std::string> view;
    for (const auto& line : log) {
        if (line.rfind("title", 0) == 0 || line.rfind("tab", 0) == 0 || line.rfind("pages", 0) == 0 ||
            line == "device list" || line == "no-device panel")
            view.push_back(line);
    }
    return view;
}

// Asleep when the program starts or falling asleep while it runs: one view,
// and no battery or report-rate set that only the receiver answered.
TEST_F(FlowTest, AMouseAsleepAtStartLooksLikeOneThatFellAsleep) {
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Receiver));
    ASSERT_TRUE(bus.SetLinked(1, false));
    connection.InitialDiscovery();
    window.ClearLog();
    connection.RefreshAndReadConfiguration(true);
    const std::vector<std::string> atStart = ViewLines(window.log);
    EXPECT_TRUE(connection.MouseAsleep());
    EXPECT_FALSE(connection.ModelPresent());
    EXPECT_EQ(connection.State().battery, 0);
    EXPECT_EQ(connection.State().rateOptions, 4); // untouched, not the receiver's answer
    EXPECT_FALSE(window.Has("battery 80 0"));
    EXPECT_FALSE(window.Has("title 52"));

    ASSERT_TRUE(bus.SetLinked(1, true));
    connection.HandleNotification(); // the wake: the mouse is read
    EXPECT_FALSE(connection.MouseAsleep());
    EXPECT_EQ(connection.State().rateOptions, 7);
    ASSERT_TRUE(bus.SetLinked(1, false));
    window.ClearLog();
    connection.HandleNotification();
    EXPECT_TRUE(connection.MouseAsleep());
    EXPECT_EQ(ViewLines(window.log), atStart);
    EXPECT_NE(std::find(atStart.begin(), atStart.end(), "pages hidden"), atStart.end());
    EXPECT_EQ(atStart.back(), "no-device panel");
}

// While the mouse sleeps a setting is not sent (no time-out per frame) but
// kept for the wake, the window is told, and the asleep view stays.
TEST_F(FlowTest, SettingsForASleepingMouseWaitForItsWake) {
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Receiver));
    ASSERT_TRUE(bus.SetLinked(1, false)); // asleep before the program looks
    connection.InitialDiscovery();
    connection.RefreshAndReadConfiguration(true);
    window.ClearLog();
    Commands();
    Set("report_rate", 2);
    Set("sleep_light", 30);
    const uint32_t start = clock.TickCount();
    EXPECT_FALSE(connection.SendReportRate());
    EXPECT_FALSE(connection.SendSleepOptions());
    EXPECT_LT(clock.TickCount() - start, 100u);
    EXPECT_TRUE(Commands().empty());
    EXPECT_EQ(window.Count("settings pending"), 2);
    EXPECT_FALSE(window.Has("title 52"));
    EXPECT_FALSE(connection.ModelPresent());
    EXPECT_EQ(PendingSettings(db.Path()).Read(), (std::vector<int>{11, 13}));

    // The mouse's own stage changes meanwhile; the wake writes what waited
    // and leaves the rest to the mouse.
    sim::FirmwareState fw = Firmware();
    fw.dpiIndex = 3;
    ASSERT_TRUE(bus.SetFirmwareState(1, fw));
    ASSERT_TRUE(bus.SetLinked(1, true));
    connection.HandleNotification();
    const Codes codes = Commands();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x12), 0); // the report rate is not read over
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x17), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x02), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x07), 1);
    EXPECT_EQ(Firmware().reportRate, 2);
    EXPECT_EQ(Firmware().sleepLight, 30);
    EXPECT_EQ(Value("report_rate"), "2");
    EXPECT_EQ(Value("dpi_index"), "3");
    EXPECT_TRUE(PendingSettings(db.Path()).Read().empty());
    EXPECT_FALSE(std::filesystem::exists(db.Path() + "-pending"));

    // Asleep again after it was read: the wake only asks who it is, and
    // still writes what waited.
    ASSERT_TRUE(bus.SetLinked(1, false));
    connection.HandleNotification();
    Set("report_rate", 8);
    EXPECT_FALSE(connection.SendReportRate());
    EXPECT_EQ(Firmware().reportRate, 2);
    ASSERT_TRUE(bus.SetLinked(1, true));
    connection.HandleNotification();
    EXPECT_EQ(Firmware().reportRate, 8);
    EXPECT_TRUE(PendingSettings(db.Path()).Read().empty());
}

// A write the mouse misses although it was thought awake is kept as well.
TEST_F(FlowTest, AMissedWriteOverTheRadioIsKeptForTheWake) {
    Connect(sim::Connection::Receiver);
    ASSERT_TRUE(bus.SetFault(1, {sim::Fault::Kind::Silent, 0}));
    Set("report_rate", 4);
    EXPECT_FALSE(connection.SendReportRate());
    EXPECT_TRUE(window.Has("settings pending"));
    EXPECT_EQ(PendingSettings(db.Path()).Read(), (std::vector<int>{11}));
    ASSERT_TRUE(bus.SetFault(1, {sim::Fault::Kind::None, 0}));
    window.ClearLog();
    EXPECT_TRUE(connection.SendReportRate()); // sent after all: nothing waits any more
    EXPECT_TRUE(PendingSettings(db.Path()).Read().empty());
    EXPECT_TRUE(window.Has("title 52")); // the state line is the connection's again
}

TEST_F(FlowTest, WiredFailureLeavesTheWindowAlone) {
    Connect(sim::Connection::Wired);
    ASSERT_TRUE(bus.SetFault(1, {sim::Fault::Kind::Silent, 0}));
    window.ClearLog();
    EXPECT_FALSE(connection.SendDpiColours());
    EXPECT_TRUE(window.log.empty());
}

TEST_F(FlowTest, SettingsReachTheFirmware) {
    Connect(sim::Connection::Wired);
    Set("report_rate", 32);
    Set("dpi_index", 2);
    Set("dpi_count", 4);
    Set("dpi_group0_value", 800);
    Set("dpi_group1_value", 40000);
    Set("dpi_group3_rgb", 0x123456);
    Set("liftoff_height", 2);
    Set("sensor_flag", 8);
    Set("sleep_light", 60);
    Set("move_wakeup", 0);
    Set("button_respondtime", 4);
    Commands();
    EXPECT_TRUE(connection.SendReportRate());
    EXPECT_TRUE(connection.SendDpiStages());
    EXPECT_TRUE(connection.SendDpiColours());
    EXPECT_TRUE(connection.SendAdvanced());
    EXPECT_TRUE(connection.SendSleepOptions());
    EXPECT_EQ(Commands(), (Codes{0x02, 0x03, 0x04, 0x06, 0x07}));
    const sim::FirmwareState fw = Firmware();
    EXPECT_EQ(fw.reportRate, 32);
    EXPECT_EQ(fw.dpiIndex, 2);
    EXPECT_EQ(fw.dpiCount, 4);
    EXPECT_EQ(fw.dpiX[0], 16);
    EXPECT_EQ(fw.dpiY[1], 232); // clamped to the sensor's 24000
    EXPECT_EQ(fw.dpiColour[3], 0x123456u);
    EXPECT_EQ(fw.liftoffHeight, 2);
    EXPECT_EQ(fw.sensorOption1, 1);
    EXPECT_EQ(fw.sensorOption2, 0);
    EXPECT_EQ(fw.sleepLight, 60);
    EXPECT_EQ(fw.moveWakeup, 0);
    EXPECT_EQ(fw.buttonRespondTime, 4);
}

TEST_F(FlowTest, LightModeSendsTheShownEffectAndMarksItActive) {
    Connect(sim::Connection::Wired); // the read made effect 4 the shown one
    LightRecord row;
    ASSERT_TRUE(db.SelectLightRow(1, 4, row));
    row.brightness = 2;
    row.speed = 1;
    db.UpdateLightRow(4, row);
    Commands();
    EXPECT_TRUE(connection.SendLightMode());
    EXPECT_EQ(Firmware().lightMode, 4);
    EXPECT_EQ(Firmware().lightBrightness, 2);
    EXPECT_EQ(db.SelectActiveLightMode(1), 4);

    // Without rows nothing goes out and nothing is marked.
    db.DeleteLightRows(1);
    Commands();
    EXPECT_TRUE(connection.SendLightMode());
    EXPECT_TRUE(Commands().empty());
}

TEST_F(FlowTest, KeyTableWithThePendingMacroOnly) {
    Connect(sim::Connection::Wired);
    // Two macros bound to slots 3 and 4; only the pending one is sent.
    std::vector<int> ids;
    for (int m = 0; m < 2; ++m) {
        MacroHeader h;
        h.name = "m" + std::to_string(m);
        h.play_type = 1;
        const int id = db.InsertMacroHeader(h);
        ASSERT_GT(id, 0);
        ids.push_back(id);
        for (int i = 0; i < 7; ++i) {
            MacroItem item;
            item.macro_id = id;
            item.record_index = i;
            item.type = static_cast<int>(i % 2 == 0 ? MacroItemType::KeyDown : MacroItemType::KeyUp);
            item.value = 0x41 + i;
            db.InsertMacroItem(item);
        }
    }
    for (int slot : {3, 4}) {
        KeyMacroRecord r;
        r.profile = 1;
        r.key_code = slot;
        r.macro_type = static_cast<int>(KeyFunctionType::Macro);
        r.macro_value = ids[slot - 3];
        r.macro_value2 = 0;
        ASSERT_GT(db.SaveKeyMacroRecord(r), 0);
    }
    Commands();
    connection.SetPendingMacro(3);
    EXPECT_TRUE(connection.SendKeyTable());
    EXPECT_EQ(Commands(), (Codes{0x08, 0x08, 0x09}));
    const sim::FirmwareState fw = Firmware();
    ASSERT_EQ(fw.macros.count(3), 1u);
    EXPECT_EQ(fw.macros.at(3).size(), 28u);
    EXPECT_EQ(fw.macros.count(4), 0u);
    EXPECT_EQ(fw.keyTable[9], 0x90);
    EXPECT_EQ(fw.keyTable[10], 0x13);
    EXPECT_EQ(fw.keyTable[13], 0x14);
    // The flag is consumed: the next download is the table alone.
    EXPECT_TRUE(connection.SendKeyTable());
    EXPECT_EQ(Commands(), (Codes{0x09}));
}

TEST_F(FlowTest, AMacroPastFifteenPagesIsCutWithATraceLine) {
    Connect(sim::Connection::Wired);
    MacroHeader h;
    h.name = "long";
    h.play_type = 2;
    const int id = db.InsertMacroHeader(h);
    std::vector<MacroItem> items;
    for (int i = 0; i < 120; ++i) {
        MacroItem item;
        item.macro_id = id;
        item.record_index = i;
        item.type = static_cast<int>(MacroItemType::ButtonDown);
        item.value = i;
        items.push_back(item);
    }
    db.InsertMacroItems(items);
    KeyMacroRecord r;
    r.profile = 1;
    r.key_code = 2;
    r.macro_type = static_cast<int>(KeyFunctionType::Macro);
    r.macro_value = id;
    ASSERT_GT(db.SaveKeyMacroRecord(r), 0);

    const std::string trace = root + "/trace.txt";
    SetTraceFile(trace);
    connection.SetPendingMacro(2);
    Commands();
    EXPECT_TRUE(connection.SendKeyTable());
    SetTraceFile("");
    const Codes codes = Commands();
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x08), 15);
    ASSERT_EQ(Firmware().macros.count(2), 1u);
    EXPECT_EQ(Firmware().macros.at(2).size(), 404u); // 101 events
    EXPECT_EQ(Firmware().macros.at(2)[403], 100);
    std::ifstream in(trace);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("has 120 events; only the first 101 are sent"), std::string::npos);
}

TEST_F(FlowTest, WholeProfileWriteInItsOrder) {
    Connect(sim::Connection::Wired);
    Commands();
    window.ClearLog();
    connection.ApplyProfile();
    EXPECT_EQ(Commands(), (Codes{0x09, 0x05, 0x03, 0x04, 0x02, 0x06, 0x07}));
    // Every page is handed the profile's values, not asked to read them: the
    // whole performance page (stages, rate, sensor, sleep), keys, lighting.
    EXPECT_TRUE(window.Has("refresh performance " + std::to_string(connection.CurrentProfile())));
    EXPECT_TRUE(window.Has("refresh keys"));
    EXPECT_TRUE(window.Has("refresh lighting 6"));
    // A model without lighting leaves the light command out.
    window.facts.lighting = false;
    connection.ApplyProfile();
    EXPECT_EQ(Commands(), (Codes{0x09, 0x03, 0x04, 0x02, 0x06, 0x07}));
}

TEST_F(FlowTest, DpiDefaultsRestoredAndSent) {
    Connect(sim::Connection::Wired);
    Set("dpi_group0_value", 5000);
    Set("dpi_group0_rgb", 1);
    Set("sleep_light", 180);
    Commands();
    window.ClearLog();
    connection.RestoreDpiDefaults();
    EXPECT_EQ(Commands(), (Codes{0x03, 0x04}));
    EXPECT_EQ(Value("dpi_group0_value"), "400"); // the description's first stage
    EXPECT_EQ(Value("dpi_group0_rgb"), "255");
    EXPECT_EQ(Value("sleep_light"), "180"); // only the DPI part
    EXPECT_EQ(Firmware().dpiX[0], 8);
    EXPECT_TRUE(window.Has("refresh dpi " + Value("dpi_count") + " " + Value("dpi_index")));
}

TEST_F(FlowTest, FactoryResetRestoresMouseAndProfiles) {
    ASSERT_TRUE(db.ActivateProfile(3)); // opened as the current profile
    Connect(sim::Connection::Wired);
    ASSERT_EQ(connection.CurrentProfile(), 3);
    sim::FirmwareState fw = Firmware();
    fw.reportRate = 64;
    fw.lightMode = 2;
    ASSERT_TRUE(bus.SetFirmwareState(1, fw));
    for (int p = 1; p <= 4; ++p)
        Set("sleep_light", 180, p);
    KeyMacroRecord r;
    r.profile = 2;
    r.key_code = 1;
    r.macro_type = static_cast<int>(KeyFunctionType::Disabled);
    r.macro_value = 1;
    ASSERT_GT(db.SaveKeyMacroRecord(r), 0);
    Commands();

    connection.FactoryReset();
    // Reset, the profile's stages, colours, rate, sensor and sleep options,
    // lighting reset, light mode read; the mouse came back with effect 4.
    EXPECT_EQ(Commands(), (Codes{0x0F, 0x03, 0x04, 0x02, 0x06, 0x07, 0x0E, 0x15}));
    const sim::FirmwareState after = Firmware();
    EXPECT_EQ(after.reportRate, 1);
    EXPECT_EQ(after.lightMode, 4);
    EXPECT_EQ(after.dpiX[0], 8) << "the description's 400 DPI, not the firmware's own 800";
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(Value("sleep_light", p), "6") << p; // the description's default
        EXPECT_EQ(Value("dpi_group5_value", p), "12000") << p;
    }
    std::vector<KeyMacroRecord> keys;
    EXPECT_EQ(db.SelectKeyMacroRecords(2, keys), 0);
    EXPECT_EQ(connection.CurrentProfile(), 3); // written by id; the current profile stays
    EXPECT_EQ(db.CountLightRows(3), 6);
    EXPECT_EQ(db.SelectActiveLightMode(3), 4);
    EXPECT_TRUE(window.Has("refresh lighting 6"));
    // The next read fetches the settings again.
    EXPECT_TRUE(connection.ReadMouseConfiguration());
    EXPECT_EQ(Commands().size(), 8u);
}

TEST_F(FlowTest, FactoryResetPutsEffectFourWhenTheMouseKeepsAnother) {
    Connect(sim::Connection::Wired);
    // A firmware whose lighting reset leaves effect 2.
    sim::FirmwareState fw = Firmware();
    fw.lightMode = 2;
    ASSERT_TRUE(bus.SetFirmwareState(1, fw));
    ASSERT_TRUE(bus.SetFault(1, {sim::Fault::Kind::Silent, 0}));
    Commands();
    connection.FactoryReset();
    // Unanswered: the local reset still happens, each command is tried once.
    EXPECT_EQ(Commands(), (Codes{0x0F, 0x03, 0x04, 0x02, 0x06, 0x07, 0x0E, 0x15}));
    EXPECT_EQ(Value("sleep_light", 4), "6");
    EXPECT_EQ(db.SelectActiveLightMode(1), 3); // the description's default effect
}

// The window thread stores an edit while the worker runs the factory reset:
// the reset writes the four profiles by their ids, so the edit lands in the
// profile it was made in and no other.
TEST_F(FlowTest, EditDuringFactoryResetLandsInItsProfile) {
    ASSERT_TRUE(db.ActivateProfile(2));
    Connect(sim::Connection::Wired);
    ASSERT_EQ(connection.CurrentProfile(), 2);
    for (int p = 1; p <= 4; ++p)
        Set("sensor_flag", 4, p); // a key the reset leaves alone
    std::atomic<bool> resetDone{false};
    std::thread worker([&] {
        connection.FactoryReset();
        resetDone.store(true);
    });
    int edits = 0;
    std::set<int> seen;
    do {
        const int profile = connection.CurrentProfile();
        seen.insert(profile);
        ASSERT_TRUE(db.UpdateConfigValue(profile, "sensor_flag", "16"));
        ++edits;
    } while (!resetDone.load());
    worker.join();
    EXPECT_GT(edits, 0);
    EXPECT_EQ(seen, (std::set<int>{2}));
    EXPECT_EQ(Value("sensor_flag", 2), "16");
    for (int p : {1, 3, 4})
        EXPECT_EQ(Value("sensor_flag", p), "4") << "the edit leaked into profile " << p;
    EXPECT_EQ(Value("sleep_light", 2), "6"); // the reset itself happened
}

// A profile switch is queued work: the profile becomes current in the
// worker's turn, and what was stored before that turn stays where it was made.
TEST_F(FlowTest, ProfileSwitchTakesEffectInItsTurn) {
    Connect(sim::Connection::Wired);
    ASSERT_EQ(connection.CurrentProfile(), 1);
    Set("report_rate", 64, 3);
    Commands();
    window.ClearLog();
    connection.SwitchProfile(3);
    EXPECT_EQ(connection.CurrentProfile(), 1);
    Set("report_rate", 2, connection.CurrentProfile()); // an edit made before the turn
    ASSERT_EQ(queue.TryPop(), std::optional<int>(kTaskApplyProfile));
    PerformTask(kTaskApplyProfile, connection);
    EXPECT_EQ(connection.CurrentProfile(), 3);
    EXPECT_EQ(db.SelectActiveProfile(), 3);
    EXPECT_TRUE(window.Has("profile name Profile 3"));
    EXPECT_EQ(Firmware().reportRate, 64); // the whole of profile 3 was written
    EXPECT_EQ(Value("report_rate", 1), "2");
    EXPECT_EQ(Value("report_rate", 3), "64");
}

TEST_F(FlowTest, DpiButtonReportUpdatesTheStoredStage) {
    Connect(sim::Connection::Wired); // firmware: six stages, stage 1 active
    window.ClearLog();
    ASSERT_TRUE(bus.PressDpiButton(1));
    connection.HandleNotification();
    EXPECT_EQ(Value("dpi_index"), "2");
    EXPECT_TRUE(window.Has("dpi stage 2 2400 at 48"));
    EXPECT_TRUE(window.Has("indicator 2400"));
    EXPECT_FALSE(window.Has("dpi count 6")); // the count did not change

    // A report that repeats the stored stages changes nothing: one stage
    // only, so the button reports the same state again.
    sim::FirmwareState fw = Firmware();
    fw.dpiCount = 1;
    fw.dpiIndex = 0;
    ASSERT_TRUE(bus.SetFirmwareState(1, fw));
    ASSERT_TRUE(bus.PressDpiButton(1));
    connection.HandleNotification();
    EXPECT_EQ(Value("dpi_count"), "1");
    window.ClearLog();
    Set("dpi_count", 4); // the repeat must not store it again
    ASSERT_TRUE(bus.PressDpiButton(1));
    connection.HandleNotification();
    EXPECT_EQ(Value("dpi_count"), "4");
    EXPECT_TRUE(window.log.empty());

    // Nothing arrives: the poll waits its 100 ms and changes nothing.
    window.ClearLog();
    const uint32_t start = clock.TickCount();
    connection.HandleNotification();
    EXPECT_GE(clock.TickCount() - start, 100u);
    EXPECT_TRUE(window.log.empty());
}

TEST_F(FlowTest, LinkOffAndOnRunsTheReconnectionRead) {
    Connect(sim::Connection::Receiver);
    window.ClearLog();
    Commands();

    ASSERT_TRUE(bus.SetLinked(1, false));
    connection.HandleNotification();
    EXPECT_TRUE(window.Has("title 50"));
    EXPECT_TRUE(window.Has("entry 1 kind 1 state 0"));
    EXPECT_FALSE(connection.ModelPresent());
    EXPECT_FALSE(window.Has("battery 0 0")); // no battery in the report: unchanged

    window.ClearLog();
    ASSERT_TRUE(bus.SetBattery(1, 55, true));
    ASSERT_TRUE(bus.SetLinked(1, true));
    connection.HandleNotification(); // the receivers' poll, then the reconnection read
    EXPECT_TRUE(connection.ModelPresent());
    EXPECT_TRUE(window.Has("title 52"));
    EXPECT_TRUE(window.Has("tab 1"));
    EXPECT_TRUE(window.Has("battery 55 1"));
    EXPECT_TRUE(window.Has("refresh versions"));
    EXPECT_EQ(connection.LastReadResult(), 1);
    // The identification query of the poll and the reread's one information
    // query; the settings were read already.
    const Codes codes = Commands();
    EXPECT_EQ(codes.back(), 0x10);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), 0x13), 0);
    EXPECT_NE(devices.ActiveDevice(), nullptr);
}

} // namespace
} // namespace korvanel

namespace korvanel {
namespace {

// The flows on the worker thread, wired as the window wires them: the
// start-up read, a DPI press handled by the idle poll, and a queued
// setting that does not wait for the poll to run out.
TEST_F(FlowTest, ThroughTheWorker) {
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Wired));
    DeviceWorker worker(
        queue, connection, [&] { return connection.DevicePresent(); }, clock);
    devices.SetInterruptCheck([&] { return worker.StopRequested(); });
    connection.SetIdleYield([&] { return worker.TaskWaiting(); });
    queue.Push(kTaskStartupDiscovery);
    ASSERT_TRUE(worker.Start());
    ASSERT_TRUE(test::WaitUntil([&] { return worker.CompletedTasks() == 1; }));
    EXPECT_EQ(connection.LastReadResult(), 1);

    ASSERT_TRUE(bus.PressDpiButton(1));
    ASSERT_TRUE(test::WaitUntil([&] { return window.Has("indicator 2400"); }));

    Set("report_rate", 8);
    queue.Push(kTaskSetReportRate);
    ASSERT_TRUE(test::WaitUntil([&] { return worker.CompletedTasks() == 2; }));
    EXPECT_EQ(Firmware().reportRate, 8);

    worker.Stop();
    devices.SetInterruptCheck({});
    connection.SetIdleYield({});
    EXPECT_TRUE(worker.HasExited());
}

} // namespace
} // namespace korvanel

namespace korvanel {
namespace {

// The receiver reports the mouse gone while a setting waits for its reply:
// that report is not the reply (the setting fails), and the next idle turn
// handles it as the report it is.
TEST_F(FlowTest, ConnectionReportDuringASetIsNotItsReply) {
    Connect(sim::Connection::Receiver);
    const int rate = Firmware().reportRate;
    Set("report_rate", rate == 8 ? 4 : 8);
    ASSERT_TRUE(bus.SetLinked(1, false)); // 0xC0 00 now waits on the receiver's interface
    window.ClearLog();
    EXPECT_FALSE(connection.SendReportRate());
    EXPECT_EQ(Firmware().reportRate, rate);
    connection.HandleNotification();
    EXPECT_TRUE(window.Has("title 50"));
    EXPECT_TRUE(window.Has("entry 1 kind 1 state 0"));
    EXPECT_FALSE(connection.ModelPresent());
}

// A report the mouse sends while a command polls reaches the notification
// handling afterwards; a late reply to an earlier command is never stored
// as the answer to the next one.
TEST_F(FlowTest, ReportsMetDuringACommandAreHandledAfterIt) {
    Connect(sim::Connection::Wired);
    sim::FirmwareState fw = Firmware();
    fw.dpiIndex = 3; // the report sent during the command carries stage 3
    ASSERT_TRUE(bus.SetFirmwareState(1, fw));
    ASSERT_TRUE(bus.SetFault(1, {sim::Fault::Kind::Interject, 1}));
    Set("report_rate", 8);
    EXPECT_TRUE(connection.SendReportRate());
    EXPECT_EQ(Firmware().reportRate, 8);
    connection.HandleNotification();
    EXPECT_EQ(Value("dpi_index"), "3");
}

TEST_F(FlowTest, ALateReplyOfAnotherCommandIsNotStored) {
    Connect(sim::Connection::Wired);
    sim::FirmwareState fw = Firmware();
    for (std::size_t n = 0; n < fw.dpiColour.size(); ++n)
        fw.dpiColour[n] = 0x102030u * static_cast<uint32_t>(n + 1);
    fw.sleepLight = 3;
    ASSERT_TRUE(bus.SetFirmwareState(1, fw));
    // Every reply of the read comes behind a copy of the one before it: the
    // stage read's reply arrives again while the colours are asked for.
    ASSERT_TRUE(bus.SetFault(1, {sim::Fault::Kind::Stale, 100}));
    connection.ForgetReadModels();
    ASSERT_TRUE(connection.ReadMouseConfiguration());
    for (std::size_t n = 0; n < fw.dpiColour.size(); ++n)
        EXPECT_EQ(Value("dpi_group" + std::to_string(n) + "_rgb"), std::to_string(fw.dpiColour[n])) << n;
    EXPECT_EQ(Value("sleep_light"), "3");
}

} // namespace
} // namespace korvanel
