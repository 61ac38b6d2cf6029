// The settings that wait for a sleeping mouse. An edit made while the mouse
// cannot be reached is stored in the profile at once; what still has to go
// to the mouse is kept here, by task code (the setting group), in a small
// file beside the model's database ("<database>-pending"), so the window and
// korvanelctl share it: whichever program sees the mouse wake writes the
// groups, and the configuration read leaves those groups' values alone.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace korvanel {

class PendingSettings {
public:
    // `databasePath` empty: no database, nothing is kept.
    explicit PendingSettings(std::string databasePath);

    // The task codes waiting, without repeats, in the order they were added.
    // A missing or unreadable record is empty.
    std::vector<int> Read() const;
    // Adds codes (already waiting ones are kept once). False when the record
    // could not be written.
    bool Add(std::span<const int> tasks);
    // Takes codes out; the file goes when none is left.
    bool Remove(std::span<const int> tasks);

    const std::string& Path() const { return path_; }

    // The text of the record and back; unknown lines are dropped.
    static std::string Format(std::span<const int> tasks);
    static std::vector<int> Parse(const std::string& text);

private:
    template <class Change>
    bool Update(Change change);

    std::string path_;
};

} // namespace korvanel
