// korvanelctl keys and key against a virtual mouse: the rows listed, each
// kind of function assigned as the key page does, the left button's --yes,
// and the key table the mouse holds afterwards.
#include "DeviceCommandsFixture.h"

namespace korvanel {
namespace {

// Three bytes of slot `slot` of the mouse's key table, as hex text.
std::string Slot(const std::string& table, int slot) {
    return table.substr(static_cast<std::size_t>(slot) * 6, 6);
}

TEST_F(DeviceCommands, KeysListsAndKeyAssignsAsThePageDoes) {
    Start("wired:1");
    Result r = Ctl("keys");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("0\tLeft button\tLeft click\tdefault\n", 0), 0u) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 6);

    struct Case {
        const char* args;
        int slot;
        const char* entry;
        const char* row;
    };
    const Case cases[] = {
        {"2 mouse 3", 2, "100200", "2\tMiddle click\tRight click\ttype=1 value=3 value2=0\n"},
        {"4 keyboard ctrl+shift+a", 4, "700304", "4\tForward\tCtrl+Shift+A\ttype=2 value=4 value2=3\n"},
        {"1 keyboard WIN+d", 1, "700807", "1\tRight click\tWin+D\ttype=2 value=7 value2=8\n"},
        {"3 keyboard 30 4", 3, "70041e", "3\tBack\tAlt+1\ttype=2 value=30 value2=4\n"},
        {"3 repeat 50 3", 3, "303203", "3\tBack\tRepeat click\ttype=7 value=50 value2=3\n"},
        {"5 disabled", 5, "600000", "5\tDPI cycle\tDisable\ttype=9 value=1 value2=0\n"},
        {"5 media 6", 5, "80e900", "5\tDPI cycle\tVolume up\ttype=3 value=6 value2=0\n"},
        {"5 default", 5, "400100", "5\tDPI cycle\tDPI cycle\tdefault\n"},
    };
    for (const Case& c : cases) {
        r = Ctl(std::string("key ") + c.args);
        ASSERT_EQ(r.status, 0) << c.args << ": " << r.err;
        EXPECT_EQ(r.out, c.row) << c.args;
        EXPECT_EQ(Slot(State()["key_table"], c.slot), c.entry) << c.args;
    }

    // The left button changes only when the user says so.
    r = Ctl("key 0 mouse 3");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--yes"), std::string::npos) << r.err;
    EXPECT_EQ(Slot(State()["key_table"], 0), "100100");
    r = Ctl("key --yes 0 mouse 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Slot(State()["key_table"], 0), "100200");

    // Refused before anything is stored: values the page does not offer,
    // unknown buttons and functions, a combination that is no key.
    for (const char* bad : {"3 media 9", "3 mouse 8", "9 mouse 1", "3 blink 1", "3 keyboard ctrl+q+z",
                            "3 repeat 4 3", "3 macro 77", "3 disabled 1", "x mouse 1"}) {
        r = Ctl(std::string("key ") + bad);
        EXPECT_EQ(r.status, 2) << bad;
    }
    r = Ctl("keys");
    EXPECT_NE(r.out.find("3\tBack\tRepeat click\ttype=7 value=50 value2=3\n"), std::string::npos) << r.out;
}

} // namespace
} // namespace korvanel
