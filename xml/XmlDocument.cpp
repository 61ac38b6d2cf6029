/*
 * Holds an XML document as UTF-16 text and indexes its elements in a flat array of records instead
 * of a tree of node objects. Load decodes the file's bytes, using its byte order mark or its
 * declared encoding. Parse cuts the text into nodes with ScanNode and links one record per
 * element, by parent and sibling index. It keeps going on damaged markup: each fault is written to
 * an XML-like log and clears wellFormed. A cursor of parent, current, child and nodeType is moved
 * by FindElement, EnterElement and LeaveElement. GetAttribute, SetAttribute and AddElement act at
 * the cursor, and each edit rewrites the text and shifts the offset of every record behind it.
 * Save encodes the text back and writes the file in one replacement.
 */
#include "xml/XmlDocument.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>
#include <vector>

#include "platform/Files.h"
#include "platform/TextCodec.h"
#include "xml/XmlText.h"

namespace korvanel {

namespace {

// Record i is kept at page i/65536, slot i%65536. For example, record 70000 is slot 4464 of page
// 1.
constexpr size_t kRecordsPerPage = 65536;
// The start-tag length has 22 bits; longer documents are not indexed.
// The text a document holds: as many UTF-16 units as the largest file read
// has bytes, so whatever is written can be read back (Save refuses a file
// over kMaxXmlFileBytes) and the largest export fits.
constexpr size_t kMaxTextUnits = kMaxXmlFileBytes;
static_assert(kMaxTextUnits < 0x80000000u, "offsets are kept in 32 bits");
// A start tag's length is kept in 22 bits of its record.
constexpr size_t kMaxStartTagLength = 0x3FFFFF;
// The end tag's length is kept in the bits above the start tag's 22. A stored value of 0x3FF means
// the length was too long to keep, and EndTagStart then searches the text for the tag.
constexpr size_t kMaxEndTagLength = 0x3FF;
// Log appends only while the log is at most this many units long. The entry that crosses the limit
// is still written whole.
constexpr size_t kLogLimit = 999;
// Only this many leading bytes are searched for an encoding declaration.
constexpr size_t kHeadBytes = 1024;

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// These characters end an element name in ScanNode and NameEnd. IsWritableName refuses names that
// contain any of them.
bool EndsName(char16_t c) {
    switch (c) {
    case u' ':
    case u'\t':
    case u'\r':
    case u'\n':
    case u'<':
    case u'>':
    case u'=':
    case u'\\':
    case u'/':
    case u'?':
    case u'!':
    case u'"':
    case u'\'':
    case u';':
        return true;
    default:
        return false;
    }
}

bool EndsAttributeName(char16_t c) {
    return IsSpace(c) || c == u'=' || c == u'>' || c == u'/' || c == u'?';
}

// Any unit above 'z' may start a name, so names beginning with non-ASCII letters are accepted.
bool StartsElementName(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c > u'z';
}

bool NamesEqual(std::u16string_view a, std::u16string_view b, bool ignoreCase) {
    // Names of different lengths never match. With ignoreCase only ASCII letters are folded, one
    // unit at a time.
    if (a.size() != b.size())
        return false;
    if (!ignoreCase)
        return a == b;
    for (size_t i = 0; i < a.size(); ++i)
        if (xmltext::FoldAscii(a[i]) != xmltext::FoldAscii(b[i]))
            return false;
    return true;
}

size_t NameEnd(std::u16string_view t, size_t from, size_t limit) {
    while (from < limit && !EndsName(t[from]))
        ++from;
    return from;
}

// A name to be written into the text: it must read back as the same name.
bool IsWritableName(std::u16string_view name) {
    // A name containing a character that ends names would read back shorter, and one containing
    // '&' is refused as well.
    if (name.empty())
        return false;
    for (char16_t c : name)
        if (EndsName(c) || c == u'&')
            return false;
    return true;
}

std::u16string Ascii16(std::string_view s) {
    return std::u16string(s.begin(), s.end());
}

// ---------------------------------------------------------------------------
// Cutting the text into nodes.

enum class NodeKind { StartTag, EndTag, ProcessingInstruction, Comment, CData, Doctype, SyntaxError };

struct Node {
    // Describes one node found by ScanNode. When error is set, kind, end and the name offsets are
    // not filled in.
    NodeKind kind = NodeKind::SyntaxError;
    size_t start = 0;
    size_t end = 0; // one past the node's last character
    size_t nameStart = 0;
    size_t nameEnd = 0;
    bool empty = false;                 // self-closing start tag
    const char* error = nullptr;        // syntax word when the opening is malformed
    const char* unterminated = nullptr; // node kind when the text ends inside it
    // Stored as the offset plus one so that 0 can mean "no error".
    size_t nestedError = 0;             // offset of a bad nested declaration + 1
};

// Scans the node that begins with the '<' at pos.
Node ScanNode(std::u16string_view t, size_t pos) {
    // Chooses the kind of node from the characters after '<', and finds where the node ends.
    Node node;
    node.start = pos;
    const size_t n = t.size();
    // at gives '\0' past the end, so the look-ahead checks need no bounds checks of their own.
    auto at = [&](size_t i) -> char16_t { return i < n ? t[i] : u'\0'; };
    // When the terminator never appears, the node runs to the end of the text and is marked
    // unterminated with the given kind.
    auto runTo = [&](std::u16string_view terminator, size_t from, const char* kind) {
        const size_t found = t.find(terminator, from);
        if (found == std::u16string_view::npos) {
            node.end = n;
            node.unterminated = kind;
        } else {
            node.end = found + terminator.size();
        }
    };
    // A '<' as the very last character opens a tag that never ends.
    if (pos + 1 >= n) {
        node.end = n;
        node.unterminated = "tag";
        return node;
    }
    const char16_t c1 = t[pos + 1];
    if (c1 == u'/') {
        node.kind = NodeKind::EndTag;
        node.nameStart = pos + 2;
        node.nameEnd = NameEnd(t, pos + 2, n);
        runTo(u">", pos + 2, "end_tag");
        return node;
    }
    if (c1 == u'?') {
        node.kind = NodeKind::ProcessingInstruction;
        node.nameStart = pos + 2;
        node.nameEnd = NameEnd(t, pos + 2, n);
        runTo(u"?>", pos + 2, "processing_instruction");
        return node;
    }
    if (c1 == u'!') {
        // "<!" at the very end of the text is unterminated too.
        if (pos + 2 >= n) {
            node.end = n;
            node.unterminated = "tag";
            return node;
        }
        // "<!--" and "<![C": a third character that does not fit is a
        // syntax error, or, at the very end, a section left open.
        auto section = [&](char16_t third, NodeKind kind, std::u16string_view close, size_t from,
                           const char* syntax, const char* type) {
            // Checks the fourth character. "<!-x" with more text behind it is a syntax error,
            // while "<!-" ending the text is an unterminated comment. The comment's "-->" is
            // searched from after "<!--", so the opening dashes cannot close it. A CDATA section
            // is recognized from "<![C" alone.
            if (at(pos + 3) != third) {
                if (pos + 3 < n) {
                    node.error = syntax;
                } else {
                    node.end = n;
                    node.unterminated = type;
                }
                return node;
            }
            node.kind = kind;
            runTo(close, from, type);
            return node;
        };
        const char16_t c2 = t[pos + 2];
        if (c2 == u'-')
            return section(u'-', NodeKind::Comment, u"-->", pos + 4, "comment_tag_syntax", "comment");
        if (c2 == u'[')
            return section(u'C', NodeKind::CData, u"]]>", pos + 3, "cdata_section_syntax", "cdata_section");
        // A doctype is recognized from "<!D" alone. Quoted text is skipped. Each nested "<!"
        // raises depth and each '>' lowers it, and the '>' met at depth 0 ends the doctype. For
        // example, <!DOCTYPE a [<!ELEMENT a ANY>]> ends at its last '>'. A quote that never closes
        // leaves the doctype unterminated.
        if (c2 == u'D') {
            node.kind = NodeKind::Doctype;
            int depth = 0;
            size_t i = pos + 3;
            while (i < n) {
                const char16_t c = t[i];
                if (c == u'"' || c == u'\'') {
                    const size_t close = t.find(c, i + 1);
                    if (close == std::u16string_view::npos)
                        break;
                    i = close + 1;
                    continue;
                }
                if (c == u'<' && at(i + 1) == u'!') {
                    const char16_t k = at(i + 2);
                    // Only the first nested declaration whose third character is not 'E', 'A' or
                    // 'N' is recorded.
                    if (k != u'E' && k != u'A' && k != u'N' && !node.nestedError)
                        node.nestedError = i + 1;
                    ++depth;
                    i += 2;
                    continue;
                }
                if (c == u'>') {
                    if (depth == 0) {
                        node.end = i + 1;
                        return node;
                    }
                    --depth;
                }
                ++i;
            }
            node.end = n;
            node.unterminated = "document_type";
            return node;
        }
        // Any other character after "<!" is a syntax error.
        node.error = "exclamation_tag_syntax";
        return node;
    }
    // Catches, for example, "< a" or "<1". Parse then skips that '<' and treats the text as
    // content.
    if (!StartsElementName(c1)) {
        node.error = "first_tag_syntax";
        return node;
    }
    node.kind = NodeKind::StartTag;
    node.nameStart = pos + 1;
    node.nameEnd = NameEnd(t, pos + 1, n);
    // Up to the first '>' outside a quoted value; quotes only open a value
    // after an '='. Remember where the last value's closing quote was, for
    // telling "<a x='1'/>" (empty) from "<a x=1/>" (a value "1/").
    bool afterEquals = false;
    size_t closingQuote = std::u16string_view::npos;
    for (size_t i = node.nameEnd; i < n; ++i) {
        const char16_t c = t[i];
        if (c == u'>') {
            node.end = i + 1;
            // The tag is empty only when its slash directly follows the name, a blank or a quote
            // that closes a value.
            if (i > node.nameEnd && t[i - 1] == u'/') {
                const size_t slash = i - 1;
                node.empty = slash == node.nameEnd || IsSpace(t[slash - 1]) || closingQuote == slash - 1;
            }
            return node;
        }
        if (c == u'=') {
            afterEquals = true;
            continue;
        }
        // A quote opens a value only after '='. A value that never closes leaves the start tag
        // unterminated.
        if ((c == u'"' || c == u'\'') && afterEquals) {
            const size_t close = t.find(c, i + 1);
            if (close == std::u16string_view::npos)
                break;
            closingQuote = close;
            i = close;
            afterEquals = false;
            continue;
        }
        // Any other character that is not a blank ends the wait for a value, so in a=x"y the quote
        // opens nothing.
        if (!IsSpace(c))
            afterEquals = false;
    }
    node.end = n;
    node.unterminated = "start_tag";
    return node;
}

// ---------------------------------------------------------------------------
// Attributes inside a start tag (or a processing instruction).

struct Attribute {
    // Offsets into the document's text for one attribute: its name, its value without the quotes,
    // and tokenEnd, where the whole token ends.
    size_t nameStart = 0;
    size_t nameEnd = 0;
    bool hasValue = false;
    bool quoted = false;
    size_t valueStart = 0; // inside the quotes
    size_t valueEnd = 0;
    size_t tokenEnd = 0; // after the closing quote, the value or the bare name
};

// Calls f(attribute) for each attribute from pos up to limit until f returns
// true. Returns the end of the last attribute token seen.
template <typename F>
size_t ScanAttributes(std::u16string_view t, size_t pos, size_t limit, F&& f) {
    // Walks the tag's attributes in order, stopping at '/', '>' or '?', or at limit. Repeated
    // names are all passed to f, so callers that return true at the first match see only the first
    // one.
    size_t lastEnd = pos;
    while (pos < limit) {
        while (pos < limit && IsSpace(t[pos]))
            ++pos;
        if (pos >= limit)
            break;
        const char16_t c = t[pos];
        if (c == u'/' || c == u'>' || c == u'?')
            break;
        Attribute a;
        a.nameStart = pos;
        while (pos < limit && !EndsAttributeName(t[pos]))
            ++pos;
        if (pos == a.nameStart) { // a stray '=' where a name was due
            ++pos;
            continue;
        }
        a.nameEnd = pos;
        a.tokenEnd = pos;
        size_t p = pos;
        while (p < limit && IsSpace(t[p]))
            ++p;
        // A name with no '=' is a bare attribute: hasValue stays false and the scan goes on from
        // the end of the name.
        if (p < limit && t[p] == u'=') {
            ++p;
            while (p < limit && IsSpace(t[p]))
                ++p;
            a.hasValue = true;
            if (p < limit && (t[p] == u'"' || t[p] == u'\'')) {
                const char16_t q = t[p];
                a.quoted = true;
                a.valueStart = p + 1;
                size_t close = a.valueStart;
                while (close < limit && t[close] != q)
                    ++close;
                a.valueEnd = close;
                // A quote that never closes lets the value run to limit.
                a.tokenEnd = close < limit ? close + 1 : limit;
            } else {
                a.valueStart = p;
                size_t e = p;
                // An unquoted value runs to a blank or '>', so it can take in a '/'. This matches
                // ScanNode, which treats x=1/ as the value "1/".
                while (e < limit && !IsSpace(t[e]) && t[e] != u'>')
                    ++e;
                a.valueEnd = e;
                a.tokenEnd = e;
            }
            pos = a.tokenEnd;
        }
        // The end of the last token is where SetAttribute appends a new attribute. With no
        // attributes it is the end of the name.
        lastEnd = a.tokenEnd;
        if (f(a))
            return lastEnd;
    }
    return lastEnd;
}

// The encoding a document declares: the XML declaration's "encoding", or,
// for an HTML page, the charset of its Content-Type meta element.
std::u16string DeclaredEncoding(std::u16string_view t) {
    // Takes the first attribute of that name, compared without case. For a bare name the value is
    // empty, but the attribute still counts as found.
    auto attributeValue = [&](const Node& node, std::u16string_view name, std::u16string& value) {
        bool found = false;
        ScanAttributes(t, node.nameEnd, node.end, [&](const Attribute& a) {
            if (!NamesEqual(t.substr(a.nameStart, a.nameEnd - a.nameStart), name, true))
                return false;
            value = std::u16string(t.substr(a.valueStart, a.valueEnd - a.valueStart));
            found = true;
            return true;
        });
        return found;
    };
    bool html = false;
    bool firstElement = true;
    size_t pos = 0;
    while ((pos = t.find(u'<', pos)) != std::u16string_view::npos) {
        const Node node = ScanNode(t, pos);
        // A malformed opening is skipped one character at a time, as Parse skips it.
        if (node.error) {
            ++pos;
            continue;
        }
        const std::u16string_view name = t.substr(node.nameStart, node.nameEnd - node.nameStart);
        // Only an XML declaration at offset 0 counts. Its encoding value is returned, or an empty
        // text when it has none.
        if (node.kind == NodeKind::ProcessingInstruction && node.start == 0 &&
            NamesEqual(name, u"xml", true)) {
            std::u16string value;
            attributeValue(node, u"encoding", value);
            return value;
        }
        if (node.kind == NodeKind::StartTag) {
            // The first element decides: anything other than html ends the search with no
            // encoding.
            if (firstElement) {
                firstElement = false;
                html = NamesEqual(name, u"html", true);
                if (!html)
                    return {};
            } else if (html && NamesEqual(name, u"meta", true)) {
                std::u16string equiv;
                std::u16string content;
                // Parses "charset = value" in the content. For example, "text/html; charset=utf-8"
                // gives "utf-8", with the case as written.
                if (attributeValue(node, u"http-equiv", equiv) && NamesEqual(equiv, u"Content-Type", true)) {
                    attributeValue(node, u"content", content);
                    std::u16string lower;
                    for (char16_t c : content)
                        lower.push_back(xmltext::FoldAscii(c));
                    // The search runs on a folded copy, but the value is cut from the original.
                    // Folding maps each unit to one unit, so the offsets agree.
                    size_t k = lower.find(u"charset");
                    if (k == std::u16string::npos)
                        return {};
                    k += 7;
                    while (k < content.size() && IsSpace(content[k]))
                        ++k;
                    if (k >= content.size() || content[k] != u'=')
                        return {};
                    ++k;
                    while (k < content.size() && IsSpace(content[k]))
                        ++k;
                    size_t e = k;
                    while (e < content.size() && !IsSpace(content[e]) && content[e] != u';' &&
                           content[e] != u'"' && content[e] != u'\'')
                        ++e;
                    return content.substr(k, e - k);
                }
            }
        } else if (node.kind == NodeKind::EndTag && NamesEqual(name, u"head", true)) {
            return {};
        }
        if (node.unterminated)
            break;
        pos = node.end;
    }
    return {};
}

// UTF-8 to UTF-16 with runs of ASCII copied in bulk: markup is mostly
// ASCII, and a sequence never begins or continues with an ASCII byte, so
// decoding the other runs on their own gives the same text.
std::u16string Utf8Text(std::string_view raw) {
    // Bytes below 0x80 are widened directly. Each run of bytes at or above 0x80 is decoded as a
    // whole by Utf8ToUtf16.
    std::u16string out;
    out.reserve(raw.size());
    size_t i = 0;
    while (i < raw.size()) {
        size_t e = i;
        while (e < raw.size() && static_cast<uint8_t>(raw[e]) < 0x80)
            ++e;
        out.append(raw.begin() + i, raw.begin() + e);
        i = e;
        while (e < raw.size() && static_cast<uint8_t>(raw[e]) >= 0x80)
            ++e;
        if (e > i)
            out += Utf8ToUtf16(raw.substr(i, e - i));
        i = e;
    }
    return out;
}

// The level has 16 bits beside the element flags; deeper nesting stays at
// the deepest level rather than spilling into the flags.
uint32_t ClampLevel(size_t level) {
    return static_cast<uint32_t>(std::min<size_t>(level, XmlDocument::kElementLevelMask));
}

std::u16string ToText16(uint64_t n) {
    return Ascii16(std::to_string(n));
}

} // namespace

// ---------------------------------------------------------------------------

struct XmlDocument::Impl {
    // The text, the log and the cursor. Record 0 is the document itself, so an index of 0 means
    // "none" in parent, current, child and every link. nodeType is 1 when current is an element
    // and 0 otherwise. nextFree is the number of records in use.
    std::u16string text;
    std::u16string log;
    int32_t parent = 0;
    int32_t current = 0;
    int32_t child = 0;
    int32_t nextFree = 0;
    int32_t nodeType = 0;
    uint32_t flags = 0;
    FileReadStatus fileStatus = FileReadStatus::Ok; // of the last LoadFile
    bool wellFormed = false;
    bool editRefused = false; // an edit since the last parse was refused as too large
    bool relevel = false;     // elements moved up during the parse

