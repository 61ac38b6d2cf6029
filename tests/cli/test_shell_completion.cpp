// Shell completion of korvanelctl: what the rules offer for each position,
// and the installed bash script against the built program.
#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceCommandsFixture.h"
#include "cli/Completion.h"

namespace korvanel {
namespace {

using cli::CompletionsFor;
using List = std::vector<std::string>;

// Fixed sources let the rules be checked without a mouse. Each id list comes from a lambda that
// the rules call.
cli::CompletionSources FakeSources() {
    cli::CompletionSources s;
    s.commands = {"models", "devices", "profiles", "profile", "read", "set",
                  "get",    "key",     "macro",    "flash",   "light"};
    s.modelTypes = [] { return List{"1", "2", "3"}; };
    s.profileIds = [] { return List{"1", "2", "3", "4"}; };
    s.macroIds = [] { return List{"7", "12"}; };
    s.keyCodes = [] { return List{"0", "1", "2", "5"}; };
    s.configKeys = [] { return List{"report_rate", "report_rate2", "dpi_index", "sleep_light"}; };
    s.settableKeys = [] { return List{"report_rate", "dpi_index"}; };
    return s;
}

// Each case gives the words typed so far, the last being the word under completion, and the exact
// list expected in order. For example, "macro show 1" matches only "12" among the macro ids 7 and
// 12. ":files" is what the rules return where a file name goes. An empty list means a free value,
// or an unknown command, is being typed.
TEST(Completion, OffersWhatEachPositionTakes) {
    const auto src = FakeSources();
    struct Case {
        List words;
        List expected;
    } cases[] = {
        {{"pro"}, {"profiles", "profile"}},
        {{""},
         {"models", "devices", "profiles", "profile", "read", "set", "get", "key", "macro", "flash", "light",
          "--help", "--version"}},
        {{"--v"}, {"--version"}},
        {{"read", ""}, {"1", "2", "3"}},
        {{"read", "--"}, {"--model", "--json"}},
        {{"set", "--model", ""}, {"1", "2", "3"}},
        {{"set", "--model", "2", "r"}, {"report_rate"}},
        {{"set", "report_rate", ""}, {}}, // a value
        {{"set", "report_rate", "4", "dpi"}, {"dpi_index"}},
        {{"get", "report"}, {"report_rate", "report_rate2"}},
        {{"profile", ""}, {"list", "switch", "rename", "export", "import"}},
        {{"profile", "switch", ""}, {"1", "2", "3", "4"}},
        {{"profile", "export", "2", ""}, {":files"}},
        {{"profile", "import", "x"}, {":files"}},
        {{"macro", "show", "1"}, {"12"}},
        {{"macro", "export-all", ""}, {":files"}},
        {{"key", ""}, {"0", "1", "2", "5"}},
        {{"key", "--yes", "0", "m"}, {"mouse", "media", "macro"}},
        {{"key", "2", "macro", ""}, {"7", "12"}},
        {{"key", "-"}, {"--model", "--yes"}},
        {{"light", "brightness", ""}, {}},
        {{"light", "brightness", "3", "s"}, {"speed"}},
        {{"flash", ""}, {":files"}},
        {{"flash", "f.bin", "--expect", ""}, {}},
        {{"models", "-"}, {"--json"}},
        {{"unknown", ""}, {}},
    };
    for (const Case& c : cases) {
        std::string line;
        // The quoted words only label a failure, so an empty word stays visible.
        for (const auto& w : c.words)
            line += "'" + w + "' ";
        EXPECT_EQ(CompletionsFor(c.words, src), c.expected) << line;
    }
}

// Runs the real bash completion script against the built program, so the script and the program's
// completion rules are tested together.
class ShellCompletion : public DeviceCommands {
protected:
    // What the installed bash script puts in COMPREPLY for the words.
    List Bash(const std::string& words, int cword) {
        // The script is taken from the source tree, not from an installed copy.
        const std::string script =
            std::string(KORVANEL_SOURCE_DIR) + "/data/linux/completion/korvanelctl.bash";
        // The whole bash -c argument sits in single quotes, so the words passed in must not
        // contain a single quote. PATH puts the built program first. The script exits with 9 if
        // sourcing did not register a completion for the program. COMP_WORDS and COMP_CWORD are
        // set as bash sets them on Tab, and each COMPREPLY entry is printed on its own line.
        const std::string cmd = "PATH='" + std::string(KORVANEL_BIN_DIR) + "':$PATH bash -c 'source \"" +
                                script + "\"; complete -p korvanelctl >/dev/null || exit 9; COMP_WORDS=(" +
                                words + "); COMP_CWORD=" + std::to_string(cword) +
                                "; _korvanelctl; printf \"%s\\n\" \"${COMPREPLY[@]}\"'";
        const Result run = testing::RunCommand(cmd);
        EXPECT_EQ(run.status, 0) << cmd;
        List out;
        std::istringstream in(run.out);
        // With an empty COMPREPLY, printf still prints one empty line, which this drops, so
        // "nothing offered" gives an empty list.
        for (std::string line; std::getline(in, line);) {
            if (!line.empty())
                out.push_back(line);
        }
        // Sorted because bash's order is not compared. The expected lists are written sorted, for
        // example "profile" before "profiles".
        std::sort(out.begin(), out.end());
        return out;
    }
};

// cword counts the program name as word 0. In "korvanelctl read --model \"\"" with cword 3, the
// word being completed is the empty one.
TEST_F(ShellCompletion, BashAsksTheProgram) {
    if (testing::RunCommand("command -v bash").status != 0)
        GTEST_SKIP() << "bash is not installed";
    EXPECT_EQ(Bash("korvanelctl pro", 1), (List{"profile", "profiles"}));
    EXPECT_EQ(Bash("korvanelctl read --model \"\"", 3), (List{"1", "2", "3"}));
    const List keys = Bash("korvanelctl key --model 1 \"\"", 4);
    // Only checks that key code 0 is among the offers.
    EXPECT_NE(std::find(keys.begin(), keys.end(), "0"), keys.end());
    EXPECT_EQ(Bash("korvanelctl set --model 1 report_rat", 4), (List{"report_rate"}));
    // Hidden helpers are not offered.
    EXPECT_EQ(Bash("korvanelctl __", 1), List{});
}

// zsh -n parses the script without running it. Status 0 means it has no syntax error.
TEST(ZshCompletion, ScriptParses) {
    if (testing::RunCommand("command -v zsh").status != 0)
        GTEST_SKIP() << "zsh is not installed";
    const std::string script = std::string(KORVANEL_SOURCE_DIR) + "/data/linux/completion/_korvanelctl";
    EXPECT_EQ(testing::RunCommand("zsh -n '" + script + "'").status, 0);
}

} // namespace
} // namespace korvanel
