/*
 * Builds the fixed 65-byte request frames of the device link and reads what comes back.
 * ReadRequest zero-fills a buffer and sets the command, and WriteRequest adds the single-page
 * marker and the payload length on top of it. SealFrame sums the payload, so it has to run after
 * the payload is filled. WrittenLength picks how many bytes go out, while AnswersRequest and
 * IsUnsolicitedReport sort the replies.
 */
#include "link/Frame.h"

#include <numeric>

namespace korvanel {

uint8_t FrameChecksum(std::span<const uint8_t, kReportBufferSize> buffer) {
    auto payload = buffer.subspan(frame::kPayload, frame::kPayloadSize);
    // The 0u start makes the sum unsigned; 27 bytes reach at most 6885, and only the low byte is
    // kept. For example, payload bytes 0xFF and 0x02 sum to 0x101, giving checksum 0x01.
    unsigned sum = std::accumulate(payload.begin(), payload.end(), 0u);
    return static_cast<uint8_t>(sum & 0xFF);
}

void SealFrame(std::span<uint8_t, kReportBufferSize> buffer) {
    buffer[frame::kChecksum] = FrameChecksum(buffer);
}

std::size_t WrittenLength(Command command) {
    switch (command) {
    case Command::SetReportRate:
    case Command::SetDpiColours:
    case Command::SetLightMode:
    case Command::SetAdvancedSensor:
    case Command::SetSleepOptions:
        return kLongReport;
    // Any other code goes out as 33 bytes, including bytes that match no enumerator.
    default:
        return kShortReport;
    }
}

std::size_t WrittenLength(uint8_t commandCode) {
    return WrittenLength(static_cast<Command>(commandCode));
}

ReportBuffer ReadRequest(Command command) {
    ReportBuffer b{};
    b[frame::kCommand] = static_cast<uint8_t>(command);
    return b;
}

ReportBuffer WriteRequest(Command command, uint8_t payloadLength) {
    ReportBuffer b = ReadRequest(command);
    b[frame::kPage] = frame::kSinglePage;
    b[frame::kPayloadLength] = payloadLength;
    return b;
}

bool AnswersRequest(std::span<const uint8_t> report, uint8_t command) {
    // The size check guards both indices; an empty or one-byte report is never a reply.
    return report.size() > reply::kStatus && report[reply::kCode] == command &&
           report[reply::kStatus] == reply::kAccepted;
}

bool IsUnsolicitedReport(std::span<const uint8_t> report) {
    return !report.empty() &&
           (report[reply::kCode] == reply::kConnectionReport || report[reply::kCode] == reply::kDpiReport);
}

std::string InfoIdentifier(std::span<const uint8_t, kReportBufferSize> info) {
    std::string id;
    // The loop reads at most four characters, so "AB" followed by zero bytes yields "AB".
    for (std::size_t i = 0; i < info::kIdentifierLength; ++i) {
        char c = static_cast<char>(info[info::kIdentifier + i]);
        if (c == '\0')
            break;
        id += c;
    }
    return id;
}

} // namespace korvanel
