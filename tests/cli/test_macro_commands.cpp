// korvanelctl macro on a store of its own: making, showing, deleting,
// exporting and importing macros, and the exit statuses of the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/platform/RunCommand.h"
#include "tests/store/StoreTestSupport.h"

namespace korvanel {
namespace {

// Each test gets its own temporary data home, so macro ids start fresh; the test is skipped when
// the command-line tool is not available.
class MacroCommands : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::PrepareCommandLine(home))
            GTEST_SKIP() << "korvanelctl is not built";
    }
    // Arguments follow "macro", so `args` is the subcommand, and stderr is captured through a file
    // inside the temporary home.
    testing::CommandRun Ctl(const std::string& args) {
        return testing::RunCommand(std::string(KORVANEL_BIN_DIR) + "/korvanelctl macro " + args,
                                   home.Root() + "/err.txt");
    }
    std::string File(const std::string& name) const { return home.Root() + "/" + name; }
    test::TempDataHome home;
};

TEST_F(MacroCommands, MacrosAreMadeShownExportedAndImported) {
    // The sample uses CRLF line endings and non-ASCII item descriptions so that the byte-for-byte
    // export check also covers line endings and UTF-8.
    const std::string example =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n"
        "<macroinfo macro_name=\"Custom\" macro_type=\"0\" play_times=\"1\" "
        "delay_type=\"1\" delay_time=\"0\"/>\r\n<macroitems>\r\n"
        "<item desc=\"↓  LB\" index=\"0\" type=\"4\" value=\"1\" timestamp=\"1000\"/>\r\n"
        "<item desc=\"↑  LB\" index=\"1\" type=\"5\" value=\"1\" timestamp=\"1000\"/>\r\n"
        "</macroitems>\r\n</macro>\r\n";
    // Binary mode keeps the CRLF pairs exactly as written.
    std::ofstream(File("example.xml"), std::ios::binary) << example;
    EXPECT_EQ(Ctl("list").out, "");
    // A fresh store hands out ids in order from 1; import prints the new id followed by the name
    // taken from the macroinfo element.
    EXPECT_EQ(Ctl("new 'Custom 1'").out, "1\n");
    EXPECT_EQ(Ctl("new Burst").out, "2\n");
    EXPECT_EQ(Ctl("import '" + File("example.xml") + "'").out, "3 Custom\n");
    EXPECT_EQ(Ctl("list").out, "1 Custom 1\n2 Burst\n3 Custom\n");
    // Each item is shown as its index, type, value and description, in item order.
    EXPECT_EQ(Ctl("show 3").out, "0 4 1 ↓  LB\n1 5 1 ↑  LB\n");

    // Written back byte for byte.
    ASSERT_EQ(Ctl("export 3 '" + File("one.xml") + "'").status, 0);
    std::ifstream in(File("one.xml"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), example);

    ASSERT_EQ(Ctl("export-all '" + File("all.xml") + "'").status, 0);
    // Importing the full export adds copies under ids 4 to 6 in export order; macro 5 is empty
    // because "Burst" was created without items.
    EXPECT_EQ(Ctl("import-all '" + File("all.xml") + "'").out, "4 Custom 1\n5 Burst\n6 Custom\n");
    EXPECT_EQ(Ctl("show 5").out, "");
    EXPECT_EQ(Ctl("show 6").out, Ctl("show 3").out);
    // Deleting 1 leaves the other ids unchanged: nothing is renumbered, so the list starts at 2.
    EXPECT_EQ(Ctl("delete 1").status, 0);
    EXPECT_EQ(Ctl("list").out, "2 Burst\n3 Custom\n4 Custom 1\n5 Burst\n6 Custom\n");
}

// Usage mistakes exit 2 and failures on valid requests exit 1, and every failure writes exactly
// one line to stderr containing the given phrase.
TEST_F(MacroCommands, FailuresExitWithAReason) {
    // A well-formed XML file whose root is not a macro, for the import-all rejection case.
    std::ofstream(File("other.xml")) << "<profile/>\n";
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {"", 2, "use list"},
        {"frobnicate", 2, "use list"},
        {"show", 2, "argument"},
        {"show x", 2, "no macro id"},
        {"show 9", 1, "no macro 9"},
        {"delete 9", 1, "no macro 9"},
        {"export 9 '" + File("x.xml") + "'", 1, "no macro 9"},
        {"import '" + File("missing.xml") + "'", 1, "cannot read"},
        {"import-all '" + File("other.xml") + "'", 1, "not a macro file"},
        {"export-all '" + File("no/such/folder/x.xml") + "'", 1, "cannot write"},
        {"new ''", 2, "empty"},
    };
    for (const Case& c : cases) {
        const testing::CommandRun run = Ctl(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << c.args << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << ": " << run.err;
    }
}

} // namespace
} // namespace korvanel
