// A configuration database of its own in a scratch folder, for the tests of
// what the profile and macro code stores.
#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/Paths.h"
#include "store/DeviceDatabase.h"

namespace korvanel::test {

class ScratchStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanel-store-XXXXXX").string();
        root = ::mkdtemp(pattern.data());
        CreateFolders(root + "/db");
        ASSERT_TRUE(db.OpenForModel(root + "/", "k7w"));
    }
    void TearDown() override {
        db.Close();
        std::filesystem::remove_all(root);
    }
    std::string root;
    DeviceDatabase db;
};

} // namespace korvanel::test
