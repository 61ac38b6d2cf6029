// Small helpers shared by the program's tests.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

// The whole file as text; empty when it cannot be read.
inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Writes `text` as the whole file; false when it cannot be written.
inline bool WriteTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out.flush());
}

// The test driver's state file ("key=value" lines) as key -> value.
inline std::map<std::string, std::string> ParseDriverState(const std::string& text) {
    std::map<std::string, std::string> state;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (const std::size_t eq = line.find('='); eq != std::string::npos)
            state[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    return state;
}
