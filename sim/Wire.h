// The messages between korvanel-virtual and its clients over a Unix stream
// socket: a 32-bit little-endian length, a type byte, then the body.
//
//   client -> server                      server -> client
//   Enumerate  u16 vid, u16 pid           EnumerateReply u32 n, n x info
//   Open       str path                   OpenReply      u32 handle (0: failed)
//   Write      u32 handle, bytes          WriteReply     i32 result
//   Close      u32 handle                 (none)
//   Subscribe                             Subscribed     (then Change pushes follow)
//                                         Change         u8 arrival, str name (pushed)
//   Control    u32 n, n x str             ControlReply   u8 ok, str text
//                                         Input          u32 handle, bytes (pushed)
//                                         Closed         u32 handle (pushed: device gone)
//
// info = u16 vid, pid, release, usage page, usage, i32 interface number, str path;
// str and bytes = u32 length then the bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace korvanel::sim::wire {

enum class Type : uint8_t {
    Enumerate = 1,
    Open = 2,
    Write = 3,
    Close = 4,
    Subscribe = 5,
    Control = 6,
    EnumerateReply = 0x81,
    OpenReply = 0x82,
    WriteReply = 0x83,
    Subscribed = 0x85,
    ControlReply = 0x86,
    Input = 0xA0,
    Change = 0xA1,
    Closed = 0xA2,
};

// Messages are small; anything larger is a broken peer.
inline constexpr uint32_t kMaxMessage = 1 << 20;

struct Message {
    Type type = Type::Enumerate;
    std::vector<uint8_t> body;
};

class Writer {
public:
    Writer& U8(uint8_t v);
    Writer& U16(uint16_t v);
    Writer& U32(uint32_t v);
    Writer& I32(int32_t v) { return U32(static_cast<uint32_t>(v)); }
    Writer& Bytes(std::span<const uint8_t> b);
    Writer& Str(std::string_view s);
    const std::vector<uint8_t>& Body() const { return body_; }

private:
    std::vector<uint8_t> body_;
};

// Reads fields in order; once a read runs past the end, Ok() stays false and
// every later read yields zero or empty.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> body) : body_(body) {}
    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    std::vector<uint8_t> Bytes();
    std::string Str();
    bool Ok() const { return ok_; }

private:
    bool Take(size_t n, const uint8_t*& at);
    std::span<const uint8_t> body_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Whole-message I/O on a blocking socket; false when the peer is gone or
// sent something malformed.
bool Send(int fd, Type type, std::span<const uint8_t> body);
bool Receive(int fd, Message& out);

// Owner of a file descriptor.
class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.Release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        Reset(o.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1);

private:
    int fd_;
};

// A connected Unix stream socket; empty when nobody listens on path.
UniqueFd ConnectUnix(const std::string& path);

} // namespace korvanel::sim::wire
