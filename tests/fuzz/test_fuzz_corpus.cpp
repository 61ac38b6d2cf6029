// Every kept fuzz input (the seeds and each input that once crashed, hung
// or leaked) replayed through its target in the ordinary build, so a fault
// found once stays found.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace korvanel {
namespace {

namespace fs = std::filesystem;

TEST(FuzzCorpus, EveryKeptInputRunsThroughItsTarget) {
    const fs::path corpus = KORVANEL_FUZZ_CORPUS;
    ASSERT_FALSE(fuzz::Targets().empty());
    for (const auto& target : fuzz::Targets()) {
        SCOPED_TRACE(target.name);
        const fs::path folder = corpus / target.name;
        ASSERT_TRUE(fs::is_directory(folder)) << folder << ": every target needs its seeds";
        int inputs = 0;
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                             std::istreambuf_iterator<char>());
            SCOPED_TRACE(entry.path().filename().string());
            EXPECT_EQ(target.body(bytes.data(), bytes.size()), 0);
            ++inputs;
        }
        EXPECT_GT(inputs, 0) << folder;
    }
    // The empty input too: each target must take it.
    for (const auto& target : fuzz::Targets())
        EXPECT_EQ(target.body(nullptr, 0), 0) << target.name;
}

} // namespace
} // namespace korvanel
