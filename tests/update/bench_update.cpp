// Flashing a 100 KiB image to the virtual mouse through the korvanel-virtual
// server, against the time of writing its frames one by one without the
// protocol around them (the goal: the flash within 1.1 x that, plus the two
// 10 ms pauses after the first frames).
#include <benchmark/benchmark.h>

#include "platform/Hid.h"
#include "sim/SocketClient.h"
#include "tests/link/VirtualServerProcess.h"
#include "tests/update/FirmwareInterface.h"
#include "update/FirmwareImage.h"

namespace korvanel {
namespace {

using test::OpenFirmwareInterface;

std::vector<std::uint8_t> Image() {
    std::vector<std::uint8_t> image(100 * 1024);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return image;
}

void BM_Flash100KiB(benchmark::State& state) {
    test::VirtualServerProcess server("wired:1");
    auto backend = sim::ConnectVirtualServer(server.Socket());
    if (!server.Ready() || !backend) {
        state.SkipWithError("korvanel-virtual did not start");
        return;
    }
    const auto image = Image();
    for (auto _ : state) {
        HidFirmwarePort port(OpenFirmwareInterface(*backend), SystemClock());
        const FlashOutcome out = FlashImage(port, image);
        if (!out.Complete())
            state.SkipWithError("the flash did not complete");
    }
    state.counters["frames"] = static_cast<double>(FirmwareDataFrames(image).size() + 2);
}
BENCHMARK(BM_Flash100KiB)->Unit(benchmark::kMillisecond)->Iterations(5);

// The same number of frames written back to back: what the flash costs at
// the least.
void BM_WriteFramesAlone(benchmark::State& state) {
    test::VirtualServerProcess server("wired:1");
    auto backend = sim::ConnectVirtualServer(server.Socket());
    if (!server.Ready() || !backend) {
        state.SkipWithError("korvanel-virtual did not start");
        return;
    }
    const auto frames = FirmwareDataFrames(Image());
    for (auto _ : state) {
        auto device = OpenFirmwareInterface(*backend);
        for (const auto& f : frames)
            benchmark::DoNotOptimize(device->Write(f));
    }
    state.counters["frames"] = static_cast<double>(frames.size());
}
BENCHMARK(BM_WriteFramesAlone)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
} // namespace korvanel
