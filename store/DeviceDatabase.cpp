#include "store/DeviceDatabase.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <set>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "store/ProfileDefaults.h"

namespace korvanel {

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// The schema, in creation order. The uniqueness of (profile, key) and of
// (profile, fn_layer, key_code) is kept by the operations, not by the schema,
// so files written by earlier releases stay readable unchanged.
constexpr std::array<const char*, 15> kSchema = {
    "CREATE TABLE IF NOT EXISTS t_configdata (config_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, key TEXT, value TEXT)",
    "CREATE TABLE IF NOT EXISTS t_profile_data (profile INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT, status INTEGER, app TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile)",
    "CREATE TABLE IF NOT EXISTS t_key_macro_data (key_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, "
    "macro_type INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)",
    "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id)",
    "CREATE TABLE IF NOT EXISTS t_key_otherdata (macro_value INTEGER PRIMARY KEY AUTOINCREMENT, "
    "macro_desc TEXT, param TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value)",
    "CREATE TABLE IF NOT EXISTS t_macro_data (macro_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "name TEXT, play_type INTEGER, play_times INTEGER, delay_type INTEGER, delay_time INTEGER)",
    "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id)",
    "CREATE TABLE IF NOT EXISTS t_macrorecord (record_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)",
    "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id)",
    "CREATE TABLE IF NOT EXISTS t_light_data (light_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, direction INTEGER, "
    "colorful INTEGER, colorindex INTEGER, color_value1 INTEGER, color_value2 INTEGER, "
    "color_value3 INTEGER, color_value4 INTEGER, color_value5 INTEGER, color_value6 INTEGER, "
    "color_value7 INTEGER, config_func INTEGER, reserved INTEGER, status INTEGER)",
    "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id)",
    "CREATE TABLE IF NOT EXISTS t_key_light_data (keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
    "CREATE INDEX IF NOT EXISTS keylightindex ON t_key_light_data(keylight_id)",
};

// The tables and indexes kSchema creates, by name.
constexpr std::array<const char*, kSchema.size()> kSchemaObjects = {
    "t_configdata",     "t_profile_data", "profileindex", "t_key_macro_data", "keyindex",
    "t_key_otherdata",  "otheridindex",   "t_macro_data", "macroidindex",     "t_macrorecord",
    "macrorecordindex", "t_light_data",   "lightindex",   "t_key_light_data", "keylightindex"};

constexpr const char* kInsertConfig = "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);";
constexpr const char* kInsertKeyMacro =
    "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc, macro_type, "
    "macro_value, macro_value2, macro_value3, macro_desc) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kInsertLight =
    "INSERT INTO t_light_data(profile, name, mode, brightness, speed, direction, colorful, colorindex, "
    "color_value1, color_value2, color_value3, color_value4, color_value5, color_value6, color_value7, "
    "config_func, reserved, status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);";
constexpr const char* kUpdateLight =
    "UPDATE t_light_data SET brightness = ?, speed = ?, direction = ?, colorful = ?, colorindex = ?, "
    "color_value1 = ?, color_value2 = ?, color_value3 = ?, color_value4 = ?, color_value5 = ?, "
    "color_value6 = ?, color_value7 = ?, config_func = ?, reserved = ? WHERE profile = ? AND mode = ?";
constexpr const char* kInsertMacro =
    "INSERT INTO t_macro_data(name, play_type, play_times, delay_type, delay_time) VALUES (?, ?, ?, ?, ?);";
constexpr const char* kInsertMacroItem =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) "
    "VALUES (?, ?, ?, ?, ?, ?);";

// Texts go into the file as well-formed UTF-8, whatever the caller handed
// in: ill-formed sequences become U+FFFD, as any UTF-16 round trip would.
std::string StoredText(std::string_view text) {
    // Plain ASCII (keys, numbers, most names) is well-formed as it stands.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(text);
    return Utf16ToUtf8(Utf8ToUtf16(text));
}

std::string ReadText(const SQLiteStatement& st, int column) {
    const char* text = st.ColumnText(column);
    return text ? StoredText(text) : std::string();
}

// Binds the arguments to the question marks in order (1-based).
void BindAll(SQLiteStatement&, int) {}

