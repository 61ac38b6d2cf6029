// Loading, navigation and attribute reading: what every reader of the
// program relies on.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/TextCodec.h"
#include "tests/platform/Fifo.h"
#include "xml/XmlDocument.h"

namespace korvanel {
namespace {

namespace fs = std::filesystem;

// Each instance gets its own folder named from the process id and a counter, and the folder is
// removed with everything in it on destruction.
class TempDir {
public:
    TempDir() {
        path_ = fs::temp_directory_path() /
                ("korvanel_xml_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    std::string File(const std::string& name) const { return (path_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the file is complete when
        // its path is returned.
        std::ofstream(File(name), std::ios::binary) << bytes;
        return File(name);
    }

private:
    // One counter shared by every instance keeps two TempDirs in the same process apart.
    static inline int counter_ = 0;
    fs::path path_;
};

// A catalogue-like document as the readers meet it.
constexpr const char* kCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<root>
  <software caption="Mouse Center" version="1.0.3"/>
  <language>
    <item lcid="1033" name="English"/>
    <item lcid="2052" name="&#x4E2D;&#25991;"/>
  </language>
  <devices>
    <mouse type="1" vid="0x1209" pid="0x0001" name="M1"/>
    <mouse2 type="9"/>
    <mouse type="2" vid="0x1209" pid="0x0002" name="M2 &amp; Co"/>
  </devices>
</root>
)";

// Readers walk forward: FindElement moves among the siblings at the current level, EnterElement
// goes under the found element, and LeaveElement comes back to it. GetAttribute returns text with
// references decoded to UTF-8.
TEST(XmlLoad, ReadsCatalogueInFileOrder) {
    TempDir dir;
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(dir.Write("config.xml", kCatalogue)));
    ASSERT_TRUE(doc.FindElement("root"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("software"));
    EXPECT_EQ(doc.GetAttribute("caption"), "Mouse Center");
    EXPECT_EQ(doc.GetAttribute("version"), "1.0.3");

    ASSERT_TRUE(doc.FindElement("language"));
    ASSERT_TRUE(doc.EnterElement());
    std::vector<std::string> names;
    while (doc.FindElement("item"))
        names.push_back(doc.GetAttribute("name"));
    EXPECT_EQ(names, (std::vector<std::string>{"English", "\xE4\xB8\xAD\xE6\x96\x87"}));
    // After leaving, the cursor is on language again, so the next find continues after it among
    // root's children.
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(), "language");

    ASSERT_TRUE(doc.FindElement("devices"));
    ASSERT_TRUE(doc.EnterElement());
    std::vector<std::string> types;
    while (doc.FindElement("mouse"))
        types.push_back(doc.GetAttribute("type") + ":" + doc.GetAttribute("name"));
    // "mouse2" is another name, not a longer spelling of "mouse".
    EXPECT_EQ(types, (std::vector<std::string>{"1:M1", "2:M2 & Co"}));
}

// A byte order mark is recorded in Flags and kept out of the text, and unmarked bytes are read as
// UTF-8. The UTF-16 strings need an explicit length of 26 (2 mark bytes plus 12 units of 2)
// because they hold zero bytes. The single code unit 0xE9 and the UTF-8 pair C3 A9 are the same
// character, so every case reads back alike.
TEST(XmlLoad, MarksAndUndeclaredUtf8) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t flag;
    };
    const std::string body = "<a n=\"\xC3\xA9t\xC3\xA9\"/>";
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF" + body, XmlDocument::kFlagUtf8Bom},
        {"no mark", body, 0},
        {"UTF-16LE mark", std::string("\xFF\xFE<\0a\0 \0n\0=\0\"\0\xE9\0t\0\xE9\0\"\0/\0>\0", 26),
         XmlDocument::kFlagUtf16LeBom},
        {"UTF-16BE mark", std::string("\xFE\xFF\0<\0a\0 \0n\0=\0\"\0\xE9\0t\0\xE9\0\"\0/\0>", 26),
         XmlDocument::kFlagUtf16BeBom},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        ASSERT_TRUE(doc.LoadFile(dir.Write("f.xml", c.bytes)));
        EXPECT_EQ(doc.Flags(), c.flag);
        EXPECT_EQ(doc.Text16().front(), u'<') << "the mark is not part of the text";
        ASSERT_TRUE(doc.FindElement("a"));
        EXPECT_EQ(doc.GetAttribute("n"), "\xC3\xA9t\xC3\xA9");
    }
}

