// XmlDocument: the one small document class through which every XML file of
// the program is read and written (catalogue, model descriptions, macro and
// profile exchange files).
//
// The document is kept as one UTF-16 text with an index of element records
// into it; navigation is cursor-style and forward-only among siblings:
// FindElement looks at the siblings after the current element, so readers
// look elements up in file order. Strings at this interface are UTF-8.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace korvanel {

class XmlDocument {
public:
    XmlDocument();
    explicit XmlDocument(std::string_view utf8Text);  // parsed as by SetText
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;
    XmlDocument(XmlDocument&&) noexcept;
    XmlDocument& operator=(XmlDocument&&) noexcept;

    // True when the file was read and is a well-formed document. A file that
    // cannot be read leaves an empty text; an ill-formed one keeps its text
    // and partial index.
    bool LoadFile(const std::string& path);
    // Writes UTF-8 without a byte-order mark unless the text declares
    // another encoding. True when the file was written.
    bool SaveFile(const std::string& path);
    // Replaces the text and parses it; the result is the well-formedness.
    bool SetText(std::string_view utf8Text);
    bool SetText(std::u16string_view utf16Text);

    bool FindElement(std::string_view name);
    bool EnterElement();
    bool LeaveElement();
    // Decoded value; empty when the cursor is on no element or the
    // attribute is absent.
    std::string GetAttribute(std::string_view name) const;
    bool SetAttribute(std::string_view name, std::string_view value);
    bool SetAttribute(std::string_view name, long long value);  // decimal text
    bool AddElement(std::string_view name);

    std::string GetResultLog() const;
    std::string GetText() const;           // the whole document, UTF-8
    const std::u16string& Text16() const;  // the whole document as held

    // Document flag bits (see the implementation); 0 after construction.
    uint32_t Flags() const;
    void SetFlags(uint32_t flags);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace korvanel
