// Recording keys into a macro in virtual time: the rows of each delay mode,
// the delay cap, the event limit, and the items the rows are saved as.
#include <gtest/gtest.h>

#include "tests/profiles/MacroRowsTest.h"

#include "profiles/MacroRecorder.h"

namespace korvanel {
namespace {

// Builds a keyboard event whose second field is 1 for a release and 0 for a press.
RawKeyEvent Key(int vk, bool up, std::string name) {
    return RawKeyEvent{kRawKeyboard, up ? 1 : 0, vk, std::move(name)};
}

using test::TypesAndValues;

// The recorder reads time only from the manual clock, so each test sets the delays it sees by
// advancing that clock.
class MacroRecorderTest : public ::testing::Test {
protected:
    ManualClock clock;
    MacroRecorder recorder{clock};
};

TEST_F(MacroRecorderTest, MeasuredDelaysGoBetweenEventsAndAfterTheLast) {
    // The clock is moved off zero so that the timestamp checks show rows are numbered from the
    // start time, not from zero.
    clock.Advance(5000);
    const int started = static_cast<int>(clock.TickCount());
    // In measured mode each event is followed by the time until the next one, and Stop adds the
    // time since the last event: 100 and then 1000 here.
    recorder.Start({}, DelayMode::Measured, 0);
    EXPECT_EQ(recorder.Record(Key('A', false, "A")), MacroRecorder::Outcome::Recorded);
    clock.Advance(100);
    recorder.Record(Key('A', true, "A"));
    clock.Advance(1000);
    // Stop returns the rows and ends the recording.
    const auto& rows = recorder.Stop();
    EXPECT_EQ(TypesAndValues(rows),
              (std::vector<std::pair<int, int>>{{2, 65}, {1, 100}, {3, 65}, {1, 1000}}));
    EXPECT_EQ(rows[0].text, "↓  A");
    EXPECT_EQ(rows[1].text, "100 ms");
    EXPECT_EQ(rows[2].text, "↑  A");
    // Timestamps count on from the clock at the start, one per row.
    EXPECT_EQ(rows[0].timestamp, started + 1);
    EXPECT_EQ(rows[3].timestamp, started + 4);
    EXPECT_FALSE(recorder.Recording());
}

TEST_F(MacroRecorderTest, NoDelaysAndFixedDelays) {
    // With no delays only the key rows are kept, so the 300 ms gap leaves no trace.
    recorder.Start({}, DelayMode::None, 0);
    recorder.Record(Key('B', false, "B"));
    clock.Advance(300);
    recorder.Record(Key('B', true, "B"));
    EXPECT_EQ(TypesAndValues(recorder.Stop()), (std::vector<std::pair<int, int>>{{2, 66}, {3, 66}}));

    // Fixed mode puts the given 50 ms after every event, the last one included, whatever the clock
    // says.
    recorder.Start({}, DelayMode::Fixed, 50);
    recorder.Record(Key('C', false, "C"));
    recorder.Record(Key('C', true, "C"));
    EXPECT_EQ(TypesAndValues(recorder.Stop()),
              (std::vector<std::pair<int, int>>{{2, 67}, {1, 50}, {3, 67}, {1, 50}}));
}

TEST_F(MacroRecorderTest, ALongPauseIsCappedAndAWrappingTickCountStillMeasures) {
    clock.Advance(0xFFFFFFFFu - 20); // the tick count wraps during the pause
    recorder.Start({}, DelayMode::Measured, 0);
    recorder.Record(Key('A', false, "A"));
    // Across the wrap the elapsed time must still come out as 40000 so that it exceeds the cap and
    // is stored as kMaxMeasuredDelay.
    clock.Advance(40000);
    recorder.Record(Key('A', true, "A"));
    EXPECT_EQ(recorder.Rows()[1].value, kMaxMeasuredDelay);
}

TEST_F(MacroRecorderTest, TheEventLimitStopsTheRecording) {
    std::vector<MacroRow> existing;
    // 28 events alternate press and release of X with no delay rows between them.
    for (int i = 0; i < 28; ++i)
        existing.push_back({KeyRowText(i % 2, "X"), i % 2 ? 3 : 2, 'X', i});
    recorder.Start(existing, DelayMode::Measured, 0);
    // The 29th event fits. The 30th reaches the limit of 30, is still recorded, and ends the
    // recording, which then ignores further events.
    EXPECT_EQ(recorder.Record(Key('A', false, "A")), MacroRecorder::Outcome::Recorded);
    clock.Advance(10);
    EXPECT_EQ(recorder.Record(Key('A', true, "A")), MacroRecorder::Outcome::LimitReached);
    EXPECT_FALSE(recorder.Recording());
    EXPECT_EQ(CountEvents(recorder.Rows()), 30);
    EXPECT_EQ(recorder.Record(Key('B', false, "B")), MacroRecorder::Outcome::Ignored);

    // Already full, with fixed delays: the delay fills the place and the key is dropped.
    existing.resize(30, MacroRow{"↓  X", 2, 'X', 0});
    recorder.Start(existing, DelayMode::Fixed, 20);
    EXPECT_EQ(recorder.Record(Key('C', false, "C")), MacroRecorder::Outcome::LimitReached);
    EXPECT_EQ(recorder.Rows().back().type, 1);
    EXPECT_EQ(CountEvents(recorder.Rows()), 30);
}

TEST_F(MacroRecorderTest, NothingButKeysIsRecorded) {
    recorder.Start({}, DelayMode::None, 0);
    EXPECT_EQ(recorder.Record(RawKeyEvent{}), MacroRecorder::Outcome::Ignored); // a mouse click gives no key
    // A key event with an empty name is ignored as well.
    EXPECT_EQ(recorder.Record(Key('A', false, "")), MacroRecorder::Outcome::Ignored);
    EXPECT_TRUE(recorder.Stop().empty());
}

TEST(MacroRows, SavedAsItemsAndBack) {
    const std::vector<MacroRow> rows = {{"↓  LB", 4, 1, 77}, {"10 ms", 1, 10, 78}, {"↑  LB", 5, 1, 77}};
    // Each item gets the macro id, its row index as record_index and the row timestamp as
    // delay_time; RowsFromItems builds the same rows back.
    const auto items = ItemsFromRows(9, rows);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].record_index, 2);
    EXPECT_EQ(items[2].delay_time, 77);
    EXPECT_EQ(items[0].macro_id, 9);
    EXPECT_EQ(RowsFromItems(items), rows);
    // The text comes from the bit and the direction: 16 gives Forward and 8 gives Backward.
    EXPECT_EQ(ButtonRowText(false, 16), "↓  Forward");
    EXPECT_EQ(ButtonRowText(true, 8), "↑  Backward");
}

} // namespace
} // namespace korvanel
