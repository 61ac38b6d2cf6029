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

// Runs `body(backend, device)` against a korvanel-virtual server in this
// process with the cable of model 1 plugged; `device` is its command interface.
template <class Body>
void WithServedDevice(benchmark::State& state, Body body) {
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
            body(*backend, *dev);
        }
    }
    server.RequestStop();
    serving.join();
}

void BM_SocketServerTransaction(benchmark::State& state) {
    WithServedDevice(state, [&](HidBackend&, HidDevice& dev) {
        const auto request = test::ReadRequest(0x13);
        for (auto _ : state) {
            benchmark::DoNotOptimize(test::Transact(dev, request));
        }
    });
}
BENCHMARK(BM_SocketServerTransaction)->UseRealTime();

// A handle closed and the next transaction on another one: the server
// serves a client's requests in order, so the transaction also waits for
// the close to finish (a re-discovery closes every handle like this).
void BM_SocketServerCloseThenTransaction(benchmark::State& state) {
    WithServedDevice(state, [&](HidBackend& backend, HidDevice& dev) {
        const auto request = test::ReadRequest(0x13);
        for (auto _ : state) {
            state.PauseTiming();
            auto closing = OpenCommand(backend);
            state.ResumeTiming();
            closing.reset();
            benchmark::DoNotOptimize(test::Transact(dev, request));
        }
    });
}
BENCHMARK(BM_SocketServerCloseThenTransaction)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace korvanel::sim