    // Pages of records: growing adds a page and never moves a record.
    std::vector<std::unique_ptr<XmlElementRecord[]>> pages;
    // The number of records the pages are meant to hold. Parse sets it to 0 and grows it again,
    // but pages are never freed, so later parses reuse them.
    size_t reserved = 0;

    // i must be below nextFree, or at least inside an allocated page.
    XmlElementRecord& Rec(int32_t i) {
        return pages[static_cast<size_t>(i) / kRecordsPerPage][i % kRecordsPerPage];
    }
    const XmlElementRecord& Rec(int32_t i) const {
        return pages[static_cast<size_t>(i) / kRecordsPerPage][i % kRecordsPerPage];
    }

    // Only ever adds pages. Their records are left uninitialized, and NewRecord resets each record
    // it hands out.
    void Reserve(size_t count) {
        reserved = count;
        const size_t needPages = (count + kRecordsPerPage - 1) / kRecordsPerPage;
        while (pages.size() < needPages)
            pages.push_back(std::make_unique_for_overwrite<XmlElementRecord[]>(kRecordsPerPage));
    }

    int32_t NewRecord() {
        // Grows by half plus one, so a reservation of 8 becomes 13. Existing records never move,
        // so references to them stay valid.
        if (static_cast<size_t>(nextFree) >= reserved)
            Reserve(reserved + reserved / 2 + 1);
        const int32_t i = nextFree++;
        Rec(i) = XmlElementRecord{};
        return i;
    }