template <typename First, typename... Rest>
void BindAll(SQLiteStatement& st, int index, const First& first, const Rest&... rest) {
    if constexpr (std::is_convertible_v<const First&, std::string_view>)
        st.BindText(index, StoredText(first));
    else
        st.BindInt(index, static_cast<int32_t>(first));
    BindAll(st, index + 1, rest...);
}

// Prepares, binds and steps once; the step's result code.
template <typename... Args>
int RunOnce(SQLiteDB& db, const char* sql, const Args&... args) {
    SQLiteStatement st;
    db.Prepare(st, sql);
    BindAll(st, 1, args...);
    return st.Step();
}

// Prepares, binds and calls `row` for each result row. False when the
// statement did not run to its end.
template <typename Row, typename... Args>
bool ForEachRow(SQLiteDB& db, const char* sql, Row&& row, const Args&... args) {
    SQLiteStatement st;
    db.Prepare(st, sql);
    BindAll(st, 1, args...);
    int rc;
    while ((rc = st.Step()) == kSqliteRow)
        row(st);
    return rc == kSqliteDone;
}

KeyMacroRecord ReadKeyMacro(const SQLiteStatement& st) {
    KeyMacroRecord r;
    r.key_id = st.ColumnInt(0);
    r.profile = st.ColumnInt(1);
    r.fn_layer = st.ColumnInt(2);
    r.key_code = st.ColumnInt(3);
    r.layout_value = st.ColumnInt(4);
    r.layout_desc = ReadText(st, 5);
    r.macro_type = st.ColumnInt(6);
    r.macro_value = st.ColumnInt(7);
    r.macro_value2 = st.ColumnInt(8);
    r.macro_value3 = st.ColumnInt(9);
    r.macro_desc = ReadText(st, 10);
    return r;
}

LightRecord ReadLight(const SQLiteStatement& st) {
    LightRecord r;
    r.light_id = st.ColumnInt(0);
    r.profile = st.ColumnInt(1);
    r.name = ReadText(st, 2);
    r.mode = st.ColumnInt(3);
    r.brightness = st.ColumnInt(4);
    r.speed = st.ColumnInt(5);
    r.direction = st.ColumnInt(6);
    r.colorful = st.ColumnInt(7);
    r.colorindex = st.ColumnInt(8);
    for (int i = 0; i < 7; ++i)
        r.color_value[static_cast<size_t>(i)] = st.ColumnInt(9 + i);
    r.config_func = st.ColumnInt(16);
    r.reserved = st.ColumnInt(17);
    r.status = st.ColumnInt(18);
    return r;
}

MacroHeader ReadMacroHeader(const SQLiteStatement& st) {
    MacroHeader h;
    h.macro_id = st.ColumnInt(0);
    h.name = ReadText(st, 1);
    h.play_type = st.ColumnInt(2);
    h.play_times = st.ColumnInt(3);
    h.delay_type = st.ColumnInt(4);
    h.delay_time = st.ColumnInt(5);
    return h;
}

MacroItem ReadMacroItem(const SQLiteStatement& st) {
    MacroItem m;
    m.record_id = st.ColumnInt(0);
    m.macro_id = st.ColumnInt(1);
    m.type = st.ColumnInt(2);
    m.record_index = st.ColumnInt(3);
    m.desc = ReadText(st, 4);
    m.value = st.ColumnInt(5);
    m.delay_time = st.ColumnInt(6);
    return m;
}

// Fills `list` (emptied first) from the rows of a select; on failure the
// list stays empty.
template <typename T, typename Reader, typename... Args>
int SelectList(SQLiteDB& db, std::vector<T>& list, Reader read, const char* sql, const Args&... args) {
    list.clear();
    if (!ForEachRow(
            db, sql, [&](const SQLiteStatement& st) { list.push_back(read(st)); }, args...))
        list.clear();
    return static_cast<int>(list.size());
}

} // namespace

template <typename... Args>
int DeviceDatabase::Run(const char* sql, const Args&... args) {
    if (Refused())
        return kSqliteBusy;
    return RunOnce(connection_, sql, args...);
}

DeviceDatabase& DeviceDatabase::Instance() {
    static DeviceDatabase instance;
    return instance;
}

DeviceDatabase::~DeviceDatabase() {
    Close();
}

void DeviceDatabase::Close() {
    Guard g(lock_);
    connection_.Close();
    open_ = false;
}

bool DeviceDatabase::IsOpen() const {
    Guard g(lock_);
    return open_;
}

std::string DeviceDatabase::Path() const {
    Guard g(lock_);
    return path_;
}

