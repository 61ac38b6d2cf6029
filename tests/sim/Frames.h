// Request frames built the way the host builds them, independent of the
// virtual mouse's own parsing, and a transaction loop like the host's.
#pragma once

#include <algorithm>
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

// Frames as the updating host writes them: 64 bytes, 0xFF where unused.
inline std::vector<uint8_t> ControlFrame(uint8_t kind, uint8_t arg) {
    std::vector<uint8_t> f(64, 0xFF);
    f[0] = 0x05;
    f[1] = 0x02;
    f[2] = kind;
    f[3] = 0x00;
    f[4] = arg;
    return f;
}

inline std::vector<std::vector<uint8_t>> DataFrames(const std::vector<uint8_t>& image) {
    std::vector<std::vector<uint8_t>> frames;
    int record = 0;
    for (size_t at = 0; at < image.size(); at += 48) {
        const size_t chunk = std::min<size_t>(48, image.size() - at);
        const size_t records = (chunk + 15) / 16;
        std::vector<uint8_t> f = ControlFrame(static_cast<uint8_t>(20 * records), 0xFF);
        for (size_t r = 0; r < records; ++r, ++record) {
            uint8_t* rec = f.data() + 4 + 20 * r;
            rec[0] = record & 0xFF;
            rec[1] = record >> 8;
            for (size_t i = 0; i < 16; ++i) {
                const size_t src = at + 16 * r + i;
                rec[2 + i] = src < image.size() ? image[src] : 0xFF;
            }
            uint16_t crc = 0xFFFF; // computed here independently of the device
            for (int i = 0; i < 18; ++i) {
                crc ^= rec[i];
                for (int b = 0; b < 8; ++b) {
                    crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
                }
            }
            rec[18] = crc & 0xFF;
            rec[19] = crc >> 8;
        }
        frames.push_back(f);
    }
    return frames;
}

} // namespace korvanel::sim::test
