// Thin owners of a SQLite connection, a prepared statement and a transaction.
// Every call returns the library's result code (or a plain value); calls on
// an object without a handle return SQLITE_MISUSE (21) so a failed prepare
// flows through binds and steps as a failure without touching the file.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace korvanel {

inline constexpr int kSqliteOk = 0;
inline constexpr int kSqliteMisuse = 21;
inline constexpr int kSqliteRow = 100;
inline constexpr int kSqliteDone = 101;

inline constexpr int kSqliteBusy = 5;

// How long a statement waits for another program's lock on the file before
// it fails with SQLITE_BUSY: long enough for any write this program makes,
// short enough that a command held up by a stuck writer reports it.
inline constexpr int kBusyTimeoutMs = 3000;

// Read-write, serialized threading mode; with create for a new file.
inline constexpr int kOpenExisting = 0x10002;
inline constexpr int kOpenCreate = 0x10006;

// A step result that the table operations count as success.
inline bool StepSucceeded(int rc) {
    return rc == kSqliteOk || rc == kSqliteRow || rc == kSqliteDone;
}

class SQLiteStatement;

class SQLiteDB {
public:
    SQLiteDB() = default;
    virtual ~SQLiteDB();
    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    // Closes any open connection first. The key is accepted for the
    // interface's sake; databases are never keyed. An empty path fails.
    // The connection waits busyTimeoutMs for a lock held elsewhere.
    bool Open(const std::string& utf8Path, const std::string& key, int flags,
              int busyTimeoutMs = kBusyTimeoutMs);
    // False when the library refuses (statements still open); the
    // connection then stays held.
    bool Close();
    bool IsOpen() const { return db_ != nullptr; }

    using RowCallback = int (*)(void* arg, int columns, char** values, char** names);
    int Execute(const char* sql, RowCallback callback = nullptr, void* arg = nullptr);
    // length -1: the text and its terminating zero. A statement of the same
    // text that ran before on this connection is handed out again instead
    // of being compiled anew (the page refreshes and the configuration read
    // run the same few statements many times).
    int Prepare(SQLiteStatement& statement, const char* sql, int length = -1);
    int64_t LastInsertRowId() const;
    // Rows changed by the last INSERT, UPDATE or DELETE; 0 without connection.
    int Changes() const;
    // Whether a transaction is open on the connection.
    bool InTransaction() const;
    void SetBusyTimeout(int ms);

private:
    friend class SQLiteStatement;
    // Takes back a statement that is done (reset, bindings cleared).
    void Recycle(sqlite3_stmt* stmt, std::string sql);
    void FinalizeIdle();

    sqlite3* db_ = nullptr;
    // Compiled statements not in use, by their text. The connection is used
    // under its owner's lock, but a statement may end on another thread's
    // stack than the one that prepared it: the list keeps its own lock.
    std::mutex idleLock_;
    std::unordered_multimap<std::string, sqlite3_stmt*> idle_;
};

class SQLiteStatement {
public:
    SQLiteStatement() = default;
    virtual ~SQLiteStatement();
    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    bool IsPrepared() const { return stmt_ != nullptr; }
    int BindInt(int index, int32_t value);
    // SQLite copies the bytes, so the caller's buffer may go away before the
    // step.
    int BindText(int index, std::string_view utf8);
    int Step();
    int ColumnCount() const;
    int32_t ColumnInt(int column) const;
    // Null for a NULL column or without a statement.
    const char* ColumnText(int column) const;
    void Finalize();

private:
    friend class SQLiteDB;
    sqlite3_stmt* stmt_ = nullptr;
    SQLiteDB* owner_ = nullptr; // whose idle list takes the statement back
    std::string sql_;
};

// BEGIN IMMEDIATE at construction (or Begin): the write lock is taken at
// once, so a transaction never fails half-way because another program wrote
// meanwhile. Commit ends it; a transaction that is not committed (an early
// return, or a failed COMMIT) is rolled back, so its changes land all
// together or not at all.
class SQLiteAutoTransaction {
public:
    explicit SQLiteAutoTransaction(SQLiteDB* db);
    virtual ~SQLiteAutoTransaction();
    SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
    SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;

    bool Begin();
    // False when COMMIT failed; the changes are then rolled back.
    bool Commit();
    void Rollback();
    bool IsActive() const { return active_; }
    // Whether the last BEGIN succeeded: without it the statements that
    // follow would each commit on their own.
    bool Began() const { return began_; }

private:
    SQLiteDB* db_;
    bool active_ = false;
    bool began_ = false;
};

} // namespace korvanel