    bool IgnoreCase() const { return (flags & kFlagIgnoreCase) != 0; }

    std::u16string_view ElementName(int32_t i) const {
        const XmlElementRecord& r = Rec(i);
        // The name runs from just after the record's '<' up to the first character that ends a
        // name, within the start tag.
        const size_t end = NameEnd(text, r.start + 1, r.start + r.StartTagLength());
        return std::u16string_view(text).substr(r.start + 1, end - r.start - 1);
    }

    // --- result log ---------------------------------------------------------

    struct LogAttr {
        const char* name;
        std::u16string value;
    };

    // Builds an entry of the form <word a="value"/>, with each value escaped for an attribute.
    static std::u16string LogEntry(const char* word, std::initializer_list<LogAttr> attrs) {
        std::u16string e = u"<" + Ascii16(word);
        for (const LogAttr& a : attrs)
            e += u" " + Ascii16(a.name) + u"=\"" + xmltext::EscapeAttribute(a.value) + u"\"";
        e += u"/>";
        return e;
    }

    void Log(const char* word, std::initializer_list<LogAttr> attrs = {}) {
        if (log.size() > kLogLimit)
            return;
        log += LogEntry(word, attrs);
    }

    void LogFileError(int err) {
        // Only the first line of the system's message is kept, along with the error number.
        std::string msg = std::generic_category().message(err);
        const size_t eol = msg.find('\n');
        if (eol != std::string::npos)
            msg.resize(eol);
        Log("file_error", {{"msg", Utf8ToUtf16(msg)}, {"n", ToText16(static_cast<uint64_t>(err))}});
    }

