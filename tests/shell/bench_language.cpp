// Text lookups happen for every caption of every page on each language
// change; a cached lookup must cost far less than reading the file.
#include <benchmark/benchmark.h>

#include "shell/Language.h"

using namespace korvanel;

namespace {

void UseShippedFiles(int lcid) {
    SetLanguageFolder(KORVANEL_SOURCE_DIR "/data/");
    SetCurrentLanguage(lcid);
}

void BM_GetTextCached(benchmark::State& state) {
    UseShippedFiles(static_cast<int>(state.range(0)));
    GetText(1); // parse once
    int id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetText(id == 0 ? 17 : 630));
        id ^= 1;
    }
}
BENCHMARK(BM_GetTextCached)->Arg(1033)->Arg(2052);

void BM_GetTextAfterReload(benchmark::State& state) {
    UseShippedFiles(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        ReloadLanguageTexts();
        benchmark::DoNotOptimize(GetText(17));
    }
}
BENCHMARK(BM_GetTextAfterReload)->Arg(1033)->Arg(2052);

} // namespace
