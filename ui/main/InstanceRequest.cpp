/*
 * Reads and writes the one-line requests passed between copies of the program, and decides which
 * requests the running window accepts. ParseInstanceRequest splits the line into words, checks the
 * verb and the word count, and reads each number through ParseNumber. ParseNumber range-checks
 * every number as int64 before it is narrowed to its field's type. FormatInstanceRequest writes
 * the decimal form that ParseInstanceRequest reads back, and AcceptedFromOutside filters a parsed
 * request by kind, message and, for WM_COMMAND, wParam.
 */
#include "ui/main/InstanceRequest.h"

#include <charconv>
#include <limits>
#include <vector>

#include "ui/main/WindowMessages.h"

namespace korvanel {

namespace {

// A signed number: an optional '-', an optional "0x", then digits only (no
// second sign: from_chars would take one, and "--5" or "0x-5" are no
// numbers). The magnitude is read unsigned, so the most negative value is
// accepted without negating anything out of range.
std::optional<std::int64_t> ParseNumber(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    // The size must be above 2, so a bare "0x" stays decimal: from_chars stops after the '0' and
    // the end check below rejects it.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    // This check comes after both prefixes are removed, so "--5" and "0x-5" arrive here starting
    // with a sign and are refused.
    if (text.empty() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (!negative)
        return magnitude <= kMax ? std::optional<std::int64_t>(static_cast<std::int64_t>(magnitude))
                                 : std::nullopt;
    // Example: "-9223372036854775808" reads a magnitude of kMax + 1 and yields the minimum
    // directly, while any larger magnitude is refused.
    if (magnitude > kMax + 1)
        return std::nullopt;
    return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                                 : -static_cast<std::int64_t>(magnitude);
}

// Splits on spaces and tabs only and skips runs of them, so a carriage return stays part of the
// last word and "forward\r" matches no verb.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    while (pos < line.size()) {
        while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
            ++pos;
        size_t end = pos;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > pos)
            words.push_back(line.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

} // namespace

std::optional<InstanceRequest> ParseInstanceRequest(std::string_view line) {
    const std::vector<std::string_view> words = Words(line);
    if (words.empty())
        return std::nullopt;
    InstanceRequest request;
    if (words[0] == "forward") {
        if (words.size() != 1)
            return std::nullopt;
        request.kind = InstanceRequest::Kind::Forward;
        return request;
    }
    // A post needs the message and allows at most WPARAM and LPARAM after it, which gives 2 to 4
    // words.
    if (words[0] != "post" || words.size() < 2 || words.size() > 4)
        return std::nullopt;
    request.kind = InstanceRequest::Kind::Post;
    if (words[1] == "WM_COMMAND") {
        request.message = DUI::WM_COMMAND;
    } else {
        auto message = ParseNumber(words[1]);
        // The message is read as int64 first, so a negative message or one wider than 32 bits is
        // refused rather than wrapped.
        if (!message || *message < 0 || *message > 0xFFFFFFFFll)
            return std::nullopt;
        request.message = static_cast<std::uint32_t>(*message);
    }
    // Words 2 and 3 fill wParam and lParam in that order; a missing word leaves the 0 that
    // InstanceRequest starts with.
    std::intptr_t* params[] = {&request.wParam, &request.lParam};
    for (size_t i = 2; i < words.size(); ++i) {
        auto value = ParseNumber(words[i]);
        if (!value || *value < std::numeric_limits<std::intptr_t>::min() ||
            *value > std::numeric_limits<std::intptr_t>::max())
            return std::nullopt;
        *params[i - 2] = static_cast<std::intptr_t>(*value);
    }
    return request;
}

std::string FormatInstanceRequest(const InstanceRequest& request) {
    if (request.kind == InstanceRequest::Kind::Forward)
        return "forward";
    // Always decimal and always with both parameters, so parsing the result gives back the same
    // request, a negative wParam included.
    return "post " + std::to_string(request.message) + " " + std::to_string(request.wParam) + " " +
           std::to_string(request.lParam);
}

bool AcceptedFromOutside(const InstanceRequest& request) {
    if (request.kind == InstanceRequest::Kind::Forward)
        return true;
    switch (request.message) {
    // The messages outside programs may send to the main window.
    case kMsgExternalExit:
    case kMsgReapplyTexts:
        return true;
    case DUI::WM_COMMAND:
        // For WM_COMMAND only the command id in wParam is checked; lParam is not looked at.
        return request.wParam == static_cast<std::intptr_t>(kCmdExit) ||
               request.wParam == static_cast<std::intptr_t>(kCmdAbout);
    default:
        return false;
    }
}

} // namespace korvanel