    // --- parsing ------------------------------------------------------------

    void Illformed() { Rec(0).flags |= kDocumentIllFormed; }

    // Replaces only the level bits, so the element's other flags stay.
    void SetLevel(int32_t i, uint32_t level) {
        Rec(i).flags = (Rec(i).flags & ~kElementLevelMask) | (level & kElementLevelMask);
    }

    // Appends element i as the last child of p.
    void LinkLastChild(int32_t p, int32_t i) {
        // Siblings form a ring through prevSibling: the first child's prevSibling is the last
        // child, and the last child's nextSibling is 0. That makes appending constant time. For
        // example, with children A and B, adding C takes last = A.prev = B, sets B.next = C and
        // C.prev = B, and sets A.prev = C.
        XmlElementRecord& pr = Rec(p);
        XmlElementRecord& r = Rec(i);
        r.parent = p;
        r.nextSibling = 0;
        if (pr.firstChild == 0) {
            pr.firstChild = i;
            // A sole child's prevSibling points at itself.
            r.prevSibling = i;
            r.flags |= kElementFirstChild;
        } else {
            const int32_t last = Rec(pr.firstChild).prevSibling;
            Rec(last).nextSibling = i;
            r.prevSibling = last;
            Rec(pr.firstChild).prevSibling = i;
            r.flags &= ~kElementFirstChild;
        }
    }

    struct Open {
        // name views the text, which Parse does not change, so the view stays valid for the whole
        // parse.
        int32_t index;
        std::u16string_view name;
    };

    // Elements whose end tag never came, stack[from..] (each the last child
    // of the one below): every one ends with its start tag, and what was
    // parsed as its content follows it as siblings. All of them are linked
    // into the element below them in one pass, so a deep run of unended
    // elements costs no more than a flat one.
    void UnendFrom(std::vector<Open>& stack, size_t from, size_t noticedAt) {
        // For example, in <r><a><b><c/></r> the end tag of r unends a and b from the stack. a
        // keeps its place under r, b follows a, and c, moved up out of b, follows b, so r ends up
        // with the children a, b and c.
        const int32_t p = from > 0 ? stack[from - 1].index : 0;
        int32_t tail = 0; // last element of the sibling chain built so far
        for (size_t j = from; j < stack.size(); ++j) {
            const int32_t e = stack[j].index;
            XmlElementRecord& r = Rec(e);
            Log("unended_start_tag", {{"tagname", std::u16string(stack[j].name)},
                                      {"offset", ToText16(r.start)},
                                      {"offset2", ToText16(noticedAt)}});
            r.flags |= kElementUnended;
            // The unended element now spans only its start tag, and its end-tag length stays 0.
            r.length = r.StartTagLength();
            if (tail != 0) {
                Rec(tail).nextSibling = e;
                r.prevSibling = tail;
                r.flags &= ~kElementFirstChild;
                r.parent = p;
            }
            tail = e;
            const int32_t next = j + 1 < stack.size() ? stack[j + 1].index : 0;
            // The loop stops at the next unended element on the stack: that element is the last
            // child here and is moved in its own turn.
            for (int32_t c = r.firstChild; c != 0 && c != next;) {
                const int32_t after = Rec(c).nextSibling;
                Rec(tail).nextSibling = c;
                Rec(c).prevSibling = tail;
                Rec(c).parent = p;
                Rec(c).flags &= ~kElementFirstChild;
                tail = c;
                c = after;
            }
            r.firstChild = 0;
        }
        if (tail != 0) {
            Rec(tail).nextSibling = 0;
            // The last element moved becomes the last of p's children in the ring.
            Rec(Rec(p).firstChild).prevSibling = tail;
        }
        stack.resize(from);
        Illformed();
        // Moved elements keep their old levels until Relevel runs at the end of Parse.
        relevel = true;
    }

    // Levels after elements moved up: one walk over the whole tree.
    void Relevel() {
        // Works with an explicit stack instead of recursion, so even a very deep tree cannot
        // overflow the call stack.
        std::vector<std::pair<int32_t, uint32_t>> walk;
        for (int32_t c = Rec(0).firstChild; c != 0; c = Rec(c).nextSibling)
            walk.emplace_back(c, 0);
        while (!walk.empty()) {
            const auto [k, level] = walk.back();
            walk.pop_back();
            SetLevel(k, ClampLevel(level));
            for (int32_t c = Rec(k).firstChild; c != 0; c = Rec(c).nextSibling)
                walk.emplace_back(c, level + 1);
        }
    }

