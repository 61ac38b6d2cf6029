// What the checks decide from the server's answer, and the addresses they use.
#include <gtest/gtest.h>

#include "update/HttpClient.h"
#include "update/UpdateCheck.h"

namespace korvanel {
namespace {

// Each case sets a transfer result and a served answer against the installed "1.0.10". Versions
// compare part by part as numbers, so "1.0.2" is older though it sorts later as text, "1.0" is not
// newer and "2" is. Answers with letters, path parts, control bytes or nothing, the 11-character
// answer, and every fetch other than kTransferDone end as Unreachable.
TEST(UpdateCheck, ApplicationAnswers) {
    struct Case {
        int fetch;
        const char* answer;
        UpdateState state;
    };
    const Case cases[] = {
        {kTransferDone, "1.0.2", UpdateState::UpToDate}, // against 1.0.10
        {kTransferDone, "1.0.11", UpdateState::Offered},
        {kTransferDone, "1.0", UpdateState::UpToDate}, // before: offered, for its other number of parts
        {kTransferDone, "2", UpdateState::Offered},
        {kTransferDone, "1.0.11\n", UpdateState::Offered},
        {kTransferDone, "abc", UpdateState::Unreachable}, // before: offered
        {kTransferDone, "../../x", UpdateState::Unreachable},
        {kTransferDone, "\x1b]0;x\x07", UpdateState::Unreachable},
        {kTransferDone, "1.0.10", UpdateState::UpToDate},
        {kTransferDone, "12345678901", UpdateState::Unreachable}, // 11 characters: an error page
        {kTransferDone, "", UpdateState::Unreachable},
        {kTransferFailed, "", UpdateState::Unreachable},
        {kTransferNoSession, "", UpdateState::Unreachable},
    };
    for (const auto& c : cases) {
        const UpdateDecision d = DecideApplicationUpdate(c.fetch, c.answer, "1.0.10");
        EXPECT_EQ(d.state, c.state) << c.answer;
        // For a decided state, offered must equal the answer with only its trailing newline
        // trimmed; the "1.0.11\n" case shows the trim.
        if (c.state == UpdateState::Offered || c.state == UpdateState::UpToDate)
            EXPECT_EQ(d.offered + (std::string(c.answer).ends_with('\n') ? "\n" : ""), c.answer);
        else
            EXPECT_EQ(d.offered, "") << c.answer; // never shown or used in a name
    }
}

// Unlike application answers, firmware versions may hold letters: "12B" against "12A" is offered,
// while the ten-character answer and a path part are rejected.
TEST(UpdateCheck, FirmwareAnswers) {
    EXPECT_EQ(DecideFirmwareUpdate(kTransferDone, "124", "123").state, UpdateState::Offered);
    EXPECT_EQ(DecideFirmwareUpdate(kTransferDone, "123", "123").state, UpdateState::UpToDate);
    EXPECT_EQ(DecideFirmwareUpdate(kTransferDone, "1234567890", "123").state, UpdateState::Unreachable);
    EXPECT_EQ(DecideFirmwareUpdate(kTransferDone, "12B", "12A").state, UpdateState::Offered);
    EXPECT_EQ(DecideFirmwareUpdate(kTransferDone, "../x", "123").state, UpdateState::Unreachable);
    // A mouse whose version was not read: nothing to compare with.
    const UpdateDecision unread = DecideFirmwareUpdate(kTransferDone, "124", "");
    EXPECT_EQ(unread.state, UpdateState::Unchecked);
    EXPECT_EQ(unread.offered, "124");
}

// "123" gives its first character "1" and last two "23"; "1A05" drops the middle "A0". "12" yields
// "V1.12" because its last two are the whole string, and input shorter than two characters gives
// "V0.0".
TEST(UpdateCheck, ShortVersionsTakeTheFirstAndLastTwoCharacters) {
    EXPECT_EQ(ShortFirmwareVersion("123"), "V1.23");
    EXPECT_EQ(ShortFirmwareVersion("1A05"), "V1.05");
    EXPECT_EQ(ShortFirmwareVersion("12"), "V1.12");
    EXPECT_EQ(ShortFirmwareVersion("0"), "V0.0");
    EXPECT_EQ(ShortFirmwareVersion(""), "V0.0");
}

// Parts are joined with plain slashes, so a base's trailing slash plus the separators yields "///"
// for the application archive and "//" around "mouse" for firmware. WithServerOverride takes
// scheme, host and port from the override and keeps the base's path; an empty override returns the
// base as is.
TEST(UpdateCheck, AddressesAndNames) {
    EXPECT_EQ(AppVersionAddress("https://u.example/update/"), "https://u.example/update/version");
    EXPECT_EQ(AppArchiveAddress("https://u.example/update/", AppArchiveName("1.0.3")),
              "https://u.example/update///Mouse-Setup-1.0.3.zip");
    EXPECT_EQ(AppSetupName("1.0.3"), "Mouse-Setup-1.0.3.deb");
    EXPECT_EQ(FirmwareVersionAddress("https://u.example/fw/k7w"), "https://u.example/fw/k7w/mouse/version");
    EXPECT_EQ(FirmwareArchiveAddress("https://u.example/fw/k7w", FirmwareArchiveName("124")),
              "https://u.example/fw/k7w//mouse//firmware-124.zip");
    EXPECT_EQ(FirmwareImageName("124"), "firmware-124.bin");
    EXPECT_EQ(WithServerOverride("https://u.example/fw/k7w", "http://127.0.0.1:8123/"),
              "http://127.0.0.1:8123/fw/k7w");
    EXPECT_EQ(WithServerOverride("https://u.example/update/", ""), "https://u.example/update/");
    EXPECT_EQ(WithServerOverride("https://u.example", "http://127.0.0.1:1"), "http://127.0.0.1:1");
}

} // namespace
} // namespace korvanel
