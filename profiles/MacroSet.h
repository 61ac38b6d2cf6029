// The macros as the macro page lists them: one row per macro (its id and
// the name the row shows) with at most one selected, kept against the
// database. The macro page and the key page show the same rows in the same
// order, so a row number means the same macro in both.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/Records.h"

namespace korvanel {

class DeviceDatabase;

struct MacroListRow {
    int id = 0;
    std::string shown; // the name as the list shows it
    bool operator==(const MacroListRow&) const = default;
};

// The delay and play settings of the page, as the radios and edits hold
// them; the header they are stored as.
struct MacroSettings {
    int delayType = 1; // 0, 1, 2; anything else checks no radio
    int delayTime = 0; // the fixed delay, used with delay type 2
    int playType = 0;  // 1, 2 or 0 (a count)
    int playTimes = 1; // the count, used with play type 0
};
MacroHeader HeaderWithSettings(MacroHeader header, const MacroSettings& settings);

class MacroSet {
public:
    using ShownName = std::function<std::string(std::string_view stored)>;

    explicit MacroSet(DeviceDatabase& db) : db_(db) {}

    // Every macro in database order, each shown as `shownName` gives it; the
    // first selected when there is one.
    void Fill(const ShownName& shownName);
    const std::vector<MacroListRow>& Rows() const { return rows_; }
    int Selected() const { return selected_; }
    void Select(int row);
    // The selected macro's id; 0 without a selection.
    int SelectedId() const;

    // A new macro with the default settings, named `name`, appended and
    // selected; its row, or nothing when the database refused it.
    std::optional<int> New(std::string_view name);
    // Appends a macro stored elsewhere (an import) shown as stored; the
    // selection stays.
    void Append(int id, std::string name);
    // Deletes the selected macro and its items; the row before it becomes
    // selected (none when it was the first). False without a selection or
    // when the database refused (then nothing changed).
    bool DeleteSelected();
    // The in-place edit of row `row` ended with `text`. An empty text gives
    // the row its stored name back and changes nothing else. Otherwise the
    // macro takes the name, and so do the descriptions of the buttons of
    // `profile` that play it (other profiles keep theirs). The text the row
    // shows afterwards.
    std::string Rename(int row, std::string_view text, int profile);

private:
    DeviceDatabase& db_;
    std::vector<MacroListRow> rows_;
    int selected_ = -1;
};

} // namespace korvanel
