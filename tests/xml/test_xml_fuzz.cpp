// Generated malformed inputs: mutations of valid documents fed to the
// loader, then walked and edited. Nothing may crash (run it under the
// address and undefined-behaviour sanitizers), the index must always lie
// inside the text, and edits of a well-formed document must leave the index
// a fresh parse would build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "XmlIndexCheck.h"
#include "platform/TextCodec.h"
#include "xml/XmlDocument.h"

namespace korvanel {
namespace {

namespace fs = std::filesystem;

// Valid seed documents covering CR LF and LF line ends, a declared legacy encoding with character
// references, a DOCTYPE together with a comment, CDATA and a processing instruction, and an HTML
// page whose charset comes from a meta tag. Mutate damages copies of these.
const char* const kSeeds[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root>\r\n<software caption=\"Mouse Center\" "
    "version=\"1.0.3\"/>\r\n<language>\r\n<item lcid=\"1033\" "
    "name=\"English\"/>\r\n</language>\r\n<devices>\r\n"
    "<mouse type=\"1\" vid=\"0x1209\" pid=\"0x0001\"/>\r\n</devices>\r\n</root>\r\n",

    "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<mouse name=\"M1\" show_savetips=\"1\">\n  <keys>\n"
    "    <key id=\"1\" x=\"10\" y=\"20\" text=\"&#x5DE6;&amp;&lt;\"/>\n    <key id=\"2\" x='30' y='40'/>\n"
    "  </keys>\n  <dpi min=\"100\" max=\"26000\" step=\"50\"><stage v=\"800\"/></dpi>\n</mouse>\n",

    "<!DOCTYPE root [<!ELEMENT root ANY><!ATTLIST root a CDATA \"x\">]>\n<root a=\"1\"><!-- note -->"
    "<![CDATA[<not> an element]]><?pi data?><macro name=\"m&apos;1\"><macro_item key=\"4\" "
    "delay=\"10\"/></macro></root>",

    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=koi8-r\"></head>"
    "<body><p>text</p></body></html>",
};

// Names that Walk searches for and Edit adds; they match elements in the seeds, so lookups
// actually find something.
const char* const kNames[] = {"root", "software", "language", "item",  "devices", "mouse",
                              "keys", "key",      "dpi",      "stage", "macro",   "macro_item",
                              "html", "head",     "body",     "p",     "meta"};
// Attribute names that Walk reads and Edit sets.
const char* const kAttributes[] = {"caption", "name", "type", "id", "x", "text", "key", "delay", "a", "v"};

// Partial markup tokens, inserted at random points so that tags, comments, sections and references
// are left half open.
const char* const kFragments[] = {"<", "</", "<!", "<!-", "<![", "<?",  "/>",  ">",  "\"",   "'",
                                  "=", "&",  "&#", "&#x", ";",   "]]>", "-->", "<a", "</a>", "<!D"};

// Marks, declarations that name various encodings, a declaration cut off after encoding=, and a
// lone space. Each is put in front of the whole input to steer how the loader decodes it.
const char* const kPrefixes[] = {
    "\xEF\xBB\xBF",
    "\xFF\xFE",
    "\xFE\xFF",
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>",
    "<?xml version=\"1.0\" encoding=\"UTF-32\"?>",
    "<?xml version=\"1.0\" encoding=\"shift_jis\"?>",
    "<?xml version=\"1.0\" encoding=\"iso-2022-jp\"?>",
    "<?xml version=\"1.0\" encoding=\"utf-7\"?>",
    "<?xml version=\"1.0\" encoding=\"x-iscii-de\"?>",
    "<?xml version=\"1.0\" encoding=\"\"?>",
    "<?xml encoding=",
    " ",
};

// Applies one to four random edits to a copy of s. Positions are drawn from 0 to s.size()
// inclusive, so inserts can land at the end; erase and substr shorten lengths that run past the
// end.
std::string Mutate(std::mt19937& rng, std::string s) {
    // pick(n) returns a uniform value from 0 to n-1, and 0 when n is 0, because a distribution
    // from 0 to n-1 would wrap around for n equal to 0.
    auto pick = [&](size_t n) {
        return n == 0 ? size_t{0} : std::uniform_int_distribution<size_t>(0, n - 1)(rng);
    };
    // pick(4) gives 0 to 3, so rounds is 1 to 4.
    const int rounds = 1 + static_cast<int>(pick(4));
    for (int r = 0; r < rounds; ++r) {
        switch (pick(8)) {
        case 0: // truncate
            // pick(size+1) can equal the size, leaving the string unchanged, or be 0, leaving it
            // empty.
            s.resize(pick(s.size() + 1));
            break;
        case 1: // flip bytes
            // The loop stops once the string is empty, because pick(0) gives 0 and s[0] would then
            // be out of range.
            for (size_t k = 0, n = 1 + pick(6); k < n && !s.empty(); ++k)
                s[pick(s.size())] = static_cast<char>(pick(256));
            break;
        case 2: // insert a markup fragment
            s.insert(pick(s.size() + 1), kFragments[pick(std::size(kFragments))]);
            break;
        case 3: { // drop a range (unbalances tags)
            const size_t at = pick(s.size() + 1);
            // erase limits the count to what remains after at, so a count past the end just cuts
            // off the tail.
            s.erase(at, pick(40));
            break;
        }
        case 4: { // duplicate a range
            const size_t at = pick(s.size() + 1);
            // substr also limits the length, and at equal to the size gives an empty part.
            const std::string part = s.substr(at, pick(60));
            s.insert(pick(s.size() + 1), part);
            break;
        }
        case 5: // odd marks and declarations
            s.insert(0, kPrefixes[pick(std::size(kPrefixes))]);
            break;
        case 6: // zero bytes
            for (size_t k = 0, n = 1 + pick(4); k < n; ++k)
                s.insert(pick(s.size() + 1), 1, '\0');
            break;
        // pick(8) gives 0 to 7, so this branch handles 7.
        default: { // broken references
            // References to zero, to a surrogate, to values past the Unicode range and to numbers
            // too large to fit, plus unknown names and references missing a part.
            static const char* const refs[] = {
                "&#0;",         "&#xD800;", "&#x110000;", "&#99999999;", "&bogus;",
                "&#xFFFFFFFF;", "&amp",     "&#;",        "&#x;",        "&;"};
            s.insert(pick(s.size() + 1), refs[pick(std::size(refs))]);
            break;
        }
        }
    }
    return s;
}

// Every record reachable from the document lies inside the text, starts at
// a '<', and its children follow each other inside it.
void CheckIndexInsideText(const XmlDocument& doc) {
    const std::u16string& text = doc.Text16();
    // Record 0 stands for the whole document and must span all of the text.
    ASSERT_EQ(doc.Record(0).length, text.size());
    // Depth-first walk using an explicit stack of record and end pairs instead of recursion, so
    // deep nesting cannot exhaust the call stack. The end value is the limit that the record's
    // children must stay inside.
    std::vector<std::pair<int32_t, size_t>> walk{{0, text.size()}};
    int visited = 0;
    while (!walk.empty()) {
        const auto [p, end] = walk.back();
        walk.pop_back();
        // Children of the document may start at 0; children of an element must start after that
        // element's start tag.
        size_t previousEnd = p == 0 ? 0 : doc.Record(p).start + doc.Record(p).StartTagLength();
        // A link of 0 ends the chain; record 0 is the document and is never a child.
        for (int32_t c = doc.Record(p).firstChild; c != 0; c = doc.Record(c).nextSibling) {
            // Counting visits against RecordCount ends the walk if the sibling links form a cycle,
            // instead of looping forever.
            ASSERT_LT(++visited, doc.RecordCount());
            const XmlElementRecord& r = doc.Record(c);
            ASSERT_EQ(r.parent, p);
            ASSERT_GE(r.start, previousEnd);
            ASSERT_LE(r.start + r.length, end);
            // The start and end tag lengths together must fit inside the element's length.
            ASSERT_LE(r.StartTagLength() + r.EndTagLength(), r.length);
            ASSERT_EQ(text[r.start], u'<');
            // The next sibling must start at or after the end of this one.
            previousEnd = r.start + r.length;
            // This element's children are limited to its own end.
            walk.emplace_back(c, previousEnd);
        }
    }
}

// Reads the document the way the readers do, with every known name.
void Walk(XmlDocument& doc, int depth) {
    for (const char* name : kNames) {
        // Repeated FindElement calls with one name step through the matching siblings until a call
        // fails.
        while (doc.FindElement(name)) {
            for (const char* a : kAttributes)
                (void)doc.GetAttribute(a);
            // A depth cap of 6 bounds the recursion; LeaveElement returns to the parent after each
            // child is walked.
            if (depth < 6 && doc.EnterElement()) {
                Walk(doc, depth + 1);
                doc.LeaveElement();
            }
        }
    }
}

// Makes twelve random cursor moves and edits, starting from the top of the document. Single calls
// may fail, such as LeaveElement at the top, and their results are ignored, because only the index
// afterwards is checked.
void Edit(std::mt19937& rng, XmlDocument& doc) {
    // n is never 0 here, since every call passes 5 or a fixed array size.
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); };
    doc.ResetPos();
    for (int step = 0; step < 12; ++step) {
        switch (pick(5)) {
        case 0:
            doc.FindElement(kNames[pick(std::size(kNames))]);
            break;
        case 1:
            doc.EnterElement();
            break;
        case 2:
            doc.LeaveElement();
            break;
        case 3:
            doc.AddElement(kNames[pick(std::size(kNames))]);
            break;
        default:
            // The value holds <, &, > and both quote marks, to exercise how SetAttribute writes
            // markup characters into the text.
            doc.SetAttribute(kAttributes[pick(std::size(kAttributes))], "v<&>\"'" + std::to_string(step));
            break;
        }
    }
}

