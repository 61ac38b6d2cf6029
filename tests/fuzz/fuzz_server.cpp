// The korvanel-virtual server fed with whatever a client sends: an
// in-process server on a scratch socket, one connection per input, every
// reply read and thrown away. Each input gets a fresh server, so one input's
// "unplug" or "fault silent" does not blind the rest; a "quit" is answered by
// starting a new server.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "FuzzTarget.h"
#include "sim/Server.h"
#include "sim/SocketClient.h"
#include "sim/Wire.h"

namespace {

using namespace korvanel::sim;

class RunningServer {
public:
    RunningServer() { Start(); }
    ~RunningServer() { Stop(); }

    const std::string& Socket() const { return socket_; }

    wire::UniqueFd Connect() {
        wire::UniqueFd fd = wire::ConnectUnix(socket_);
        if (!fd) {
            Stop(); // it quit
            Start();
            fd = wire::ConnectUnix(socket_);
        }
        return fd;
    }

private:
    void Start() {
        socket_ = korvanel::fuzz::ScratchFolder() + "server.sock";
        server_ = std::make_unique<VirtualServer>(
            ServerOptions{socket_,
                          korvanel::fuzz::ScratchFolder() + "state",
                          {{Connection::Wired, 1}, {Connection::Receiver, 1}}});
        std::string error;
        if (!server_->Start(error)) {
            server_.reset();
            return;
        }
        thread_ = std::thread([this] { server_->Run(); });
    }
    void Stop() {
        if (server_)
            server_->RequestStop();
        if (thread_.joinable())
            thread_.join();
        server_.reset();
    }

    std::string socket_;
    std::unique_ptr<VirtualServer> server_;
    std::thread thread_;
};

// Writes everything (then ends the sending side) while reading whatever
// comes back, until the server closes the connection or time runs out.
void Exchange(int fd, const uint8_t* data, size_t size) {
    size_t sent = 0;
    bool shut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    uint8_t sink[4096];
    while (std::chrono::steady_clock::now() < deadline) {
        if (sent == size && !shut) {
            ::shutdown(fd, SHUT_WR);
            shut = true;
        }
        pollfd p{fd, static_cast<short>(POLLIN | (shut ? 0 : POLLOUT)), 0};
        if (::poll(&p, 1, 100) < 0)
            return;
        if (p.revents & POLLIN) {
            const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
            if (n <= 0)
                return; // closed: the server is done with us
        } else if (p.revents & (POLLHUP | POLLERR)) {
            return;
        }
        if (!shut && (p.revents & POLLOUT)) {
            const ssize_t n = ::send(fd, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n < 0)
                return;
            sent += static_cast<size_t>(n);
        }
    }
}

} // namespace

KORVANEL_FUZZ_TARGET(server) {
    // A server of its own per input: every thread it started for the input
    // (a client's, a late reply's) has ended before the input returns, so
    // the fuzzer's leak check never meets a buffer of a thread still at work,
    // and no input's unplug or fault blinds the next.
    RunningServer server;
    wire::UniqueFd fd = server.Connect();
    if (!fd)
        return 0;
    Exchange(fd.Get(), data, std::min<size_t>(size, 64 * 1024));
    fd.Reset();
    return 0;
}
