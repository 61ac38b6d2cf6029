// Costs of the paths the program uses most: a layout pass over a full
// page of controls, setters from the worker, getters.
#include <benchmark/benchmark.h>

#include <QWidget>

#include <thread>

#include "tests/ui/UiTest.h"

using namespace DUI;

namespace {

constexpr int kControls = 300;

struct Page {
    uitest::RecordingDlg dlg;
    std::vector<MControl*> controls;
    DPIControl* dpi = nullptr;

    Page() {
        uitest::App();
        dlg.Open(1300, 788);
        const char* classes[] = {"MText", "MButton", "MPicture", "CCheckButton", "MComboBox", "MEdit"};
        for (int i = 0; i < kControls; ++i)
            controls.push_back(
                dlg.CreateControl(classes[i % 6], 100 + i, MRect{0, 0, 10, 10}, "label", 1, 1));
        dpi = dlg.Create<DPIControl>(116, {10, 10, 610, 110});
        for (int i = 0; i < 6; ++i)
            dpi->AddItem(400 * (i + 1), RGB(255, 0, 0));
        dpi->SetSelectItem(2);
    }
};

Page& SharedPage() {
    static Page page;
    return page;
}

// One UISize pass: every control of a page gets a scaled rectangle.
void BM_LayoutPass(benchmark::State& state) {
    Page& page = SharedPage();
    float s = 1.0f;
    for (auto _ : state) {
        s = s == 1.0f ? 1.37f : 1.0f;
        for (int i = 0; i < kControls; ++i) {
            int x = 230 + int((i % 20) * 50 * s), y = 80 + int((i / 20) * 40 * s);
            page.controls[i]->SetRect(x, y, x + int(45 * s), y + int(30 * s));
        }
    }
    state.SetItemsProcessed(state.iterations() * kControls);
}
BENCHMARK(BM_LayoutPass)->Unit(benchmark::kMicrosecond);

// The worker setting values: state under the lock and one merged repaint
// request per control, then the GUI thread catching up.
void BM_SettersFromWorker(benchmark::State& state) {
    Page& page = SharedPage();
    const int calls = int(state.range(0));
    for (auto _ : state) {
        std::thread worker([&] {
            for (int i = 0; i < calls; ++i)
                page.dpi->SetDPIValue(i % 6, 100 * i);
        });
        worker.join();
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * calls);
}
BENCHMARK(BM_SettersFromWorker)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_GetDPIValue(benchmark::State& state) {
    Page& page = SharedPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(page.dpi->GetDPIValue());
}
BENCHMARK(BM_GetDPIValue);

// Drawing a full page into a picture.
void BM_PaintPage(benchmark::State& state) {
    Page& page = SharedPage();
    for (auto _ : state)
        benchmark::DoNotOptimize(page.dlg.GetWidget()->grab());
}
BENCHMARK(BM_PaintPage)->Unit(benchmark::kMillisecond);

} // namespace
