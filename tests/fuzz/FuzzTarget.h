// One fuzz target per fuzz_*.cpp file, written once and built twice:
//  - in the fuzz build (clang, -fsanitize=fuzzer) the file is a libFuzzer
//    program of its own, with the body as LLVMFuzzerTestOneInput;
//  - in the normal build the body registers itself with the corpus replay
//    test, which runs it on every kept input (seeds and past crashes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace korvanel::fuzz {

using Body = int (*)(const uint8_t* data, size_t size);

struct Target {
    const char* name; // also the folder of its inputs in corpus/
    Body body;
};

inline std::vector<Target>& Targets() {
    static std::vector<Target> targets;
    return targets;
}

struct Registrar {
    Registrar(const char* name, Body body) { Targets().push_back({name, body}); }
};

// A scratch folder for the process (in memory where there is one), for the
// targets that read their input from a file as the program does.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / "korvanel-fuzz-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        return made ? std::string(made) + "/" : std::string("/tmp/");
    }();
    return folder;
}

} // namespace korvanel::fuzz

#if defined(KORVANEL_FUZZ_ENTRY)
#define KORVANEL_FUZZ_TARGET(name)                                                                           \
    static int FuzzBody_##name(const uint8_t* data, size_t size);                                            \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {                                \
        return FuzzBody_##name(data, size);                                                                  \
    }                                                                                                        \
    static int FuzzBody_##name(const uint8_t* data, size_t size)
#else
#define KORVANEL_FUZZ_TARGET(name)                                                                           \
    static int FuzzBody_##name(const uint8_t* data, size_t size);                                            \
    static const ::korvanel::fuzz::Registrar kFuzzRegistrar_##name(#name, FuzzBody_##name);                  \
    static int FuzzBody_##name(const uint8_t* data, size_t size)
#endif