DeviceDatabase::Transaction::Transaction(DeviceDatabase& db) : db_(db), lock_(db.lock_) {
    if (db_.transactionDepth_++ == 0) {
        db_.transactionSpoilt_ = false;
        db_.beginFailed_ = false;
        outer_.emplace(&db_.connection_);
        if (!outer_->Began()) {
            db_.transactionSpoilt_ = true;
            db_.beginFailed_ = true;
        }
    }
}

DeviceDatabase::Transaction::~Transaction() {
    if (!done_)
        db_.transactionSpoilt_ = true;
    if (--db_.transactionDepth_ == 0)
        db_.beginFailed_ = false;
    // outer_ (outermost only) rolls back at destruction unless committed.
}

bool DeviceDatabase::Transaction::Ok() const {
    return !db_.transactionSpoilt_;
}

bool DeviceDatabase::Transaction::Commit() {
    if (done_)
        return false;
    done_ = true;
    if (!outer_)
        return !db_.transactionSpoilt_;
    if (db_.transactionSpoilt_) {
        outer_->Rollback();
        return false;
    }
    return outer_->Commit();
}

void DeviceDatabase::SetBusyTimeout(int ms) {
    Guard g(lock_);
    busyTimeoutMs_ = ms;
    connection_.SetBusyTimeout(ms);
}

bool DeviceDatabase::OpenConnection(int flags) {
    return connection_.Open(path_, key_, flags, busyTimeoutMs_);
}

namespace {

// The database and the files the library keeps beside it are opened by name
// as they stand: a FIFO there would hang every command at its first write, a
// symlink would send the settings to wherever it points. Each is a regular
// file of its own or absent.
bool PlainFiles(const std::string& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        struct stat st {};
        if (::lstat((path + suffix).c_str(), &st) != 0) {
            if (errno == ENOENT)
                continue;
            return false;
        }
        if (!S_ISREG(st.st_mode))
            return false;
    }
    return true;
}

} // namespace

std::string DeviceDatabase::FileFor(const std::string& dataFolder, const std::string& deviceAttr) {
    // No model (the receiver entry, or a type the catalogue does not list)
    // has no file: creating "_data1.db" would collect settings nobody can
    // find again.
    // A key that is no plain file name ("../x", "a/b") would put the file
    // outside the data folder.
    if (!IsSafeFileName(deviceAttr))
        return {};
    std::string folder = dataFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder + "db/" + deviceAttr + "_data1.db";
}

bool DeviceDatabase::OpenForModel(const std::string& dataFolder, const std::string& deviceAttr) {
    // Waiting for the lock lets an operation running on the other thread
    // finish its statements, so the close below is not refused and no data
    // meant for the new model lands in the old model's file.
    Guard g(lock_);
    // Close whatever connection is held, also one left from a create whose
    // schema failed: keeping it would send the next model's rows into it.
    connection_.Close();
    open_ = false;
    path_ = FileFor(dataFolder, deviceAttr);
    if (path_.empty() || !PlainFiles(path_))
        return false;
    bool ok;
    if (!FileExists(path_))
        ok = CreateDatabase();
    else if (connection_.IsOpen())
        ok = true; // the close was refused; that connection stays in use
    else
        ok = OpenConnection(kOpenExisting) && PlainSchema() && (IsComplete() || Complete());
    open_ = ok;
    return ok;
}

bool DeviceDatabase::CreateDatabase() {
    Guard g(lock_);
    if (connection_.IsOpen())
        return true;
    if (!OpenConnection(kOpenCreate))
        return false;
    return Complete();
}

namespace {

// Where each constant key sits in ConstantDefaultRows().
const std::unordered_map<std::string_view, std::size_t>& KnownKeyIndex() {
    static const auto index = [] {
        std::unordered_map<std::string_view, std::size_t> m;
        const auto rows = ConstantDefaultRows();
        for (std::size_t i = 0; i < rows.size(); ++i)
            m.emplace(rows[i].key, i);
        return m;
    }();
    return index;
}

} // namespace

