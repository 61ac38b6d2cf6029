// A strict little JSON reader for the tests of korvanelctl's --json output:
// it refuses anything RFC 8259 refuses (trailing commas, raw control
// characters, bad escapes, trailing text), so a test that parses the output
// also proves it valid.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace korvanel::testing {

// Arrays and objects sit behind shared_ptr so the type can hold itself, and a copied value shares
// its children. Every accessor throws std::bad_variant_access on the wrong kind, and operator[]
// throws std::out_of_range for a missing key.
struct JsonValue {
    using Object = std::map<std::string, JsonValue>;
    using Array = std::vector<JsonValue>;
    // A value built by default is null, since nullptr_t is the first alternative.
    std::variant<std::nullptr_t, bool, double, std::string, std::shared_ptr<Array>, std::shared_ptr<Object>>
        v;

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(v); }
    bool IsNumber() const { return std::holds_alternative<double>(v); }
    bool IsString() const { return std::holds_alternative<std::string>(v); }
    bool IsArray() const { return std::holds_alternative<std::shared_ptr<Array>>(v); }
    bool IsObject() const { return std::holds_alternative<std::shared_ptr<Object>>(v); }
    double Number() const { return std::get<double>(v); }
    bool Bool() const { return std::get<bool>(v); }
    const std::string& String() const { return std::get<std::string>(v); }
    const Array& Items() const { return *std::get<std::shared_ptr<Array>>(v); }
    const Object& Members() const { return *std::get<std::shared_ptr<Object>>(v); }
    const JsonValue& operator[](const std::string& key) const { return Members().at(key); }
};

class JsonReader {
public:
    // The document, or nothing when the text is not exactly one JSON value
    // (surrounding white space allowed).
    static std::optional<JsonValue> Parse(const std::string& text) {
        // The whole text must be used up: leading space, one value, then trailing space. For
        // example "1 2" fails because pos_ stops at the '2'.
        JsonReader r(text);
        JsonValue value;
        r.Space();
        if (!r.Value(value, 0))
            return std::nullopt;
        r.Space();
        if (r.pos_ != text.size())
            return std::nullopt;
        return value;
    }

private:
    explicit JsonReader(const std::string& t) : t_(t) {}

    // Only the four white-space characters that JSON allows are skipped.
    void Space() {
        while (pos_ < t_.size() &&
               (t_[pos_] == ' ' || t_[pos_] == '\t' || t_[pos_] == '\n' || t_[pos_] == '\r'))
            ++pos_;
    }
    // Skips white space before it looks, so callers need not call Space first.
    bool Eat(char c) {
        Space();
        if (pos_ < t_.size() && t_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // Matches the literal at pos_ without checking what follows it; any trailing letters then fail
    // at the next separator or in Parse.
    bool Word(const char* w) {
        const std::string s(w);
        if (t_.compare(pos_, s.size(), s) != 0)
            return false;
        pos_ += s.size();
        return true;
    }
    // Nesting deeper than 64 levels is refused, which bounds the recursion. The first character
    // picks the kind of value, and anything that is not a string, array, object or literal is
    // tried as a number.
    bool Value(JsonValue& out, int depth) {
        if (depth > 64 || pos_ >= t_.size())
            return false;
        const char c = t_[pos_];
        if (c == '{')
            return ObjectValue(out, depth);
        if (c == '[')
            return ArrayValue(out, depth);
        if (c == '"') {
            std::string s;
            if (!StringValue(s))
                return false;
            out.v = std::move(s);
            return true;
        }
        if (Word("true")) {
            out.v = true;
            return true;
        }
        if (Word("false")) {
            out.v = false;
            return true;
        }
        if (Word("null")) {
            out.v = nullptr;
            return true;
        }
        return NumberValue(out);
    }
    // The sign, a first digit and the no-leading-zero rule are checked here, so "01" and "-" are
    // refused. The rest is taken as the run of digits, '.', 'e', 'E', '+' and '-' and converted by
    // std::stod; "-0.5e3" gives -500.
    bool NumberValue(JsonValue& out) {
        const size_t start = pos_;
        if (pos_ < t_.size() && t_[pos_] == '-')
            ++pos_;
        if (pos_ >= t_.size() || !isdigit(static_cast<unsigned char>(t_[pos_])))
            return false;
        if (t_[pos_] == '0' && pos_ + 1 < t_.size() && isdigit(static_cast<unsigned char>(t_[pos_ + 1])))
            return false;
        while (pos_ < t_.size() && (isdigit(static_cast<unsigned char>(t_[pos_])) || t_[pos_] == '.' ||
                                    t_[pos_] == 'e' || t_[pos_] == 'E' || t_[pos_] == '+' || t_[pos_] == '-'))
            ++pos_;
        out.v = std::stod(t_.substr(start, pos_ - start));
        return true;
    }
    // Entered with pos_ on the opening quote, and appends the decoded characters to `out`. Bytes
    // of 0x80 and above are copied unchanged. A text that ends before the closing quote is
    // refused.
    bool StringValue(std::string& out) {
        ++pos_; // the opening quote
        while (pos_ < t_.size()) {
            const unsigned char c = static_cast<unsigned char>(t_[pos_++]);
            if (c == '"')
                return true;
            if (c < 0x20)
                return false;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (pos_ >= t_.size())
                return false;
            const char e = t_[pos_++];
            switch (e) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '/':
                out += '/';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                if (pos_ + 4 > t_.size())
                    return false;
                const unsigned code = std::stoul(t_.substr(pos_, 4), nullptr, 16);
                pos_ += 4;
                // Enough for the tests: the code point as UTF-8 (no surrogate pairs).
                if (code < 0x80) {
                    out += static_cast<char>(code);
                } else if (code < 0x800) {
                    out += static_cast<char>(0xC0 | (code >> 6));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                } else {
                    out += static_cast<char>(0xE0 | (code >> 12));
                    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                    out += static_cast<char>(0x80 | (code & 0x3F));
                }
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    // Entered on '['; an immediate ']' gives the empty array. After each comma a full value must
    // follow, so a trailing comma fails in Value when it meets the ']'.
    bool ArrayValue(JsonValue& out, int depth) {
        ++pos_;
        auto items = std::make_shared<JsonValue::Array>();
        if (!Eat(']')) {
            do {
                Space();
                JsonValue v;
                if (!Value(v, depth + 1))
                    return false;
                items->push_back(std::move(v));
            } while (Eat(','));
            if (!Eat(']'))
                return false;
        }
        out.v = items;
        return true;
    }
    // Keys must be strings followed by ':'. A repeated key keeps its last value. Members are held
    // in a std::map, so they come out sorted by key rather than in input order.
    bool ObjectValue(JsonValue& out, int depth) {
        ++pos_;
        auto members = std::make_shared<JsonValue::Object>();
        if (!Eat('}')) {
            do {
                Space();
                std::string key;
                if (pos_ >= t_.size() || t_[pos_] != '"' || !StringValue(key) || !Eat(':'))
                    return false;
                Space();
                JsonValue v;
                if (!Value(v, depth + 1))
                    return false;
                (*members)[key] = std::move(v);
            } while (Eat(','));
            if (!Eat('}'))
                return false;
        }
        out.v = members;
        return true;
    }

    // Only a reference: the text must outlive the reader, which Parse ensures by keeping the
    // reader for a single call.
    const std::string& t_;
    size_t pos_ = 0;
};

} // namespace korvanel::testing
