// Nodes this user cannot open, and `korvanelctl doctor` and `flash` run as a
// user runs them, against the faked kernel. CI runs as root, to whom every
// node opens: the closed-node cases run in a child dropped to `nobody`.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "devices/DevicePermission.h"
#include "link/DeviceManager.h"
#include "platform/HidApi.h"
#include "platform/HidrawAccess.h"
#include "tests/link/FakeHid.h"
#include "tests/platform/RunCommand.h"
#include "tests/platform/TestFolders.h"
#include "tests/platform/hidraw/HidrawFixture.h"

namespace korvanel {
namespace {

using sim::Connection;
using testing::HidrawFixture;

constexpr uid_t kNobody = 65534;
constexpr const char* kChildNode = "KORVANEL_HIDRAW_CLOSED_NODE";
constexpr const char* kChildCtl = "KORVANEL_HIDRAW_CTL";

std::string Ctl() {
    if (const char* ctl = std::getenv(kChildCtl))
        return ctl;
    return std::string(KORVANEL_BIN_DIR) + "/korvanelctl";
}

// Runs this test program again as `nobody`, with only the named test, and
// returns its exit status and output. The build tree may sit where nobody
// cannot reach it (a clone in /root): the child runs copies of the programs
// from a folder open to all.
testing::CommandRun RunAsNobody(const std::string& filter, const std::string& node) {
    namespace fs = std::filesystem;
    testing::CommandRun run;
    char pattern[] = "/tmp/korvanel-hidraw-XXXXXX";
    if (!::mkdtemp(pattern))
        return run;
    const std::string dir = pattern;
    struct Remover {
        std::string dir;
        ~Remover() {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } remover{dir};
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    fs::copy_file(fs::read_symlink("/proc/self/exe"), dir + "/test_hidraw");
    fs::copy_file(Ctl(), dir + "/korvanelctl");
    fs::copy_file(std::string(KORVANEL_BIN_DIR) + "/config.xml", dir + "/config.xml");
    const std::string program = dir + "/test_hidraw", ctl = dir + "/korvanelctl";
    int out[2];
    if (::pipe(out) != 0)
        return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], 1);
        ::dup2(out[1], 2);
        ::close(out[0]);
        ::setenv(kChildNode, node.c_str(), 1);
        ::setenv(kChildCtl, ctl.c_str(), 1);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(125);
        const std::string arg = "--gtest_filter=" + filter;
        ::execl(program.c_str(), "test_hidraw", arg.c_str(), static_cast<char*>(nullptr));
        ::_exit(126);
    }
    ::close(out[1]);
    char buf[4096];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        run.out.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class HidrawAccess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HidrawFixture::Available())
            GTEST_SKIP() << "not under umockdev's preload (run through ctest or umockdev-wrapper)";
        if (std::getenv(kChildNode))
            GTEST_SKIP() << "the child runs only its own case";
        fixture = std::make_unique<HidrawFixture>();
        rules = folder.Path() + "rules";
        std::filesystem::create_directories(rules);
        ::setenv("KORVANEL_UDEV_RULES_DIRS", rules.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("KORVANEL_UDEV_RULES_DIRS"); }

    testing::CommandRun Doctor() { return testing::RunCommand(Ctl() + " doctor", folder.Path() + "err"); }

    std::unique_ptr<HidrawFixture> fixture;
    testing::TempFolder folder;
    std::string rules;
};

// The view of a user to whom the command node is closed: what the window
// and the command line make of it. Runs in the child.
TEST(HidrawAsNobody, SeesTheClosedNodeNamed) {
    const char* node = std::getenv(kChildNode);
    if (!node)
        GTEST_SKIP() << "run by HidrawAccess as another user";
    HidApiBackend backend;
    // Enumeration reads sysfs only: the interface is listed...
    const auto interfaces = backend.Enumerate(0x1209, 0x0001);
    EXPECT_EQ(interfaces.size(), 3u);
    // ...and does not open.
    errno = 0;
    EXPECT_EQ(backend.Open(node), nullptr);
    EXPECT_EQ(errno, EACCES);

    DeviceManager devices(backend, SystemClock());
    test::RegisterCatalogue(devices);
    devices.EnumerateDevices();
    EXPECT_TRUE(devices.Records().empty());

    // The window's no-permission notice names exactly this node.
    const auto blocked = BlockedMouseNodes(
        ListHidrawNodes(), [&](uint16_t vid, uint16_t pid) { return devices.IsSupported(vid, pid); });
    EXPECT_EQ(blocked, std::vector<std::string>{node});

    const auto doctor = testing::RunCommand(Ctl() + " doctor");
    EXPECT_EQ(doctor.status, 1) << doctor.out;
    EXPECT_NE(doctor.out.find(std::string(node) +
                              " 1209:0001 Korvanel K7 Wireless (cable), interface 1, usage page "
                              "0xFF01 usage 0x0010 (settings)\n  cannot be opened: Permission "
                              "denied; mode 0000, owner root:root"),
              std::string::npos)
        << doctor.out;
    EXPECT_NE(doctor.out.find("udev did not tag it uaccess"), std::string::npos) << doctor.out;
    EXPECT_NE(doctor.out.find("result: no supported mouse can be used"), std::string::npos) << doctor.out;
}

