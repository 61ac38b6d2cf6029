// A recorded session served again: the report lines of a KORVANEL_TRACE
// file ("> INDEX BYTES" written, "< INDEX BYTES" read) become the mouse's
// answers. Each frame the program writes is compared with the next one
// recorded and answered with the reports recorded after it, so a session
// recorded with a real mouse (or the virtual one) turns into a regression
// test of the programs that produced it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/Firmware.h"

namespace korvanel::sim {

struct TraceReport {
    bool written = false;   // '>' (else '<')
    int interfaceIndex = 0; // -1: the firmware-update interface
    std::vector<uint8_t> bytes;
    int line = 0; // 1-based line of the trace
};

// The report lines of a trace, in order; every other line (the link's text
// lines) is skipped. nullopt, with `error` naming the line, when a line
// that starts like a report line does not hold one.
std::optional<std::vector<TraceReport>> ParseTrace(std::string_view text, std::string& error);

class Replay {
public:
    explicit Replay(std::vector<TraceReport> reports);

    // The answer to a frame written to a command interface (or, with
    // `firmware`, to the firmware-update interface): the reports recorded
    // between the matching written frame and the next one. A frame that
    // differs from the recording is still answered as recorded, so the
    // session goes on; the first difference is kept (and printed on
    // standard error when `verbose`). Thread-safe.
    std::vector<Report> Answer(std::span<const uint8_t> written, bool firmware);

    // True when every recorded frame was written, each as recorded.
    bool Passed() const;
    // One line per finding ("replay: ..."), or the line saying it passed.
    std::string Summary() const;
    void SetVerbose(bool on) { verbose_ = on; }

private:
    mutable std::mutex mu_;
    std::vector<TraceReport> reports_;
    size_t next_ = 0;         // the next report to consume
    size_t writtenCount_ = 0; // written frames in the recording
    size_t framesSeen_ = 0;   // frames the program wrote
    size_t differing_ = 0;
    size_t extra_ = 0; // frames written after the recording ran out
    std::string firstDifference_;
    bool verbose_ = false;
};

} // namespace korvanel::sim
