/*
 * Turns messages into bytes on a stream socket and back. Writer appends little-endian fields to a
 * body; Send puts a 4-byte length, which counts the type byte as well as the body, and then the
 * type byte in front of it; Receive reads the length, checks it, then reads the type and the body;
 * Reader takes the fields back out of the body in the order they were written. Bytes and Str share
 * one layout: a u32 count, then the raw bytes. UniqueFd closes the descriptor it owns, and
 * ConnectUnix gives a connected client socket or an empty one.
 */
#include "sim/Wire.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace korvanel::sim::wire {

Writer& Writer::U8(uint8_t v) {
    body_.push_back(v);
    return *this;
}

Writer& Writer::U16(uint16_t v) {
    // Low byte first: 0x1234 goes out as 0x34 then 0x12.
    body_.push_back(v & 0xFF);
    body_.push_back(v >> 8);
    return *this;
}

Writer& Writer::U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        body_.push_back((v >> (8 * i)) & 0xFF);
    }
    return *this;
}

Writer& Writer::Bytes(std::span<const uint8_t> b) {
    U32(static_cast<uint32_t>(b.size()));
    body_.insert(body_.end(), b.begin(), b.end());
    return *this;
}

Writer& Writer::Str(std::string_view s) {
    return Bytes(std::span(reinterpret_cast<const uint8_t*>(s.data()), s.size()));
}

bool Reader::Take(size_t n, const uint8_t*& at) {
    // Comparing against the bytes left, rather than adding n to pos_, means a huge n from a
    // corrupt count cannot wrap around. pos_ never passes the end, so the subtraction cannot
    // underflow. After one failure, ok_ makes every later Take fail too.
    if (!ok_ || body_.size() - pos_ < n) {
        ok_ = false;
        return false;
    }
    at = body_.data() + pos_;
    pos_ += n;
    return true;
}

uint8_t Reader::U8() {
    const uint8_t* at = nullptr;
    return Take(1, at) ? at[0] : 0;
}

uint16_t Reader::U16() {
    const uint8_t* at = nullptr;
    return Take(2, at) ? static_cast<uint16_t>(at[0] | (at[1] << 8)) : 0;
}

uint32_t Reader::U32() {
    const uint8_t* at = nullptr;
    if (!Take(4, at)) {
        return 0;
    }
    // at[3] is widened before the 24-bit shift so its top bit does not land in an int's sign bit.
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<uint32_t>(at[3]) << 24);
}

std::vector<uint8_t> Reader::Bytes() {
    // The count is used up even when it runs past the body; in that case the result is empty and
    // Ok() becomes false.
    const uint32_t n = U32();
    const uint8_t* at = nullptr;
    if (!Take(n, at)) {
        return {};
    }
    return std::vector<uint8_t>(at, at + n);
}

std::string Reader::Str() {
    const std::vector<uint8_t> b = Bytes();
    return std::string(b.begin(), b.end());
}

namespace {

// Moves all n bytes with a send or recv call, going on after signals.
template <typename Byte, typename Op>
bool Transfer(Byte* data, size_t n, Op op) {
    while (n > 0) {
        const ssize_t done = op(data, n);
        // A call cut short by a signal is simply repeated. A return of 0 (the peer closed) or any
        // other error ends the transfer as a failure.
        if (done < 0 && errno == EINTR) {
            continue;
        }
        if (done <= 0) {
            return false;
        }
        data += done;
        n -= static_cast<size_t>(done);
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* data, size_t n) {
    // MSG_NOSIGNAL: a client that went away must not kill the server.
    return Transfer(data, n, [fd](const uint8_t* p, size_t len) { return ::send(fd, p, len, MSG_NOSIGNAL); });
}

bool ReadAll(int fd, uint8_t* data, size_t n) {
    return Transfer(data, n, [fd](uint8_t* p, size_t len) { return ::recv(fd, p, len, 0); });
}

} // namespace

bool Send(int fd, Type type, std::span<const uint8_t> body) {
    // Body of 3 bytes: length 4, so 4 + 1 + 3 = 8 bytes go out.
    const uint32_t length = static_cast<uint32_t>(body.size() + 1);
    std::vector<uint8_t> out;
    out.reserve(length + 4);
    for (int i = 0; i < 4; ++i) {
        out.push_back((length >> (8 * i)) & 0xFF);
    }
    out.push_back(static_cast<uint8_t>(type));
    out.insert(out.end(), body.begin(), body.end());
    return WriteAll(fd, out.data(), out.size());
}

bool Receive(int fd, Message& out) {
    uint8_t head[5];
    if (!ReadAll(fd, head, 4)) {
        return false;
    }
    const uint32_t length =
        head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
    // A zero length leaves no room for the type byte. A length over kMaxMessage is refused before
    // any buffer is sized from it.
    if (length == 0 || length > kMaxMessage || !ReadAll(fd, head + 4, 1)) {
        return false;
    }
    out.type = static_cast<Type>(head[4]);
    out.body.resize(length - 1);
    // An empty body needs no read, so a message with only a type byte completes here.
    return out.body.empty() || ReadAll(fd, out.body.data(), out.body.size());
}

void UniqueFd::Reset(int fd) {
    // Closes the descriptor it holds first, so Reset() with no argument just releases it.
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

UniqueFd ConnectUnix(const std::string& path) {
    sockaddr_un addr{};
    // The path has to fit with room left for the terminating NUL, which the zeroed addr already
    // supplies.
    if (path.empty() || path.size() >= sizeof addr.sun_path) {
        return UniqueFd();
    }
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // Returning an empty UniqueFd destroys fd, which closes a socket that was created but failed
    // to connect.
    if (!fd || ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        return UniqueFd();
    }
    return fd;
}

} // namespace korvanel::sim::wire
