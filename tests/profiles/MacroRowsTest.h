// Shared pieces of the macro tests.
#pragma once

#include <utility>
#include <vector>

#include "profiles/MacroRecorder.h"

namespace korvanel::test {

// Each row's type and value, in order: what the device receives of a row.
inline std::vector<std::pair<int, int>> TypesAndValues(const std::vector<MacroRow>& rows) {
    std::vector<std::pair<int, int>> out;
    for (const auto& r : rows)
        out.emplace_back(r.type, r.value);
    return out;
}

} // namespace korvanel::test
