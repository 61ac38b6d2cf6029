/*
 * Tests how a device catalogue is loaded from a config XML file. Each mouse element becomes one
 * model entry, and each of its mode elements becomes one connection entry. A connection carries
 * the mouse's name, type, file key and picture, plus its own mode, ids and interface. Loading
 * pushes the identities to a SupportedModelSink and the listed devices, plus a version title, to a
 * CatalogueView. The recording fakes below turn those calls into strings that the tests compare in
 * order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/Catalogue.h"
#include "devices/ModelDescription.h"
#include "devices/SupportedModelSink.h"
#include "shell/Language.h"
#include "tests/platform/TestFolders.h"
#include "xml/XmlDocument.h"

using namespace korvanel;
using korvanel::testing::TempFolder;

namespace {

// Records each registration as one line. vid and pid are printed as four lowercase hex digits, so
// 0x1209 and 1 become "1209:0001".
struct RecordingSink : SupportedModelSink {
    std::vector<std::string> calls;
    void ClearSupportedModels() override { calls.push_back("clear"); }
    void AddSupportedModel(uint16_t vid, uint16_t pid, const std::string& name, int deviceType, int mode,
                           const std::string& devId) override {
        char line[128];
        std::snprintf(line, sizeof line, "%04x:%04x '%s' type %d mode %d %s", vid, pid, name.c_str(),
                      deviceType, mode, devId.c_str());
        calls.push_back(line);
    }
};

// Records clearing, each added device with its type and picture path, and the title text.
struct RecordingView : CatalogueView {
    std::vector<std::string> calls;
    void ClearList() override { calls.push_back("clear"); }
    void AddDevice(const std::string& name, int type, const std::string& picture) override {
        calls.push_back("add " + name + " " + std::to_string(type) + " " + picture);
    }
    void SetTitleText(const std::string& text) override { calls.push_back("title " + text); }
};

// Loads one config.xml text with "/pics/" as the picture folder.
struct Loaded {
    // Owns the folder the config file is written into; Write returns the file's path.
    TempFolder tmp;
    RecordingSink sink;
    RecordingView view;
    DeviceCatalogue catalogue;
    // Holds Load's result from the constructor. Tests can later call Load again with the same sink
    // and view.
    bool ok = false;

    explicit Loaded(std::string_view xml) {
        ok = catalogue.Load(tmp.Write("config.xml", xml), "/pics/", &sink, &view);
    }
};

// Wraps the given elements in an XML declaration and a config root.
std::string Config(std::string_view inner) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>\n" + std::string(inner) + "</config>\n";
}

// One mouse with two mode elements: the vid and pid are written once with and once without 0x.
// Only the first mode has hid_interface.
constexpr const char* kTwoModes = R"(<device>
  <mouse name="K7" device_type="1" device_attr="k7w" image="k7w.png">
    <mode value="0" desc="cable" vid="0x1209" pid="0x0001" dev_id="K7W1" hid_interface="1"/>
    <mode value="1" desc="receiver" vid="1209" pid="0002" dev_id="K7W1"/>
  </mouse>
</device>
)";

} // namespace

TEST(Catalogue, ShippedCatalogueListsTheThreeModels) {
    // The language folder and language are set so that the shipped model names are resolved for
    // the view.
    SetLanguageFolder(KORVANEL_SOURCE_DIR "/data/");
    SetCurrentLanguage(1033);
    RecordingSink sink;
    RecordingView view;
    DeviceCatalogue catalogue;
    ASSERT_TRUE(catalogue.Load(KORVANEL_SOURCE_DIR "/data/config.xml",
                               DevicePictureFolder("/opt/korvanel/", "default/"), &sink, &view));
    // Reset right after loading, so other tests do not see the shipped language folder.
    SetLanguageFolder("");

    // Five identities for three models: K7 and K5 have two each, K3 has one. 1209:0002 appears
    // twice with types 1 and 2. Names reach the sink empty.
    const std::vector<std::string> sinkCalls = {
        "clear",
        "1209:0001 '' type 1 mode 0 K7W1",
        "1209:0002 '' type 1 mode 1 K7W1",
        "1209:0002 '' type 2 mode 1 K5W1",
        "1209:0003 '' type 2 mode 0 K5W1",
        "1209:0004 '' type 3 mode 0 K3C1",
    };
    EXPECT_EQ(sink.calls, sinkCalls);
    const std::vector<std::string> viewCalls = {
        "clear",
        "add Korvanel K7 Wireless 1 /opt/korvanel/skins/default/device/k7w.png",
        "add Korvanel K5 Wireless 2 /opt/korvanel/skins/default/device/k5w.png",
        "add Korvanel K3 Cable 3 /opt/korvanel/skins/default/device/k3.png",
        "title Version: v1.0.0",
    };
    EXPECT_EQ(view.calls, viewCalls);
    ASSERT_EQ(catalogue.Models().size(), 3u);
    ASSERT_EQ(catalogue.Connections().size(), 5u);
    EXPECT_EQ(catalogue.Models()[1].device_attr, "k5w");
    EXPECT_EQ(catalogue.Models()[1].mode, 0); // a model entry carries no identity
    EXPECT_EQ(catalogue.Models()[1].dev_id, "");
    // ConnectionRange gives a half-open range of indices into Connections: model 1 (K5) owns
    // indices 2 and 3, and model 2 (K3) owns index 4.
    EXPECT_EQ(catalogue.ConnectionRange(1), (std::pair<size_t, size_t>{2, 4}));
    EXPECT_EQ(catalogue.ConnectionRange(2), (std::pair<size_t, size_t>{4, 5}));
    const SoftwareInfo& sw = catalogue.Software();
    EXPECT_EQ(sw.version, "1.0.0");
    EXPECT_FALSE(sw.website.empty());
    EXPECT_FALSE(sw.feedback.empty());
    EXPECT_FALSE(sw.qa.empty());
    EXPECT_FALSE(sw.store.empty());
    EXPECT_EQ(sw.upgrade.back(), '/'); // used as a prefix
    EXPECT_FALSE(sw.copyright.empty());
}

TEST(Catalogue, ModelWithTwoIdentitiesGivesOneModelAndTwoConnections) {
    Loaded l(Config(kTwoModes));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.catalogue.Models().size(), 1u);
    ASSERT_EQ(l.catalogue.Connections().size(), 2u);
    for (const auto& c : l.catalogue.Connections()) {
        EXPECT_EQ(c.name, "K7");
        EXPECT_EQ(c.device_type, 1);
        EXPECT_EQ(c.device_attr, "k7w");
        EXPECT_EQ(c.image, "/pics/k7w.png");
        EXPECT_EQ(c.vid, 0x1209); // with and without the 0x prefix
    }
    const auto& wired = l.catalogue.Connections()[0];
    const auto& receiver = l.catalogue.Connections()[1];
    EXPECT_EQ(wired.mode, 0);
    EXPECT_EQ(wired.pid, 1);
    EXPECT_EQ(wired.desc, "cable");
    EXPECT_EQ(wired.hid_interface, "1");
    EXPECT_EQ(receiver.mode, 1);
    EXPECT_EQ(receiver.pid, 2);
    EXPECT_EQ(receiver.hid_interface, ""); // missing attributes do not carry over
}

// Numbers are read leniently. device_type "  +12x" skips spaces and the sign and stops at 'x',
// giving 12, and "abc" gives 0. vid "12G4" stops at 'G', giving 0x12. "0X00ff" gives 0xFF, and
// "0x" gives 0. An empty or non-hex pid gives 0, a missing value gives mode 0, and an empty image
// leaves the picture folder alone.
TEST(Catalogue, AttributeValuesFollowTheirSyntax) {
    Loaded l(Config(R"(<device>
  <mouse name="A" device_type="  +12x" image="">
    <mode value="7" vid="12G4" pid="" dev_id="a"/>
    <mode value="-1" vid="0X00ff" pid="zz"/>
    <mode vid="0x" pid="0x1"/>
  </mouse>
  <mouse device_type="abc"/>
</device>
)"));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.catalogue.Models().size(), 2u);
    EXPECT_EQ(l.catalogue.Models()[0].device_type, 12);
    EXPECT_EQ(l.catalogue.Models()[0].image, "/pics/");
    EXPECT_EQ(l.catalogue.Models()[1].device_type, 0);
    EXPECT_EQ(l.catalogue.Models()[1].name, "");
    struct Expect {
        int mode, vid, pid;
        const char* devId;
    } expected[] = {{7, 0x12, 0, "a"}, {-1, 0xFF, 0, ""}, {0, 0, 1, ""}};
    ASSERT_EQ(l.catalogue.Connections().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& c = l.catalogue.Connections()[i];
        EXPECT_EQ(c.mode, expected[i].mode) << i;
        EXPECT_EQ(c.vid, expected[i].vid) << i;
        EXPECT_EQ(c.pid, expected[i].pid) << i;
        EXPECT_EQ(c.dev_id, expected[i].devId) << i;
    }
}

// Models without mode elements still reach the view, but the sink only receives its clear. With no
// software element, no title follows the two adds.
TEST(Catalogue, ModelWithoutIdentitiesIsListedButNeverRegistered) {
    Loaded l(Config(R"(<device><mouse name="Lonely" device_type="9" image="l.png"></mouse>
<mouse name="Empty" device_type="8" image="e.png"/></device>)"));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.catalogue.Models().size(), 2u);
    EXPECT_TRUE(l.catalogue.Connections().empty());
    EXPECT_EQ(l.sink.calls, std::vector<std::string>{"clear"});
    EXPECT_EQ(l.view.calls.size(), 3u); // clear and two devices, no title without software
    // A model with no connections gets the empty range {0, 0}.
    EXPECT_EQ(l.catalogue.ConnectionRange(0), (std::pair<size_t, size_t>{0, 0}));
}

// The software element is looked up only after the device element. The "software before device"
// case is therefore not found, while a file with no device element still finds it.
TEST(Catalogue, SoftwareAndItsLinksAreReadForwardOnly) {
    const std::string links =
        R"(<website url="w"/><feedback url="f"/><qa url="q"/><store url="s"/><upgrade url="u/"/><copyright info="c"/>)";
    struct Case {
        const char* what;
        std::string xml;
        bool hasSoftware;
        SoftwareInfo info;
    } cases[] = {
        {"in order",
         Config(std::string(kTwoModes) + "<software version=\"2.1\">" + links + "</software>"),
         true,
         {"2.1", "w", "f", "q", "s", "u/", "c"}},
        {"software before device",
         Config("<software version=\"2.1\">" + links + "</software>" + kTwoModes),
         false,
         {}},
        // The links are looked up in the order website, feedback, qa, store,
        // upgrade, copyright: finding store moves past an upgrade placed
        // before it, so that upgrade is not seen.
        {"upgrade placed before store",
         Config(
             std::string(kTwoModes) +
             R"(<software version="3"><website url="w"/><upgrade url="u/"/><store url="s"/><copyright info="c"/></software>)"),
         true,
         {"3", "w", "", "", "s", "", "c"}},
        {"no device element",
         Config(R"(<language.info default_lan="1033"/><software version="4"><qa url="q"/></software>)"),
         true,
         {"4", "", "", "q", "", "", ""}},
        {"software without children",
         Config(std::string(kTwoModes) + "<software version=\"5\"/>"),
         true,
         {"5", "", "", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        Loaded l(c.xml);
        ASSERT_TRUE(l.ok) << c.what;
        const SoftwareInfo& got = l.catalogue.Software();
        EXPECT_EQ(l.catalogue.HasSoftware(), c.hasSoftware) << c.what;
        EXPECT_EQ(got.version, c.info.version) << c.what;
        EXPECT_EQ(got.website, c.info.website) << c.what;
        EXPECT_EQ(got.feedback, c.info.feedback) << c.what;
        EXPECT_EQ(got.qa, c.info.qa) << c.what;
        EXPECT_EQ(got.store, c.info.store) << c.what;
        EXPECT_EQ(got.upgrade, c.info.upgrade) << c.what;
        EXPECT_EQ(got.copyright, c.info.copyright) << c.what;
        // The view was titled when its last call starts with "title "; rfind with start 0 tests
        // that prefix.
        const bool titled = !l.view.calls.empty() && l.view.calls.back().rfind("title ", 0) == 0;
        EXPECT_EQ(titled, c.hasSoftware) << c.what;
    }
}

// Each bad file is loaded over a good first load. This shows a failed load clears models,
// connections and software, and ends with a clear sent to both the sink and the view.
TEST(Catalogue, UnreadableFileLeavesEverythingEmpty) {
    struct Case {
        const char* what;
        std::string xml;
    } cases[] = {
        {"ill-formed", "<config><device><mouse name=\"K7\" device_type=\"1\"></device>"},
        {"two roots", "<config/><config/>"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        Loaded l(Config(kTwoModes)); // a first load fills the lists
        ASSERT_TRUE(l.ok);
        EXPECT_FALSE(l.catalogue.Load(l.tmp.Write("bad.xml", c.xml), "/pics/", &l.sink, &l.view)) << c.what;
        EXPECT_TRUE(l.catalogue.Models().empty()) << c.what;
        EXPECT_TRUE(l.catalogue.Connections().empty()) << c.what;
        EXPECT_TRUE(l.catalogue.Software().version.empty()) << c.what;
        EXPECT_EQ(l.sink.calls.back(), "clear") << c.what;
        EXPECT_EQ(l.view.calls.back(), "clear") << c.what;
    }
    DeviceCatalogue catalogue;
    // A null sink and view are accepted. LoadProblem then tells why the load failed.
    EXPECT_FALSE(catalogue.Load("/nonexistent/config.xml", "/pics/", nullptr, nullptr));
    EXPECT_NE(catalogue.LoadProblem().find("is missing"), std::string::npos);
    // Too large is told apart from ill-formed.
    TempFolder tmp;
    std::string huge = Config(kTwoModes);
    // The padding is spaces after the root, which would still parse. Being one byte over
    // kMaxXmlFileBytes is the only fault, so the size check alone reports it.
    huge.resize(kMaxXmlFileBytes + 1, ' ');
    EXPECT_FALSE(catalogue.Load(tmp.Write("huge.xml", huge), "/pics/", nullptr, nullptr));
    EXPECT_NE(catalogue.LoadProblem().find("is too large"), std::string::npos) << catalogue.LoadProblem();
    EXPECT_FALSE(catalogue.Load(tmp.Write("ill.xml", "<config>"), "/pics/", nullptr, nullptr));
    EXPECT_NE(catalogue.LoadProblem().find("not well-formed"), std::string::npos) << catalogue.LoadProblem();
}

// device_attr is used as a file name. "../../x", "a/b" and a key holding a tab are each cleared to
// "" and reported as a problem, in file order. A plain key such as k7w is kept.
TEST(Catalogue, AFileKeyThatIsNoPlainFileNameMakesTheModelUnusable) {
    Loaded l(Config(R"(<device>
  <mouse name="Up" device_type="1" device_attr="../../x"/>
  <mouse name="Slash" device_type="2" device_attr="a/b"/>
  <mouse name="Ctl" device_type="3" device_attr="k&#9;7"/>
  <mouse name="Fine" device_type="4" device_attr="k7w"/>
</device>
)"));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.catalogue.Models().size(), 4u);
    for (int type = 1; type <= 3; ++type)
        EXPECT_EQ(l.catalogue.FindModel(type)->device_attr, "") << type;
    EXPECT_EQ(l.catalogue.FindModel(4)->device_attr, "k7w");
    ASSERT_EQ(l.catalogue.Problems().size(), 3u);
    EXPECT_NE(l.catalogue.Problems()[0].find("'../../x' is not a plain file name"), std::string::npos);
    EXPECT_EQ(ModelDescriptionPath("/prog/", "../../x"), "");
    // The description path is the program folder, then "device/", the key and ".xml". A refused
    // key gives "".
    EXPECT_EQ(ModelDescriptionPath("/prog/", "k7w"), "/prog/device/k7w.xml");
}

// Two models share type 5. FindModel returns the first in file order and nullptr for an unknown
// type.
TEST(Catalogue, LookupByTypeTakesTheFirstInFileOrderAndReloadRebuilds) {
    Loaded l(Config(
        R"(<device><mouse name="first" device_type="5"/><mouse name="second" device_type="5"/></device>)"));
    ASSERT_TRUE(l.ok);
    ASSERT_NE(l.catalogue.FindModel(5), nullptr);
    EXPECT_EQ(l.catalogue.FindModel(5)->name, "first");
    EXPECT_EQ(l.catalogue.FindModel(6), nullptr);
    EXPECT_EQ(l.catalogue.Models().size(), 2u);
    // Reloading replaces the lists, so type 5 disappears. RegisterIdentities can then send the
    // current identities to another sink: one clear plus one call per connection.
    ASSERT_TRUE(l.catalogue.Load(l.tmp.Write("config.xml", Config(kTwoModes)), "/pics/", nullptr, nullptr));
    EXPECT_EQ(l.catalogue.Models().size(), 1u);
    EXPECT_EQ(l.catalogue.FindModel(5), nullptr);
    RecordingSink again;
    l.catalogue.RegisterIdentities(again);
    EXPECT_EQ(again.calls.size(), 3u); // clear and the two identities
}

// A missing slash after the program folder is added, and a trailing backslash on the theme becomes
// a slash, before "skins/" and "device/" are joined.
TEST(Catalogue, PictureFolderIsTheThemeFolderPlusDevice) {
    EXPECT_EQ(DevicePictureFolder("/opt/k/", "default/"), "/opt/k/skins/default/device/");
    EXPECT_EQ(DevicePictureFolder("/opt/k", "dark/"), "/opt/k/skins/dark/device/");
    EXPECT_EQ(DevicePictureFolder("/opt/k/", "dark\\"), "/opt/k/skins/dark/device/");
}
