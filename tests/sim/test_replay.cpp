// A recorded session served again: what counts as the same session.

#include <gtest/gtest.h>

#include "sim/Replay.h"

namespace korvanel::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// The '#' line and the unmarked text line are not frames, which leaves six reports. Each '>' or
// '<' line carries an interface index and then hex bytes.
constexpr const char* kTrace = "# run 0 read\n"
                               "text line of the link\n"
                               "> 0 00 10 00\n"
                               "< 0 10 00 01\n"
                               "< 0 c2 21\n"
                               "> -1 05 02\n"
                               "> 0 00 20 00\n"
                               "< 0 20 00 01 25\n";

TEST(Replay, AnswersEachFrameWithWhatWasRecordedAfterIt) {
    std::string error;
    auto reports = ParseTrace(kTrace, error);
    ASSERT_TRUE(reports) << error;
    ASSERT_EQ(reports->size(), 6u);
    EXPECT_EQ((*reports)[3].interfaceIndex, -1);

    Replay replay(*reports);
    // Answer returns every '<' report recorded after the matching '>' frame, up to the next '>'.
    // Passing true matches the frame recorded with index -1, as the wrong-interface check below
    // shows.
    EXPECT_EQ(replay.Answer(Bytes{0x00, 0x10, 0x00}, false),
              (std::vector<Report>{{0x10, 0x00, 0x01}, {0xC2, 0x21}}));
    EXPECT_TRUE(replay.Answer(Bytes{0x05, 0x02}, true).empty());
    EXPECT_FALSE(replay.Passed()) << "a recorded frame is still to come";
    EXPECT_EQ(replay.Answer(Bytes{0x00, 0x20, 0x00}, false), (std::vector<Report>{{0x20, 0x00, 0x01, 0x25}}));
    EXPECT_TRUE(replay.Passed()) << replay.Summary();
}

TEST(Replay, ReportsTheFirstDifferenceAndFramesLeftOrExtra) {
    std::string error;
    const auto reports = *ParseTrace(kTrace, error);
    {
        Replay replay(reports);
        // Answered as recorded even though it differs, so the session goes on.
        EXPECT_EQ(replay.Answer(Bytes{0x00, 0x11, 0x00}, false).size(), 2u);
        EXPECT_EQ(replay.Answer(Bytes{0x05, 0x02}, false).size(), 0u) << "right bytes, wrong interface";
        EXPECT_FALSE(replay.Passed());
        const std::string s = replay.Summary();
        EXPECT_NE(s.find("frame 1 (trace line 3) differs at byte 1: expected 00 10 00, got 00 11 00"),
                  std::string::npos)
            << s;
        EXPECT_NE(s.find("2 of 2 frames differed"), std::string::npos) << s;
        EXPECT_NE(s.find("1 of 3 recorded frames were left unused"), std::string::npos) << s;
    }
    {
        Replay replay(reports);
        replay.Answer(Bytes{0x00, 0x10, 0x00}, false);
        replay.Answer(Bytes{0x05, 0x02}, true);
        replay.Answer(Bytes{0x00, 0x20, 0x00}, false);
        // Once all three recorded frames are used, a further write gets no reports and is counted
        // as extra.
        EXPECT_TRUE(replay.Answer(Bytes{0x00, 0x30}, false).empty());
        EXPECT_FALSE(replay.Passed());
        EXPECT_NE(replay.Summary().find("1 frames were written after the recording ended"),
                  std::string::npos);
    }
    // Rejected in turn are a non-hex digit, a non-numeric interface, an answer with no bytes and
    // an odd number of hex digits.
    for (const char* bad : {"> 0 0g\n", "> x 00\n", "< 0\n", "> 0 001\n"}) {
        EXPECT_FALSE(ParseTrace(bad, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
}

} // namespace
} // namespace korvanel::sim
