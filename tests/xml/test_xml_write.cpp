// Building documents: the writer sequence of the exchange files, attribute
// escaping, the places new elements go, and saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "XmlIndexCheck.h"
#include "xml/XmlDocument.h"

namespace korvanel {
namespace {

namespace fs = std::filesystem;
using testing::ExpectIndexMatchesReparse;

// The declaration ends in CR LF, the line ending the writer puts after each element it adds.
constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Binary mode keeps the CR LF pairs untranslated, so the bytes are compared exactly as saved.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string TempFile(const std::string& name) {
    // The process id in the name keeps test processes running at the same time from sharing a
    // file.
    return (fs::temp_directory_path() / ("korvanel_xml_w_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

TEST(XmlWrite, WriterSequenceGivesExactText) {
    XmlDocument doc;
    doc.SetText(kDeclaration);
    // At document level the first element goes after the declaration text. Entering it and adding
    // b splits `<a/>` into an open and a close tag.
    ASSERT_TRUE(doc.AddElement("a"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement("b"));
    ASSERT_TRUE(doc.SetAttribute("k", 1));
    // c goes after b, the current element, at the same level, as the expected text shows.
    ASSERT_TRUE(doc.AddElement("c"));
    const std::string expected = std::string(kDeclaration) + "<a>\r\n<b k=\"1\"/>\r\n<c/>\r\n</a>\r\n";
    EXPECT_EQ(doc.GetText(), expected);
    ExpectIndexMatchesReparse(doc);

    const std::string path = TempFile("writer.xml");
    ASSERT_TRUE(doc.SaveFile(path));
    EXPECT_EQ(ReadBytes(path), expected) << "UTF-8, no mark, CR LF as written";
    fs::remove(path);
}

// A macro-like exchange file built the way the exporters build it, then read
// back the way the importers read it.
TEST(XmlWrite, NestedWriterRoundTrip) {
    XmlDocument doc;
    doc.SetText(kDeclaration);
    doc.AddElement("root");
    doc.EnterElement();
    for (int m = 0; m < 3; ++m) {
        doc.AddElement("macro");
        doc.SetAttribute("name", "M" + std::to_string(m) + " <&>\"'");
        doc.SetAttribute("count", 2);
        doc.EnterElement();
        for (int i = 0; i < 2; ++i) {
            doc.AddElement("macro_item");
            doc.SetAttribute("key", m * 10 + i);
            doc.SetAttribute("delay", -5);
        }
        // Back at macro level, so the next AddElement adds a sibling macro after this one.
        doc.LeaveElement();
    }
    ExpectIndexMatchesReparse(doc);

    XmlDocument back(doc.GetText());
    ASSERT_TRUE(back.FindElement("root"));
    ASSERT_TRUE(back.EnterElement());
    int macros = 0;
    // FindElement moves forward through the siblings at the current level and returns false when
    // no match is left.
    while (back.FindElement("macro")) {
        EXPECT_EQ(back.GetAttribute("name"), "M" + std::to_string(macros) + " <&>\"'");
        ASSERT_TRUE(back.EnterElement());
        int items = 0;
        while (back.FindElement("macro_item")) {
            EXPECT_EQ(back.GetAttribute("key"), std::to_string(macros * 10 + items));
            EXPECT_EQ(back.GetAttribute("delay"), "-5");
            ++items;
        }
        EXPECT_EQ(items, 2);
        // Returns to macro level, so the next search continues after this macro.
        back.LeaveElement();
        ++macros;
    }
    EXPECT_EQ(macros, 3);
}

TEST(XmlWrite, AddElementPlaces) {
    struct Case {
        const char* what;
        const char* before;
        const char* path; // elements to find, '>' enters
        const char* after;
    };
    const Case cases[] = {
        {"empty parent is split", "<a/>", "a>", "<a>\r\n<n/>\r\n</a>"},
        {"empty parent with attributes", "<a x=\"1\" />", "a>", "<a x=\"1\" >\r\n<n/>\r\n</a>"},
        {"parent with nothing inside", "<a></a>", "a>", "<a>\r\n<n/>\r\n</a>"},
        {"at the end of the content", "<a>\r\n<x/>\r\n</a>", "a>", "<a>\r\n<x/>\r\n<n/>\r\n</a>"},
        {"after the current, past its line break", "<a>\r\n<x/>\r\n<y/>\r\n</a>", "a>x",
         "<a>\r\n<x/>\r\n<n/>\r\n<y/>\r\n</a>"},
        {"after the current, indented", "<a>\r\n  <x></x>\r\n  <y/>\r\n</a>", "a>x",
         "<a>\r\n  <x></x>\r\n  <n/>\r\n<y/>\r\n</a>"},
        {"directly after the current when text follows", "<a><x/>tail</a>", "a>x", "<a><x/><n/>\r\ntail</a>"},
        {"text only inside", "<a>text</a>", "a>", "<a>text<n/>\r\n</a>"},
        {"second top-level element", "<a/>\r\n", "a", "<a/>\r\n<n/>\r\n"},
        {"document level, empty text", "", "", "<n/>\r\n"},
        {"nested parent keeps outer lengths", "<r><a/><z/></r>", "r>a>", "<r><a>\r\n<n/>\r\n</a><z/></r>"},
    };
    // Each case finds a path, adds `n` and compares the whole text. For example, "a>x" finds a,
    // enters it and finds x, so `n` is placed after x.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc(c.before);
        std::string name;
        // Every '>' or the end of the path finds the name collected so far, when there is one; '>'
        // then enters the found element. "a>" finds a and enters it with no current child, and an
        // empty path adds at document level.
        for (const char* p = c.path;; ++p) {
            if (*p == '>' || *p == '\0') {
                if (!name.empty()) {
                    ASSERT_TRUE(doc.FindElement(name)) << name;
                }
                name.clear();
                if (*p == '\0')
                    break;
                ASSERT_TRUE(doc.EnterElement());
            } else {
                name.push_back(*p);
            }
        }
        ASSERT_TRUE(doc.AddElement("n"));
        EXPECT_EQ(doc.GetText(), c.after);
        // The added element becomes the current one.
        EXPECT_EQ(doc.GetTagName(), "n");
        ExpectIndexMatchesReparse(doc);
    }
}

TEST(XmlWrite, AddedElementsAreFoundInOrder) {
    XmlDocument doc("<r><z/></r>");
    doc.FindElement("r");
    doc.EnterElement();
    doc.FindElement("z");
    // a goes after z, and then b goes after a, because a has become current. The order is z, a, b.
    doc.AddElement("a");
    doc.AddElement("b");
    // Returns to the start of the document, so the checks below read the result as a fresh reader
    // would.
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("z"));
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.FindElement("b"));
    // Searching only moves forward, so z, now behind the position, is not found again.
    EXPECT_FALSE(doc.FindElement("z"));
}

TEST(XmlWrite, AddElementRefusesNamesThatWouldNotReadBack) {
    XmlDocument doc("<r/>");
    for (const char* bad : {"", "a b", "a>", "a/", "a\"", "a=b", "<a", "a&b"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(doc.AddElement(bad));
    }
    // Refused names leave the text untouched.
    EXPECT_EQ(doc.GetText(), "<r/>");
}

TEST(XmlWrite, SetAttributeEscapesAndReplaces) {
    struct Step {
        const char* name;
        const char* value;
    };
    struct Case {
        const char* what;
        const char* before;
        std::vector<Step> steps;
        const char* after;
    };
    const Case cases[] = {
        {"escaping",
         "<a/>",
         {{"k", "say \"<hi>\" & 'bye'"}},
         "<a k=\"say &quot;&lt;hi&gt;&quot; &amp; &apos;bye&apos;\"/>"},
        {"nothing else changes", "<a/>", {{"k", "tab\there \xC3\xA9"}}, "<a k=\"tab\there \xC3\xA9\"/>"},
        {"order of first setting", "<a/>", {{"x", "1"}, {"y", "2"}, {"x", "3"}}, "<a x=\"3\" y=\"2\"/>"},
        {"before the white space and slash", "<a  />", {{"k", "v"}}, "<a k=\"v\"  />"},
        {"after the last attribute", "<a p='1' >text</a>", {{"k", "v"}}, "<a p='1' k=\"v\" >text</a>"},
        {"single-quoted value replaced", "<a k='old' z=\"1\"/>", {{"k", "new"}}, "<a k=\"new\" z=\"1\"/>"},
        {"unquoted value replaced", "<a k=old z=1>x</a>", {{"k", "n"}}, "<a k=\"n\" z=1>x</a>"},
        {"bare name gets a value", "<a k z=\"1\"/>", {{"k", "v"}}, "<a k=\"v\" z=\"1\"/>"},
        {"empty value", "<a k=\"x\"/>", {{"k", ""}}, "<a k=\"\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc(c.before);
        ASSERT_TRUE(doc.FindElement("a"));
        for (const Step& s : c.steps)
            ASSERT_TRUE(doc.SetAttribute(s.name, s.value));
        EXPECT_EQ(doc.GetText(), c.after);
        for (const Step& s : c.steps) {
            // x is set twice in one case, so the value of its first step no longer holds; every
            // step named x is skipped.
            if (std::string(s.name) != "x") {
                EXPECT_EQ(doc.GetAttribute(s.name), s.value);
            }
        }
        // The element index kept through the edits must equal one built by parsing the new text.
        ExpectIndexMatchesReparse(doc);
    }
}

TEST(XmlWrite, SetAttributeMovesEverythingBehind) {
    XmlDocument doc("<r>\r\n<a>\r\n<b v=\"1\"/>\r\n</a>\r\n<c v=\"2\"/>\r\n</r>");
    doc.FindElement("r");
    doc.EnterElement();
    doc.FindElement("a");
    // The tag of a grows, so the stored positions of b, c and the end tags after it must all move
    // by the added length.
    ASSERT_TRUE(doc.SetAttribute("long_attribute_name", "a fairly long value"));
    ExpectIndexMatchesReparse(doc);
    doc.EnterElement();
    ASSERT_TRUE(doc.FindElement("b"));
    EXPECT_EQ(doc.GetAttribute("v"), "1");
    ASSERT_TRUE(doc.SetAttribute("v", "")); // shrinking moves them back
    ExpectIndexMatchesReparse(doc);
    doc.LeaveElement();
    // After leaving b, the position is at a's level with a current, so c is found after it.
    ASSERT_TRUE(doc.FindElement("c"));
    EXPECT_EQ(doc.GetAttribute("v"), "2");
}

TEST(XmlWrite, SetAttributeNeedsAnElement) {
    XmlDocument doc("<a/>");
    // A freshly parsed document has no current element until FindElement selects one.
    EXPECT_FALSE(doc.SetAttribute("k", "v"));
    doc.FindElement("a");
    EXPECT_FALSE(doc.SetAttribute("", "v"));
    EXPECT_FALSE(doc.SetAttribute("a b", "v"));
    EXPECT_FALSE(doc.SetAttribute("k>", "v"));
    EXPECT_EQ(doc.GetText(), "<a/>");
}

TEST(XmlWrite, BusyFlagsRefuseFileWorkAndText) {
    const std::string path = TempFile("busy.xml");
    // Each busy flag on its own must block saving, loading and replacing the text, and must create
    // no file.
    for (uint32_t busy : {XmlDocument::kFlagReading, XmlDocument::kFlagWriting}) {
        XmlDocument doc("<a/>");
        doc.SetFlags(busy);
        EXPECT_FALSE(doc.SaveFile(path));
        EXPECT_FALSE(doc.LoadFile(path));
        EXPECT_FALSE(doc.SetText("<b/>"));
        EXPECT_EQ(doc.GetText(), "<a/>");
        EXPECT_FALSE(fs::exists(path));
    }
    XmlDocument doc("<a/>");
    doc.SetFlags(XmlDocument::kFlagWriting);
    // The writing flag also blocks searching.
    EXPECT_FALSE(doc.FindElement("a"));
}

TEST(XmlWrite, SavingReplacesTheFileWholeAndLeavesNothingBeside) {
    // The temporary name is used here as a folder, created on the next line.
    const fs::path folder = fs::path(TempFile("atomic"));
    fs::create_directories(folder);
    const std::string path = (folder / "doc.xml").string();
    XmlDocument first("<a>a much longer first version of the document</a>");
    ASSERT_TRUE(first.SaveFile(path));
    // A reader holding the old file keeps reading the old content: the new
    // one is a new file renamed over it, not the old one truncated.
    std::ifstream held(path, std::ios::binary);
    XmlDocument second("<b/>");
    ASSERT_TRUE(second.SaveFile(path));
    // Read only after the second save. Getting the old text means the held file was never changed
    // in place.
    std::string old((std::istreambuf_iterator<char>(held)), std::istreambuf_iterator<char>());
    EXPECT_EQ(old, "<a>a much longer first version of the document</a>");
    XmlDocument back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_EQ(back.GetText(), "<b/>");
    // Only doc.xml is left, so no temporary file from the save remains beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    fs::remove_all(folder);
}

TEST(XmlWrite, SaveFailsOnUnwritablePath) {
    XmlDocument doc("<a/>");
    EXPECT_FALSE(doc.SaveFile("/nonexistent-folder/x.xml"));
    // A failed save writes a file_error element into the result log.
    EXPECT_NE(doc.GetResultLog().find("<file_error msg=\""), std::string::npos);
    EXPECT_NE(doc.GetResultLog().find(" n=\"2\""), std::string::npos); // ENOENT
}

} // namespace
} // namespace korvanel

namespace korvanel {
namespace {

// What is written can be read back, and the limits of both agree: a document
// as large as the largest file read is built, saved and loaded; one unit
// more is refused as an edit (EditRefused says so), never cut silently; and
// a start tag longer than its record can hold is refused on both sides.
TEST(XmlLimits, ReadingAndWritingAgreeAtTheLimit) {
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(std::string(kDeclaration) + "<r/>"));
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    // Each value is 3 MiB (3,145,728 bytes), so the loop fills the document in large steps until
    // an edit is refused.
    const std::string value(3u << 20, 'v');
    int added = 0;
    while (doc.AddElement("e") && doc.SetAttribute("v", value))
        ++added;
    EXPECT_TRUE(doc.EditRefused());
    // The filled size must come within 4 MiB of the file limit, which is more than one value plus
    // its tag.
    EXPECT_GE(static_cast<std::size_t>(added) * value.size(), kMaxXmlFileBytes - (4u << 20));
    ExpectIndexMatchesReparse(doc);
    const std::string path = TempFile("limit.xml");
    ASSERT_TRUE(doc.SaveFile(path));
    XmlDocument back;
    ASSERT_TRUE(back.LoadFile(path)) << back.GetResultLog();
    // The sizes are compared in UTF-16 units, so the loaded text is as long as the text that was
    // saved.
    EXPECT_EQ(back.Text16().size(), doc.Text16().size());
    fs::remove(path);

    XmlDocument fresh("<r/>");
    EXPECT_FALSE(fresh.EditRefused()); // a new parse starts clean
    ASSERT_TRUE(fresh.FindElement("r"));
    EXPECT_FALSE(fresh.SetAttribute("v", std::string(0x400000, 'v'))); // the start tag's limit
    EXPECT_TRUE(fresh.EditRefused());
    EXPECT_EQ(fresh.GetText(), "<r/>");
    // 0x400000 is 4,194,304 characters; a tag that long makes the document fail to parse.
    XmlDocument longTag("<r v=\"" + std::string(0x400000, 'v') + "\"/>");
    EXPECT_FALSE(longTag.IsWellFormed());
}

// A UTF-16 document whose UTF-8 form would exceed the file limit is not
// written: LoadFile would refuse it.
TEST(XmlLimits, SavingMoreThanAReadTakesWritesNothing) {
    std::u16string text = u"<r>";
    // Each element holds (15 << 20) / 4 = 3,932,160 copies of U+20AC, which takes 3 bytes each in
    // UTF-8.
    for (int i = 0; i < 4; ++i) // 15 M units in elements of 3.75 M: 45 MB as UTF-8
        text += u"<e>" + std::u16string((15u << 20) / 4, u'\u20AC') + u"</e>";
    text += u"</r>";
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(std::u16string_view(text)));
    const std::string path = TempFile("toolarge.xml");
    EXPECT_FALSE(doc.SaveFile(path));
    EXPECT_NE(doc.GetResultLog().find("too large"), std::string::npos);
    // The refused save creates no file at all.
    EXPECT_FALSE(fs::exists(path));
}

} // namespace
} // namespace korvanel
