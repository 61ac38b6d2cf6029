// Checks shared by the in-process and the socket monitors.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Hid.h"

namespace korvanel::sim::test {

// Starts a monitor of `backend` whose sink stops it at the first notice,
// plugs (several notices), drops the monitor, unplugs, and returns how many
// times the sink ran: 1 when stopping from inside the sink is clean.
inline int SinkCallsWhenStoppedFromInside(HidBackend& backend, const std::function<void()>& plug,
                                          const std::function<void()>& unplug) {
    std::mutex mu;
    std::condition_variable cv;
    int calls = 0;
    auto monitor = backend.CreateMonitor();
    if (!monitor || !monitor->Start([&](const DeviceChange&) {
            monitor->Stop();
            std::lock_guard lk(mu);
            ++calls;
            cv.notify_all();
        })) {
        return -1;
    }
    plug();
    {
        std::unique_lock lk(mu);
        cv.wait_for(lk, std::chrono::seconds(5), [&] { return calls > 0; });
    }
    monitor.reset();
    unplug();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard lk(mu);
    return calls;
}

} // namespace korvanel::sim::test
