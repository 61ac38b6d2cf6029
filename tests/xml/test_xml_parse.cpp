// Well-formedness, the result log of the parser, and the element index.
#include <gtest/gtest.h>

#include <string>

#include "XmlIndexCheck.h"
#include "xml/XmlDocument.h"

namespace korvanel {
namespace {

// Each case checks the return value of SetText, IsWellFormed, that the text is kept unchanged, and
// one expected log entry; an empty logged string requires an empty log.
TEST(XmlParse, WellFormednessAndLogWords) {
    struct Case {
        const char* text;
        bool wellFormed;
        const char* logged; // an entry the log must hold, or "" for an empty log
    };
    // Log offsets are character positions in the text. For <a><b></a>, the unended b starts at 3,
    // and offset2 is 6, where the end tag that closes a begins; for <a> alone, offset2 is 3, the
    // end of the text.
    const Case cases[] = {
        {"<a/>", true, ""},
        {"<?xml version=\"1.0\"?>\r\n<!-- c <x> -->\r\n<a><![CDATA[<b>]]><?pi x?></a>\r\n", true, ""},
        {"<!DOCTYPE a [<!ELEMENT a ANY><!ATTLIST a k CDATA \"x>\"><!ENTITY e \"v\">]><a/>", true, ""},
        {"<a x='>' y=\"/>\"/>", true, ""},
        {"<a>1 &lt; 2 > 1</a>", true, ""},
        {"", false, ""},
        {"   \r\n", false, "<no_root_element/>"},
        {"just text", false, "<no_root_element/>"},
        {"<a/><b/>", false, "<root_has_sibling/>"},
        {"<a><b></a>", false, "<unended_start_tag tagname=\"b\" offset=\"3\" offset2=\"6\"/>"},
        {"<a></b></a>", false, "<lone_end_tag tagname=\"b\" offset=\"3\"/>"},
        {"<a>", false, "<unended_start_tag tagname=\"a\" offset=\"0\" offset2=\"3\"/>"},
        {"<a x=1/>", false, "<unended_start_tag tagname=\"a\""}, // the slash belongs to the value
        {"<a>1 < 2</a>", false, "<first_tag_syntax offset=\"5\"/>"},
        {"<a><!- x --></a>", false, "<comment_tag_syntax offset=\"3\"/>"},
        {"<a><![X[ ]]></a>", false, "<cdata_section_syntax offset=\"3\"/>"},
        {"<!x><a/>", false, "<exclamation_tag_syntax offset=\"0\"/>"},
        {"<!DOCTYPE a [<!X>]><a/>", false, "<doctype_tag_syntax offset=\"13\"/>"},
        {"<a><b", false, "<unterminated_tag_syntax type=\"start_tag\" offset=\"3\"/>"},
        {"<a></a", false, "<unterminated_tag_syntax type=\"end_tag\" offset=\"3\"/>"},
        {"<a/><?pi", false, "<unterminated_tag_syntax type=\"processing_instruction\" offset=\"4\"/>"},
        {"<a/><!-- x", false, "<unterminated_tag_syntax type=\"comment\" offset=\"4\"/>"},
        {"<a><![CDATA[ x", false, "<unterminated_tag_syntax type=\"cdata_section\" offset=\"3\"/>"},
        {"<!DOCTYPE a [", false, "<unterminated_tag_syntax type=\"document_type\" offset=\"0\"/>"},
        {"<a/><", false, "<unterminated_tag_syntax type=\"tag\" offset=\"4\"/>"},
        {"<a b=\"unclosed/>", false, "<unterminated_tag_syntax type=\"start_tag\" offset=\"0\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDocument doc;
        EXPECT_EQ(doc.SetText(c.text), c.wellFormed);
        EXPECT_EQ(doc.IsWellFormed(), c.wellFormed);
        EXPECT_EQ(doc.GetText(), c.text) << "the text is kept as given";
        // Checks for an empty logged string by testing its first character.
        if (*c.logged)
            EXPECT_NE(doc.GetResultLog().find(c.logged), std::string::npos) << doc.GetResultLog();
        else
            EXPECT_EQ(doc.GetResultLog(), "");
        // The formula expects kDocumentIllFormed on record 0 for every ill-formed text except the
        // empty text and the cases whose log entry mentions root.
        const bool illFormedFlag = (doc.Record(0).flags & XmlDocument::kDocumentIllFormed) != 0;
        EXPECT_EQ(illFormedFlag, !c.wellFormed && std::string(c.logged).find("root") == std::string::npos &&
                                     *c.text != '\0');
    }
}

// Without the flag, an end tag must match its start tag's case exactly. Setting kFlagIgnoreCase
// before the second SetText makes that parse accept <a></A>.
TEST(XmlParse, CaseOfEndTagsFollowsTheFlag) {
    XmlDocument doc;
    EXPECT_FALSE(doc.SetText("<a></A>"));
    doc.SetFlags(XmlDocument::kFlagIgnoreCase);
    EXPECT_TRUE(doc.SetText("<a></A>"));
}

// After a fails to end, its record covers only its start tag, which has length 3, and has no
// children. Elements b and c are indexed as later siblings under r, at level 1.
TEST(XmlParse, UnendedElementLetsItsContentFollowIt) {
    XmlDocument doc("<r><a><b/><c>x</c></r>");
    EXPECT_FALSE(doc.IsWellFormed());
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.FindElement("a"));
    // Record 2 is a, because records are numbered in document order: 0 is the document, 1 is r, 2
    // is a.
    const XmlElementRecord& a = doc.Record(2);
    EXPECT_TRUE(a.flags & XmlDocument::kElementUnended);
    EXPECT_EQ(a.length, 3u);
    EXPECT_EQ(a.firstChild, 0);
    // b and c were inside a; now they are r's children after a.
    ASSERT_TRUE(doc.FindElement("b"));
    // The low bits of flags hold the level. Level 1 means a child of the root element r, which is
    // at level 0.
    EXPECT_EQ(doc.Record(3).flags & XmlDocument::kElementLevelMask, 1u);
    ASSERT_TRUE(doc.FindElement("c"));
    EXPECT_EQ(doc.Record(0).length, doc.Text16().size());
    // The partial index still serves lookups after the fault.
    doc.LeaveElement();
    // After LeaveElement the current element is r again, so the partial index still answers
    // lookups.
    EXPECT_EQ(doc.GetTagName(), "r");
}

TEST(XmlParse, RecordWords) {
    XmlDocument doc("<r k=\"1\">\r\n<a/>\r\n<b></b >\r\n</r>");
    ASSERT_EQ(doc.RecordCount(), 4);
    const XmlElementRecord& doc0 = doc.Record(0);
    EXPECT_EQ(doc0.start, 0u);
    EXPECT_EQ(doc0.length, doc.Text16().size());
    EXPECT_EQ(doc0.firstChild, 1);

    const XmlElementRecord& r = doc.Record(1);
    // r begins and ends the text, so it starts at 0 and spans all of it, just as record 0 does.
    EXPECT_EQ(r.start, 0u);
    EXPECT_EQ(r.length, doc.Text16().size());
    // The start tag <r k="1"> is 9 characters long and </r> is 4.
    EXPECT_EQ(r.StartTagLength(), 9u);
    EXPECT_EQ(r.EndTagLength(), 4u);
    EXPECT_EQ(r.flags, XmlDocument::kElementFirstChild); // level 0
    EXPECT_EQ(r.firstChild, 2);

    const XmlElementRecord& a = doc.Record(2);
    // a starts at 11: the 9-character start tag plus CR LF.
    EXPECT_EQ(a.start, 11u);
    EXPECT_EQ(a.length, 4u);
    // a's flags hold level 1, the empty-element form, and the first-child mark.
    EXPECT_EQ(a.flags, 1u | XmlDocument::kElementEmpty | XmlDocument::kElementFirstChild);
    EXPECT_EQ(a.parent, 1);
    EXPECT_EQ(a.nextSibling, 3);
    EXPECT_EQ(a.prevSibling, 3) << "the first child points back to the last";

    const XmlElementRecord& b = doc.Record(3);
    // b's start tag <b> is 3 characters; its end tag is 5, counting the space before >.
    EXPECT_EQ(b.StartTagLength(), 3u);
    EXPECT_EQ(b.EndTagLength(), 5u);
    // Only level 1 is set: b is neither empty-form nor a first child.
    EXPECT_EQ(b.flags, 1u);
    EXPECT_EQ(b.nextSibling, 0);
    EXPECT_EQ(b.prevSibling, 2);
}

TEST(XmlParse, IndexGrowsAcrossPagesWithoutMovingRecords) {
    constexpr int kElements = 70000; // more than one page of records
    std::string text = "<r>";
    for (int i = 0; i < kElements; ++i)
        text += "<e i=\"" + std::to_string(i) + "\"/>";
    text += "</r>";
    XmlDocument doc(text);
    ASSERT_TRUE(doc.IsWellFormed());
    EXPECT_EQ(doc.RecordCount(), kElements + 2);
    // Addresses of the first and last element records are kept, to compare after the index grows.
    const XmlElementRecord* first = &doc.Record(1);
    const XmlElementRecord* last = &doc.Record(kElements + 1);

    doc.FindElement("r");
    doc.EnterElement();
    int seen = 0;
    // Each successful FindElement moves to the next e, so the loop ends with the cursor on the
    // last one, whose i is 69999.
    while (doc.FindElement("e"))
        ++seen;
    EXPECT_EQ(seen, kElements);
    EXPECT_EQ(doc.GetAttribute("i"), std::to_string(kElements - 1));
    // Growing the index past what the parse reserved leaves records in place.
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(doc.AddElement("n"));
    // Unchanged addresses show that records are never moved when the index grows, so references
    // taken earlier stay valid.
    EXPECT_EQ(&doc.Record(1), first);
    EXPECT_EQ(&doc.Record(kElements + 1), last);
}

TEST(XmlParse, DeepNestingUnended) {
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "<d>";
    // The single end tag closes only the innermost d, leaving 4999 elements unended.
    text += "</d>";
    XmlDocument doc(text);
    EXPECT_FALSE(doc.IsWellFormed());
    // Even this partial index must match what a fresh parse builds.
    testing::ExpectIndexMatchesReparse(doc);
    EXPECT_LT(doc.GetResultLog().size(), 1200u) << "the log stops growing";
}

TEST(XmlParse, NestingDeeperThanTheLevelBits) {
    constexpr int kDepth = 70000;
    std::string text;
    for (int i = 0; i < kDepth; ++i)
        text += "<d>";
    for (int i = 0; i < kDepth; ++i)
        text += "</d>";
    XmlDocument doc(text);
    EXPECT_TRUE(doc.IsWellFormed());
    // Record kDepth is the innermost d: record 0 is the document, and records 1 to 70000 follow in
    // the order of their start tags.
    const XmlElementRecord& deepest = doc.Record(kDepth);
    // The level stops at the mask value instead of wrapping around.
    EXPECT_EQ(deepest.flags & XmlDocument::kElementLevelMask, XmlDocument::kElementLevelMask);
    EXPECT_FALSE(deepest.flags & XmlDocument::kElementEmpty) << "the level does not spill into the flags";
}

// Replacing the text clears both the log left by the earlier ill-formed text and the cursor
// position.
TEST(XmlParse, NewTextStartsNewLogAndCursor) {
    XmlDocument doc("<a></b></a>");
    EXPECT_NE(doc.GetResultLog(), "");
    doc.FindElement("a");
    EXPECT_TRUE(doc.SetText(u"<x/>"));
    EXPECT_EQ(doc.GetResultLog(), "");
    // There is no current element after SetText, so the tag name is empty.
    EXPECT_EQ(doc.GetTagName(), "");
    // FindElement also accepts a UTF-16 name.
    EXPECT_TRUE(doc.FindElement(u"x"));
}

} // namespace
} // namespace korvanel
