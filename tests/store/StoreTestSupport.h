// A temporary user data folder and a direct look into database files, for
// the store's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "store/DeviceDatabase.h"
#include "store/SQLite.h"

namespace korvanel::test {

// Points XDG_DATA_HOME at a fresh folder for the test's lifetime.
class TempDataHome {
public:
    TempDataHome() {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-store-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        ::setenv("XDG_DATA_HOME", root_.c_str(), 1);
        data_ = UserDataFolder("Korvanel Mouse Center");
        CreateFolders(data_ + "db");
    }
    ~TempDataHome() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    const std::string& Root() const { return root_; }
    const std::string& DataFolder() const { return data_; }
    std::string DbFile(const std::string& attr) const { return data_ + "db/" + attr + "_data1.db"; }

private:
    std::string root_;
    std::string data_;
};

// korvanelctl run from a test: the scratch home's settings and data, English
// texts, the installation data of the build. False (skip) without the tool.
inline bool PrepareCommandLine(const TempDataHome& home) {
    if (!std::filesystem::exists(std::string(KORVANEL_BIN_DIR) + "/korvanelctl"))
        return false;
    ::setenv("XDG_CONFIG_HOME", home.Root().c_str(), 1);
    ::setenv("LANG", "C", 1);
    ::unsetenv("LANGUAGE");
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("KORVANEL_PROGRAM_DIR");
    return true;
}

// Rows of a query run on its own connection to `file`, each row as the
// column texts joined with "|".
inline std::vector<std::string> QueryFile(const std::string& file, const char* sql) {
    SQLiteDB db;
    std::vector<std::string> rows;
    if (!db.Open(file, "", kOpenExisting))
        return rows;
    SQLiteStatement st;
    if (db.Prepare(st, sql) != kSqliteOk)
        return rows;
    while (st.Step() == kSqliteRow) {
        std::string row;
        for (int c = 0; c < st.ColumnCount(); ++c) {
            const char* t = st.ColumnText(c);
            row += (c ? "|" : "") + std::string(t ? t : "");
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace korvanel::test
