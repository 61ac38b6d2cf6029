// How file bytes become the document text and back: marks, declarations,
// undeclared data, zero bytes, code pages, and the log of each step.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "xml/XmlDocument.h"
#include "xml/XmlText.h"

namespace korvanel {
namespace {

namespace fs = std::filesystem;

// Fixture that gives each test its own temporary folder. SetUp creates the folder and TearDown
// deletes it along with every file written there, so files from one test never reach the next.
class XmlFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the folder name keeps test processes running at the same time from
        // sharing or deleting each other's files.
        dir_ = fs::temp_directory_path() / ("korvanel_xml_enc_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Every call writes the same file name, so each call overwrites the previous input; callers
    // load it before writing the next case. Binary mode keeps zero bytes and CR LF exactly as
    // given.
    std::string Write(const std::string& bytes) {
        const std::string path = (dir_ / "f.xml").string();
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    // Reads the whole file back as raw bytes, so saved output can be compared byte for byte,
    // including marks and zero bytes.
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_;
};

// Builds a document whose declaration names the given encoding and whose single element a carries
// the given raw bytes as attribute v, so each case differs only in these two parts.
std::string Declared(const std::string& encoding, const std::string& value) {
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?><a v=\"" + value + "\"/>";
}

// Each case writes raw bytes, loads them, and compares attribute v as UTF-8. This shows which
// source the loader used to pick the decoding: a mark, the declaration, a meta charset, or a UTF-8
// check of the bytes.
TEST_F(XmlFiles, DecodesByMarkDeclarationOrDetection) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* value; // UTF-8 of what GetAttribute("v") gives
    };
    const Case cases[] = {
        {"GB2312 declared", Declared("GB2312", "\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87"},
        {"gbk declared", Declared("gbk", "\xD6\xD0"), "\xE4\xB8\xAD"},
        {"Shift_JIS declared", Declared("Shift_JIS", "\x82\xA0"), "\xE3\x81\x82"},
        {"big5 declared", Declared("big5", "\xA4\xA4"), "\xE4\xB8\xAD"},
        {"euc-kr declared", Declared("euc-kr", "\xB0\xA1"), "\xEA\xB0\x80"},
        {"windows-1252 declared", Declared("windows-1252", "\x80\xE9"), "\xE2\x82\xAC\xC3\xA9"},
        {"ISO-8859-1 declared", Declared("ISO-8859-1", "\xE9"), "\xC3\xA9"},
        {"koi8-r declared", Declared("koi8-r", "\xC1"), "\xD0\xB0"},
        {"declared UTF-8", Declared("utf-8", "\xC3\xA9"), "\xC3\xA9"},
        {"declaration in single quotes", "<?xml version='1.0' encoding='latin1'?><a v=\"\xE9\"/>",
         "\xC3\xA9"},
        {"unknown name: legacy page", Declared("x-no-such", "\xE9"), "\xC3\xA9"},
        {"'<' first, invalid UTF-8 stays UTF-8", "<a v=\"\xE9t\xC3\xA9\"/>", "\xEF\xBF\xBDt\xC3\xA9"},
        {"no '<' first, invalid UTF-8: legacy page", " <a v=\"\xE9t\xE9\"/>", "\xC3\xA9t\xC3\xA9"},
        {"no '<' first, valid UTF-8", "\r\n<a v=\"\xC3\xA9\"/>", "\xC3\xA9"},
        {"HTML meta charset",
         "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset = "
         "windows-1251\"></head><a v=\"\xC0\"/></html>",
         "\xD0\x90"},
        {"UTF-16 declared without a mark reads as bytes", Declared("UTF-16", "\xC3\xA9"), "\xC3\xA9"},
    };
    // SCOPED_TRACE labels any failure with the case name, because all the cases share this one
    // loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        // The return value of LoadFile is not checked here; the case passes or fails on finding
        // element a below.
        doc.LoadFile(Write(c.bytes));
        doc.SetFlags(XmlDocument::kFlagIgnoreCase); // the HTML case has no single root
        // Element a is looked for at the top level first. In the HTML case it sits inside html, so
        // the second branch enters html and searches its children. The log is printed on failure
        // to show how the bytes were read.
        ASSERT_TRUE(doc.FindElement("a") ||
                    (doc.FindElement("html") && doc.EnterElement() && doc.FindElement("a")))
            << doc.GetResultLog();
        EXPECT_EQ(doc.GetAttribute("v"), c.value) << doc.GetResultLog();
    }
}

// Zero bytes are removed before parsing and counted in the log. The literal needs its explicit
// length of 14, because a std::string built from a char pointer stops at the first zero.
TEST_F(XmlFiles, ZeroBytesDisappear) {
    XmlDocument doc;
    // There are three zeros: after the tag name, inside the attribute value, and at the end. All
    // three go, and the text closes up around them.
    ASSERT_TRUE(doc.LoadFile(Write(std::string("<a\0 v=\"x\0y\"/>\0", 14))));
    EXPECT_EQ(doc.GetText(), "<a v=\"xy\"/>");
    EXPECT_NE(doc.GetResultLog().find("<nulls_removed count=\"3\"/>"), std::string::npos)
        << doc.GetResultLog();

    // UTF-16 without a mark: the zero halves of ASCII characters go away too.
    ASSERT_TRUE(doc.LoadFile(Write(std::string("<\0a\0/\0>\0", 8))));
    // The same document object is reused; each LoadFile replaces the text from the previous load.
    EXPECT_EQ(doc.GetText(), "<a/>");

    // With a mark the zero units are dropped, not the zero bytes.
    ASSERT_TRUE(doc.LoadFile(Write(std::string("\xFF\xFE<\0\0\0a\0/\0>\0", 12))));
    // After the mark the byte pairs decode to units, and the pair of two zero bytes forms one zero
    // unit. That unit is the single removal counted below, even though the file holds many zero
    // bytes.
    EXPECT_EQ(doc.GetText(), "<a/>");
    EXPECT_NE(doc.GetResultLog().find("<nulls_removed count=\"1\"/>"), std::string::npos);
}

// Each case pins the whole log of one load, so the order and wording of every entry are checked,
// not just whether an entry is present.
TEST_F(XmlFiles, LoadLogs) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* log;
    };
    // The read length leaves out the mark: the marked UTF-8 case has seven bytes but logs 4, and
    // the UTF-16BE case logs 4 units from ten bytes. The UTF-16BE case swaps byte order instead of
    // converting, so no converted_to entry follows it. In the not-UTF-8 case the read encoding is
    // logged with no name.
    const Case cases[] = {
        {"plain UTF-8", "<a/>",
         "<read encoding=\"UTF-8\" length=\"4\"/><converted_to encoding=\"UTF-16\" length=\"4\"/>"},
        {"mark", "\xEF\xBB\xBF<a/>",
         "<bom/><read encoding=\"UTF-8\" length=\"4\"/><converted_to encoding=\"UTF-16\" length=\"4\"/>"},
        {"detected", " <a/>",
         "<read encoding=\"UTF-8\" length=\"5\"/><utf8_detection/><converted_to encoding=\"UTF-16\" "
         "length=\"5\"/>"},
        {"not UTF-8", " <a v=\"\xE9\"/>",
         "<read encoding=\"\" length=\"11\"/><utf8_detection/><converted_to encoding=\"UTF-16\" "
         "length=\"11\"/>"},
        {"UTF-16BE", std::string("\xFE\xFF\0<\0a\0/\0>", 10),
         "<bom/><read encoding=\"UTF-16BE\" length=\"4\"/><endian_swap/>"},
        {"ill-formed", "<a>",
         "<read encoding=\"UTF-8\" length=\"3\"/><converted_to encoding=\"UTF-16\" length=\"3\"/>"
         "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"3\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        doc.LoadFile(Write(c.bytes));
        // Exact equality, so an extra, missing or reordered entry fails the case.
        EXPECT_EQ(doc.GetResultLog(), c.log);
    }
}

