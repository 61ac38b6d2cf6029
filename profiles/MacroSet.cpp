/*
 * Keeps the macro list rows in step with the database. Fill reloads every header. New and
 * DeleteSelected change the database first and the rows only on success. Rename changes the header
 * and the descriptions of the profile's keys that play the macro in one transaction. selected_ is
 * -1 or a valid index into rows_, which SelectedId relies on.
 */
#include "profiles/MacroSet.h"

#include "store/DeviceDatabase.h"

namespace korvanel {

MacroHeader HeaderWithSettings(MacroHeader header, const MacroSettings& s) {
    header.delay_type = s.delayType;
    // Unused values are normalised, for example play type 1 with a count of 7 stores play_times 1.
    header.delay_time = s.delayType == 2 ? s.delayTime : 0;
    header.play_type = s.playType;
    header.play_times = s.playType == 0 ? s.playTimes : 1;
    return header;
}

void MacroSet::Fill(const ShownName& shownName) {
    std::vector<MacroHeader> headers;
    db_.SelectMacroHeaders(headers);
    rows_.clear();
    rows_.reserve(headers.size());
    for (const MacroHeader& h : headers)
        rows_.push_back({h.macro_id, shownName ? shownName(h.name) : h.name});
    selected_ = rows_.empty() ? -1 : 0;
}

void MacroSet::Select(int row) {
    selected_ = row >= 0 && row < static_cast<int>(rows_.size()) ? row : -1;
}

int MacroSet::SelectedId() const {
    return selected_ >= 0 ? rows_[selected_].id : 0;
}

std::optional<int> MacroSet::New(std::string_view name) {
    MacroHeader header; // the defaults of a new macro
    header.name = std::string(name);
    const int id = db_.InsertMacroHeader(header);
    // An id of 0 means the database refused the header; rows and selection then stay unchanged.
    if (id == 0)
        return std::nullopt;
    rows_.push_back({id, header.name});
    selected_ = static_cast<int>(rows_.size()) - 1;
    return selected_;
}

void MacroSet::Append(int id, std::string name) {
    rows_.push_back({id, std::move(name)});
}

bool MacroSet::DeleteSelected() {
    const int id = SelectedId();
    // An id of 0 or below counts as no selection.
    if (id <= 0 || !db_.DeleteMacroAndItems(id))
        return false;
    rows_.erase(rows_.begin() + selected_);
    selected_ -= 1; // the row before, or none
    return true;
}

std::string MacroSet::Rename(int row, std::string_view text, int profile) {
    if (row < 0 || row >= static_cast<int>(rows_.size()))
        return {};
    MacroListRow& r = rows_[row];
    MacroHeader header;
    const bool stored = db_.SelectMacroHeader(r.id, header);
    if (text.empty()) {
        // If the header cannot be read, the row keeps the text it shows.
        if (stored)
            r.shown = header.name;
        return r.shown;
    }
    // The header rename and the key descriptions are committed together, or not at all.
    DeviceDatabase::Transaction transaction(db_);
    if (!stored || !transaction.Ok() || !db_.RenameMacroHeader(r.id, text))
        return r.shown;
    std::vector<KeyMacroRecord> keys;
    db_.SelectKeyMacroRecords(profile, keys);
    for (KeyMacroRecord& key : keys) {
        // Only keys of type Macro whose value is this macro's id are renamed.
        if (key.macro_type != static_cast<int>(KeyFunctionType::Macro) || key.macro_value != r.id)
            continue;
        if (!db_.UpdateKeyDescription(profile, key.key_code, text))
            return r.shown; // the scope rolls the rename back
    }
    // The row takes the new text only after Commit succeeds, so a failed commit leaves the old
    // name shown.
    if (transaction.Commit())
        r.shown = std::string(text);
    return r.shown;
}

} // namespace korvanel