// The program's files hold its tables and indexes. A view (a damaged or
// planted file) would run its own SQL inside every read of the settings, in
// a table's place it would stand for the table's rows; an index or table
// under another object's name hides that object. Such a file is not used
// (and left as it is).
bool DeviceDatabase::PlainSchema() {
    bool plain = true;
    const bool read =
        ForEachRow(connection_, "SELECT type, name FROM sqlite_master", [&](const SQLiteStatement& st) {
            const char* type = st.ColumnText(0);
            const char* name = st.ColumnText(1);
            const std::string_view t = type ? type : "";
            if (t == "view") {
                plain = false;
                return;
            }
            for (const char* object : kSchemaObjects) {
                if (name && std::string_view(name) == object)
                    plain = plain && t == (std::string_view(object).starts_with("t_") ? "table" : "index");
            }
        });
    return read && plain;
}

// This runs at every open, so it asks only plain questions (a query with
// long IN lists and subqueries cost more to compile and run than the whole
// rest of the open) and counts here.
bool DeviceDatabase::IsComplete() {
    std::set<std::string, std::less<>> objects;
    if (!ForEachRow(connection_, "SELECT name FROM sqlite_master", [&](const SQLiteStatement& st) {
            if (const char* name = st.ColumnText(0))
                objects.emplace(name);
        }))
        return false;
    for (const char* name : kSchemaObjects) {
        if (objects.find(std::string_view(name)) == objects.end())
            return false;
    }
    // Every profile holds every constant key; rows of keys this release does
    // not know neither count nor hide a missing one.
    const auto& known = KnownKeyIndex();
    std::map<int, std::vector<bool>> held;
    if (!ForEachRow(connection_, "SELECT profile FROM t_profile_data",
                    [&](const SQLiteStatement& st) { held[st.ColumnInt(0)].assign(known.size(), false); }))
        return false;
    if (!ForEachRow(connection_, "SELECT profile, key FROM t_configdata", [&](const SQLiteStatement& st) {
            const auto profile = held.find(st.ColumnInt(0));
            const char* key = st.ColumnText(1);
            if (profile == held.end() || !key)
                return;
            if (const auto at = known.find(std::string_view(key)); at != known.end())
                profile->second[at->second] = true;
        }))
        return false;
    return std::all_of(held.begin(), held.end(), [](const auto& entry) {
        return std::all_of(entry.second.begin(), entry.second.end(), [](bool b) { return b; });
    });
}

bool DeviceDatabase::Complete() {
    Transaction transaction(*this);
    if (!transaction.Ok())
        return false;
    for (const char* sql : kSchema) {
        if (connection_.Execute(sql) != kSqliteOk)
            return false;
    }
    std::vector<int> profiles;
    if (!ForEachRow(connection_, "SELECT profile FROM t_profile_data",
                    [&](const SQLiteStatement& st) { profiles.push_back(st.ColumnInt(0)); }))
        return false;
    for (int profile : profiles) {
        for (const auto& row : ConstantDefaultRows()) {
            if (!StepSucceeded(Run("INSERT INTO t_configdata(profile, key, value) SELECT ?, ?, ? "
                                   "WHERE NOT EXISTS (SELECT 1 FROM t_configdata WHERE profile = ? "
                                   "AND key = ?)",
                                   profile, row.key, row.value, profile, row.key)))
                return false;
        }
    }
    return transaction.Commit();
}

bool DeviceDatabase::Written(bool ok) {
    // A write that fails inside a transaction scope must not let the scope
    // commit the rest as if the change were whole.
    if (!ok && transactionDepth_ > 0)
        transactionSpoilt_ = true;
    return ok;
}

int DeviceDatabase::Written(int rowId) {
    Written(rowId != 0);
    return rowId;
}

bool DeviceDatabase::Refused() const {
    // A group whose BEGIN failed (another program holds the file) runs
    // nothing: its statements would each commit on their own, and a group
    // reported as failed would still have changed the file in part.
    return transactionDepth_ > 0 && beginFailed_;
}

int DeviceDatabase::InsertedRowId(int stepResult) {
    return StepSucceeded(stepResult) ? static_cast<int>(connection_.LastInsertRowId()) : 0;
}

// ---- configuration values

bool DeviceDatabase::UpdateConfigValue(int profile, std::string_view key, std::string_view value) {
    Guard g(lock_);
    return Written(StepSucceeded(Run("UPDATE t_configdata SET value = ? WHERE profile = ? and key = ?", value,
                                     profile, key)) &&
                   connection_.Changes() > 0);
}