    void Parse() {
        editRefused = false;
        // Resets the cursor and all records. Record 0, made first, spans the whole text, capped at
        // kMaxTextUnits.
        parent = current = child = nodeType = 0;
        nextFree = 0;
        reserved = 0;
        // Guesses one record per 64 units plus 8, so 6400 units reserve 108 records at first.
        Reserve(text.size() / 64 + 8);
        const int32_t doc = NewRecord();
        Rec(doc).length = static_cast<uint32_t>(std::min(text.size(), kMaxTextUnits));
        wellFormed = false;
        // An empty text gives only the document record, no log entry, and wellFormed false.
        if (text.empty())
            return;
        if (text.size() > kMaxTextUnits) {
            Illformed();
            Log("file_error", {{"msg", u"document too large"}, {"n", ToText16(EFBIG)}});
            return;
        }
        const std::u16string_view t(text);
        std::vector<Open> stack;
        relevel = false;
        size_t pos = 0;
        while ((pos = t.find(u'<', pos)) != std::u16string_view::npos) {
            const Node node = ScanNode(t, pos);
            // The '<' is logged and skipped, and the scan goes on at the next character.
            if (node.error) {
                Log(node.error, {{"offset", ToText16(pos)}});
                Illformed();
                ++pos;
                continue;
            }
            // An unterminated node ends the parse. Elements still open are then unended at the end
            // of the text.
            if (node.unterminated) {
                Log("unterminated_tag_syntax",
                    {{"type", Ascii16(node.unterminated)}, {"offset", ToText16(pos)}});
                Illformed();
                break;
            }
            if (node.nestedError) {
                Log("doctype_tag_syntax", {{"offset", ToText16(node.nestedError - 1)}});
                Illformed();
            }
            const std::u16string_view name = t.substr(node.nameStart, node.nameEnd - node.nameStart);
            if (node.kind == NodeKind::StartTag) {
                // A start tag longer than 22 bits can record stops the parse at once, with the
                // records made so far and wellFormed false.
                if (node.end - node.start > kMaxStartTagLength) {
                    Log("file_error", {{"msg", u"tag too long"}, {"offset", ToText16(pos)}});
                    Illformed();
                    return;
                }
                const int32_t p = stack.empty() ? 0 : stack.back().index;
                const int32_t e = NewRecord();
                XmlElementRecord& r = Rec(e);
                r.start = static_cast<uint32_t>(node.start);
                r.length = static_cast<uint32_t>(node.end - node.start);
                r.tagLengths = r.length;
                // An element's level is the number of elements open around it, and its length is
                // its start tag until an end tag closes it.
                r.flags = ClampLevel(stack.size()) | (node.empty ? kElementEmpty : 0);
                LinkLastChild(p, e);
                // A self-closing element is never pushed, so no end tag can close it.
                if (!node.empty)
                    stack.push_back({e, name});
            } else if (node.kind == NodeKind::EndTag) {
                // Searches the open elements from the innermost outward. In <a><b></a>, the end
                // tag matches a, so b is unended and a closes.
                size_t k = stack.size();
                while (k > 0 && !NamesEqual(stack[k - 1].name, name, IgnoreCase()))
                    --k;
                // An end tag that matches no open element is logged and otherwise ignored.
                if (k == 0) {
                    Log("lone_end_tag", {{"tagname", std::u16string(name)}, {"offset", ToText16(pos)}});
                    Illformed();
                } else {
                    if (stack.size() > k)
                        UnendFrom(stack, k, pos);
                    XmlElementRecord& r = Rec(stack.back().index);
                    // Longer end tags are stored as 0x3FF.
                    const size_t endLength = std::min(node.end - node.start, kMaxEndTagLength);
                    // The element now spans from its '<' to the end of its end tag.
                    r.length = static_cast<uint32_t>(node.end - r.start);
                    r.tagLengths = r.StartTagLength() | static_cast<uint32_t>(endLength << 22);
                    stack.pop_back();
                }
            }
            pos = node.end;
        }
        if (!stack.empty())
            UnendFrom(stack, 0, t.size());
        if (relevel)
            Relevel();
        const int32_t root = Rec(0).firstChild;
        if (root == 0)
            Log("no_root_element");
        else if (Rec(root).nextSibling != 0)
            Log("root_has_sibling");
        // Well-formed means no fault was flagged and there is exactly one root element.
        wellFormed = (Rec(0).flags & kDocumentIllFormed) == 0 && root != 0 && Rec(root).nextSibling == 0;
    }

    // --- editing ------------------------------------------------------------

    // Replaces [at, at+removed) by inserted and moves every record behind it.
    // owner is the element that contains the change: it and its ancestors
    // grow; a record inserted just now (skip) is placed by the caller.
    void Edit(size_t at, size_t removed, std::u16string_view inserted, int32_t owner, int32_t skip) {
        // Visits every record, so each edit costs time in proportion to the number of records. A
        // record starting exactly at the change moves too. Only owner and its ancestors change
        // their lengths.
        text.replace(at, removed, inserted);
        const int64_t delta = static_cast<int64_t>(inserted.size()) - static_cast<int64_t>(removed);
        for (int32_t i = 1; i < nextFree; ++i) {
            if (i == skip)
                continue;
            XmlElementRecord& r = Rec(i);
            if (r.start >= at)
                r.start = static_cast<uint32_t>(r.start + delta);
        }
        for (int32_t a = owner; a != 0; a = Rec(a).parent)
            Rec(a).length = static_cast<uint32_t>(Rec(a).length + delta);
        Rec(0).length = static_cast<uint32_t>(text.size());
    }

    bool SetAttribute(std::u16string_view name, std::u16string_view value) {
        // Works only on an element under the cursor, while no read or write is flagged. The value
        // is always written in double quotes and escaped.
        if (current == 0 || nodeType != 1 || !IsWritableName(name) || (flags & kFlagWriting))
            return false;
        XmlElementRecord& r = Rec(current);
        const size_t tagEnd = r.start + r.StartTagLength();
        const size_t nameEnd = NameEnd(text, r.start + 1, tagEnd);
        const std::u16string escaped = u"\"" + xmltext::EscapeAttribute(value) + u"\"";
        Attribute found;
        bool exists = false;
        // Finds the first attribute of that name, or the offset where a new one is appended.
        const size_t lastEnd = ScanAttributes(text, nameEnd, tagEnd, [&](const Attribute& a) {
            if (!NamesEqual(std::u16string_view(text).substr(a.nameStart, a.nameEnd - a.nameStart), name,
                            IgnoreCase()))
                return false;
            found = a;
            exists = true;
            return true;
        });
        size_t at;
        size_t removed = 0;
        std::u16string inserted;
        // An existing value is replaced from its opening quote, or from its first character when
        // unquoted, through the end of its token. For example, x='1' becomes x="2".
        if (exists && found.hasValue) {
            at = found.quoted ? found.valueStart - 1 : found.valueStart;
            removed = found.tokenEnd - at;
            inserted = escaped;
        } else if (exists) {
            at = found.nameEnd;
            inserted = u"=" + escaped;
        } else {
            // A new attribute goes after the last token. For example, <a/> becomes <a x="v"/>.
            at = lastEnd;
            inserted = u" " + std::u16string(name) + u"=" + escaped;
        }
        // Both limits are checked before anything changes, so a refused edit leaves the document
        // as it was and sets editRefused.
        if (text.size() - removed + inserted.size() > kMaxTextUnits ||
            r.StartTagLength() - removed + inserted.size() > kMaxStartTagLength) {
            editRefused = true;
            return false;
        }
        const int64_t delta = static_cast<int64_t>(inserted.size()) - static_cast<int64_t>(removed);
        // Records behind the change move; the current element's start stays.
        Edit(at, removed, inserted, current, current);
        // Only the start tag's 22 bits change; the end-tag bits are kept.
        r.tagLengths = static_cast<uint32_t>(r.StartTagLength() + delta) | (r.tagLengths & ~0x3FFFFFu);
        return true;
    }

