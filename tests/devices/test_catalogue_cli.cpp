// `korvanelctl models` run as a user would, on the shipped catalogue and on
// broken ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/Files.h"
#include "tests/platform/RunCommand.h"
#include "tests/platform/TestFolders.h"

using korvanel::testing::CommandRun;
using korvanel::testing::RunCommand;
using korvanel::testing::TempFolder;

namespace {

// Runs "korvanelctl models" with KORVANEL_PROGRAM_DIR set to `programDir`
// (unset when empty).
CommandRun Models(const std::string& programDir) {
    TempFolder tmp;
    const std::string exe = std::string(KORVANEL_BIN_DIR) + "/korvanelctl";
    std::string command = programDir.empty() ? "env -u KORVANEL_PROGRAM_DIR "
                                             : "env KORVANEL_PROGRAM_DIR='" + programDir + "' ";
    command += "'" + exe + "' models";
    return RunCommand(command, tmp.Path() + "err");
}

class ModelsCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (!korvanel::IsRegularFile(std::string(KORVANEL_BIN_DIR) + "/korvanelctl"))
            GTEST_SKIP() << "korvanelctl is not built";
    }
};

} // namespace

TEST_F(ModelsCommand, PrintsTheShippedCatalogueInFileOrder) {
    CommandRun run = Models("");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "1 k7w Korvanel K7 Wireless\n"
                       "    usb 1209:0001 K7W1\n"
                       "    2.4g 1209:0002 K7W1\n"
                       "2 k5w Korvanel K5 Wireless\n"
                       "    2.4g 1209:0002 K5W1\n"
                       "    usb 1209:0003 K5W1\n"
                       "3 k3 Korvanel K3 Cable\n"
                       "    usb 1209:0004 K3C1\n");
    EXPECT_EQ(run.err, "");
}

TEST_F(ModelsCommand, MissingOrBrokenCatalogueFailsWithAMessage) {
    struct Case {
        const char* what;
        const char* xml; // null: no config.xml at all
    } cases[] = {
        {"missing", nullptr},
        {"ill-formed", "<config><device><mouse name=\"K7\" device_type=\"1\"></device>"},
        {"not XML", "\x01\x02 garbage"},
    };
    for (const auto& c : cases) {
        TempFolder program;
        if (c.xml)
            program.Write("config.xml", c.xml);
        CommandRun run = Models(program.Path());
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find("config.xml"), std::string::npos) << c.what << ": " << run.err;
    }
}

TEST_F(ModelsCommand, ModelWithoutIdentitiesIsStillListed) {
    TempFolder program;
    program.Write("config.xml", R"(<config><device><mouse name="Bare" device_type="7" device_attr="bare"/>
<mouse name="One" device_type="8" device_attr="one"><mode value="2" vid="abcd" pid="0x12"/></mouse></device></config>)");
    CommandRun run = Models(program.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "7 bare Bare\n8 one One\n    2.4g abcd:0012 \n");
}