TEST(XmlLoad, MissingAndEmptyFiles) {
    TempDir dir;
    XmlDocument doc;
    EXPECT_FALSE(doc.LoadFile(dir.File("absent.xml")));
    // A failed load records a file_error entry and leaves no text, so later finds fail.
    EXPECT_NE(doc.GetResultLog().find("<file_error"), std::string::npos);
    EXPECT_TRUE(doc.Text16().empty());
    EXPECT_FALSE(doc.FindElement("a"));

    // File("") is the folder path itself.
    EXPECT_FALSE(doc.LoadFile(dir.File(""))); // a folder cannot be read as a file
    EXPECT_NE(doc.GetResultLog().find("<file_error"), std::string::npos);
    EXPECT_EQ(doc.LastFileStatus(), FileReadStatus::NotRegular);
    {
        korvanel::testing::FifoInPlace fifo(dir.File("fifo.xml")); // would block a plain open
        ASSERT_TRUE(fifo.Made());
        EXPECT_FALSE(doc.LoadFile(dir.File("fifo.xml")));
        EXPECT_EQ(doc.LastFileStatus(), FileReadStatus::NotRegular);
        EXPECT_FALSE(fifo.Rescued());
    }
    // /dev/zero is a device, so LoadFile refuses it as not a regular file rather than reading it.
    EXPECT_FALSE(doc.LoadFile(std::string("/dev/zero"))); // would never end
    std::string huge = "<a/>";
    // One byte past kMaxXmlFileBytes is enough to fail with TooLarge, and XmlLoadProblem's message
    // names the cause.
    huge.resize(kMaxXmlFileBytes + 1, ' ');
    EXPECT_FALSE(doc.LoadFile(dir.Write("huge.xml", huge)));
    EXPECT_EQ(doc.LastFileStatus(), FileReadStatus::TooLarge);
    EXPECT_NE(XmlLoadProblem(doc, "huge.xml").find("too large"), std::string::npos);

    // An empty file fails to load, but logs neither a syntax error nor a missing root.
    EXPECT_FALSE(doc.LoadFile(dir.Write("empty.xml", "")));
    EXPECT_EQ(doc.GetResultLog().find("syntax"), std::string::npos);
    EXPECT_EQ(doc.GetResultLog().find("no_root_element"), std::string::npos);
}

// A find only searches forward from the cursor, and a failed find leaves the cursor where it was.
TEST(XmlNavigate, ForwardOnlyAmongSiblings) {
    XmlDocument doc("<r><x id=\"1\"/><y/><x id=\"2\"/><z/></r>");
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("y"));
    ASSERT_TRUE(doc.FindElement("x"));
    EXPECT_EQ(doc.GetAttribute("id"), "2");
    // "y" precedes the cursor now: not found, and the cursor stays.
    EXPECT_FALSE(doc.FindElement("y"));
    EXPECT_EQ(doc.GetAttribute("id"), "2");
    // Entering the level anew starts from its first child again.
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetAttribute("id"), "2") << "the remembered child is current again";
    // ResetPos returns to the document level and forgets the remembered child, so the first x is
    // found again.
    doc.ResetPos();
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("x"));
    EXPECT_EQ(doc.GetAttribute("id"), "1");
}

TEST(XmlNavigate, EnterAndLeaveRules) {
    XmlDocument doc("<r><a><b v=\"1\"/></a><c/></r>");
    // Before any find, there is no element to enter or leave and attribute reads give "".
    EXPECT_FALSE(doc.EnterElement()) << "nothing under the cursor";
    EXPECT_FALSE(doc.LeaveElement()) << "already at the document level";
    EXPECT_EQ(doc.GetAttribute("v"), "");
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetTagName(), "") << "entering puts the cursor before the first child";
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("b"));
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(), "a");
    // A find after leaving forgets the remembered child.
    ASSERT_TRUE(doc.FindElement("c"));
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_EQ(doc.GetTagName(), "");
    // c has no children, so nothing can be found under it.
    EXPECT_FALSE(doc.FindElement("b"));
    ASSERT_TRUE(doc.LeaveElement());
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(), "r");
    // Leaving from the document level fails, as it did before any find.
    EXPECT_FALSE(doc.LeaveElement());
}

