// The one open database: the settings file of the selected mouse model, with
// every table operation the program runs against it.
//
// The window thread and the device worker share it. Each table operation
// holds the recursive lock for its whole duration, so the statements of two
// operations never interleave; a caller that reads, decides and writes holds
// a Transaction scope around its calls, which also makes them land together.
// Every connection waits a few seconds (kBusyTimeoutMs) for another program's
// lock before an operation fails.
//
// Result convention: boolean operations report whether the last step
// succeeded (0, 100 or 101); row-id operations return the new row id or 0;
// selects return false, 0 or an empty list on any failure, including no open
// database. The profile reads are the exception: their failure
// (kQueryFailed) must not pass for "no profiles" or "none active", or the
// caller would create or activate profiles over the user's.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records/Records.h"
#include "store/SQLite.h"

namespace korvanel {

// What a count or id query returns when it could not run (busy, no file).
inline constexpr int kQueryFailed = -1;

class DeviceDatabase {
public:
    // The process-wide database, created on first use.
    static DeviceDatabase& Instance();

    DeviceDatabase() = default;
    ~DeviceDatabase();
    DeviceDatabase(const DeviceDatabase&) = delete;
    DeviceDatabase& operator=(const DeviceDatabase&) = delete;

    // Several operations as one: they all land in the file or none does. A
    // write operation that fails inside the scope spoils it.
    // Holds the database's lock for its lifetime, so no other thread's
    // operation slips into it. Scopes nest; only the outermost talks to the
    // file, and an inner scope left without Commit spoils the outer one.
    class Transaction {
    public:
        explicit Transaction(DeviceDatabase& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        // False when the transaction could not begin (busy, no database).
        bool Ok() const;
        // True when everything done inside is in the file (or, for an inner
        // scope, still may be). Otherwise all of it is rolled back.
        bool Commit();

    private:
        DeviceDatabase& db_;
        std::unique_lock<std::recursive_mutex> lock_;
        std::optional<SQLiteAutoTransaction> outer_;
        bool done_ = false;
    };

    // Closes the current model's file and opens "<dataFolder>db/<attr>_data1.db",
    // creating it when it does not exist. Before anyone uses it, the file
    // is completed: missing tables and indexes are created and every
    // profile gets the constant default rows it lacks (a first run killed
    // part-way leaves such files). dataFolder ends with a separator. True
    // when the model's complete database is open afterwards.
    bool OpenForModel(const std::string& dataFolder, const std::string& deviceAttr);
    // The file OpenForModel uses; empty for a key that is no plain file name.
    static std::string FileFor(const std::string& dataFolder, const std::string& deviceAttr);
    // Creates the file at the stored path with every table and index, in
    // one transaction. True when the schema is complete.
    bool CreateDatabase();
    void Close();

    bool IsOpen() const;
    std::string Path() const;

    // Waits this long for another program's lock (tests shorten it).
    void SetBusyTimeout(int ms);

    // Configuration values (t_configdata). Updating a key without a row
    // changes nothing and is a failure: the value would be lost.
    bool UpdateConfigValue(int profile, std::string_view key, std::string_view value);
    bool SelectConfigValue(int profile, std::string_view key, std::string& value);
    // Every key of the profile with its value (of a key stored twice, the
    // value SelectConfigValue gives), in one statement. False on a failed
    // read.
    bool SelectConfigValues(int profile, std::map<std::string, std::string, std::less<>>& values);
    int InsertConfigValue(int profile, std::string_view key, std::string_view value);

    // Profiles (t_profile_data). InsertProfile also writes the constant
    // default configuration rows of the new profile, in one transaction:
    // 0 and nothing written when any of them fails.
    int InsertProfile(std::string_view name, std::string_view app);
    bool RenameProfile(int profile, std::string_view name);
    bool SelectProfileName(int profile, std::string& name);
    // The number of profiles, kQueryFailed (list empty) when the read failed.
    int SelectProfiles(std::vector<ProfileRecord>& profiles);
    // Clears every status, then sets the chosen one; with a missing id no
    // profile stays active.
    bool ActivateProfile(int profile);
    // The active profile's id, 0 when no row is active, kQueryFailed when
    // the read failed.
    int SelectActiveProfile();

    // Button functions (t_key_macro_data). Saving replaces the button's rows;
    // a record whose macro_value and macro_value2 are both 0 is not stored,
    // which returns the button to its default. Returns the new row id or 0.
    int SaveKeyMacroRecord(const KeyMacroRecord& record);
    // Returns one button to its default (its rows deleted). False when the
    // delete failed.
    bool DeleteKeyMacroRecord(int profile, int fnLayer, int keyCode);
    bool SelectKeyMacroRecord(int profile, int keyCode, KeyMacroRecord& record);
    bool UpdateKeyDescription(int profile, int keyCode, std::string_view description);
    int SelectKeyMacroRecords(int profile, std::vector<KeyMacroRecord>& records);
    bool DeleteKeyMacroRecords(int profile);

    // Lighting (t_light_data).
    int CountLightRows(int profile);
    int InsertLightRow(const LightRecord& light);
    bool UpdateLightRow(int mode, const LightRecord& light);
    bool ActivateLightMode(int profile, int mode);
    // True when `mode` is the profile's one active row (or, without such a
    // row, when none is active): what ActivateLightMode would leave.
    bool IsLightModeActive(int profile, int mode);
    int SelectActiveLightMode(int profile);
    bool SelectLightRow(int profile, int mode, LightRecord& light);
    int SelectLightRows(int profile, std::vector<LightRecord>& lights);
    bool DeleteLightRows(int profile);

    // Macros (t_macro_data) and their items (t_macrorecord).
    int InsertMacro(std::string_view name);
    int InsertMacroHeader(const MacroHeader& header);
    bool RenameMacroHeader(int macroId, std::string_view name);
    bool DeleteMacroAndItems(int macroId);
    bool SelectMacroHeader(int macroId, MacroHeader& header);
    bool UpdateMacroHeader(const MacroHeader& header);
    int SelectMacroHeaders(std::vector<MacroHeader>& headers);
    int InsertMacroItem(const MacroItem& item);
    // One transaction, one commit; a failing item does not stop the others.
    void InsertMacroItems(const std::vector<MacroItem>& items);
    // In record_index order.
    int SelectMacroItems(int macroId, std::vector<MacroItem>& items);
    bool DeleteMacroItems(int macroId);

private:
    bool InsertDefaultRows(int profile);
    bool OpenConnection(int flags);
    bool PlainSchema();
    bool IsComplete();
    bool Complete();
    int InsertMacroItemLocked(const MacroItem& item);
    int InsertedRowId(int stepResult);
    bool Refused() const;
    // Prepares, binds and steps one statement; refused (SQLITE_BUSY, nothing
    // run) inside a group whose BEGIN failed.
    template <typename... Args>
    int Run(const char* sql, const Args&... args);
    bool Written(bool ok);
    int Written(int rowId);

    SQLiteDB connection_;
    mutable std::recursive_mutex lock_;
    std::string path_;
    std::string key_; // always empty: the files are never keyed
    bool open_ = false;
    int busyTimeoutMs_ = kBusyTimeoutMs;
    int transactionDepth_ = 0; // nested Transaction scopes
    bool transactionSpoilt_ = false;
    bool beginFailed_ = false; // the outermost scope's BEGIN failed
};

} // namespace korvanel
