// The udev rules generated from the catalogue: one uaccess rule per
// identity, and the shipped copy (used when the build has no Python) never
// drifts from config.xml.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "AppTest.h"

namespace {

const std::string kSource = KORVANEL_SOURCE_DIR;

// Builds a shell command that runs the generator script on `config` and returns all it writes to
// standard output, with standard error dropped. `*status` gets the wait status from pclose and
// stays untouched if popen fails, which is why callers preset it to -1.
std::string Generate(const std::string& config, int* status) {
    const std::string command =
        "python3 '" + kSource + "/data/linux/make-udev-rules.py' '" + config + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t got;
        // fread returns 0 at end of stream, which ends the loop; each partial read is appended
        // with its real length.
        while ((got = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, got);
        *status = pclose(p);
    }
    return out;
}

TEST(UdevRulesTest, EveryCatalogueIdentityOnceAndTheShippedCopyCurrent) {
    // Running an empty Python program succeeds only when python3 can be started.
    if (std::system("python3 -c '' 2>/dev/null") != 0)
        GTEST_SKIP() << "no python3";
    int status = -1;
    const std::string rules = Generate(kSource + "/data/config.xml", &status);
    ASSERT_EQ(status, 0);
    std::multiset<std::string> rulesSeen;
    std::istringstream lines(rules);
    for (std::string line; std::getline(lines, line);) {
        // Blank lines and comment lines carry no rule.
        if (line.empty() || line[0] == '#')
            continue;
        EXPECT_EQ(line.rfind("SUBSYSTEM==\"hidraw\", ", 0), 0u) << line;
        EXPECT_NE(line.find("TAG+=\"uaccess\""), std::string::npos) << line;
        // Cuts each rule at ", TAG" so rules compare by identity alone. A multiset keeps
        // duplicates, so a second rule for the same identity makes the comparison below fail.
        rulesSeen.insert(line.substr(0, line.find(", TAG")));
    }
    // The receiver 1209:0002 serves two models and still gets one rule.
    const std::multiset<std::string> want = {
        "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"0001\"",
        "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"0002\"",
        "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"0003\"",
        "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"0004\"",
    };
    EXPECT_EQ(rulesSeen, want);
    // The generated text must match the shipped file byte for byte.
    EXPECT_EQ(rules, ReadTextFile(kSource + "/data/linux/70-korvanel.rules"))
        << "run data/linux/make-udev-rules.py data/config.xml data/linux/70-korvanel.rules";
}

TEST(UdevRulesTest, BrokenCatalogueFailsAndBadIdentitiesAreSkipped) {
    if (std::system("python3 -c '' 2>/dev/null") != 0)
        GTEST_SKIP() << "no python3";
    // mkdtemp rewrites the six X's in place, so the pattern must be a writable array.
    char dir[] = "/tmp/korvanel-udev-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string broken = std::string(dir) + "/broken.xml";
    // The elements are never closed, so the XML cannot be parsed and the script must exit
    // non-zero.
    std::ofstream(broken) << "<config><device><mouse name=\"x\">";
    int status = -1;
    Generate(broken, &status);
    EXPECT_NE(status, 0);

    const std::string odd = std::string(dir) + "/odd.xml";
    // The four modes have a non-hex vendor digit, a vendor above 0xFFFF, no vendor, and an
    // upper-case prefix with a short product id. Only the last may yield a rule, in lower case and
    // padded to four digits: "0x0A" becomes "000a".
    std::ofstream(odd) << "<config><device><mouse name=\"x\"><mode vid=\"0x12G9\" pid=\"1\"/>"
                          "<mode vid=\"0x10000\" pid=\"1\"/><mode pid=\"1\"/>"
                          "<mode vid=\"0X1209\" pid=\"0x0A\"/></mouse></device></config>";
    const std::string rules = Generate(odd, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(rules.find("ATTRS{idVendor}==\"1209\", ATTRS{idProduct}==\"000a\""), std::string::npos)
        << rules;
    EXPECT_EQ(rules.find("12g9"), std::string::npos);
    EXPECT_EQ(rules.find("10000"), std::string::npos);
    std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

} // namespace