bool DeviceDatabase::SelectConfigValue(int profile, std::string_view key, std::string& value) {
    Guard g(lock_);
    value.clear();
    SQLiteStatement st;
    connection_.Prepare(st, "SELECT value FROM t_configdata WHERE profile = ? and key = ?");
    BindAll(st, 1, profile, key);
    if (st.Step() != kSqliteRow)
        return false;
    value = ReadText(st, 0);
    return true;
}

bool DeviceDatabase::SelectConfigValues(int profile,
                                        std::map<std::string, std::string, std::less<>>& values) {
    Guard g(lock_);
    values.clear();
    SQLiteStatement st;
    if (connection_.Prepare(st, "SELECT key, value FROM t_configdata WHERE profile = ? ORDER BY rowid") !=
        kSqliteOk)
        return false;
    BindAll(st, 1, profile);
    int rc;
    while ((rc = st.Step()) == kSqliteRow)
        values.emplace(ReadText(st, 0), ReadText(st, 1)); // the first row of a key stands
    return rc == kSqliteDone;
}

int DeviceDatabase::InsertConfigValue(int profile, std::string_view key, std::string_view value) {
    Guard g(lock_);
    return Written(InsertedRowId(Run(kInsertConfig, profile, key, value)));
}

// ---- profiles

int DeviceDatabase::InsertProfile(std::string_view name, std::string_view app) {
    // A profile without all of its rows would lose every later write to a
    // missing key, so the row and its defaults go in together or not at all.
    Transaction transaction(*this);
    int id = InsertedRowId(
        Run("INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);", name, 0, app, 0));
    if (id == 0 || !InsertDefaultRows(id) || !transaction.Commit())
        return 0;
    return id;
}

bool DeviceDatabase::InsertDefaultRows(int profile) {
    for (const auto& row : ConstantDefaultRows()) {
        if (!StepSucceeded(Run(kInsertConfig, profile, row.key, row.value)))
            return false;
    }
    return true;
}

bool DeviceDatabase::RenameProfile(int profile, std::string_view name) {
    Guard g(lock_);
    return Written(StepSucceeded(Run("UPDATE t_profile_data SET name = ? WHERE profile = ?", name, profile)));
}

bool DeviceDatabase::SelectProfileName(int profile, std::string& name) {
    Guard g(lock_);
    name.clear();
    SQLiteStatement st;
    connection_.Prepare(st, "SELECT name FROM t_profile_data WHERE profile = ?");
    BindAll(st, 1, profile);
    if (st.Step() != kSqliteRow)
        return false;
    name = ReadText(st, 0);
    return true;
}

int DeviceDatabase::SelectProfiles(std::vector<ProfileRecord>& profiles) {
    Guard g(lock_);
    auto read = [](const SQLiteStatement& st) {
        ProfileRecord p;
        p.profile = st.ColumnInt(0);
        p.name = ReadText(st, 1);
        p.status = st.ColumnInt(2);
        p.app = ReadText(st, 3);
        p.type = st.ColumnInt(4);
        return p;
    };
    profiles.clear();
    if (!ForEachRow(connection_, "SELECT * FROM t_profile_data",
                    [&](const SQLiteStatement& st) { profiles.push_back(read(st)); })) {
        profiles.clear();
        return kQueryFailed;
    }
    return static_cast<int>(profiles.size());
}

bool DeviceDatabase::ActivateProfile(int profile) {
    // Both updates or neither: a kill between them would leave no profile
    // active.
    Transaction transaction(*this);
    return transaction.Ok() && StepSucceeded(Run("UPDATE t_profile_data SET status = ?", 0)) &&
           StepSucceeded(Run("UPDATE t_profile_data SET status = ? WHERE profile = ?", 1, profile)) &&
           transaction.Commit();
}

int DeviceDatabase::SelectActiveProfile() {
    Guard g(lock_);
    SQLiteStatement st;
    connection_.Prepare(st, "SELECT profile FROM t_profile_data WHERE status = ?");
    BindAll(st, 1, 1);
    const int rc = st.Step();
    if (rc == kSqliteRow)
        return st.ColumnInt(0);
    return rc == kSqliteDone ? 0 : kQueryFailed;
}

// ---- button functions

