// Request frames built the way the host builds them, independent of the
// virtual mouse's own parsing, and a transaction loop like the host's.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include "platform/Hid.h"

namespace korvanel::sim::test {

// Report id 0, command, status 0, page byte, payload length, payload from
// byte 5, checksum of bytes 5 to 31 in byte 32; `length` is 33 or 65.
inline std::vector<uint8_t> Request(uint8_t command, std::initializer_list<uint8_t> payload,
                                    size_t length = 33, uint8_t page = 0x01,
                                    std::optional<uint8_t> payloadLength = std::nullopt) {
    std::vector<uint8_t> f(length, 0);
    f[1] = command;
    f[3] = payload.size() == 0 && !payloadLength ? 0 : page;
    f[4] = payloadLength ? *payloadLength : static_cast<uint8_t>(payload.size());
    size_t i = 5;
    for (uint8_t b : payload) {
        f[i++] = b;
    }
    unsigned sum = 0;
    for (size_t k = 5; k < 32; ++k) {
        sum += f[k];
    }
    f[32] = static_cast<uint8_t>(sum);
    return f;
}

inline std::vector<uint8_t> ReadRequest(uint8_t command) {
    return Request(command, {});
}

// Write, then up to 50 reads of 30 ms until one carries status 0. The reply
// is returned without report id; nullopt when none was accepted.
inline std::optional<std::vector<uint8_t>> Transact(HidDevice& dev, const std::vector<uint8_t>& request,
                                                    int* readsUsed = nullptr) {
    if (dev.Write(request) <= 0) {
        return std::nullopt;
    }
    std::vector<uint8_t> buf(request.size(), 0);
    for (int i = 0; i < 50; ++i) {
        const int n = dev.ReadTimeout(buf, 30);
        if (n > 0 && buf[1] == 0x00) {
            if (readsUsed) {
                *readsUsed = i + 1;
            }
            return buf;
        }
    }
    if (readsUsed) {
        *readsUsed = 50;
    }
    return std::nullopt;
}

} // namespace korvanel::sim::test
