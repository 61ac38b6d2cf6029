// The --json form of korvanelctl's listings: one JSON document per command,
// written by a small streaming writer so every command escapes the same way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvanel::cli {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    // The name of the next member of the open object.
    JsonWriter& Key(std::string_view name);
    JsonWriter& String(std::string_view text);
    JsonWriter& Int(std::int64_t value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();
    // A whole decimal number as a number, any other text as a string: stored
    // settings are texts in the database, but scripts want numbers.
    JsonWriter& NumberOrString(std::string_view text);

    // Member shorthands.
    JsonWriter& Member(std::string_view name, std::string_view text) { return Key(name).String(text); }
    JsonWriter& Member(std::string_view name, const char* text) { return Key(name).String(text); }
    JsonWriter& Member(std::string_view name, std::int64_t value) { return Key(name).Int(value); }
    JsonWriter& Member(std::string_view name, int value) { return Key(name).Int(value); }

    const std::string& Text() const { return out_; }

private:
    void BeforeValue();

    std::string out_;
    // One entry per open container: whether it already holds a value.
    std::vector<bool> filled_;
    bool afterKey_ = false;
};

// Escapes a text as a JSON string (with its quotes). Control characters are
// written as \u escapes and bytes that are no UTF-8 become U+FFFD, so a
// hostile name from a file or a device cannot break the document.
std::string JsonQuote(std::string_view text);

// Writes the document and a newline to standard output.
void PrintJson(const JsonWriter& json);

// Takes "--json" out of the arguments; true when it was there.
bool TakeJsonOption(std::vector<std::string>& args);

} // namespace korvanel::cli
