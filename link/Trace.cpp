/*
 * Sends trace lines and hex report lines to one file opened in append mode, through a process-wide
 * TraceSink. The sink is built on first use from KORVANEL_TRACE. Writes are serialised by the
 * sink's mutex and flushed line by line, and the enabled flag lets callers return before
 * formatting anything.
 */
#include "link/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

namespace korvanel {

namespace {

struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};

class TraceSink {
public:
    TraceSink() { OpenFromEnvironment(); }

    void OpenFromEnvironment() {
        const char* path = std::getenv("KORVANEL_TRACE");
        Open(path ? path : "");
    }

    void Open(const std::string& path) {
        std::lock_guard lock(mutex_);
        // Resetting the pointer closes the previous file. An empty path or a failed fopen leaves
        // the trace off.
        file_.reset(path.empty() ? nullptr : std::fopen(path.c_str(), "a"));
        enabled_ = file_ != nullptr;
    }

    bool Enabled() const { return enabled_; }

    void Write(const std::string& line) {
        std::lock_guard lock(mutex_);
        if (!file_)
            return;
        std::fputs(line.c_str(), file_.get());
        std::fputc('\n', file_.get());
        std::fflush(file_.get());
    }

private:
    std::mutex mutex_;
    std::unique_ptr<FILE, FileCloser> file_;
    // Read without the lock on the hot path: a stale answer only costs one
    // formatted line that Write then drops, or one missed line while the
    // file is being switched.
    std::atomic<bool> enabled_{false};
};

TraceSink& Sink() {
    static TraceSink sink;
    return sink;
}

} // namespace

void TraceLine(int /*level*/, const char* format, ...) {
    TraceSink& sink = Sink();
    if (!sink.Enabled())
        return;
    va_list args;
    va_start(args, format);
    // The first vsnprintf pass consumes its argument list, so the length is measured on a copy and
    // the second pass formats from the original.
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    // A format that yields no characters, or an encoding error, leaves the line empty, and Write
    // still puts out a bare newline.
    if (n > 0) {
        // The extra byte holds the terminator that vsnprintf writes; the resize after it cuts that
        // byte off again.
        line.resize(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(line.data(), line.size(), format, args);
        line.resize(static_cast<std::size_t>(n));
    }
    va_end(args);
    sink.Write(line);
}

std::string FormatReportLine(TraceDirection direction, int interfaceIndex, std::span<const uint8_t> bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string line;
    // Each byte adds a space and two hex digits. For example, Written, index 0 and bytes 00 10
    // give "> 0 00 10".
    line.reserve(8 + bytes.size() * 3);
    line += static_cast<char>(direction);
    line += ' ';
    line += std::to_string(interfaceIndex);
    for (uint8_t b : bytes) {
        line += ' ';
        line += kHex[b >> 4];
        line += kHex[b & 0x0F];
    }
    return line;
}

void TraceReport(TraceDirection direction, int interfaceIndex, std::span<const uint8_t> bytes) {
    TraceSink& sink = Sink();
    if (sink.Enabled())
        sink.Write(FormatReportLine(direction, interfaceIndex, bytes));
}

bool TraceEnabled() {
    return Sink().Enabled();
}

void ReopenTraceFromEnvironment() {
    Sink().OpenFromEnvironment();
}

void SetTraceFile(const std::string& path) {
    Sink().Open(path);
}

} // namespace korvanel
