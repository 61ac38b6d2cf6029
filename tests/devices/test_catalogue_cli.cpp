// `korvanelctl models` run as a user would, on the shipped catalogue and on
// broken ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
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
    // Each run gets its own scratch folder, used only to hold the file RunCommand captures
    // standard error into, so runs never share an error file.
    TempFolder tmp;
    const std::string exe = std::string(KORVANEL_BIN_DIR) + "/korvanelctl";
    // With an empty path, env -u removes the variable rather than setting it empty; otherwise the
    // single quotes keep a folder path with spaces as one shell word.
    std::string command = programDir.empty() ? "env -u KORVANEL_PROGRAM_DIR "
                                             : "env KORVANEL_PROGRAM_DIR='" + programDir + "' ";
    command += "'" + exe + "' models";
    return RunCommand(command, tmp.Path() + "err");
}

class ModelsCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping instead of failing lets builds without the command-line tool still pass, and
        // every test here goes through this check first.
        if (!korvanel::IsRegularFile(std::string(KORVANEL_BIN_DIR) + "/korvanelctl"))
            GTEST_SKIP() << "korvanelctl is not built";
    }
};

} // namespace

TEST_F(ModelsCommand, PrintsTheShippedCatalogueInFileOrder) {
    CommandRun run = Models("");
    EXPECT_EQ(run.status, 0) << run.err;
    // Each model prints as number, attr and name, then one indented line per identity as
    // connection, vid:pid and a string; model 1 lists usb before 2.4g and model 2 the reverse, so
    // neither models nor identities are sorted.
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
    // A fresh program folder per case means the missing case really has no config.xml left over
    // from another case.
    for (const auto& c : cases) {
        TempFolder program;
        if (c.xml)
            program.Write("config.xml", c.xml);
        CommandRun run = Models(program.Path());
        // All three failures look alike: exit code 1, nothing on standard output, and an error
        // that names config.xml.
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_NE(run.err.find("config.xml"), std::string::npos) << c.what << ": " << run.err;
    }
}

TEST_F(ModelsCommand, ACatalogueOverTheSizeLimitIsCalledTooLarge) {
    TempFolder program;
    std::string huge = "<config/>";
    // The file opens with a well-formed document and is only padded with spaces to 33 MiB, so size
    // is the one thing wrong and no well-formedness complaint may appear.
    huge.resize(33u * 1024 * 1024, ' '); // past the 32 MB every XML file may have
    program.Write("config.xml", huge);
    CommandRun run = Models(program.Path());
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("is too large"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("well-formed"), std::string::npos) << run.err;
}

TEST_F(ModelsCommand, ModelWithoutIdentitiesIsStillListed) {
    TempFolder program;
    // Bare has no mode children; One's vid abcd and pid 0x12 print as abcd:0012, and mode 2 prints
    // as 2.4g.
    program.Write("config.xml", R"(<config><device><mouse name="Bare" device_type="7" device_attr="bare"/>
<mouse name="One" device_type="8" device_attr="one"><mode value="2" vid="abcd" pid="0x12"/></mouse></device></config>)");
    CommandRun run = Models(program.Path());
    EXPECT_EQ(run.status, 0) << run.err;
    // The identity line ends in a space where One's mode, lacking that attribute, gives an empty
    // string, and Bare still gets its model line with nothing under it.
    EXPECT_EQ(run.out, "7 bare Bare\n8 one One\n    2.4g abcd:0012 \n");
}

TEST_F(ModelsCommand, AFileKeyReachingOutsideTheDataFolderIsRefused) {
    TempFolder program, home;
    // Both the model's attr and the software caption try to climb out of their folders with ../..
    program.Write("config.xml", R"(<config><device><mouse name="Evil" device_type="1" device_attr="../../x">
<mode value="0" vid="1209" pid="0001"/></mouse></device><software caption="../../y"/></config>)");
    // The file the attr would reach does exist, so a refusal cannot come from a missing file.
    program.Write("device/x.xml", "<mouse><mouse_info/></mouse>");
    const std::string exe = std::string(KORVANEL_BIN_DIR) + "/korvanelctl";
    // Pointing both XDG folders into the scratch home confines anything the program writes to that
    // folder.
    const std::string env = "env KORVANEL_PROGRAM_DIR='" + program.Path() + "' XDG_DATA_HOME='" +
                            home.Path() + "data' XDG_CONFIG_HOME='" + home.Path() + "config' ";
    // Each of these commands turns the attr into a file name, and each must stop with exit code 1
    // and the refusal.
    for (const char* command : {"profiles", "profiles 1", "db-path"}) {
        CommandRun run = RunCommand(env + "'" + exe + "' " + command, home.Path() + "err");
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_NE(run.err.find("not a plain file name"), std::string::npos) << command << ": " << run.err;
    }
    CommandRun models = RunCommand(env + "'" + exe + "' models", home.Path() + "err");
    // Listing models still succeeds and only warns about the bad attr.
    EXPECT_EQ(models.status, 0);
    EXPECT_NE(models.err.find("'../../x' is not a plain file name"), std::string::npos) << models.err;
    // Nothing was written anywhere but below the scratch home, and the
    // caption fell back to the program's own name.
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "x_data1.db"));
    // This path is one level above the scratch home, where a ../ in the attr would land.
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "../x_data1.db"));
    EXPECT_FALSE(std::filesystem::exists(home.Path() + "y"));
    // Walking the whole scratch home catches a stray database in any subfolder.
    for (const auto& e : std::filesystem::recursive_directory_iterator(home.Path()))
        EXPECT_EQ(e.path().string().find("x_data1"), std::string::npos) << e.path();
}
