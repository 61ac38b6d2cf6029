// What reaches the mouse and the profile when the database does not play
// along: a frame is never built from a value that could not be read, and a
// read or a factory reset lands in the profiles whole or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FlowFixture.h"
#include "store/SQLite.h"

namespace korvanel {
namespace {

using Codes = std::vector<int>;

class StoredValuesTest : public test::FlowTest {
protected:
    // Another program's connection to the same file.
    SQLiteDB& Other() {
        if (!other.IsOpen()) {
            EXPECT_TRUE(other.Open(db.Path(), "", kOpenExisting));
        }
        return other;
    }
    SQLiteDB other;
};

TEST_F(StoredValuesTest, NoFrameIsSentFromAValueThatCouldNotBeRead) {
    Connect(sim::Connection::Wired);
    Set("report_rate", 32);
    db.SetBusyTimeout(5);
    ASSERT_EQ(Other().Execute("BEGIN EXCLUSIVE"), kSqliteOk);
    Commands();
    const sim::FirmwareState before = Firmware();
    EXPECT_FALSE(connection.SendReportRate());
    EXPECT_FALSE(connection.SendDpiStages());
    EXPECT_FALSE(connection.SendSleepOptions());
    EXPECT_EQ(Commands(), Codes{});
    EXPECT_EQ(connection.NotSentCount(), 3);
    EXPECT_EQ(connection.UnansweredCount(), 0);
    EXPECT_EQ(Firmware().reportRate, before.reportRate);

    ASSERT_EQ(Other().Execute("COMMIT"), kSqliteOk);
    EXPECT_TRUE(connection.SendReportRate());
    EXPECT_EQ(Commands(), Codes{0x02});
    EXPECT_EQ(Firmware().reportRate, 32);
}

TEST_F(StoredValuesTest, AConfigurationReadIsStoredWholeOrNotAtAll) {
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Wired));
    sim::FirmwareState fw = Firmware();
    fw.reportRate = 16;
    fw.sleepLight = 30;
    fw.buttonRespondTime = 14; // differs from the profile, so the read must write it
    ASSERT_TRUE(bus.SetFirmwareState(1, fw));
    // The last key the read stores cannot be written.
    ASSERT_EQ(Other().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON t_configdata WHEN NEW.key = "
                              "'button_respondtime' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              kSqliteOk);
    const std::string rate = Value("report_rate");
    connection.InitialDiscovery();
    connection.RefreshAndReadConfiguration(true);
    EXPECT_EQ(Value("report_rate"), rate);
    EXPECT_EQ(Value("sleep_light"), "1");
    EXPECT_EQ(connection.NotSentCount(), 1);

    ASSERT_EQ(Other().Execute("DROP TRIGGER refuse"), kSqliteOk);
    connection.ForgetReadModels();
    connection.RefreshAndReadConfiguration(true);
    EXPECT_EQ(Value("report_rate"), "16");
    EXPECT_EQ(Value("sleep_light"), "30");
}

// Another program holding the file for writing refuses every write; a read
// of a mouse that holds what the profile holds needs none and so succeeds,
// and one that brings a change still stores it once the file is free.
TEST_F(StoredValuesTest, AReadThatChangesNothingWritesNothing) {
    ASSERT_TRUE(bus.Plug(1, sim::Connection::Wired));
    connection.InitialDiscovery();
    connection.RefreshAndReadConfiguration(true);
    ASSERT_EQ(connection.NotSentCount(), 0);
    db.SetBusyTimeout(5);
    ASSERT_EQ(Other().Execute("BEGIN IMMEDIATE"), kSqliteOk);

    connection.ForgetReadModels();
    connection.RefreshAndReadConfiguration(true);
    EXPECT_EQ(connection.NotSentCount(), 0);

    sim::FirmwareState fw = Firmware();
    fw.sleepLight = 30;
    ASSERT_TRUE(bus.SetFirmwareState(1, fw));
    connection.ForgetReadModels();
    connection.RefreshAndReadConfiguration(true);
    EXPECT_EQ(connection.NotSentCount(), 1); // refused while the other program writes
    EXPECT_NE(Value("sleep_light"), "30");

    ASSERT_EQ(Other().Execute("COMMIT"), kSqliteOk);
    connection.ForgetReadModels();
    connection.RefreshAndReadConfiguration(true);
    EXPECT_EQ(Value("sleep_light"), "30");
}

TEST_F(StoredValuesTest, TheFactoryResetChangesEveryProfileOrNone) {
    Connect(sim::Connection::Wired);
    for (int p = 1; p <= 4; ++p)
        Set("sleep_light", 180, p);
    ASSERT_EQ(Other().Execute("CREATE TRIGGER refuse BEFORE UPDATE ON t_configdata WHEN NEW.profile = 3 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              kSqliteOk);
    connection.FactoryReset();
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(Value("sleep_light", p), "180") << p;
    EXPECT_EQ(connection.NotSentCount(), 1);

    ASSERT_EQ(Other().Execute("DROP TRIGGER refuse"), kSqliteOk);
    connection.FactoryReset();
    for (int p = 1; p <= 4; ++p)
        EXPECT_EQ(Value("sleep_light", p), "6") << p; // the description's default
}

} // namespace
} // namespace korvanel