int DeviceDatabase::SaveKeyMacroRecord(const KeyMacroRecord& r) {
    Transaction transaction(*this);
    if (!transaction.Ok() ||
        !StepSucceeded(Run("DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
                           r.profile, r.fn_layer, r.key_code)))
        return Written(0);
    if (r.macro_value == 0 && r.macro_value2 == 0) {
        transaction.Commit();
        return 0;
    }
    const int id =
        InsertedRowId(Run(kInsertKeyMacro, r.profile, r.fn_layer, r.key_code, r.layout_value, r.layout_desc,
                          r.macro_type, r.macro_value, r.macro_value2, r.macro_value3, r.macro_desc));
    return id != 0 && transaction.Commit() ? id : 0;
}

bool DeviceDatabase::DeleteKeyMacroRecord(int profile, int fnLayer, int keyCode) {
    Guard g(lock_);
    return Written(
        StepSucceeded(Run("DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?",
                          profile, fnLayer, keyCode)));
}

bool DeviceDatabase::SelectKeyMacroRecord(int profile, int keyCode, KeyMacroRecord& record) {
    Guard g(lock_);
    SQLiteStatement st;
    connection_.Prepare(st,
                        "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?");
    BindAll(st, 1, profile, 0, keyCode);
    if (st.Step() != kSqliteRow)
        return false;
    record = ReadKeyMacro(st);
    return true;
}

bool DeviceDatabase::UpdateKeyDescription(int profile, int keyCode, std::string_view description) {
    Guard g(lock_);
    return Written(StepSucceeded(
        Run("UPDATE t_key_macro_data SET macro_desc = ? WHERE profile = ? and fn_layer = ? and key_code = ?",
            description, profile, 0, keyCode)));
}

int DeviceDatabase::SelectKeyMacroRecords(int profile, std::vector<KeyMacroRecord>& records) {
    Guard g(lock_);
    return SelectList(connection_, records, ReadKeyMacro,
                      "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?", profile, 0);
}

bool DeviceDatabase::DeleteKeyMacroRecords(int profile) {
    // Locked like every other operation, so it cannot run between the
    // delete and the insert of another thread's SaveKeyMacroRecord.
    Guard g(lock_);
    return Written(StepSucceeded(Run("DELETE FROM t_key_macro_data WHERE profile = ?", profile)));
}

// ---- lighting

int DeviceDatabase::CountLightRows(int profile) {
    Guard g(lock_);
    SQLiteStatement st;
    connection_.Prepare(st, "select count(*) FROM t_light_data WHERE profile = ?");
    BindAll(st, 1, profile);
    return st.Step() == kSqliteRow ? st.ColumnInt(0) : 0;
}

int DeviceDatabase::InsertLightRow(const LightRecord& l) {
    Guard g(lock_);
    const auto& c = l.color_value;
    return Written(InsertedRowId(Run(kInsertLight, l.profile, l.name, l.mode, l.brightness, l.speed,
                                     l.direction, l.colorful, l.colorindex, c[0], c[1], c[2], c[3], c[4],
                                     c[5], c[6], l.config_func, l.reserved, l.status)));
}

bool DeviceDatabase::UpdateLightRow(int mode, const LightRecord& l) {
    Guard g(lock_);
    const auto& c = l.color_value;
    return Written(
        StepSucceeded(Run(kUpdateLight, l.brightness, l.speed, l.direction, l.colorful, l.colorindex, c[0],
                          c[1], c[2], c[3], c[4], c[5], c[6], l.config_func, l.reserved, l.profile, mode)));
}

bool DeviceDatabase::IsLightModeActive(int profile, int mode) {
    Guard g(lock_);
    int differing = -1;
    ForEachRow(
        connection_, "SELECT count(*) FROM t_light_data WHERE profile = ? AND status IS NOT (mode = ?)",
        [&](const SQLiteStatement& st) { differing = st.ColumnInt(0); }, profile, mode);
    return differing == 0;
}

bool DeviceDatabase::ActivateLightMode(int profile, int mode) {
    Guard g(lock_);
    // Every read of the mouse makes its effect active again; when it already
    // is, nothing is written (no journal, no lock on the file).
    if (IsLightModeActive(profile, mode))
        return true;
    Transaction transaction(*this);
    return transaction.Ok() &&
           StepSucceeded(Run("UPDATE t_light_data SET status = ? WHERE profile = ?", 0, profile)) &&
           StepSucceeded(
               Run("UPDATE t_light_data SET status = ? WHERE profile = ? and mode = ?", 1, profile, mode)) &&
           transaction.Commit();
}

