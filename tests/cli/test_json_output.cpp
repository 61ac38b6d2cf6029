// korvanelctl --json: every listing is one valid JSON document with the keys
// of its text form, and hostile names cannot break it.
#include <gtest/gtest.h>

#include <set>

#include "DeviceCommandsFixture.h"
#include "JsonValue.h"
#include "cli/JsonOut.h"

namespace korvanel {
namespace {

using testing::JsonReader;
using testing::JsonValue;

TEST(JsonWriter, EscapesWhatWouldBreakTheDocument) {
    struct Case {
        std::string text;
        std::string quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"say \"hi\" \\ now", "\"say \\\"hi\\\" \\\\ now\""},
        {"tab\tline\nbell\x07", "\"tab\\tline\\nbell\\u0007\""},
        {"\x1b[31mred", "\"\\u001b[31mred\""},
        {"Профиль 日本語", "\"Профиль 日本語\""},
        {"cut \xD0", "\"cut \\ufffd\""},               // a sequence cut short
        {"\xC0\xAF", "\"\\ufffd\\ufffd\""},            // an overlong slash
        {"\xED\xA0\x80", "\"\\ufffd\\ufffd\\ufffd\""}, // a surrogate
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
    };
    // Checking only the exact string would not prove the output is usable, so every quoted result
    // must also parse as a JSON document on its own.
    for (const Case& c : cases) {
        EXPECT_EQ(cli::JsonQuote(c.text), c.quoted) << c.text;
        EXPECT_TRUE(JsonReader::Parse(cli::JsonQuote(c.text))) << c.text;
    }
}

// The writer has to place a comma only between sibling values, never after an opening bracket or a
// key, including around an empty object and an empty array nested inside an array.
TEST(JsonWriter, NestsWithCommasOnlyBetweenValues) {
    cli::JsonWriter w;
    // Each builder call returns the writer, so a whole document can be built as one chain of
    // calls.
    w.BeginObject().Member("a", 1).Key("list").BeginArray().Int(1).String("x").Null().Bool(true);
    w.BeginObject().EndObject().BeginArray().EndArray().EndArray();
    // NumberOrString emits a bare number only for text that is a plain integer: "-40" becomes -40,
    // while "012" with its leading zero and the hex text "FF0000" stay quoted strings.
    w.Key("n").NumberOrString("012").Key("m").NumberOrString("-40").Key("s").NumberOrString("FF0000");
    w.EndObject();
    EXPECT_EQ(w.Text(), R"({"a":1,"list":[1,"x",null,true,{},[]],"n":"012","m":-40,"s":"FF0000"})");
    EXPECT_TRUE(JsonReader::Parse(w.Text()));
}

// An empty subclass that reuses the DeviceCommands fixture as it is, so these tests run under
// their own suite name.
class JsonCommands : public DeviceCommands {};

// The keys of a text listing's key=value lines ("# " lines when `state`).
std::set<std::string> TextKeys(const std::string& text, bool state) {
    std::set<std::string> keys;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A line starting with "# " belongs to the device state and any other line to the config,
        // so a line is kept only when its kind matches `state`; for example, "# sensor=0x11" with
        // state true yields "sensor", and lines without '=' are skipped.
        const bool hash = line.rfind("# ", 0) == 0;
        if (hash != state)
            continue;
        if (hash)
            line = line.substr(2);
        if (const auto eq = line.find('='); eq != std::string::npos)
            keys.insert(line.substr(0, eq));
    }
    return keys;
}

// Names are gathered into a set, so the comparison with the text form ignores the order of
// members.
std::set<std::string> MemberNames(const JsonValue& object) {
    std::set<std::string> keys;
    for (const auto& [k, v] : object.Members())
        keys.insert(k);
    return keys;
}

