/*
 * Builds JSON text in memory: JsonQuote escapes strings, and JsonWriter appends tokens to out_,
 * keeping one flag per open container so commas fall only between values. The caller must nest
 * calls properly, one value after each Key and an End for each Begin, since the End methods pop
 * without checking. PrintJson writes the text with a newline, and TakeJsonOption removes --json
 * from the arguments.
 */
#include "cli/JsonOut.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "platform/TerminalText.h"

namespace korvanel::cli {


std::string JsonQuote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A nonzero length from DecodeUtf8 copies the whole sequence unchanged; otherwise only
        // this one byte becomes the U+FFFD escape and decoding resumes at the next byte.
        if (c >= 0x80) {
            std::uint32_t cp = 0;
            if (const size_t n = DecodeUtf8(text.substr(i), cp)) {
                out.append(text.substr(i, n));
                i += n;
            } else {
                out += "\\ufffd";
                ++i;
            }
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 0x20 || c == 0x7F) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += static_cast<char>(c);
            }
        }
        ++i;
    }
    out += '"';
    return out;
}

// The value right after a Key takes no comma because the comma went before the key; otherwise the
// second and later values of an open container get one, e.g. BeginArray, Int(1), Int(2) gives
// "[1,2". At top level nothing is added.
void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!filled_.empty()) {
        if (filled_.back())
            out_ += ',';
        filled_.back() = true;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    out_ += '{';
    // A new container holds no values yet, so its first member gets no comma.
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    out_ += '}';
    filled_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    out_ += '[';
    filled_.push_back(false);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    out_ += ']';
    filled_.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view name) {
    BeforeValue();
    out_ += JsonQuote(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view text) {
    BeforeValue();
    out_ += JsonQuote(text);
    return *this;
}

JsonWriter& JsonWriter::Int(std::int64_t value) {
    BeforeValue();
    out_ += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    out_ += "null";
    return *this;
}

JsonWriter& JsonWriter::NumberOrString(std::string_view text) {
    // Canonical decimal only ("-12", "0", not "012", "+3" or "1e3"), and
    // short enough to stay exact in every JSON reader.
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-')
        digits.remove_prefix(1);
    // At most 15 digits keeps the value below 10^15, under the 2^53 limit of exact doubles; "012",
    // "+3", "1e3", "-0" and a bare "-" all go out as strings.
    const bool number =
        !digits.empty() && digits.size() <= 15 &&
        std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
        (digits.size() == 1 || digits.front() != '0') && text != "-0";
    if (!number)
        return String(text);
    BeforeValue();
    out_ += text;
    return *this;
}

void PrintJson(const JsonWriter& json) {
    std::fwrite(json.Text().data(), 1, json.Text().size(), stdout);
    std::fputc('\n', stdout);
}

bool TakeJsonOption(std::vector<std::string>& args) {
    // Removes every "--json", not only the first, and reports whether there was any.
    const auto it = std::remove(args.begin(), args.end(), std::string("--json"));
    const bool found = it != args.end();
    args.erase(it, args.end());
    return found;
}

} // namespace korvanel::cli
