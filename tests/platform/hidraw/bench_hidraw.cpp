// One read transaction (command 0x13, 33 bytes) through a hidraw node of the
// faked kernel, beside the same transaction straight on the virtual bus that
// answers behind the node: the difference is the cost of the real path
// (hidapi's node, poll/read/write through the preload, the relay).
// Run under the preload: umockdev-wrapper build-rel/bin/bench_hidraw
#include <benchmark/benchmark.h>

#include "link/DeviceManager.h"
#include "platform/HidApi.h"
#include "tests/link/FakeHid.h"
#include "tests/platform/hidraw/HidrawFixture.h"

namespace korvanel {
namespace {

void Transactions(benchmark::State& state, HidBackend& backend) {
    DeviceManager devices(backend, SystemClock());
    test::RegisterCatalogue(devices);
    devices.EnumerateDevices();
    devices.SetOpen(true);
    devices.SetCurrentDeviceType(1);
    for (auto _ : state) {
        ReportBuffer buffer{};
        buffer[1] = 0x13;
        if (!devices.Transact(buffer, 33)) {
            state.SkipWithError("no reply");
            break;
        }
    }
}

void BM_ReadThroughHidrawNode(benchmark::State& state) {
    if (!testing::HidrawFixture::Available()) {
        state.SkipWithError("not under umockdev's preload");
        return;
    }
    testing::HidrawFixture fixture;
    fixture.Plug(1, sim::Connection::Wired);
    HidApiBackend backend;
    Transactions(state, backend);
}
BENCHMARK(BM_ReadThroughHidrawNode)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ReadOnVirtualBus(benchmark::State& state) {
    sim::VirtualBus bus(SystemClock());
    bus.Plug(1, sim::Connection::Wired);
    Transactions(state, bus);
}
BENCHMARK(BM_ReadOnVirtualBus)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace korvanel
