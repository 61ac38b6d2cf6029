// Button assignment end to end: korvanel with the test driver against
// korvanel-virtual. The page gives four buttons new functions (a list
// choice, a key combination captured from key events, disabling, and a
// macro stored by another program); the HID trace must show the key table
// and the macro's frame as the mouse receives them, korvanelctl must list
// the rows, and a restarted program must show them again.
#ifdef KORVANEL_HAVE_PROGRAM

#include <gtest/gtest.h>

#include <QFile>

#include <sstream>
#include <string>
#include <vector>

#include "AppTest.h"
#include "DriverTest.h"
#include "store/DeviceDatabase.h"
#include "ui/main/Automation.h"

namespace korvanel {
namespace {

using State = apptest::DriverState;

class KeysEndToEndTest : public apptest::DriverTest {
protected:
    void SetUp() override { StartWith("wired"); }

    // Written reports of the trace, as their bytes.
    std::vector<std::vector<int>> WrittenReports() {
        std::vector<std::vector<int>> out;
        QFile trace(session_.Path("trace.txt"));
        if (!trace.open(QIODevice::ReadOnly))
            return out;
        std::istringstream lines(trace.readAll().toStdString());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.rfind("> ", 0) != 0)
                continue;
            std::istringstream words(line.substr(2));
            std::string index, hex;
            words >> index;
            std::vector<int> bytes;
            while (words >> hex)
                bytes.push_back(std::stoi(hex, nullptr, 16));
            out.push_back(bytes);
        }
        return out;
    }
    // The last key table frame (command 0x09), or nothing.
    std::vector<int> LastKeyTable() {
        std::vector<int> last;
        for (const auto& r : WrittenReports())
            if (r.size() >= 33 && r[1] == 0x09 && r[3] == 0x01)
                last = r;
        return last;
    }
    static std::string Slot(const std::vector<int>& frame, int slot) {
        char text[16];
        std::snprintf(text, sizeof text, "%02x %02x %02x", frame[5 + 3 * slot], frame[6 + 3 * slot],
                      frame[7 + 3 * slot]);
        return text;
    }
    // Stores a macro "press A, 50 ms, release A" in the model's database, as
    // the macro page or an import would.
    int StoreMacro() {
        std::string path;
        EXPECT_EQ(session_.RunCtl({"db-path"}, &path), 0);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
            path.pop_back();
        const std::size_t db = path.rfind("/db/");
        const std::size_t suffix = path.rfind("_data1.db");
        if (db == std::string::npos || suffix == std::string::npos)
            return 0;
        DeviceDatabase store;
        if (!store.OpenForModel(path.substr(0, db + 1), path.substr(db + 4, suffix - db - 4)))
            return 0;
        MacroHeader header;
        header.name = "Burst";
        header.play_type = 1;
        const int id = store.InsertMacroHeader(header);
        int index = 0;
        for (auto [type, value] : {std::pair{2, 65}, std::pair{1, 50}, std::pair{3, 65}}) {
            MacroItem item;
            item.macro_id = id;
            item.type = type;
            item.value = value;
            item.record_index = index++;
            store.InsertMacroItem(item);
        }
        store.Close();
        return id;
    }
};