// An ill-formed load still keeps its text and the partial index, and lookups run on what was
// parsed.
TEST_F(XmlFiles, IllFormedFileKeepsTextAndIndex) {
    XmlDocument doc;
    // Element a has no end tag, so LoadFile returns false. Element b is then found by a second
    // FindElement at the same level, without entering a.
    EXPECT_FALSE(doc.LoadFile(Write("<a><b k=\"1\"/>")));
    EXPECT_EQ(doc.GetText(), "<a><b k=\"1\"/>");
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.FindElement("b"));
    EXPECT_EQ(doc.GetAttribute("k"), "1");
    // A later missing file empties it.
    EXPECT_FALSE(doc.LoadFile(Path("absent.xml")));
    EXPECT_EQ(doc.GetText(), "");
    EXPECT_FALSE(doc.FindElement("a"));
}

// Each case sets UTF-16 text and flags, saves, and compares the exact bytes. A mark flag chooses a
// UTF-8 or UTF-16 mark; otherwise the declared encoding is used; with neither, the file is UTF-8.
TEST_F(XmlFiles, SaveUsesMarkOrDeclaredEncoding) {
    struct Case {
        const char* what;
        std::u16string text;
        uint32_t flags;
        std::string bytes;
        bool loss;
    };
    // The loss column says whether the log must hold conversion_loss; characters the target cannot
    // hold are written as a question mark. In the gb18030 case a question mark is written for the
    // lone surrogate, yet no loss is logged.
    const Case cases[] = {
        {"no declaration", u"<a v=\"\u00E9\"/>", 0, "<a v=\"\xC3\xA9\"/>", false},
        {"GB2312", u"<?xml encoding=\"GB2312\"?><a v=\"\u4E2D\"/>", 0,
         "<?xml encoding=\"GB2312\"?><a v=\"\xD6\xD0\"/>", false},
        {"ASCII loses", u"<?xml encoding=\"us-ascii\"?><a v=\"\u00E9\"/>", 0,
         "<?xml encoding=\"us-ascii\"?><a v=\"?\"/>", true},
        {"GBK loses a lone surrogate", u"<?xml encoding=\"gbk\"?><a v=\"\xD800\"/>", 0,
         "<?xml encoding=\"gbk\"?><a v=\"?\"/>", true},
        {"lone surrogate at the very end", u"<?xml encoding=\"gbk\"?><a/>\xD800", 0,
         "<?xml encoding=\"gbk\"?><a/>?", true},
        {"GB18030 never reports a loss", u"<?xml encoding=\"gb18030\"?><a v=\"\xD800\u00E9\"/>", 0,
         "<?xml encoding=\"gb18030\"?><a v=\"?\xA8\xA6\"/>", false},
        {"UTF-8 mark", u"<a/>", XmlDocument::kFlagUtf8Bom, "\xEF\xBB\xBF<a/>", false},
        {"UTF-16LE mark", u"<a/>", XmlDocument::kFlagUtf16LeBom, std::string("\xFF\xFE<\0a\0/\0>\0", 10),
         false},
        {"UTF-16BE mark", u"<a/>", XmlDocument::kFlagUtf16BeBom, std::string("\xFE\xFF\0<\0a\0/\0>", 10),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XmlDocument doc;
        // Flags are set after the text; SaveFile applies them when it writes.
        doc.SetText(c.text);
        doc.SetFlags(c.flags);
        const std::string path = Path("out.xml");
        // Every case saves to the same out.xml, overwriting the previous case.
        ASSERT_TRUE(doc.SaveFile(path));
        EXPECT_EQ(Read(path), c.bytes);
        EXPECT_EQ(doc.GetResultLog().find("<conversion_loss/>") != std::string::npos, c.loss)
            << doc.GetResultLog();
        // What was saved loads back to the same text.
        XmlDocument back;
        back.LoadFile(path);
        // Looks for a question mark after the declaration's closing ?>; when there is none, the
        // reload must give back exactly the saved text. With no declaration, find returns npos,
        // and npos + 2 wraps to 1, so the search starts at the second byte.
        if (c.bytes.find('?', c.bytes.find("?>") + 2) == std::string::npos) { // no stand-in written
            EXPECT_EQ(back.Text16(), c.text);
        }
    }
}

// The log records the UTF-16 length 10 of the text and the 11 bytes written. The one extra byte is
// there because é takes two bytes in UTF-8.
TEST_F(XmlFiles, SaveLog) {
    XmlDocument doc;
    doc.SetText(u"<a v=\"\u00E9\"/>");
    ASSERT_TRUE(doc.SaveFile(Path("log.xml")));
    EXPECT_EQ(doc.GetResultLog(),
              "<converted_from encoding=\"UTF-16\" length=\"10\"/><write encoding=\"UTF-8\" "
              "length=\"11\"/>");
}

// Each name in a row must resolve to that row's code page.
TEST(XmlEncodingNames, NamedRowsMapExactly) {
    struct Row {
        std::vector<const char16_t*> names;
        // A negative value means the names must resolve to some code page, but which one is not
        // compared.
        int codePage;
    };
    const Row rows[] = {
        {{u"utf-8", u"utf8", u"cp65001"}, 65001},
        {{u"utf-16", u"utf-16le", u"utf16", u"unicode", u"ucs-2"}, 1200},
        {{u"utf-16be", u"unicodefffe", u"ucs-2be"}, 1201},
        {{u"utf-32", u"utf-32le"}, 12000},
        {{u"gb2312", u"gbk", u"cp936", u"chinese", u"csgb2312"}, 936},
        {{u"gb18030"}, 54936},
        {{u"big5", u"cp950"}, 950},
        {{u"shift_jis", u"sjis", u"cp932"}, 932},
        {{u"ks_c_5601-1987", u"korean", u"cp949"}, 949},
        {{u"euc-kr"}, 51949},
        {{u"euc-jp"}, 20932},
        {{u"windows-1252", u"cp1252"}, 1252},
        {{u"iso-8859-1", u"latin1"}, 28591},
        {{u"us-ascii", u"ascii"}, 20127},
        {{u"koi8-r"}, 20866},
        {{u"utf-7"}, 65000},
        {{u"UTF-8", u"Shift_JIS", u"ISO-8859-1", u"KOI8-R"}, -1}, // upper case finds the same rows
        {{u"UTF-32", u"UTF-32BE", u"UTF-32xyz"}, 65005},
        {{u""}, 0},
    };
    for (const Row& row : rows) {
        for (const char16_t* name : row.names) {
            // Builds a narrow trace label by copying each char16_t into a char, which reads
            // correctly for these ASCII names.
            SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
            const std::optional<int> cp = xmltext::CodePageOfEncoding(name);
            ASSERT_TRUE(cp.has_value());
            if (row.codePage >= 0) {
                EXPECT_EQ(*cp, row.codePage);
            }
        }
    }
    // Lookup ignores case: both spellings give the same result.
    EXPECT_EQ(xmltext::CodePageOfEncoding(u"UTF-8"), xmltext::CodePageOfEncoding(u"utf-8"));
    // Unknown names, a 100-character name and a name with a trailing space all give no value, so
    // names are matched whole and are not trimmed.
    EXPECT_FALSE(xmltext::CodePageOfEncoding(u"no-such-encoding"));
    EXPECT_FALSE(xmltext::CodePageOfEncoding(std::u16string(100, u'a')));
    EXPECT_FALSE(xmltext::CodePageOfEncoding(u"utf-8 "));
}

// Every code page that has a converter name must really convert on this
// system, or documents in it would silently fall back to the legacy page.
TEST(XmlEncodingNames, EveryConverterIsAvailable) {
    // Two ASCII letters used as input for every converter, in both directions.
    const uint8_t letter[] = {'A', 'B'};
    int converters = 0;
    // Scans every code page number below 70000 but tests only those for which ConverterName gives
    // a name. The highest numbers in the name table above, 65001 and 65005, fall inside this
    // range.
    for (int cp = 0; cp < 70000; ++cp) {
        if (!xmltext::ConverterName(cp))
            continue;
        ++converters;
        std::u16string out;
        EXPECT_TRUE(xmltext::DecodeBytes(cp, letter, out)) << cp << " " << xmltext::ConverterName(cp);
        std::string bytes;
        bool lossy = false;
        // lossy is needed by the signature but is not checked; only whether EncodeText succeeds is
        // checked.
        EXPECT_TRUE(xmltext::EncodeText(cp, u"AB", bytes, lossy)) << cp;
    }
    // A floor on the count catches ConverterName naming nothing, which would let the loop pass
    // without checking anything.
    EXPECT_GT(converters, 50);
}

// The cases show that LooksLikeUtf8 is a loose check: it accepts overlong forms and a stray
// continuation byte, rejects a sequence that is cut short or broken by a byte that does not
// continue it, and stops at a zero.
TEST(XmlEncodingNames, Utf8Check) {
    struct Case {
        std::string bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"plain ascii", true},
        {"\xC3\xA9", true},
        {"\xE4\xB8\xAD", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC0\x80", true}, // overlong forms pass
        {"\x80\x80", true}, // a stray continuation byte takes one follower
        {"\xE9t", false},
        {"\xE4\xB8", false}, // cut short
        {"\xF8\x80\x80\x80\x80", false},
        {std::string("ok\0\xFF", 4), true}, // the walk stops at a zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The span is built from data() and size(), so bytes after an embedded zero are still
        // passed in.
        EXPECT_EQ(xmltext::LooksLikeUtf8({reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()}),
                  c.utf8);
    }
}

} // namespace
} // namespace korvanel
