// One transaction round trip (write, poll, accepted reply) through the
// in-process virtual bus and through the korvanel-virtual socket server.
#include <benchmark/benchmark.h>

#include "VirtualServerProcess.h"
#include "link/DeviceManager.h"
#include "sim/VirtualBus.h"

namespace korvanel {
namespace {

void RegisterK3(DeviceManager& devices) {
    devices.AddSupportedModel(0x1209, 0x0004, "", 3, 0, "K3C1");
}

// Discovers the bus and makes the cable mouse the current model.
bool Prepare(DeviceManager& devices) {
    RegisterK3(devices);
    devices.EnumerateDevices();
    devices.SetOpen(true);
    devices.SetCurrentDeviceType(3);
    return devices.ActiveDevice() != nullptr;
}

void RoundTrips(benchmark::State& state, DeviceManager& devices) {
    for (auto _ : state) {
        ReportBuffer b = ReadRequest(Command::ReadReportRate);
        if (!devices.Transact(b, 33)) {
            state.SkipWithError("the virtual mouse did not answer");
            break;
        }
        benchmark::DoNotOptimize(b);
    }
}

// Virtual time: the reply's 1 ms delay advances the clock instead of
// sleeping, so this is the cost of the link and the bus themselves.
void BM_TransactInProcessVirtualTime(benchmark::State& state) {
    ManualClock clock;
    sim::VirtualBus bus(clock);
    bus.Plug(3, sim::Connection::Wired);
    DeviceManager devices(bus, clock);
    if (!Prepare(devices)) {
        state.SkipWithError("no virtual mouse");
        return;
    }
    RoundTrips(state, devices);
}
BENCHMARK(BM_TransactInProcessVirtualTime);

// Real time: includes the mouse's answer delay of about 1 ms.
void BM_TransactInProcessRealTime(benchmark::State& state) {
    sim::VirtualBus bus(SystemClock());
    bus.Plug(3, sim::Connection::Wired);
    DeviceManager devices(bus, SystemClock());
    if (!Prepare(devices)) {
        state.SkipWithError("no virtual mouse");
        return;
    }
    RoundTrips(state, devices);
}
BENCHMARK(BM_TransactInProcessRealTime)->Unit(benchmark::kMicrosecond);

void BM_TransactSocketServer(benchmark::State& state) {
    test::VirtualServerProcess server("wired:3");
    auto backend = server.Ready() ? sim::ConnectVirtualServer(server.Socket()) : nullptr;
    if (!backend) {
        state.SkipWithError("korvanel-virtual did not start");
        return;
    }
    DeviceManager devices(*backend, SystemClock());
    if (!Prepare(devices)) {
        state.SkipWithError("no virtual mouse");
        return;
    }
    RoundTrips(state, devices);
}
BENCHMARK(BM_TransactSocketServer)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvanel
