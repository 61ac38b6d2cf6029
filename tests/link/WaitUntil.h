// Polls a condition that another thread makes true, with a generous limit so
// a loaded machine does not fail the test; the limit only ends a hang.
#pragma once

#include <chrono>
#include <thread>

namespace korvanel::test {

template <class Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace korvanel::test