TEST_F(HidrawAccess, AClosedNodeIsNamedInsteadOfNoMouse) {
    fixture->Plug(1, Connection::Wired);
    const std::string command = fixture->NodeOf(0x1209, 0x0001, 0xFF01);
    // Only the command node is closed; the others are open to all, so the
    // notice has exactly one node to name.
    for (uint16_t page : {0x0001, 0xFFEF})
        ASSERT_TRUE(fixture->SetNodeMode(fixture->NodeOf(0x1209, 0x0001, page), 0666));
    ASSERT_TRUE(fixture->SetNodeMode(command, 0000));
    if (::geteuid() != 0)
        GTEST_SKIP() << "dropping to nobody needs root (CI runs as root)";
    fixture->OpenToEveryone();
    const auto child = RunAsNobody("HidrawAsNobody.*", command);
    EXPECT_EQ(child.status, 0) << child.out;
    EXPECT_NE(child.out.find("[  PASSED  ] 1 test"), std::string::npos) << child.out;
}

TEST_F(HidrawAccess, DoctorWithAnOpenNode) {
    fixture->Plug(1, Connection::Receiver);
    const auto run = Doctor();
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const std::string command = fixture->NodeOf(0x1209, 0x0002, 0xFF01);
    EXPECT_NE(run.out.find(command +
                           " 1209:0002 Korvanel K7 Wireless (receiver), Korvanel K5 Wireless (receiver), "
                           "interface 1, usage page 0xFF01 usage 0x0010 (settings)\n  opens for reading "
                           "and writing"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("usage page 0xFFEF usage 0x0000 (firmware update)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("result: a supported mouse can be used"), std::string::npos) << run.out;
}

TEST_F(HidrawAccess, DoctorWithoutAnyNode) {
    const auto run = Doctor();
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_NE(run.out.find("hidraw nodes of supported mice: 0\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("result: no supported mouse can be used"), std::string::npos) << run.out;
}

TEST_F(HidrawAccess, DoctorComparesTheInstalledRulesWithTheCatalogue) {
    fixture->Plug(3, Connection::Wired);
    const std::string fix = "  fix: korvanelctl udev-rules | sudo tee /etc/udev/rules.d/70-korvanel.rules "
                            ">/dev/null && sudo udevadm control --reload && sudo udevadm trigger "
                            "--subsystem-match=hidraw\n";
    const std::string file = rules + "/70-korvanel.rules";

    auto run = Doctor();
    EXPECT_NE(run.out.find("udev rules: not installed\n  problem: no 70-korvanel.rules in " + rules),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find(fix), std::string::npos) << run.out;
    EXPECT_EQ(run.status, 0) << "the mouse opens all the same";

    // The shipped rules are what the build generates from the shipped catalogue.
    const auto generated = testing::RunCommand(Ctl() + " udev-rules");
    ASSERT_EQ(generated.status, 0);
    EXPECT_EQ(generated.out,
              testing::ReadWholeFile(std::string(KORVANEL_SOURCE_DIR) + "/data/linux/70-korvanel.rules"));
    std::ofstream(file) << generated.out;
    run = Doctor();
    EXPECT_NE(run.out.find("udev rules: " + file + "\n  current\n"), std::string::npos) << run.out;

    // Rules of an older catalogue, without the newest identity.
    std::ofstream(file) << generated.out.substr(0, generated.out.rfind("# Korvanel K3"));
    run = Doctor();
    EXPECT_NE(run.out.find("differs from the rules of this catalogue"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(fix), std::string::npos) << run.out;
}

// The rules the program compares with are the rules the build installs:
// the same text as make-udev-rules.py for a catalogue with shared, oddly
// written and broken identities. Needs no fixture.
TEST(UdevRules, AsTheBuildScriptWritesThem) {
    testing::TempFolder folder;
    const std::string dir = folder.Path();
    // The program reads config.xml beside itself: a second name of it in a
    // folder of our own (a copy where a link cannot be made).
    std::error_code ec;
    std::filesystem::create_hard_link(Ctl(), dir + "korvanelctl", ec);
    if (ec)
        std::filesystem::copy_file(Ctl(), dir + "korvanelctl");
    std::ofstream(dir + "config.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n<device>\n"
           "<mouse name=\"Alpha\" device_type=\"1\" device_attr=\"a\">\n"
           "  <mode value=\"0\" vid=\"0x1209\" pid=\"0x0001\"/>\n"
           "  <mode value=\"1\" vid=\" 1209 \" pid=\"0X00AB\"/>\n</mouse>\n"
           "<mouse name=\"Beta\" device_type=\"2\" device_attr=\"b\">\n"
           "  <mode value=\"1\" vid=\"1209\" pid=\"ab\"/>\n"        // shares Alpha's receiver
           "  <mode value=\"0\" vid=\"0x1209\" pid=\"0x10000\"/>\n" // out of range: skipped
           "  <mode value=\"0\" vid=\"zz\" pid=\"1\"/>\n"           // no number: skipped
           "  <mode value=\"0\" pid=\"2\"/>\n</mouse>\n"            // no vid: left out
           "<mouse device_type=\"3\" device_attr=\"c\">\n"          // no name
           "  <mode value=\"0\" vid=\"0x1209\" pid=\"0x0001\"/>\n"
           "  <mode value=\"0\" vid=\"0x04d9\" pid=\"0xFC55\"/>\n</mouse>\n"
           "<mouse name=\"Alpha\" device_type=\"4\" device_attr=\"d\">\n"
           "  <mode value=\"0\" vid=\"0x1209\" pid=\"0x0001\"/>\n</mouse>\n"
           "</device>\n</config>\n";
    const auto ours = testing::RunCommand("'" + dir + "korvanelctl' udev-rules");
    ASSERT_EQ(ours.status, 0);
    EXPECT_EQ(
        ours.out,
        "# Generated from config.xml by make-udev-rules.py; do not edit.\n"
        "# The logged-in user may open the mice's and receivers' HID interfaces.\n"
        "# Alpha, ?\n"
        "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"0001\", TAG+=\"uaccess\"\n"
        "# Alpha, Beta\n"
        "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"00ab\", TAG+=\"uaccess\"\n"
        "# ?\n"
        "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"04d9\", ATTRS{idProduct}==\"fc55\", TAG+=\"uaccess\"\n");
    if (testing::RunCommand("python3 -c pass").status != 0)
        GTEST_SKIP() << "no python3 to run make-udev-rules.py beside it";
    const auto script = testing::RunCommand("python3 '" + std::string(KORVANEL_SOURCE_DIR) +
                                            "/data/linux/make-udev-rules.py' '" + dir + "config.xml'");
    ASSERT_EQ(script.status, 0);
    EXPECT_EQ(ours.out, script.out);
}

TEST_F(HidrawAccess, FlashGoesThroughTheFirmwareNode) {
    fixture->Plug(3, Connection::Wired);
    // A test image the virtual mouse takes as version 1.07, 70 bytes long:
    // one full frame and a last one of two records.
    std::vector<uint8_t> image = {'K', 'V', 'F', 'W', 0x01, 0x07};
    for (int i = 0; image.size() < 70; ++i)
        image.push_back(static_cast<uint8_t>(i * 7));
    const std::string path = folder.Path() + "firmware-107.bin";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    const auto run = testing::RunCommand(Ctl() + " flash '" + path + "' --model 3", folder.Path() + "err");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto state = fixture->Bus().GetFirmwareState(3);
    ASSERT_TRUE(state);
    // The last record is filled up with 0xFF.
    ASSERT_EQ(state->firmwareImage.size(), 80u);
    EXPECT_TRUE(std::equal(image.begin(), image.end(), state->firmwareImage.begin()));
    EXPECT_TRUE(std::all_of(state->firmwareImage.begin() + 70, state->firmwareImage.end(),
                            [](uint8_t b) { return b == 0xFF; }));
}

} // namespace
} // namespace korvanel
