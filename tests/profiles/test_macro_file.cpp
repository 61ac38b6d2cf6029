// The macro exchange files: the exact bytes written, and what reading takes
// from well-formed, odd and hostile files.
#include <gtest/gtest.h>

#include "profiles/MacroFile.h"

namespace korvanel {
namespace {

// Every written file starts with this declaration, and all lines end in CRLF, as the byte-for-byte
// test expects.
constexpr const char* kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// The timestamp argument fills delay_time, which the file writes as the timestamp attribute, as
// the expected "timestamp=\"1000\"" shows.
MacroItem Item(int index, int type, int value, int timestamp, std::string desc) {
    MacroItem i;
    i.record_index = index;
    i.type = type;
    i.value = value;
    i.delay_time = timestamp;
    i.desc = std::move(desc);
    return i;
}

// Defaults 0, 1, 1 and 0 are the values the byte test expects in the written macroinfo.
MacroHeader Header(std::string name, int playType = 0, int times = 1, int delayType = 1, int delay = 0) {
    MacroHeader h;
    h.name = std::move(name);
    h.play_type = playType;
    h.play_times = times;
    h.delay_type = delayType;
    h.delay_time = delay;
    return h;
}

TEST(MacroFile, TheSingleMacroExampleByteForByte) {
    const std::vector<MacroItem> items = {Item(0, 4, 1, 1000, "↓  LB"), Item(1, 5, 1, 1000, "↑  LB")};
    // The header's own name "Custom1" is not written; macro_name comes from the second argument,
    // so the file holds "Custom".
    XmlDocument doc = BuildMacroFile(Header("Custom1"), "Custom", items);
    EXPECT_EQ(doc.GetText(),
              std::string(kDecl) +
                  "<macro>\r\n"
                  "<macroinfo macro_name=\"Custom\" macro_type=\"0\" play_times=\"1\" delay_type=\"1\" "
                  "delay_time=\"0\"/>\r\n"
                  "<macroitems>\r\n"
                  "<item desc=\"↓  LB\" index=\"0\" type=\"4\" value=\"1\" timestamp=\"1000\"/>\r\n"
                  "<item desc=\"↑  LB\" index=\"1\" type=\"5\" value=\"1\" timestamp=\"1000\"/>\r\n"
                  "</macroitems>\r\n"
                  "</macro>\r\n");
    // Without events the list is an empty element.
    XmlDocument empty = BuildMacroFile(Header("M"), "M", {});
    // An empty event list is written as a self-closing macroitems element rather than an open and
    // close pair.
    EXPECT_NE(empty.GetText().find("<macroitems/>\r\n"), std::string::npos) << empty.GetText();
}

TEST(MacroFile, ExportThenImportGivesEqualHeadersAndItems) {
    // The quotes, angle brackets and ampersand in the name must be escaped on writing and restored
    // on reading for the headers to compare equal.
    const MacroHeader h = Header("Combo \"<&>\"", 2, 5, 0, 40);
    const std::vector<MacroItem> items = {Item(0, 2, 65, 0, "A"), Item(1, 1, 40, 40, "40 ms"),
                                          Item(2, 3, 65, 40, "A")};
    XmlDocument written = BuildMacroFile(h, h.name, items);
    // The written text is parsed again, so the check covers what would actually reach a file.
    XmlDocument read(written.GetText());
    const auto m = ReadMacroFile(read);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->header, h);
    EXPECT_EQ(m->items, items);

    // A macro without events sits between two macros that share the same items, so the reader must
    // not carry events from one macro into the next.
    const std::vector<MacroWithItems> set = {
        {Header("one"), items}, {Header("two", 3), {}}, {Header("three"), items}};
    XmlDocument setText(BuildMacroSetFile(set).GetText());
    const auto back = ReadMacroSetFile(setText);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ((*back)[i].header, set[i].header);
        EXPECT_EQ((*back)[i].items, set[i].items);
    }
    // A macro without events has no record_item at all.
    EXPECT_EQ(BuildMacroSetFile(set).GetText().find(
                  "<macro_item macro_name=\"two\" macro_type=\"3\" play_times=\"1\" "
                  "delay_type=\"1\" delay_time=\"0\"/>"),
              BuildMacroSetFile(set).GetText().find("<macro_item macro_name=\"two\""));
}