// Tag and attribute names match case-sensitively until kFlagIgnoreCase is set; the flag then
// applies to both.
TEST(XmlNavigate, IgnoreCaseFlag) {
    XmlDocument doc("<Root><Item Key=\"v\"/></Root>");
    EXPECT_FALSE(doc.FindElement("root"));
    doc.SetFlags(XmlDocument::kFlagIgnoreCase);
    ASSERT_TRUE(doc.FindElement("root"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("ITEM"));
    EXPECT_EQ(doc.GetAttribute("key"), "v");
}

// Names compare whole, so "kk" does not match "k". A bare name or empty quotes give "", and white
// space inside quotes is kept as it is.
TEST(XmlAttribute, ValueForms) {
    struct Case {
        const char* tag;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"<a k=\"v\"/>", "k", "v"},
        {"<a k='v \"q\"'/>", "k", "v \"q\""},
        {"<a k=v/>", "k", "v/"}, // an unquoted value runs to white space or '>'
        {"<a k = \"v\" />", "k", "v"},
        {"<a kk=\"1\" k=\"2\"/>", "k", "2"},
        {"<a k=\"1\" k=\"2\"/>", "k", "1"}, // the first one counts
        {"<a k/>", "k", ""},
        {"<a>k=\"1\"</a>", "k", ""}, // content is not an attribute
        {"<a x=\"1\"/>", "k", ""},
        {"<a k=\"  spaced\tout \"/>", "k", "  spaced\tout "},
        {"<a k=\"\"/>", "k", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        XmlDocument doc(c.tag);
        ASSERT_TRUE(doc.FindElement("a"));
        EXPECT_EQ(doc.GetAttribute(c.name), c.expected);
    }
}

// Only complete references decode: a named one needs its ';' and a known name, and a numeric one
// must be a non-zero code point in Unicode that is not a surrogate. Named references include HTML
// names, and "&EACUTE;" decodes like "&eacute;". Anything else stays as written.
TEST(XmlAttribute, References) {
    struct Case {
        const char* raw;
        const char* decoded;
    };
    const Case cases[] = {
        {"&amp;", "&"},
        {"&lt;&gt;&quot;&apos;", "<>\"'"},
        {"&#65;&#x42;&#X43;", "ABC"},
        {"&unknown;", "&unknown;"},
        {"a & b", "a & b"},
        {"&amp", "&amp"},
        {"&#0;", "&#0;"},
        {"&#xD800;", "&#xD800;"},     // a lone surrogate stays text
        {"&#x110000;", "&#x110000;"}, // beyond Unicode stays text
        {"&#x1F600;", "\xF0\x9F\x98\x80"},
        {"&#12a;", "&#12a;"},
        {"&eacute;&Eacute;&EACUTE;", "\xC3\xA9\xC3\x89\xC3\xA9"},
        {"&euro;&nbsp;", "\xE2\x82\xAC\xC2\xA0"},
        {"&verylongname;", "&verylongname;"},
        {"&amp;#65;", "&#65;"}, // decoded once only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        XmlDocument doc(std::string("<a k=\"") + c.raw + "\"/>");
        ASSERT_TRUE(doc.FindElement("a"));
        EXPECT_EQ(doc.GetAttribute("k"), c.decoded);
    }
}

// Every XML file installed beside the program must load as a well-formed
// document, or its reader skips it as if it were missing.
TEST(XmlLoad, ShippedFilesAreWellFormed) {
    int files = 0;
    // KORVANEL_SOURCE_DIR comes from the build; requiring at least one file makes a wrong or empty
    // folder fail rather than pass vacuously.
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(KORVANEL_SOURCE_DIR) / "data")) {
        if (entry.path().extension() != ".xml")
            continue;
        SCOPED_TRACE(entry.path().string());
        XmlDocument doc;
        EXPECT_TRUE(doc.LoadFile(entry.path().string())) << doc.GetResultLog();
        ++files;
    }
    EXPECT_GT(files, 0);
}

// The UTF-16 overloads share one document with the UTF-8 ones: the astral character set through
// UTF-16 reads back as its four UTF-8 bytes, and "<" comes back unescaped. AddElement at the top
// level makes "s" a second root, so the saved file fails to load, yet its text is still kept and
// matches, as does the non-ASCII file name.
TEST(XmlNavigate, Utf16Interface) {
    TempDir dir;
    XmlDocument doc;
    doc.SetText(u"<r n=\"\u4E2D\"/>");
    ASSERT_TRUE(doc.FindElement(u"r"));
    EXPECT_EQ(doc.GetAttribute(u"n"), u"\u4E2D");
    ASSERT_TRUE(doc.SetAttribute(u"m", u"\U0001F600<"));
    EXPECT_EQ(doc.GetAttribute("m"), "\xF0\x9F\x98\x80<");
    ASSERT_TRUE(doc.AddElement(u"s"));
    const std::u16string path = Utf8ToUtf16(dir.File("\xC3\xA9.xml"));
    ASSERT_TRUE(doc.SaveFile(path));
    XmlDocument back;
    EXPECT_FALSE(back.LoadFile(path)) << "two top-level elements";
    EXPECT_EQ(back.Text16(), doc.Text16());
}

TEST(XmlLoad, LogStopsGrowing) {
    // Each of the 200 lone end tags would add a log entry; the log stops growing once it passes
    // 999 characters, so it must end with one lone_end_tag entry of the template's length.
    std::string text = "<a>";
    for (int i = 0; i < 200; ++i)
        text += "</b>";
    text += "</a>";
    XmlDocument doc(text);
    const std::string log = doc.GetResultLog();
    EXPECT_GT(log.size(), 999u);
    EXPECT_LT(log.size(), 999u + 60u) << "one entry past the limit at most";
    EXPECT_EQ(log.rfind("<lone_end_tag"),
              log.size() - std::string("<lone_end_tag tagname=\"b\" offset=\"000\"/>").size());
}

} // namespace
} // namespace korvanel
