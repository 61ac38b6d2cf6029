/*
 * Gives the program one Clock, SystemClock's static SteadyClock, whose ticks come from the
 * monotonic steady clock.
 */
#include <chrono>
#include <thread>

#include "platform/Hid.h"

namespace korvanel {

namespace {

class SteadyClock final : public Clock {
public:
    uint32_t TickCount() override {
        using namespace std::chrono;
        // The ticks are cut to 32 bits and so wrap, but a difference taken as uint32_t still gives
        // the elapsed time across a wrap.
        return static_cast<uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

} // namespace

Clock& SystemClock() {
    static SteadyClock clock;
    return clock;
}

} // namespace korvanel
