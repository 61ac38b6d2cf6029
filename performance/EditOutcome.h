// What a page does after one of its edits was stored: the task codes to
// queue for the worker, whether the saving notice follows, and the DPI the
// on-screen indicator shows (if any). The page logic decides; the page only
// carries it out.
#pragma once

#include <optional>
#include <vector>

namespace korvanel {

struct EditOutcome {
    std::vector<int> tasks;
    bool notice = false;
    std::optional<int> indicatorDpi;

    static EditOutcome Queue(int task) { return EditOutcome{{task}, true, std::nullopt}; }
    bool Nothing() const { return tasks.empty() && !notice && !indicatorDpi; }
};

} // namespace korvanel
