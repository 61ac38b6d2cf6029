// Small helpers shared by the program's tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

// The whole file as text; empty when it cannot be read.
inline std::string ReadTextFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