// The "state" object must have exactly the keys of the "# " lines of the text read, and "config"
// exactly the keys of the plain key=value lines.
TEST_F(JsonCommands, ReadHasTheKeysAndValuesOfTheTextForm) {
    Start("wired,receiver");
    const Result text = Ctl("read --model 1");
    ASSERT_EQ(text.status, 0) << text.err;
    const Result json = Ctl("read --model 1 --json");
    ASSERT_EQ(json.status, 0) << json.err;
    const auto doc = JsonReader::Parse(json.out);
    ASSERT_TRUE(doc) << json.out;
    EXPECT_EQ(MemberNames((*doc)["state"]), TextKeys(text.out, true));
    EXPECT_EQ(MemberNames((*doc)["config"]), TextKeys(text.out, false));

    // The values agree: numbers where the text is a whole number.
    const auto values = KeyValues(text.out);
    // A whole-number text value must come out as a JSON number equal to it, while "sensor" keeps
    // its hex text as a string.
    EXPECT_EQ((*doc)["config"]["report_rate"].Number(), std::stod(values.at("report_rate")));
    EXPECT_EQ((*doc)["state"]["sensor"].String(), values.at("sensor"));
    EXPECT_EQ((*doc)["state"]["dpi_max"].Number(), std::stod(values.at("dpi_max")));
}

TEST_F(JsonCommands, EveryListingIsOneValidDocument) {
    Start("wired");
    ASSERT_EQ(Ctl("macro --model 1 new \"quote \\\" and \\\\ slash\"").status, 0);
    ASSERT_EQ(Ctl("key --model 1 2 keyboard ctrl+c").status, 0);

    struct Case {
        const char* command;
        bool array;
    } cases[] = {
        {"models --json", true},
        {"devices --json", true},
        {"keys --model 1 --json", true},
        {"light --model 1 --json", true},
        {"profile list --model 1 --json", true},
        {"profiles 1 --json", true},
        {"macro --model 1 list --json", true},
    };
    // Every listing must exit 0 and parse as one document of the expected kind with at least one
    // entry, which the stored macro and key assignment guarantee for the macro and key listings.
    for (const Case& c : cases) {
        const Result r = Ctl(c.command);
        ASSERT_EQ(r.status, 0) << c.command << ": " << r.err;
        const auto doc = JsonReader::Parse(r.out);
        ASSERT_TRUE(doc) << c.command << ": " << r.out;
        EXPECT_EQ(doc->IsArray(), c.array) << c.command;
        EXPECT_FALSE(doc->Items().empty()) << c.command;
    }

    const auto macros = JsonReader::Parse(Ctl("macro --model 1 list --json").out);
    EXPECT_EQ(macros->Items().front()["name"].String(), "quote \" and \\ slash");
    const auto profiles = JsonReader::Parse(Ctl("profile list --model 1 --json").out);
    // Counting the profiles flagged active must give exactly one, not zero or several.
    int active = 0;
    for (const JsonValue& p : profiles->Items())
        active += p["active"].Bool() ? 1 : 0;
    EXPECT_EQ(active, 1);
    // A button with a stored function carries it; the others say null.
    const auto keys = JsonReader::Parse(Ctl("keys --model 1 --json").out);
    // `stored` reflects only button 2, which was given ctrl+c, while `defaults` becomes true if
    // any other button reports a null function.
    bool stored = false, defaults = false;
    for (const JsonValue& k : keys->Items()) {
        if (k["key"].Number() == 2)
            stored = !k["function"].IsNull();
        else
            defaults = defaults || k["function"].IsNull();
    }
    EXPECT_TRUE(stored);
    EXPECT_TRUE(defaults);
}

// --json is refused with status 2 on commands that change something instead of listing, while
// --version still prints its banner.
TEST_F(JsonCommands, JsonWhereNoListingIsMadeIsAUsageError) {
    Start("wired");
    EXPECT_EQ(Ctl("light --model 1 --json 2").status, 2);
    EXPECT_EQ(Ctl("macro --model 1 new x --json").status, 2);
    const Result version = Ctl("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("korvanelctl ", 0), 0u) << version.out;
}

} // namespace
} // namespace korvanel
