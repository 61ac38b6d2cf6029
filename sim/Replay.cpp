/*
 * Parses a trace into TraceReport records and plays them back. ParseTrace keeps only the lines
 * that start with '>' or '<' followed by a space. Replay walks those records with one cursor. It
 * matches each frame the program writes against the next written record and returns the read
 * records that follow it. All counters and the first-difference text sit under one mutex, so
 * Answer may be called from several threads while Passed and Summary read the tally.
 */
#include "sim/Replay.h"

#include <algorithm>
#include <cstdio>

namespace korvanel::sim {

namespace {

// Returns the value of one hex digit in either case, or -1 for any other character, so callers can
// reject a line on a negative result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "> 0 00 10 00 ..." into its parts; false when it is not one.
bool ParseReportLine(std::string_view line, TraceReport& out) {
    // Four characters is the shortest prefix that can still hold a marker, a space, one digit and
    // a space.
    if (line.size() < 4 || (line[0] != '>' && line[0] != '<') || line[1] != ' ')
        return false;
    out.written = line[0] == '>';
    size_t pos = 2;
    bool negative = false;
    if (line[pos] == '-') {
        negative = true;
        ++pos;
    }
    int index = 0;
    const size_t digitsAt = pos;
    // At most six digits are read. A seventh digit then fails the space check below, so "> 1234567
    // 00" is rejected rather than overflowing.
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9' && pos - digitsAt < 6)
        index = index * 10 + (line[pos++] - '0');
    // Needs at least one digit followed by a space, so "> - 00" and "> 12" are both refused.
    if (pos == digitsAt || pos >= line.size() || line[pos] != ' ')
        return false;
    out.interfaceIndex = negative ? -index : index;
    out.bytes.clear();
    // Each byte is exactly " XY". For example, "< -1 0a ff" gives written false, interfaceIndex -1
    // and bytes {0x0a, 0xff}. A trailing lone space or a single digit fails the length check.
    while (pos < line.size()) {
        if (line[pos] != ' ' || pos + 3 > line.size())
            return false;
        const int hi = HexDigit(line[pos + 1]);
        const int lo = HexDigit(line[pos + 2]);
        if (hi < 0 || lo < 0)
            return false;
        out.bytes.push_back(static_cast<uint8_t>(hi * 16 + lo));
        pos += 3;
    }
    // A report line with no bytes, or with more than 1024, is refused.
    return !out.bytes.empty() && out.bytes.size() <= 1024;
}

// Formats bytes as lowercase hex pairs separated by single spaces: {0x0a, 0xff} gives "0a ff", and
// an empty span gives "".
std::string Hex(std::span<const uint8_t> bytes) {
    std::string out;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(b, sizeof b, i ? " %02x" : "%02x", bytes[i]);
        out += b;
    }
    return out;
}

} // namespace

std::optional<std::vector<TraceReport>> ParseTrace(std::string_view text, std::string& error) {
    std::vector<TraceReport> out;
    int lineNo = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline is still read, and then the loop ends.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        // Drops a CR so traces saved with CRLF line ends parse the same.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // This check is looser than ParseReportLine, so a line such as "> junk" is reported as an
        // error instead of being skipped as link text.
        if (line.size() < 2 || (line[0] != '>' && line[0] != '<') || line[1] != ' ')
            continue; // a text line of the link
        TraceReport report;
        if (!ParseReportLine(line, report)) {
            error = "line " + std::to_string(lineNo) + " is no report line";
            return std::nullopt;
        }
        report.line = lineNo;
        out.push_back(std::move(report));
    }
    return out;
}

// Counts the written records once, so Passed and Summary can compare it with the frames actually
// seen.
Replay::Replay(std::vector<TraceReport> reports) : reports_(std::move(reports)) {
    for (const TraceReport& r : reports_)
        writtenCount_ += r.written ? 1 : 0;
}

std::vector<Report> Replay::Answer(std::span<const uint8_t> written, bool firmware) {
    std::lock_guard lock(mu_);
    ++framesSeen_;
    // Reports read before the first written frame (nothing asked for them)
    // go out with the first answer.
    std::vector<Report> answer;
    // Read records that sit before the next written record are handed out first. After the first
    // call this only finds any when the previous call ran into the end.
    while (next_ < reports_.size() && !reports_[next_].written)
        answer.push_back(reports_[next_++].bytes);
    // Past the end, the frame is counted as extra and still answered with whatever reads were
    // gathered above, possibly nothing.
    if (next_ >= reports_.size()) {
        ++extra_;
        if (firstDifference_.empty()) {
            firstDifference_ = "frame " + std::to_string(framesSeen_) +
                               ": expected none (the recording ended), got " + Hex(written);
            if (verbose_)
                std::fprintf(stderr, "replay: %s\n", firstDifference_.c_str());
        }
        return answer;
    }
    const TraceReport& expected = reports_[next_++];
    // A negative recorded index marks the firmware interface, so the frame matches only when that
    // agrees with `firmware`.
    const bool sameInterface = (expected.interfaceIndex < 0) == firmware;
    if (!sameInterface ||
        !std::equal(written.begin(), written.end(), expected.bytes.begin(), expected.bytes.end())) {
        ++differing_;
        if (firstDifference_.empty()) {
            size_t at = 0;
            // Finds the first unequal byte. Expected "01 02 03" against written "01 09" gives byte
            // 1; a written frame that is a shorter prefix gives its own length.
            while (at < written.size() && at < expected.bytes.size() && written[at] == expected.bytes[at])
                ++at;
            firstDifference_ =
                "frame " + std::to_string(framesSeen_) + " (trace line " + std::to_string(expected.line) +
                ") differs" +
                (sameInterface ? " at byte " + std::to_string(at) : std::string(" in its interface")) +
                ": expected " + Hex(expected.bytes) + ", got " + Hex(written);
            if (verbose_)
                std::fprintf(stderr, "replay: %s\n", firstDifference_.c_str());
        }
    }
    // Answers with every read record up to the next written one. For the trace "< a, > x, < b, <
    // c, > y", writing x returns {a, b, c} and leaves the cursor on y.
    while (next_ < reports_.size() && !reports_[next_].written)
        answer.push_back(reports_[next_++].bytes);
    return answer;
}

bool Replay::Passed() const {
    std::lock_guard lock(mu_);
    return differing_ == 0 && extra_ == 0 && framesSeen_ == writtenCount_;
}

std::string Replay::Summary() const {
    std::lock_guard lock(mu_);
    std::string out;
    // Frames that consumed a record: with 7 frames seen and 2 extra, 5 recorded frames were used.
    // If 5 were recorded, none are reported as unused.
    const size_t used = framesSeen_ - extra_;
    if (differing_ == 0 && extra_ == 0 && framesSeen_ == writtenCount_)
        return "replay: all " + std::to_string(writtenCount_) + " recorded frames written as recorded\n";
    if (!firstDifference_.empty())
        out += "replay: first difference: " + firstDifference_ + "\n";
    if (differing_ > 0)
        out += "replay: " + std::to_string(differing_) + " of " + std::to_string(used) +
               " frames differed from the recording\n";
    if (extra_ > 0)
        out += "replay: " + std::to_string(extra_) + " frames were written after the recording ended\n";
    if (used < writtenCount_)
        out += "replay: " + std::to_string(writtenCount_ - used) + " of " + std::to_string(writtenCount_) +
               " recorded frames were left unused\n";
    return out;
}

} // namespace korvanel::sim