TEST_F(KeysEndToEndTest, FourButtonsAssignedDownloadedListedAndKeptOverARestart) {
    State s = WaitFor({{"model_present", "1"}, {"page", "2"}, {"key_selected", "0"}});
    ASSERT_EQ(s["model_present"], "1");
    ASSERT_EQ(s["key.2"].substr(0, 2), "2|");
    Screenshot("keys-function-area");

    // Button 2: right click from the mouse-function list.
    Press(68, 2);
    Press(73, 1);

    // Button 4: Ctrl + Shift with a key captured from the keyboard.
    Press(68, 4);
    Press(85);
    // The saving notice of the last change has the keyboard while it shows.
    EXPECT_TRUE(uitest::WaitFor(
        [&] {
            for (const auto& [key, value] : Read())
                if (key.rfind("dlg.", 0) == 0)
                    return false;
            return true;
        },
        kWaitMs));
    Notify(93, 30);    // the capture box gets the focus
    Key(0xFFE3, true); // Control_L alone is no key for the box
    Tap('a');
    Key(0xFFE3, false);
    Notify(93, 29);
    EXPECT_EQ(WaitFor({{"ctl.93", "1|1|0||A"}})["ctl.93"], "1|1|0||A");
    Press(94);
    Press(97);
    Screenshot("keys-combination-panel");
    Press(98);

    // Button 5: disabled.
    Press(68, 5);
    Press(89);

    // Button 3: a macro another program stored.
    const int macro = StoreMacro();
    ASSERT_GT(macro, 0);
    Press(68, 3);
    Press(77, 0);

    const bool shown = uitest::WaitFor(
        [&] {
            s = Read();
            return s["key.2"].ends_with("|Right click") && s["key.3"].ends_with("|Burst") &&
                   s["key.4"].ends_with("|Ctrl+Shift+A") && s["key.5"].ends_with("|Disable");
        },
        kWaitMs);
    EXPECT_TRUE(shown) << s["key.2"] << " / " << s["key.3"] << " / " << s["key.4"] << " / " << s["key.5"];

    // The repeat panel, for looking at.
    Press(68, 1);
    Press(87);
    Screenshot("keys-repeat-panel");
    Press(107);

    // The mouse got the table with every slot, and the macro's events once.
    std::vector<int> table;
    ASSERT_TRUE(uitest::WaitFor(
        [&] {
            table = LastKeyTable();
            return !table.empty() && Slot(table, 3).rfind("90", 0) == 0;
        },
        kWaitMs))
        << "no key table with the macro slot in the trace";
    EXPECT_EQ(table[4], 15);
    EXPECT_EQ(Slot(table, 0), "10 01 00");
    EXPECT_EQ(Slot(table, 1), "10 02 00");
    EXPECT_EQ(Slot(table, 2), "10 02 00"); // right click
    EXPECT_EQ(Slot(table, 3), "90 13 00"); // macro of slot 3, played once per press
    EXPECT_EQ(Slot(table, 4), "70 03 04"); // Ctrl + Shift + A
    EXPECT_EQ(Slot(table, 5), "60 00 00"); // disabled
    int macroFrames = 0;
    for (const auto& r : WrittenReports()) {
        if (r.size() < 14 || r[1] != 0x08)
            continue;
        ++macroFrames;
        EXPECT_EQ(r[3], 0x01); // one page
        EXPECT_EQ(r[4], 9);    // slot and two events
        const std::vector<int> block(r.begin() + 5, r.begin() + 14);
        EXPECT_EQ(block, (std::vector<int>{3, 0x30, 50, 0, 0x04, 0xB0, 1, 0, 0x04}));
    }
    EXPECT_EQ(macroFrames, 1);

    // The command line lists the rows.
    std::string keys;
    ASSERT_EQ(session_.RunCtl({"keys"}, &keys), 0);
    EXPECT_NE(keys.find("\ttype=1 value=3 value2=0\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("Ctrl+Shift+A\ttype=2 value=4 value2=3\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("Burst\ttype=4 value=" + std::to_string(macro) + " value2=0\n"), std::string::npos)
        << keys;
    EXPECT_NE(keys.find("\ttype=9 value=1 value2=0\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("\tdefault\n"), std::string::npos) << keys;

    // A new start reads them back into the page.
    const State before = Read();
    StopProgram();
    StartProgram();
    s = WaitFor({{"model_present", "1"},
                 {"key.2", before.at("key.2")},
                 {"key.3", before.at("key.3")},
                 {"key.4", before.at("key.4")},
                 {"key.5", before.at("key.5")}});
    for (const char* key : {"key.2", "key.3", "key.4", "key.5"})
        EXPECT_EQ(s[key], before.at(key)) << key;
    // The combination's button shows which kind of function the button has.
    Press(68, 4);
    EXPECT_TRUE(uitest::WaitFor([&] { return ControlNow(85).checked; }, kWaitMs));
}

} // namespace
} // namespace korvanel

#endif