    // Offset of the end tag of element e (its end when it has none).
    size_t EndTagStart(int32_t e) const {
        // The stored end-tag length is used directly. Otherwise the last "</" before the element's
        // end is taken, provided it lies after the start tag.
        const XmlElementRecord& r = Rec(e);
        const size_t end = r.start + r.length;
        const size_t endLength = r.EndTagLength();
        if (endLength < kMaxEndTagLength)
            return end - endLength;
        // The length was too long to keep: find the tag itself.
        const size_t open = std::u16string_view(text).substr(0, end).rfind(u"</");
        return open == std::u16string_view::npos || open < r.start + r.StartTagLength() ? end : open;
    }

    bool AddElement(std::u16string_view name) {
        // Inserts "<name/>" followed by a line end. Where it goes depends on the cursor and on the
        // parent's shape, and the cursor then moves onto the new element.
        if (!IsWritableName(name) || (flags & kFlagWriting))
            return false;
        const std::u16string tag = u"<" + std::u16string(name) + u"/>";
        const std::u16string line = tag + u"\r\n";
        // The size check comes before any change, so a refusal leaves the text and the records
        // untouched.
        if (text.size() + line.size() + name.size() + 8 > kMaxTextUnits) {
            editRefused = true;
            return false;
        }
        size_t at;
        size_t removed = 0;
        std::u16string inserted;
        size_t elementAt; // where the new element's '<' lands
        // The new element's parent is the current element's parent, or the cursor's parent when no
        // element is current.
        const int32_t p = current ? Rec(current).parent : parent;
        // With an element current, the new one follows it. Blanks after it are skipped up to the
        // next '<' or the end of the text. For example, "<a/>\r\n  <b/>" becomes "<a/>\r\n
        // <c/>\r\n<b/>".
        if (current != 0) {
            const XmlElementRecord& c = Rec(current);
            at = c.start + c.length;
            size_t j = at;
            while (j < text.size() && IsSpace(text[j]))
                ++j;
            if (j == text.size() || text[j] == u'<')
                at = j;
            inserted = line;
            elementAt = at;
        } else if (p != 0 && (Rec(p).flags & kElementEmpty)) {
            XmlElementRecord& pr = Rec(p);
            const size_t slash = pr.start + pr.StartTagLength() - 2;
            const std::u16string pname(ElementName(p));
            at = slash;
            removed = 1;
            inserted = u">\r\n" + line + u"</" + pname;
            elementAt = slash + 3;
            pr.tagLengths =
                static_cast<uint32_t>(slash + 1 - pr.start) | static_cast<uint32_t>((pname.size() + 3) << 22);
            pr.flags &= ~kElementEmpty;
        } else if (p != 0 && Rec(p).firstChild == 0 && Rec(p).EndTagLength() > 0 &&
                   Rec(p).length == Rec(p).StartTagLength() + Rec(p).EndTagLength()) {
            at = Rec(p).start + Rec(p).StartTagLength();
            inserted = u"\r\n" + line;
            elementAt = at + 2;
        } else {
            // Otherwise the element goes just before the parent's end tag, or at the end of the
            // text for a top-level element.
            at = p != 0 ? EndTagStart(p) : text.size();
            inserted = line;
            elementAt = at;
        }
        // The text is edited before the new record exists, so Edit has nothing to skip. Records
        // never move when NewRecord grows the pages.
        Edit(at, removed, inserted, p, 0);
        const int32_t e = NewRecord();
        XmlElementRecord& r = Rec(e);
        r.start = static_cast<uint32_t>(elementAt);
        r.length = static_cast<uint32_t>(tag.size());
        r.tagLengths = r.length;
        // One level below the parent, with the top level at 0.
        const uint32_t level = p == 0 ? 0 : ClampLevel((Rec(p).flags & kElementLevelMask) + size_t{1});
        r.flags = level | kElementEmpty;
        // Linked into the sibling ring after current. When current was last, the first child's
        // prevSibling must now point at the new element.
        if (current != 0) {
            // Next sibling of the current element.
            const int32_t after = Rec(current).nextSibling;
            r.parent = p;
            r.prevSibling = current;
            r.nextSibling = after;
            Rec(current).nextSibling = e;
            if (after != 0)
                Rec(after).prevSibling = e;
            else
                Rec(Rec(p).firstChild).prevSibling = e;
        } else {
            LinkLastChild(p, e);
        }
        parent = p;
        current = e;
        child = 0;
        nodeType = 1;
        return true;
    }

    bool FindElement(std::u16string_view name) {
        // Searches forward from the element after current, or from the parent's first child.
        // Repeated calls therefore step through siblings of the same name, and the search does not
        // wrap.
        if (nextFree == 0 || (flags & kFlagWriting))
            return false;
        int32_t i = current ? Rec(current).nextSibling : Rec(parent).firstChild;
        for (; i != 0; i = Rec(i).nextSibling) {
            if (NamesEqual(ElementName(i), name, IgnoreCase())) {
                parent = Rec(i).parent;
                current = i;
                child = 0;
                nodeType = 1;
                return true;
            }
        }
        return false;
    }

    std::u16string GetAttribute(std::u16string_view name) const {
        // Takes the first attribute of that name and decodes its references. A missing attribute
        // and a bare name both give an empty text.
        if (current == 0 || nodeType != 1)
            return {};
        const XmlElementRecord& r = Rec(current);
        const size_t tagEnd = r.start + r.StartTagLength();
        const size_t nameEnd = NameEnd(text, r.start + 1, tagEnd);
        std::u16string value;
        ScanAttributes(text, nameEnd, tagEnd, [&](const Attribute& a) {
            const std::u16string_view t(text);
            if (!NamesEqual(t.substr(a.nameStart, a.nameEnd - a.nameStart), name, IgnoreCase()))
                return false;
            if (a.hasValue)
                value = xmltext::DecodeReferences(t.substr(a.valueStart, a.valueEnd - a.valueStart));
            return true;
        });
        return value;
    }

    // --- files --------------------------------------------------------------

