// Costs of the store's common paths: a new profile (forty single-statement
// inserts with synchronous writes off), one value written from a page, one
// value read by the worker, and a recorded macro saved in one transaction.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "devices/ModelDescription.h"
#include "platform/Paths.h"
#include "store/DeviceDatabase.h"

namespace korvanel {
namespace {

// Each benchmark gets its own database in a fresh temporary folder; the destructor closes the
// database before deleting the folder.
struct BenchDb {
    std::string root;
    DeviceDatabase db;
    BenchDb() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-bench-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        CreateFolders(root + "/db");
        db.OpenForModel(root + "/", "bench");
    }
    ~BenchDb() {
        db.Close();
        std::filesystem::remove_all(root);
    }
};

void BM_InsertProfile(benchmark::State& state) {
    BenchDb b;
    // Each iteration adds another profile, so the profile table grows throughout the run.
    for (auto _ : state)
        benchmark::DoNotOptimize(b.db.InsertProfile("Profile 1", ""));
}
BENCHMARK(BM_InsertProfile);

void BM_UpdateConfigValue(benchmark::State& state) {
    BenchDb b;
    // Four profiles are made first so that the ids used below (2 and 3) exist.
    for (int i = 0; i < 4; ++i)
        b.db.InsertProfile("P", "");
    int v = 0;
    // Taking the counter modulo 26000 makes each write a different value from the one before.
    for (auto _ : state)
        b.db.UpdateConfigValue(2, "dpi_group1_value", std::to_string(++v % 26000));
}
BENCHMARK(BM_UpdateConfigValue);

void BM_SelectConfigValue(benchmark::State& state) {
    BenchDb b;
    for (int i = 0; i < 4; ++i)
        b.db.InsertProfile("P", "");
    std::string value;
    for (auto _ : state)
        benchmark::DoNotOptimize(b.db.SelectConfigValue(3, "dpi_group5_rgb", value));
}
BENCHMARK(BM_SelectConfigValue);

void BM_SaveRecordedMacro(benchmark::State& state) {
    BenchDb b;
    int macro = b.db.InsertMacro("m");
    std::vector<MacroItem> items;
    // Sixty items that alternate between two kinds, with "50 ms" on odd items and "A" on even
    // ones.
    for (int i = 0; i < 60; ++i)
        items.push_back({0, macro, i % 2 ? 1 : 2, i, 65, i, i % 2 ? "50 ms" : "A"});
    for (auto _ : state) {
        // Deleting before inserting keeps the macro at sixty items, so every iteration does the
        // same amount of work.
        b.db.DeleteMacroItems(macro);
        b.db.InsertMacroItems(items);
    }
}
BENCHMARK(BM_SaveRecordedMacro);

void BM_LoadModelDescription(benchmark::State& state) {
    std::string path = ModelDescriptionPath(std::string(KORVANEL_SOURCE_DIR) + "/data/", "k7w");
    for (auto _ : state) {
        // Parses the model file from the source tree into a fresh description on every iteration.
        ModelDescription d;
        benchmark::DoNotOptimize(LoadModelDescriptionFile(path, d));
    }
}
BENCHMARK(BM_LoadModelDescription);

} // namespace
} // namespace korvanel
