// The virtual mouse's wire: whole messages read from a socket whose peer
// sends anything, and their fields read in every order a side reads them.
#include <sys/socket.h>
#include <unistd.h>

#include "FuzzTarget.h"
#include "sim/Wire.h"

KORVANEL_FUZZ_TARGET(wire) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return 0;
    korvanel::sim::wire::UniqueFd reader(fds[0]), writer(fds[1]);
    // Small enough to fit the socket buffer, so the write never blocks.
    const size_t n = std::min<size_t>(size, 64 * 1024);
    if (n > 0 && ::write(writer.Get(), data, n) != static_cast<ssize_t>(n))
        return 0;
    writer.Reset();
    korvanel::sim::wire::Message message;
    for (int i = 0; i < 64 && korvanel::sim::wire::Receive(reader.Get(), message); ++i) {
        korvanel::sim::wire::Reader r(message.body);
        r.U8();
        r.U16();
        r.Str();
        r.Bytes();
        r.I32();
        r.U32();
        r.Ok();
    }
    return 0;
}
