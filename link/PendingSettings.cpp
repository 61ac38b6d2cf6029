/*
 * Keeps the list of task codes that still have to reach the mouse in a text file of one decimal
 * code per line, beside the database. Every change goes through Update, which takes an exclusive
 * flock on a separate lock file, reads the record, applies the change to the list and writes the
 * result with WriteFileAtomic, or deletes the file once the list is empty. Parse and Add both
 * filter through KnownTask and drop repeats, so codes added here are known ones, each kept once,
 * in first-added order. Read takes the same lock before reading.
 */
#include "link/PendingSettings.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <sstream>
#include <utility>

#include "link/Tasks.h"
#include "platform/FileDescriptor.h"
#include "platform/Files.h"

namespace korvanel {

namespace {

// Passed as ReadRegularFile's size limit; any status other than Ok makes the record read as empty.
constexpr std::size_t kMaxRecordBytes = 4096;

// The codes a record may carry; Parse and Add drop any other number, while Remove takes out
// whatever it is given.
bool KnownTask(int task) {
    switch (task) {
    case kTaskDownloadKeys:
    case kTaskSetLightMode:
    case kTaskSetDpiStages:
    case kTaskSetDpiColours:
    case kTaskSetReportRate:
    case kTaskSetAdvancedSensor:
    case kTaskSetSleepOptions:
        return true;
    default:
        return false;
    }
}

// Two programs may change the record at once: each holds the lock file for
// its read, change and write.
class RecordLock {
public:
    // The lock file is created if missing and is not the record itself, so it stays in place while
    // the record is replaced or removed. LOCK_EX blocks until the other program lets go; a failed
    // open or flock leaves Locked false.
    explicit RecordLock(const std::string& path)
        : fd_(::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        if (fd_.valid())
            locked_ = ::flock(fd_.get(), LOCK_EX) == 0;
    }
    // Unlocks only what the constructor actually locked.
    ~RecordLock() {
        if (locked_)
            ::flock(fd_.get(), LOCK_UN);
    }
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    bool Locked() const { return locked_; }

private:
    FileDescriptor fd_;
    bool locked_ = false;
};

// A missing file or a failed read gives an empty list, which Update then uses as its starting
// point.
std::vector<int> ReadRecord(const std::string& path) {
    std::string text;
    if (ReadRegularFile(path, text, kMaxRecordBytes) != FileReadStatus::Ok)
        return {};
    return PendingSettings::Parse(text);
}

} // namespace

// An empty database path keeps path_ empty, so Read returns nothing, Add fails and Remove succeeds
// without touching any file.
PendingSettings::PendingSettings(std::string databasePath)
    : path_(databasePath.empty() ? std::string() : std::move(databasePath) + "-pending") {}

// One decimal code per line, each followed by a newline: {12, 5} gives 12, newline, 5, newline. An
// empty span gives an empty text.
std::string PendingSettings::Format(std::span<const int> tasks) {
    std::string text;
    for (int task : tasks)
        text += std::to_string(task) + "\n";
    return text;
}

std::vector<int> PendingSettings::Parse(const std::string& text) {
    std::vector<int> tasks;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Only lines of one to three digits pass; anything else, a sign or a space included, is
        // skipped, which also keeps std::stoi within range.
        if (line.empty() || line.size() > 3 ||
            !std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const int task = std::stoi(line);
        if (KnownTask(task) && std::find(tasks.begin(), tasks.end(), task) == tasks.end())
            tasks.push_back(task);
    }
    return tasks;
}

std::vector<int> PendingSettings::Read() const {
    if (path_.empty() || !IsRegularFile(path_))
        return {};
    // Taken even for a read, so another program's read-change-write finishes first.
    RecordLock lock(path_);
    return ReadRecord(path_);
}

template <class Change>
bool PendingSettings::Update(Change change) {
    if (path_.empty())
        return false;
    RecordLock lock(path_);
    // Without the lock the change is refused, so another program's write cannot be overwritten in
    // between.
    if (!lock.Locked())
        return false;
    std::vector<int> tasks = ReadRecord(path_);
    const std::vector<int> before = tasks;
    change(tasks);
    // Nothing changed means nothing is written: adding codes already waiting, or removing absent
    // ones, returns true with the file untouched.
    if (tasks == before)
        return true;
    // An empty list deletes the file rather than leaving an empty record.
    if (tasks.empty())
        return RemoveFile(path_);
    return WriteFileAtomic(path_, Format(tasks));
}

bool PendingSettings::Add(std::span<const int> add) {
    return Update([&](std::vector<int>& tasks) {
        for (int task : add) {
            if (KnownTask(task) && std::find(tasks.begin(), tasks.end(), task) == tasks.end())
                tasks.push_back(task);
        }
    });
}

bool PendingSettings::Remove(std::span<const int> remove) {
    // A missing record has nothing to remove, so this returns true without creating the lock file.
    if (path_.empty() || !IsRegularFile(path_))
        return true;
    return Update([&](std::vector<int>& tasks) {
        std::erase_if(
            tasks, [&](int task) { return std::find(remove.begin(), remove.end(), task) != remove.end(); });
    });
}

} // namespace korvanel