    bool Load(const std::string& path);
    bool Save(const std::string& path);
};

bool XmlDocument::Impl::Load(const std::string& path) {
    // Refused while the caller's flags mark a read or a write as under way.
    if (flags & (kFlagReading | kFlagWriting))
        return false;
    text.clear();
    log.clear();
    // Every failure re-parses empty text, which resets the records and the cursor, and returns
    // false.
    auto fail = [&](int err) {
        LogFileError(err);
        text.clear();
        Parse();
        return false;
    };
    // Read without blocking and only from a regular file: a FIFO or a device
    // node in place of a document would otherwise hang the caller.
    std::string raw;
    // errno is cleared so that a stale value is not reported. EIO stands in when the read sets no
    // errno.
    errno = 0;
    fileStatus = ReadRegularFile(path, raw, kMaxXmlFileBytes);
    switch (fileStatus) {
    case FileReadStatus::Ok:
        break;
    case FileReadStatus::NotRegular:
        return fail(ENODEV);
    case FileReadStatus::TooLarge:
        return fail(EFBIG);
    default:
        return fail(errno ? errno : EIO);
    }
    std::vector<uint8_t> bytes(raw.begin(), raw.end());
    raw = std::string();

    // The byte order mark flags are reset here. Save writes the same mark back.
    flags &= ~(kFlagUtf8Bom | kFlagUtf16LeBom | kFlagUtf16BeBom);
    const size_t head = std::min(bytes.size(), kHeadBytes);
    std::u16string encoding;
    size_t skip = 0;
    int unit = 1;
    bool swap = false;
    if (head >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        encoding = u"UTF-8";
        flags |= kFlagUtf8Bom;
        skip = 3;
    } else if (head >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        encoding = u"UTF-16LE";
        flags |= kFlagUtf16LeBom;
        skip = 2;
        unit = 2;
    } else if (head >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        encoding = u"UTF-16BE";
        flags |= kFlagUtf16BeBom;
        skip = 2;
        unit = 2;
        swap = true;
    }
    if (skip)
        Log("bom");
    else {
        // Without a mark, the encoding is taken from the declaration in the first 1024 bytes, read
        // as UTF-8. A document starting with '<' that declares none counts as UTF-8, and otherwise
        // the encoding stays empty for detection below.
        const std::string_view first(reinterpret_cast<const char*>(bytes.data()), head);
        encoding = DeclaredEncoding(Utf8ToUtf16(first));
        if (encoding.empty() && !bytes.empty() && bytes[0] == '<')
            encoding = u"UTF-8";
    }
    const std::span<const uint8_t> data = std::span<const uint8_t>(bytes).subspan(skip);
    const size_t units = data.size() / unit;
    // The bounds of the "read" entry are kept so that the entry can be rewritten once UTF-8
    // detection settles the encoding.
    const size_t readEntry = log.size();
    Log("read", {{"encoding", encoding}, {"length", ToText16(units)}});
    const size_t readEntryEnd = log.size();

    // Units are assembled from byte pairs in the marked order, and a trailing odd byte is dropped.
    // NUL units are left out and counted.
    if (unit == 2) {
        std::u16string t;
        t.reserve(units);
        size_t nulls = 0;
        for (size_t i = 0; i < units; ++i) {
            const uint8_t lo = data[2 * i + (swap ? 1 : 0)];
            const uint8_t hi = data[2 * i + (swap ? 0 : 1)];
            const char16_t c = static_cast<char16_t>(lo | (hi << 8));
            if (c == 0)
                ++nulls;
            else
                t.push_back(c);
        }
        if (nulls)
            Log("nulls_removed", {{"count", ToText16(nulls)}});
        if (swap)
            Log("endian_swap");
        text = std::move(t);
    } else {
        // NUL bytes are removed before any decoding, and their count is logged.
        std::vector<uint8_t> clean(data.begin(), data.end());
        clean.erase(std::remove(clean.begin(), clean.end(), uint8_t{0}), clean.end());
        if (clean.size() != data.size())
            Log("nulls_removed", {{"count", ToText16(data.size() - clean.size())}});
        if (encoding.empty()) {
            if (xmltext::LooksLikeUtf8(clean)) {
                encoding = u"UTF-8";
                // The entry is rewritten only if it was actually appended, since Log may have
                // refused it at the size limit.
                if (readEntryEnd > readEntry && readEntryEnd <= log.size())
                    log.replace(readEntry, readEntryEnd - readEntry,
                                LogEntry("read", {{"encoding", encoding}, {"length", ToText16(units)}}));
            }
            Log("utf8_detection");
        }
        // An encoding that is unknown or missing falls back to the ANSI code page.
        int codePage = xmltext::CodePageOfEncoding(encoding).value_or(xmltext::kAnsiCodePage);
        // A declaration readable as single bytes cannot be telling the truth
        // about a 16- or 32-bit encoding without a mark; such data is bytes.
        if (codePage == 1200 || codePage == 1201 || codePage == 12000 || codePage == 12001 ||
            codePage == xmltext::kUtf32Internal)
            codePage = xmltext::kUtf8CodePage;
        const std::string_view raw(reinterpret_cast<const char*>(clean.data()), clean.size());
        // Decoding tries the chosen page, then the ANSI page, then UTF-8.
        if (codePage == xmltext::kUtf8CodePage)
            text = Utf8Text(raw);
        else if (!xmltext::DecodeBytes(codePage, clean, text) &&
                 !xmltext::DecodeBytes(xmltext::kAnsiCodePage, clean, text))
            text = Utf8Text(raw);
        Log("converted_to", {{"encoding", u"UTF-16"}, {"length", ToText16(text.size())}});
    }
    Parse();
    return wellFormed;
}

bool XmlDocument::Impl::Save(const std::string& path) {
    // Refused while the caller's flags mark a read or a write. The log is restarted for this save.
    if (flags & (kFlagReading | kFlagWriting))
        return false;
    log.clear();
    std::string bytes;
    std::u16string encoding;
    int codePage = 0;
    // A mark read by Load decides the output. Otherwise the encoding the text declares decides,
    // with UTF-8 when it declares none.
    if (flags & kFlagUtf8Bom) {
        bytes = "\xEF\xBB\xBF";
        encoding = u"UTF-8";
    } else if (flags & kFlagUtf16LeBom) {
        bytes = "\xFF\xFE";
        encoding = u"UTF-16LE";
    } else if (flags & kFlagUtf16BeBom) {
        bytes = "\xFE\xFF";
        encoding = u"UTF-16BE";
    } else {
        encoding = DeclaredEncoding(text);
        if (encoding.empty())
            encoding = u"UTF-8";
    }
    size_t written = 0;
    if (flags & (kFlagUtf16LeBom | kFlagUtf16BeBom)) {
        // Each unit is split into two bytes, the high byte first for UTF-16BE.
        const bool be = (flags & kFlagUtf16LeBom) == 0;
        for (char16_t c : text) {
            const char lo = static_cast<char>(c & 0xFF);
            const char hi = static_cast<char>(c >> 8);
            bytes.push_back(be ? hi : lo);
            bytes.push_back(be ? lo : hi);
        }
        if (be)
            Log("endian_swap");
        // The "write" entry counts UTF-16 units here and encoded bytes on the other path.
        written = text.size();
    } else {
        // An unknown declared encoding is encoded with the ANSI code page. Characters it cannot
        // hold are logged as a conversion loss.
        codePage = xmltext::CodePageOfEncoding(encoding).value_or(xmltext::kAnsiCodePage);
        std::string converted;
        bool lossy = false;
        if (codePage == xmltext::kUtf8CodePage) {
            converted = Utf16ToUtf8(text);
        } else if (!xmltext::EncodeText(codePage, text, converted, lossy)) {
            // No converter for the declared page: the text goes out as UTF-8.
            converted = Utf16ToUtf8(text);
        }
        Log("converted_from", {{"encoding", u"UTF-16"}, {"length", ToText16(text.size())}});
        if (lossy)
            Log("conversion_loss");
        written = converted.size();
        bytes += converted;
    }
    // What LoadFile would refuse is not written either.
    if (bytes.size() > kMaxXmlFileBytes) {
        Log("file_error", {{"msg", u"document too large"}, {"n", ToText16(EFBIG)}});
        return false;
    }
    // Beside the file and renamed over it: a crash or a full disk leaves the
    // old document whole instead of a truncated one.
    errno = 0;
    if (!WriteFileAtomic(path, bytes)) {
        LogFileError(errno ? errno : EIO);
        return false;
    }
    // Logged only after the file has been replaced.
    Log("write", {{"encoding", encoding}, {"length", ToText16(written)}});
    return true;
}

// ---------------------------------------------------------------------------

XmlDocument::XmlDocument() : d_(std::make_unique<Impl>()) {
    // Parsing the empty text creates record 0, so Record(0) and the cursor calls are valid on a
    // new document.
    d_->Parse();
}

// The text is read as UTF-8. The well-formed result is available through IsWellFormed.
XmlDocument::XmlDocument(std::string_view utf8Text) : XmlDocument() {
    SetText(utf8Text);
}

XmlDocument::~XmlDocument() = default;
XmlDocument::XmlDocument(XmlDocument&&) noexcept = default;
XmlDocument& XmlDocument::operator=(XmlDocument&&) noexcept = default;

bool XmlDocument::LoadFile(const std::string& path) {
    return d_->Load(path);
}
bool XmlDocument::LoadFile(const std::u16string& path) {
    return d_->Load(Utf16ToUtf8(path));
}
bool XmlDocument::EditRefused() const {
    return d_->editRefused;
}
FileReadStatus XmlDocument::LastFileStatus() const {
    return d_->fileStatus;
}
bool XmlDocument::SaveFile(const std::string& path) {
    return d_->Save(path);
}
bool XmlDocument::SaveFile(const std::u16string& path) {
    return d_->Save(Utf16ToUtf8(path));
}

bool XmlDocument::SetText(std::string_view utf8Text) {
    return SetText(std::u16string_view(Utf8Text(utf8Text)));
}

bool XmlDocument::SetText(std::u16string_view utf16Text) {
    // Refused while a read or write is flagged. The text is replaced whole and re-parsed, which
    // also resets the cursor.
    if (d_->flags & (kFlagReading | kFlagWriting))
        return false;
    d_->text.assign(utf16Text);
    d_->log.clear();
    d_->Parse();
    return d_->wellFormed;
}

bool XmlDocument::FindElement(std::string_view name) {
    return d_->FindElement(Utf8ToUtf16(name));
}
bool XmlDocument::FindElement(std::u16string_view name) {
    return d_->FindElement(name);
}

bool XmlDocument::EnterElement() {
    // Steps into the current element. current becomes the child that LeaveElement remembered, or
    // none, so FindElement then searches from the first child or from just after that child.
    Impl& d = *d_;
    if (d.current == 0 || d.nodeType != 1)
        return false;
    d.parent = d.current;
    d.current = d.child;
    d.child = 0;
    d.nodeType = d.current ? 1 : 0;
    return true;
}

bool XmlDocument::LeaveElement() {
    // Steps back out: the element left becomes child, and its parent becomes current again.
    Impl& d = *d_;
    if (d.parent == 0)
        return false;
    d.child = d.current;
    d.current = d.parent;
    d.parent = d.Rec(d.current).parent;
    d.nodeType = 1;
    return true;
}

void XmlDocument::ResetPos() {
    d_->parent = d_->current = d_->child = 0;
    d_->nodeType = 0;
}

std::string XmlDocument::GetAttribute(std::string_view name) const {
    return Utf16ToUtf8(d_->GetAttribute(Utf8ToUtf16(name)));
}
std::u16string XmlDocument::GetAttribute(std::u16string_view name) const {
    return d_->GetAttribute(name);
}

bool XmlDocument::SetAttribute(std::string_view name, std::string_view value) {
    return d_->SetAttribute(Utf8ToUtf16(name), Utf8ToUtf16(value));
}
bool XmlDocument::SetAttribute(std::u16string_view name, std::u16string_view value) {
    return d_->SetAttribute(name, value);
}
// The number is written as decimal text.
bool XmlDocument::SetAttribute(std::string_view name, long long value) {
    return d_->SetAttribute(Utf8ToUtf16(name), Ascii16(std::to_string(value)));
}

bool XmlDocument::AddElement(std::string_view name) {
    return d_->AddElement(Utf8ToUtf16(name));
}
bool XmlDocument::AddElement(std::u16string_view name) {
    return d_->AddElement(name);
}

std::string XmlDocument::GetTagName() const {
    // Empty when no element is under the cursor.
    if (d_->current == 0 || d_->nodeType != 1)
        return {};
    return Utf16ToUtf8(d_->ElementName(d_->current));
}

bool XmlDocument::IsWellFormed() const {
    return d_->wellFormed;
}
std::string XmlDocument::GetResultLog() const {
    return Utf16ToUtf8(d_->log);
}
std::string XmlDocument::GetText() const {
    return Utf16ToUtf8(d_->text);
}
const std::u16string& XmlDocument::Text16() const {
    return d_->text;
}
uint32_t XmlDocument::Flags() const {
    return d_->flags;
}
// Replaces every flag, including the byte order mark flags that Save follows.
void XmlDocument::SetFlags(uint32_t flags) {
    d_->flags = flags;
}
int32_t XmlDocument::RecordCount() const {
    return d_->nextFree;
}
// index must be below RecordCount().
const XmlElementRecord& XmlDocument::Record(int32_t index) const {
    return d_->Rec(index);
}

std::string XmlLoadProblem(const XmlDocument& doc, const std::string& path) {
    // An Ok read status means the file was read but did not parse as well-formed.
    switch (doc.LastFileStatus()) {
    case FileReadStatus::Ok:
        return path + " is not well-formed XML";
    case FileReadStatus::CannotOpen:
        return path + " is missing or cannot be opened";
    default:
        return FileReadMessage(path, doc.LastFileStatus(), kMaxXmlFileBytes);
    }
}

} // namespace korvanel
