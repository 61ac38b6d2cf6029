// The device link fed with what a mouse could send: every reply to the
// configuration read and the settings commands, and the unsolicited reports
// of the idle turns, come from the input, 32 bytes at a time.
#include <algorithm>
#include <filesystem>
#include <memory>

#include "../link/FakeHid.h"
#include "../link/FakeMouseWindow.h"
#include "FuzzTarget.h"
#include "link/MouseConnection.h"
#include "store/DeviceDatabase.h"

namespace {

using namespace korvanel;

// Hands out the input in report-sized pieces; zeros once it runs out.
class Pieces {
public:
    Pieces(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    test::Bytes Next() {
        test::Bytes b(32, 0);
        const size_t n = std::min<size_t>(32, size_ - pos_);
        std::copy_n(data_ + pos_, n, b.begin());
        pos_ += n;
        return b;
    }
    bool Left() const { return pos_ < size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

DeviceDatabase& Database() {
    static DeviceDatabase& db = []() -> DeviceDatabase& {
        static DeviceDatabase d;
        std::filesystem::create_directories(fuzz::ScratchFolder() + "db");
        d.OpenForModel(fuzz::ScratchFolder(), "k7w");
        std::vector<ProfileRecord> rows;
        if (d.SelectProfiles(rows) == 0) {
            for (int p = 1; p <= 4; ++p)
                d.InsertProfile("Profile " + std::to_string(p), "");
        }
        return d;
    }();
    return db;
}

} // namespace

KORVANEL_FUZZ_TARGET(link) {
    if (size < 1)
        return 0;
    const bool wireless = data[0] & 1;
    Pieces pieces(data + 1, size - 1);
    ManualClock clock;
    test::FakeBackend bus(clock);
    auto mouse = test::AddMouse(bus, wireless ? 0x0002 : 0x0001, "");
    // Discovery asks who it is; everything after that is answered by the input.
    mouse->respond = [&pieces](const test::Bytes& written, test::FakeInterface& self) {
        if (written.size() > 1 && written[1] == 0x10 && self.writes.size() <= 2) {
            self.replies.push_back(test::InfoReply("K7W1", 0x11));
            return;
        }
        self.replies.push_back(pieces.Next());
        if (pieces.Left() && (written.size() > 2 && (written[2] & 1)))
            self.replies.push_back(pieces.Next()); // a late or extra report now and then
    };
    DeviceManager devices(bus, clock);
    test::FakeMouseWindow window;
    window.saved = 1;
    window.facts.lighting = true;
    window.facts.lightEnable = {true, true, true, true, true, true};
    window.facts.defaultLight = 3;
    window.facts.deviceAttr = "k7w";
    TaskQueue queue;
    MouseConnection connection(devices, window, queue, Database());
    test::RegisterCatalogue(devices);
    connection.InitialDiscovery();
    connection.RefreshAndReadConfiguration(true);
    connection.SendDpiStages();
    connection.SendLightMode();
    connection.SendKeyTable();
    for (int turn = 0; turn < 8 && pieces.Left(); ++turn) {
        mouse->Queue(pieces.Next());
        connection.HandleNotification();
    }
    return 0;
}