TEST(XmlFuzz, MutatedDocumentsNeverBreakTheLoader) {
    // Saving syncs each file to disk; in memory (where there is such a
    // folder) that costs nothing, and 600 saves stay quick.
    const fs::path base = fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    // The process id keeps separate runs from sharing or deleting each other's folder.
    const fs::path dir = base / ("korvanel_xml_fuzz_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "in.xml").string();
    const std::string saved = (dir / "out.xml").string();
    // A fixed seed makes every run produce the same inputs, so a failure can be replayed by its
    // input number.
    std::mt19937 rng(20261212);
    int wellFormed = 0;
    constexpr int kInputs = 600;
    for (int i = 0; i < kInputs; ++i) {
        // Inputs cycle through the four seeds, so each seed gets 150 mutations.
        const std::string input = Mutate(rng, kSeeds[i % std::size(kSeeds)]);
        SCOPED_TRACE("input " + std::to_string(i));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << input;
        XmlDocument doc;
        const bool ok = doc.LoadFile(path);
        wellFormed += ok;
        // The index must lie inside the text even when the load failed.
        CheckIndexInsideText(doc);
        Walk(doc, 0);
        // Bounds the log, so a badly broken input cannot make it grow without limit.
        EXPECT_LE(doc.GetResultLog().size(), 1200u);

        // The same bytes as text, and as raw UTF-16 units.
        XmlDocument fromText(input);
        CheckIndexInsideText(fromText);
        EXPECT_EQ(fromText.Text16(), Utf8ToUtf16(input)) << "the fast UTF-8 path decodes like the codec";
        std::u16string units;
        for (size_t k = 0; k + 1 < input.size(); k += 2)
            units.push_back(
                static_cast<char16_t>(static_cast<uint8_t>(input[k]) | (uint8_t(input[k + 1]) << 8)));
        // Pairs of bytes read as little-endian units, with any odd last byte dropped, feed
        // arbitrary units, including lone surrogates, straight into SetText.
        XmlDocument fromUnits;
        fromUnits.SetText(units);
        CheckIndexInsideText(fromUnits);
        Walk(fromUnits, 0);

        Edit(rng, doc);
        CheckIndexInsideText(doc);
        // Only a document that loaded as well formed is compared against a fresh parse after the
        // edits.
        if (ok)
            testing::ExpectIndexMatchesReparse(doc);
        // Saving must succeed for every document, whether well formed or not.
        EXPECT_TRUE(doc.SaveFile(saved));
        XmlDocument back;
        back.LoadFile(saved);
        CheckIndexInsideText(back);
        // Stops after the first failing input, so one fault does not repeat its failures across
        // the remaining inputs.
        if (::testing::Test::HasFailure())
            break;
    }
    // The mutations must leave some documents intact, or edits go untested.
    EXPECT_GT(wellFormed, kInputs / 20);
    fs::remove_all(dir);
}

} // namespace
} // namespace korvanel
