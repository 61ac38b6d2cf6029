// korvanelctl profile: listing, switching (the mouse follows), renaming, and
// a profile file exported and imported again, with the exit status and the
// one-line reason of every refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "store/DeviceDatabase.h"
#include "tests/cli/DeviceCommandsFixture.h"

namespace korvanel {
namespace {

// The list prints one line per profile: the id, 1 for the current profile or 0 otherwise, and the
// name. "profiles" must print exactly the same text as "profile list".
TEST_F(DeviceCommands, ProfileSwitchRewritesTheMouseAndIsKept) {
    Start("wired:1");
    Result r = Ctl("profile list");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1 1 Profile 1\n2 0 Profile 2\n3 0 Profile 3\n4 0 Profile 4\n");
    EXPECT_EQ(Ctl("profiles").out, r.out);

    // Profile 1 is changed before the switch, so that switching back later can show its stored
    // values being written again.
    ASSERT_EQ(Ctl("set report_rate 8 dpi_index 1").status, 0);
    r = Ctl("profile switch 2");
    ASSERT_EQ(r.status, 0) << r.err;
    // State() gives the values the mouse itself holds, keyed by setting name.
    EXPECT_EQ(State().at("report_rate"), "1") << "profile 2 keeps its defaults";
    ASSERT_EQ(Ctl("set report_rate 2").status, 0);
    // Each line such as "1 0 Profile 1\n" is 14 characters, so the first 28 characters cover
    // profiles 1 and 2 only.
    EXPECT_EQ(Ctl("profile list").out.substr(0, 28), "1 0 Profile 1\n2 1 Profile 2\n");

    // Switching back writes profile 1 whole, also onto a mouse that changed.
    r = Ctl("profile switch 1");
    ASSERT_EQ(r.status, 0) << r.err;
    auto fw = State();
    // The mouse was last given report_rate 2 while profile 2 was current. Reading 8 here shows the
    // switch wrote profile 1's stored values, not what the mouse had.
    EXPECT_EQ(fw.at("report_rate"), "8");
    EXPECT_EQ(fw.at("dpi_index"), "1");
    EXPECT_EQ(Ctl("get report_rate").out, "8\n");
}

// Connects over the receiver and then turns its link off, so the mouse gets no frame while the
// profile choice itself can still be stored.
TEST_F(DeviceCommands, ProfileSwitchToAMouseThatDoesNotAnswer) {
    Start("receiver:1");
    ASSERT_TRUE(Server({"link", "off", "1"}));
    const Result r = Ctl("profile switch 2");
    EXPECT_EQ(r.status, 1);
    // Exactly one newline in the error text means the reason is a single line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // The choice is kept all the same, as the window keeps it.
    EXPECT_NE(Ctl("profile list").out.find("2 1 Profile 2\n"), std::string::npos);
}

TEST_F(DeviceCommands, ProfileRenameExportAndImport) {
    Start("wired:1");
    // These two values mark profile 1. After the import into profile 3 they show the file's
    // settings arrived.
    ASSERT_EQ(Ctl("set report_rate 4 dpi_group2_value 2400").status, 0);
    ASSERT_EQ(Ctl("profile rename 4 Sniper").status, 0);
    EXPECT_NE(Ctl("profile list").out.find("4 0 Sniper\n"), std::string::npos);

    const std::string file = home + "/Shooter.xml";
    Result r = Ctl("profile export 1 " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(file, std::ios::binary);
    // Read in binary mode so the CRLF line ends survive for the comparison.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // rfind with start 0 returns 0 only when the text begins with the prefix. The header uses CRLF
    // line ends and the exported profile's name.
    EXPECT_EQ(
        text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n<profileinfo name=\"Profile "
                   "1\">",
                   0),
        0u)
        << text;

    // Into profile 3: its settings, the mouse and its name follow the file.
    ASSERT_EQ(Ctl("profile switch 3").status, 0);
    // Profile 3 still holds its default rate of 1 before the import.
    EXPECT_EQ(State().at("report_rate"), "1");
    r = Ctl("profile import " + file);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(State().at("report_rate"), "4");
    EXPECT_EQ(Ctl("get dpi_group2_value").out, "2400\n");
    EXPECT_NE(Ctl("profile list").out.find("3 1 Shooter\n"), std::string::npos);
}

// Each row gives the arguments, the exit status and a text the error must contain. Usage errors
// exit 2, and failed file work exits 1.
TEST_F(DeviceCommands, ProfileRefusalsSayWhy) {
    Start("wired:1");
    // A well-formed XML file whose root is not a profile, for the "not a profile file" row.
    std::ofstream(home + "/other.xml") << "<macro/>";
    struct Case {
        std::string args;
        int status;
        const char* reason;
    } cases[] = {
        {"profile", 2, "list, switch"},
        {"profile shuffle", 2, "not one of"},
        {"profile list 2", 2, "no arguments"},
        {"profile switch", 2, "one argument"},
        {"profile switch nine", 2, "not a profile id"},
        {"profile switch 9", 2, "not a profile id"},
        {"profile rename 2", 2, "non-empty name"},
        {"profile rename 2 ''", 2, "non-empty name"},
        {"profile rename 7 Name", 2, "not a profile id"},
        {"profile export 1", 2, "file name"},
        {"profile export 1 /no/such/folder/p.xml", 1, "could not be written"},
        {"profile import", 2, "profile file"},
        {"profile import " + home + "/missing.xml", 1, "missing.xml"},
        {"profile import " + home + "/other.xml", 1, "not a profile file"},
    };
    for (const Case& c : cases) {
        const Result r = Ctl(c.args);
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.args << ": " << r.err;
        // The first newline must be the last character, so the reason is one line ending in a
        // newline.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.args << ": one line\n" << r.err;
    }
    // A refused import leaves the current profile as it was.
    EXPECT_NE(Ctl("profile list").out.find("1 1 Profile 1\n"), std::string::npos);

    // With no mouse connected, commands that need it exit with status 3.
    ASSERT_TRUE(Server({"unplug", "wired"}));
    for (const char* command : {"profile switch 1", "profile import /tmp/x.xml"}) {
        const Result r = Ctl(command);
        EXPECT_EQ(r.status, 3) << command;
        EXPECT_NE(r.err.find("no supported device"), std::string::npos) << command;
    }
    // Renaming and exporting need no mouse.
    EXPECT_EQ(Ctl("profile rename 2 Offline").status, 0);
    EXPECT_EQ(Ctl("profile export 2 " + home + "/offline.xml").status, 0);
}

} // namespace
} // namespace korvanel