int DeviceDatabase::SelectActiveLightMode(int profile) {
    Guard g(lock_);
    SQLiteStatement st;
    connection_.Prepare(st, "SELECT mode FROM t_light_data WHERE profile = ? and status = ?");
    BindAll(st, 1, profile, 1);
    return st.Step() == kSqliteRow ? st.ColumnInt(0) : 0;
}

bool DeviceDatabase::SelectLightRow(int profile, int mode, LightRecord& light) {
    Guard g(lock_);
    SQLiteStatement st;
    connection_.Prepare(st, "SELECT * FROM t_light_data WHERE profile = ? AND mode = ?");
    BindAll(st, 1, profile, mode);
    if (st.Step() != kSqliteRow)
        return false;
    light = ReadLight(st);
    return true;
}

int DeviceDatabase::SelectLightRows(int profile, std::vector<LightRecord>& lights) {
    Guard g(lock_);
    return SelectList(connection_, lights, ReadLight, "SELECT * FROM t_light_data WHERE profile = ?",
                      profile);
}

bool DeviceDatabase::DeleteLightRows(int profile) {
    Guard g(lock_);
    return Written(StepSucceeded(Run("DELETE FROM t_light_data WHERE profile = ?", profile)));
}

// ---- macros

int DeviceDatabase::InsertMacro(std::string_view name) {
    Guard g(lock_);
    return InsertedRowId(Run(kInsertMacro, name, 0, 1, 1, 0));
}

int DeviceDatabase::InsertMacroHeader(const MacroHeader& h) {
    Guard g(lock_);
    return InsertedRowId(Run(kInsertMacro, h.name, h.play_type, h.play_times, h.delay_type, h.delay_time));
}

bool DeviceDatabase::RenameMacroHeader(int macroId, std::string_view name) {
    Guard g(lock_);
    return StepSucceeded(Run("UPDATE t_macro_data SET name = ? WHERE macro_id = ?", name, macroId));
}

bool DeviceDatabase::DeleteMacroAndItems(int macroId) {
    Transaction transaction(*this);
    if (!StepSucceeded(Run("DELETE FROM t_macro_data WHERE macro_id = ?", macroId)))
        return false;
    return StepSucceeded(Run("DELETE FROM t_macrorecord WHERE macro_id = ?", macroId)) &&
           transaction.Commit();
}

bool DeviceDatabase::SelectMacroHeader(int macroId, MacroHeader& header) {
    Guard g(lock_);
    SQLiteStatement st;
    connection_.Prepare(st, "SELECT * FROM t_macro_data WHERE macro_id = ?");
    BindAll(st, 1, macroId);
    if (st.Step() != kSqliteRow)
        return false;
    header = ReadMacroHeader(st);
    return true;
}

bool DeviceDatabase::UpdateMacroHeader(const MacroHeader& h) {
    Guard g(lock_);
    return StepSucceeded(Run("UPDATE t_macro_data SET name = ?, play_type = ?, play_times = ?, delay_type = "
                             "?,delay_time = ? WHERE macro_id = ?",
                             h.name, h.play_type, h.play_times, h.delay_type, h.delay_time, h.macro_id));
}

int DeviceDatabase::SelectMacroHeaders(std::vector<MacroHeader>& headers) {
    Guard g(lock_);
    return SelectList(connection_, headers, ReadMacroHeader, "SELECT * FROM t_macro_data");
}

int DeviceDatabase::InsertMacroItemLocked(const MacroItem& m) {
    return InsertedRowId(
        Run(kInsertMacroItem, m.macro_id, m.type, m.record_index, m.desc, m.value, m.delay_time));
}

int DeviceDatabase::InsertMacroItem(const MacroItem& item) {
    Guard g(lock_);
    return InsertMacroItemLocked(item);
}

void DeviceDatabase::InsertMacroItems(const std::vector<MacroItem>& items) {
    Transaction transaction(*this);
    for (const auto& item : items)
        InsertMacroItemLocked(item);
    transaction.Commit();
}

int DeviceDatabase::SelectMacroItems(int macroId, std::vector<MacroItem>& items) {
    Guard g(lock_);
    return SelectList(connection_, items, ReadMacroItem,
                      "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC", macroId);
}

bool DeviceDatabase::DeleteMacroItems(int macroId) {
    Guard g(lock_);
    return StepSucceeded(Run("DELETE FROM t_macrorecord WHERE macro_id = ?", macroId));
}

} // namespace korvanel
