// The device link's trace. Nothing is written unless KORVANEL_TRACE names a
// file; then every trace line and every HID report exchanged is appended to
// it, one line each, flushed at once so a crash loses nothing. Tools parse
// the report lines, so their format is fixed:
//   "> 0 00 10 00 ..."  a written report: direction, interface index, bytes
//   "< 0 00 00 ..."     an accepted reply or an unsolicited input report
// The index is the record's position in the last discovery pass; the
// firmware-update interface, which is no record, shows as -1.
// Safe to call from any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace korvanel {

// The level the link's own lines use.
inline constexpr int kTraceLevel = 2;

#if defined(__GNUC__)
#define KORVANEL_PRINTF(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define KORVANEL_PRINTF(fmt, args)
#endif

// One trace line (printf-style, no trailing newline needed).
void TraceLine(int level, const char* format, ...) KORVANEL_PRINTF(2, 3);

enum class TraceDirection : char { Written = '>', Read = '<' };

// One report line: direction, interface index, bytes in lower-case hex.
void TraceReport(TraceDirection direction, int interfaceIndex, std::span<const uint8_t> bytes);

// The report line without writing it (the format tools rely on).
std::string FormatReportLine(TraceDirection direction, int interfaceIndex, std::span<const uint8_t> bytes);

// Whether a trace file is open; callers skip formatting work when not.
bool TraceEnabled();

// Re-reads KORVANEL_TRACE, or uses the given file ("" turns the trace off).
// For tests and tools that change the environment after start-up.
void ReopenTraceFromEnvironment();
void SetTraceFile(const std::string& path);

} // namespace korvanel