TEST(MacroFile, OddFilesReadAsTheForwardOnlyRulesSay) {
    struct Case {
        const char* what;
        std::string text;
        bool isMacro;
        std::string name;
        std::size_t items;
        int firstType;
    };
    // Reading goes forward only. macroinfo is looked for first and macroitems only after it, so in
    // the first case the header is found but the earlier items are not. An item without a type
    // reads as type 0. A file with no macroinfo still reads, with an empty name. Another root or a
    // document that fails to parse gives no macro. A type below the int range reads as INT32_MIN.
    const Case cases[] = {
        {"macroitems before macroinfo",
         std::string(kDecl) +
             "<macro><macroitems><item type=\"2\"/></macroitems><macroinfo macro_name=\"late\"/></macro>",
         true, "late", 0, 0},
        {"an item without its type",
         std::string(kDecl) +
             "<macro><macroinfo macro_name=\"x\"/><macroitems><item value=\"65\"/></macroitems></macro>",
         true, "x", 1, 0},
        {"no header at all",
         std::string(kDecl) + "<macro><macroitems><item type=\"4\"/></macroitems></macro>", true, "", 1, 4},
        {"another root", std::string(kDecl) + "<profile/>", false, "", 0, 0},
        {"not well-formed", "<macro><macroinfo>", false, "", 0, 0},
        {"absurd numbers",
         std::string(kDecl) + "<macro><macroinfo macro_name=\"n\" play_times=\"99999999999999\"/><macroitems>"
                              "<item type=\"-99999999999\" value=\"12abc\"/></macroitems></macro>",
         true, "n", 1, INT32_MIN},
    };
    for (const auto& c : cases) {
        XmlDocument doc(c.text);
        const auto m = ReadMacroFile(doc);
        EXPECT_EQ(m.has_value(), c.isMacro) << c.what;
        // A rejected file has nothing more to check.
        if (!m)
            continue;
        EXPECT_EQ(m->header.name, c.name) << c.what;
        ASSERT_EQ(m->items.size(), c.items) << c.what;
        if (!m->items.empty()) {
            EXPECT_EQ(m->items[0].type, c.firstType) << c.what;
        }
    }
}

TEST(MacroFile, TheSetWithAMacroLackingItsEventsAndARepeatedName) {
    // Each macro_item becomes its own macro even when a name repeats. The second one, lacking
    // record_item, reads with no events instead of failing or taking the third one's.
    XmlDocument doc(
        std::string(kDecl) +
        "<macro>"
        "<macro_item macro_name=\"a\"><record_item><item type=\"2\" value=\"65\"/></record_item></macro_item>"
        "<macro_item macro_name=\"a\"/>"
        "<macro_item macro_name=\"c\"><record_item><item type=\"3\"/><item type=\"1\"/></record_item>"
        "</macro_item>"
        "</macro>");
    const auto set = ReadMacroSetFile(doc);
    ASSERT_TRUE(set);
    ASSERT_EQ(set->size(), 3u);
    EXPECT_EQ((*set)[0].header.name, "a");
    EXPECT_EQ((*set)[1].header.name, "a");
    EXPECT_TRUE((*set)[1].items.empty());
    EXPECT_EQ((*set)[2].items.size(), 2u);
}

TEST(MacroFile, AHugeFileIsReadWithinItsBound) {
    std::string text = std::string(kDecl) + "<macro><macroinfo macro_name=\"big\"/><macroitems>";
    for (int i = 0; i < 100000; ++i)
        text += "<item type=\"1\" value=\"5\"/>";
    text += "</macroitems></macro>";
    XmlDocument doc(text);
    bool truncated = false;
    // The default limits are passed, and the out flag reports that items past maxItemsPerMacro
    // were dropped; the macro itself is still returned.
    const auto m = ReadMacroFile(doc, {}, &truncated);
    ASSERT_TRUE(m);
    EXPECT_TRUE(truncated);
    // Exactly the limit is kept, not some smaller count, out of the 100,000 items.
    EXPECT_EQ(m->items.size(), MacroImportLimits{}.maxItemsPerMacro);
}

} // namespace
} // namespace korvanel
