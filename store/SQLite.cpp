#include "store/SQLite.h"

#include <sqlite3.h>

#include <cstring>

#include "platform/SafeFiles.h"

namespace korvanel {

SQLiteDB::~SQLiteDB() {
    if (db_) {
        sqlite3_interrupt(db_);
        Close();
    }
}

bool SQLiteDB::Open(const std::string& utf8Path, const std::string& /*key*/, int flags, int busyTimeoutMs) {
    if (db_) {
        sqlite3_interrupt(db_);
        // A connection that cannot be closed stays ours; opening another on
        // top of it would leak it and its statements.
        if (!Close())
            return false;
    }
    if (utf8Path.empty())
        return false;
    // The library opens its journal and log files by name, blocking on a
    // FIFO and writing through a link; only regular files of its own belong
    // there, so anything else planted at those names goes first.
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (!ClearNonRegularFile(utf8Path + suffix))
            return false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(utf8Path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 hands out a handle even on failure.
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // The file is outside input (another program, a copied or damaged file):
    // its schema may name functions, triggers or views. None of them may run
    // with more than plain SQL's rights, and no statement may write the
    // schema or the file's structure directly.
    sqlite3_exec(db, "PRAGMA trusted_schema = OFF", nullptr, nullptr, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    // Opening is lazy: a file that is not a database, or one locked by
    // another program, only shows at the first read. Read the schema now so
    // such a file counts as an open failure (and is left as it is).
    if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    db_ = db;
    Execute("PRAGMA synchronous = OFF; ");
    return true;
}

bool SQLiteDB::Close() {
    if (!db_)
        return true;
    FinalizeIdle();
    if (sqlite3_close(db_) != SQLITE_OK)
        return false;
    db_ = nullptr;
    return true;
}

int SQLiteDB::Execute(const char* sql, RowCallback callback, void* arg) {
    if (!db_ || !sql)
        return SQLITE_MISUSE;
    return sqlite3_exec(db_, sql, callback, arg, nullptr);
}

namespace {

// More distinct statements than the program has would only come from texts
// built with values in them; those are not worth keeping.
constexpr std::size_t kMaxIdleStatements = 64;

} // namespace

int SQLiteDB::Prepare(SQLiteStatement& statement, const char* sql, int length) {
    statement.Finalize();
    if (!db_ || !sql)
        return SQLITE_MISUSE;
    // The text up to its terminating zero or the given length.
    std::string_view given = length < 0 ? std::string_view(sql) : std::string_view(sql, std::size_t(length));
    std::string text(given.substr(0, given.find('\0')));
    {
        std::lock_guard lock(idleLock_);
        if (auto it = idle_.find(text); it != idle_.end()) {
            statement.stmt_ = it->second;
            idle_.erase(it);
            statement.owner_ = this;
            statement.sql_ = std::move(text);
            return SQLITE_OK;
        }
    }
    const int rc = sqlite3_prepare_v3(db_, text.c_str(), static_cast<int>(text.size()) + 1,
                                      SQLITE_PREPARE_PERSISTENT, &statement.stmt_, nullptr);
    if (rc == SQLITE_OK && statement.stmt_) {
        statement.owner_ = this;
        statement.sql_ = std::move(text);
    }
    return rc;
}

void SQLiteDB::Recycle(sqlite3_stmt* stmt, std::string sql) {
    // A statement keeps its read lock until it is reset.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    {
        std::lock_guard lock(idleLock_);
        if (db_ && sqlite3_db_handle(stmt) == db_ && idle_.size() < kMaxIdleStatements) {
            idle_.emplace(std::move(sql), stmt);
            return;
        }
    }
    sqlite3_finalize(stmt);
}

void SQLiteDB::FinalizeIdle() {
    std::lock_guard lock(idleLock_);
    for (auto& [sql, stmt] : idle_)
        sqlite3_finalize(stmt);
    idle_.clear();
}

int64_t SQLiteDB::LastInsertRowId() const {
    return db_ ? sqlite3_last_insert_rowid(db_) : -1;
}

int SQLiteDB::Changes() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

bool SQLiteDB::InTransaction() const {
    return db_ && sqlite3_get_autocommit(db_) == 0;
}

void SQLiteDB::SetBusyTimeout(int ms) {
    if (db_)
        sqlite3_busy_timeout(db_, ms);
}

SQLiteStatement::~SQLiteStatement() {
    Finalize();
}

void SQLiteStatement::Finalize() {
    if (!stmt_)
        return;
    if (owner_)
        owner_->Recycle(stmt_, std::move(sql_));
    else
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    owner_ = nullptr;
    sql_.clear();
}

int SQLiteStatement::BindInt(int index, int32_t value) {
    return stmt_ ? sqlite3_bind_int(stmt_, index, value) : SQLITE_MISUSE;
}

int SQLiteStatement::BindText(int index, std::string_view utf8) {
    if (!stmt_)
        return SQLITE_MISUSE;
    return sqlite3_bind_text(stmt_, index, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

int SQLiteStatement::Step() {
    return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE;
}

int SQLiteStatement::ColumnCount() const {
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

int32_t SQLiteStatement::ColumnInt(int column) const {
    return stmt_ ? sqlite3_column_int(stmt_, column) : 0;
}

const char* SQLiteStatement::ColumnText(int column) const {
    return stmt_ ? reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)) : nullptr;
}

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* db) : db_(db) {
    if (!db_)
        return;
    if (db_->IsOpen())
        began_ = db_->Execute("BEGIN IMMEDIATE") == SQLITE_OK;
    active_ = true;
}

SQLiteAutoTransaction::~SQLiteAutoTransaction() {
    Rollback();
}

bool SQLiteAutoTransaction::Begin() {
    if (!db_ || active_)
        return false;
    active_ = true;
    if (!db_->IsOpen())
        return false;
    began_ = db_->Execute("BEGIN IMMEDIATE") == SQLITE_OK;
    return began_;
}

bool SQLiteAutoTransaction::Commit() {
    if (!db_)
        return false;
    bool ok = false;
    if (db_->IsOpen()) {
        ok = db_->Execute("COMMIT") == SQLITE_OK;
        // A COMMIT refused (a reader still holds the file past the busy
        // time-out) leaves the transaction open; nothing of it may stay.
        if (!ok && db_->InTransaction())
            db_->Execute("ROLLBACK");
    }
    active_ = false;
    began_ = false;
    return ok;
}

void SQLiteAutoTransaction::Rollback() {
    if (active_ && db_ && db_->InTransaction())
        db_->Execute("ROLLBACK");
    active_ = false;
    began_ = false;
}

} // namespace korvanel
