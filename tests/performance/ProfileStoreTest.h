// A profile of a model database of its own, in a scratch folder, for the
// tests of what the pages store.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/Paths.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

class ProfileStoreTest : public ::testing::Test {
protected:
    std::string root;
    DeviceDatabase db;
    int profile = 0;

    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-perf-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        CreateFolders(root + "/db");
        ASSERT_TRUE(db.OpenForModel(root + "/", "k7w"));
        profile = db.InsertProfile("Profile 1", "");
        ASSERT_GT(profile, 0);
    }
    void TearDown() override {
        db.Close();
        std::filesystem::remove_all(root);
    }
    std::string Stored(const std::string& key) {
        std::string text;
        db.SelectConfigValue(profile, key, text);
        return text;
    }
};

} // namespace korvanel
