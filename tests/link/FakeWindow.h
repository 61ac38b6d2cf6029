// A main window that records what discovery and the connection handling do
// to it, in order, as short text lines.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FakeHid.h"
#include "link/DeviceWindowPort.h"

namespace korvanel::test {

// Base is DeviceWindowPort, or an interface that extends it (the flows'
// window port adds its own operations on top).
template <class Base = DeviceWindowPort>
class FakeWindowT : public Base {
public:
    // Device type that SavedDeviceType returns; starts at 0 and is replaced by each
    // SaveDeviceType, so a test can preset it or read it back.
    int saved = 0;
    // Entries the device-list control offers; SelectDevice falls back to the
    // first connected one.
    std::map<int, int> entryState;
    // Every recorded action as one text line, in call order; Has, Count and ClearLog read or clear
    // it under the mutex.
    std::vector<std::string> log;

    int SavedDeviceType() override { return saved; }
    void SaveDeviceType(int t) override {
        saved = t;
        Log("save " + std::to_string(t));
    }
    void RegisterCatalogue(SupportedModelSink& sink) override { test::RegisterCatalogue(sink); }
    void LoadDeviceDescription(int t) override { Log("description " + std::to_string(t)); }
    void MarkAllDevicesNotConnected() override {
        // Only the states are zeroed; the entries stay in the map, so a later SelectDevice still
        // walks the same types.
        for (auto& [type, state] : entryState)
            state = 0;
        Log("all not connected");
    }
    void SetDeviceState(int t, int kind, int state) override {
        // operator[] adds a type seen for the first time, so any state set here becomes an entry
        // SelectDevice can fall back to.
        entryState[t] = state;
        Log("entry " + std::to_string(t) + " kind " + std::to_string(kind) + " state " +
            std::to_string(state));
    }
    void SetDeviceVersion(int t, int release) override {
        Log("version " + std::to_string(t) + " " + std::to_string(release));
    }
    // Keeps t when its entry is above 0, otherwise takes the first type in ascending order whose
    // state is positive, and keeps t when there is none. Example: with {2:0, 5:3, 7:1},
    // SelectDevice(2) returns 5 and logs "select 2 -> 5".
    int SelectDevice(int t) override {
        int chosen = t;
        // operator[] also inserts an unknown t with state 0, so an unknown type takes the fallback
        // path.
        if (entryState[t] == 0) {
            for (auto& [type, state] : entryState) {
                if (state > 0) {
                    chosen = type;
                    break;
                }
            }
        }
        Log("select " + std::to_string(t) + " -> " + std::to_string(chosen));
        return chosen;
    }
    void ShowConnectionState(int kind) override { Log("show " + std::to_string(kind)); }
    void PostClose(std::string_view title, int wParam) override {
        Log("close " + std::string(title) + " " + std::to_string(wParam));
    }
    void HideWindow(std::string_view title) override { Log("hide " + std::string(title)); }
    void HideSaveWait() override { Log("hide save wait"); }
    void StopMacroRecording() override { Log("stop recording"); }
    void DropDpiFocus() override { Log("drop dpi focus"); }

    // Exact whole-line match; a prefix or substring does not count.
    bool Has(const std::string& line) {
        std::lock_guard lock(mutex_);
        for (const auto& l : log)
            if (l == line)
                return true;
        return false;
    }

    int Count(const std::string& line) {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& l : log)
            n += l == line ? 1 : 0;
        return n;
    }
    void ClearLog() {
        std::lock_guard lock(mutex_);
        log.clear();
    }

protected:
    // Locks so lines logged from the flows' threads cannot interleave with a test reading the log.
    void Log(std::string line) {
        std::lock_guard lock(mutex_);
        log.push_back(std::move(line));
    }

private:
    std::mutex mutex_;
};

using FakeWindow = FakeWindowT<>;

} // namespace korvanel::test
