// Round trip of one 33-byte transaction: through the in-process bus in
// virtual time (the bus's own cost), and through the korvanel-virtual server
// over its socket in real time (including the mouse's 1 ms answer delay).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <thread>

#include "sim/Server.h"
#include "sim/SocketClient.h"
#include "sim/VirtualBus.h"
#include "tests/sim/Frames.h"

namespace korvanel::sim {
namespace {

std::unique_ptr<HidDevice> OpenCommand(HidBackend& backend) {
    for (const HidDeviceInfo& info : backend.Enumerate()) {
        if (info.usagePage == kCommandUsagePage) {
            return backend.Open(info.path);
        }
    }
    return nullptr;
}

void BM_InProcessBusTransaction(benchmark::State& state) {
    ManualClock clock;
    VirtualBus bus(clock);
    bus.Plug(1, Connection::Wired);
    auto dev = OpenCommand(bus);
    const auto request = test::ReadRequest(0x13);
    for (auto _ : state) {
        benchmark::DoNotOptimize(test::Transact(*dev, request));
    }
}
BENCHMARK(BM_InProcessBusTransaction);

void BM_SocketServerTransaction(benchmark::State& state) {
    const std::string socket = "/tmp/kvbench-" + std::to_string(::getpid());
    VirtualServer server(ServerOptions{socket, "", {{Connection::Wired, 1}}});
    std::string error;
    if (!server.Start(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::thread serving([&] { server.Run(); });
    {
        auto backend = ConnectVirtualServer(socket);
        auto dev = backend ? OpenCommand(*backend) : nullptr;
        if (!dev) {
            state.SkipWithError("no device through the socket");
        } else {
            const auto request = test::ReadRequest(0x13);
            for (auto _ : state) {
                benchmark::DoNotOptimize(test::Transact(*dev, request));
            }
        }
    }
    server.RequestStop();
    serving.join();
}
BENCHMARK(BM_SocketServerTransaction)->UseRealTime();

} // namespace
} // namespace korvanel::sim
