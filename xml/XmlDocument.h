// XmlDocument: the one small document class through which every XML file of
// the program is read and written (catalogue, model descriptions, macro and
// profile exchange files).
//
// The document is kept as one UTF-16 text with an index of element records
// into it; navigation is cursor-style and forward-only among siblings:
// FindElement looks at the siblings after the current element, so readers
// look elements up in file order. Strings at this interface are UTF-8; the
// UTF-16 overloads work on the text as it is held.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Files.h"

namespace korvanel {

// The largest document LoadFile reads and SaveFile writes: room for the
// largest export (every macro the program keeps, each with every row an
// edit allows).
inline constexpr std::size_t kMaxXmlFileBytes = 32u * 1024 * 1024;

// One entry of the element index: eight 32-bit words. Offsets and lengths
// count UTF-16 units of the document text.
struct XmlElementRecord {
    uint32_t start;      // offset of the opening '<'
    uint32_t length;     // to the end of the end tag (or of the start tag without one)
    uint32_t tagLengths; // start-tag length in the low 22 bits, end-tag length in the high 10
    uint32_t flags;      // nesting level in the low 16 bits, plus the kElement* bits
    int32_t parent;
    int32_t firstChild;
    int32_t nextSibling; // 0 after the last
    int32_t prevSibling; // the first child's points to the last child

    uint32_t StartTagLength() const { return tagLengths & 0x3FFFFFu; }
    uint32_t EndTagLength() const { return tagLengths >> 22; }
};
static_assert(sizeof(XmlElementRecord) == 32, "an index record is eight 32-bit words");

class XmlDocument {
public:
    // Document flag bits.
    static constexpr uint32_t kFlagUtf16LeBom = 0x01;
    static constexpr uint32_t kFlagUtf8Bom = 0x04;
    static constexpr uint32_t kFlagIgnoreCase = 0x08; // names compare without regard to ASCII case
    static constexpr uint32_t kFlagReading = 0x10;    // load, save and SetText refuse while set
    static constexpr uint32_t kFlagWriting = 0x20;    // as kFlagReading; FindElement fails too
    static constexpr uint32_t kFlagUtf16BeBom = 0x80;

    // Element record flag bits.
    static constexpr uint32_t kElementLevelMask = 0xFFFF;
    static constexpr uint32_t kElementEmpty = 0x10000;       // self-closing start tag
    static constexpr uint32_t kElementFirstChild = 0x80000;  // first child of its parent
    static constexpr uint32_t kElementUnended = 0x100000;    // start tag never ended
    static constexpr uint32_t kDocumentIllFormed = 0x800000; // on entry 0 only

    XmlDocument();
    explicit XmlDocument(std::string_view utf8Text); // parsed as by SetText
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // True when the file was read and is a well-formed document. A file that
    // cannot be read leaves an empty text; an ill-formed one keeps its text
    // and partial index. The byte-order mark found is kept in Flags().
    // The file must be a regular file of at most 32 MB; it is opened
    // without blocking.
    bool LoadFile(const std::string& path);
    bool LoadFile(const std::u16string& path);
    // How the last LoadFile's read went (Ok also for an ill-formed text),
    // so a caller can tell "too large" from "not well-formed".
    FileReadStatus LastFileStatus() const;
    // Writes UTF-8 without a byte-order mark unless the flags hold a mark or
    // the text declares another encoding. True when the file was written.
    // The file is replaced whole (written beside it and renamed over it).
    // A document over kMaxXmlFileBytes is not written.
    bool SaveFile(const std::string& path);
    bool SaveFile(const std::u16string& path);
    // Replaces the text and parses it; the result is the well-formedness.
    bool SetText(std::string_view utf8Text);
    bool SetText(std::u16string_view utf16Text);

    // Looks among the siblings after the current element (or from the first
    // child of the parent when there is none); the cursor stays on failure.
    bool FindElement(std::string_view name);
    bool FindElement(std::u16string_view name);
    // The current element becomes the parent; the cursor goes to the child
    // remembered by the last LeaveElement, if nothing was found since.
    bool EnterElement();
    // Back to the parent, which becomes current again.
    bool LeaveElement();
    // Cursor back to the document level, before the root element.
    void ResetPos();

    // Decoded value; empty when the cursor is on no element or the
    // attribute is absent.
    std::string GetAttribute(std::string_view name) const;
    std::u16string GetAttribute(std::u16string_view name) const;
    bool SetAttribute(std::string_view name, std::string_view value);
    bool SetAttribute(std::u16string_view name, std::u16string_view value);
    bool SetAttribute(std::string_view name, long long value); // decimal text
    // Inserts an empty element after the current one (or at the end of the
    // parent's content) on a line of its own; it becomes current.
    bool AddElement(std::string_view name);
    bool AddElement(std::u16string_view name);
    // Whether an AddElement or SetAttribute since the last parse was refused
    // because the document (or a start tag) would grow past its limit: a
    // document built from records then lacks some of them.
    bool EditRefused() const;

    // Name of the element under the cursor, empty when there is none.
    std::string GetTagName() const;
    // The result of the last parse: no syntax error, one root element.
    bool IsWellFormed() const;

    std::string GetResultLog() const;
    std::string GetText() const;          // the whole document, UTF-8
    const std::u16string& Text16() const; // the whole document as held

    // Document flag bits (kFlag*); 0 after construction.
    uint32_t Flags() const;
    void SetFlags(uint32_t flags);

    // The element index, for diagnostics and tests: Record(0) is the
    // document, 1..RecordCount()-1 the elements in the order they were created.
    int32_t RecordCount() const;
    const XmlElementRecord& Record(int32_t index) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

// Why `doc.LoadFile(path)` returned false, as one line naming the file:
// missing, not a regular file, too large, or not well-formed.
std::string XmlLoadProblem(const XmlDocument& doc, const std::string& path);

} // namespace korvanel
