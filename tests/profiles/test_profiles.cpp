// Creating the four profiles, choosing the active one and the display form
// of default names across languages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ScratchStore.h"
#include "platform/Paths.h"
#include "profiles/Profiles.h"
#include "store/DeviceDatabase.h"
#include "store/SQLite.h"

namespace korvanel {
namespace {

// Each case gives the stored name, the current default word, the expected display form and the
// expected chooser form. DisplayName replaces any known default word at the start of the name
// ("Konfiguration 2" shows as "Profile 2"). The chooser form swaps only between "Profile" and "配置"
// and keeps the other languages' words. A match needs only a prefix and is case-sensitive, and "My
// profile", "Prof" and "" pass through unchanged.
TEST(DisplayName, DefaultNameWordsAreReplacedByTheCurrentWord) {
    struct Case {
        const char* stored;
        const char* word;
        const char* shown;
        const char* chooser;
    } cases[] = {
        {"Profile 1", "Profile", "Profile 1", "Profile 1"},
        {"配置 3", "Profile", "Profile 3", "Profile 3"},
        {"Profile 2", "配置", "配置 2", "配置 2"},
        {"Konfiguration 2", "Profile", "Profile 2", "Konfiguration 2"},
        {"การตั้งค่า 4", "Profile", "Profile 4", "การตั้งค่า 4"},
        {"لتكوين 1", "配置", "配置 1", "لتكوين 1"},
        {"Cấu hình 2", "Profile", "Profile 2", "Cấu hình 2"},
        {"Configurazione 1", "Profile", "Profile 1", "Configurazione 1"},
        {"Configuración 1", "Profile", "Profile 1", "Configuración 1"},
        {"Configuration 1", "Profile", "Profile 1", "Configuration 1"},
        {"Конфігурація 3", "Profile", "Profile 3", "Конфігурація 3"},
        {"Profiles for FPS", "配置", "配置s for FPS", "配置s for FPS"}, // a prefix is enough
        {"My profile", "Profile", "My profile", "My profile"},
        {"profile 1", "配置", "profile 1", "profile 1"}, // case matters
        {"Prof", "配置", "Prof", "Prof"},
        {"", "Profile", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayName(c.stored, c.word), c.shown) << c.stored;
        EXPECT_EQ(ChooserDisplayName(c.stored, c.word), c.chooser) << c.stored;
    }
}

// Records every text the model sends to the button, in order, so tests can check both how many
// updates were made and the last name shown.
class RecordingButton : public ProfileButtonView {
public:
    std::vector<std::string> texts;
    void SetProfileButtonText(const std::string& text) override { texts.push_back(text); }
};

// The text lookup answers only id 61, with the current value of word, so changing word between
// loads acts like a language change. The defaults hook records each id and writes dpi_count into
// the same database, so tests can see which profiles received defaults and whether they were
// rolled back.
class ProfileModelTest : public test::ScratchStoreTest {
protected:
    RecordingButton button;
    std::vector<int> defaultsAppliedTo;
    std::string word = "Profile";

    ProfileModel Model() {
        ProfileModel::Dependencies deps;
        deps.db = &db;
        deps.text = [this](int id) { return id == 61 ? word : std::string("?"); };
        deps.applyModelDefaults = [this](int id) {
            defaultsAppliedTo.push_back(id);
            db.UpdateConfigValue(id, "dpi_count", "4");
        };
        deps.button = &button;
        return ProfileModel(std::move(deps));
    }
};

// On an empty database LoadProfiles returns 1, the active id. It creates four rows named "Profile
// 1" to "Profile 4" with only the first active, applies defaults to ids 1 to 4 in that order, and
// sends "Profile 1" to the button exactly once.
TEST_F(ProfileModelTest, FirstReadCreatesFourProfilesWithModelDefaults) {
    ProfileModel model = Model();
    EXPECT_EQ(model.LoadProfiles(), 1);
    std::vector<ProfileRecord> rows;
    ASSERT_EQ(db.SelectProfiles(rows), 4);
    for (int n = 1; n <= 4; ++n) {
        const auto& p = rows[static_cast<size_t>(n - 1)];
        EXPECT_EQ(p.profile, n);
        EXPECT_EQ(p.name, "Profile " + std::to_string(n));
        EXPECT_EQ(p.status, n == 1 ? 1 : 0);
        EXPECT_EQ(p.app, "");
        EXPECT_EQ(p.type, 0);
        std::string count;
        EXPECT_TRUE(db.SelectConfigValue(n, "dpi_count", count));
        EXPECT_EQ(count, "4");
    }
    EXPECT_EQ(defaultsAppliedTo, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(button.texts, std::vector<std::string>{"Profile 1"});

    // A second read creates nothing and shows the name in today's language.
    word = "配置";
    // The stored name is still "Profile 1", but because it is a default name it is shown with the
    // new word as "配置 1".
    EXPECT_EQ(model.LoadProfiles(), 1);
    EXPECT_EQ(db.SelectProfiles(rows), 4);
    EXPECT_EQ(button.texts.back(), "配置 1");
}

// Four stored rows with row 2 active: LoadProfiles returns 2 and applies no defaults, since
// nothing is created. The stored "Konfiguration 2" is shown as "Profile 2".
TEST_F(ProfileModelTest, StoredActiveProfileBecomesCurrent) {
    for (const char* name : {"Konfiguration 1", "Konfiguration 2", "Mine", "Konfiguration 4"})
        db.InsertProfile(name, "");
    db.ActivateProfile(2);
    ProfileModel model = Model();
    EXPECT_EQ(model.LoadProfiles(), 2);
    EXPECT_EQ(button.texts.back(), "Profile 2");
    EXPECT_TRUE(defaultsAppliedTo.empty());

    // The database is switched first and the model is then told separately. ShowProfileName sends
    // "Mine" unchanged because it is not a default name.
    db.ActivateProfile(3);
    model.SetCurrentProfile(3);
    model.ShowProfileName();
    EXPECT_EQ(button.texts.back(), "Mine");
}

// Two stored rows and no active one: the first row is activated and returned, and its stored name
// "a" is shown as written.
TEST_F(ProfileModelTest, WithoutAnActiveRowTheFirstProfileIsActivated) {
    for (const char* name : {"a", "b"})
        db.InsertProfile(name, "");
    ProfileModel model = Model();
    EXPECT_EQ(model.LoadProfiles(), 1);
    EXPECT_EQ(db.SelectActiveProfile(), 1);
    EXPECT_EQ(button.texts.back(), "a");
}

TEST_F(ProfileModelTest, NumberingContinuesAfterDeletedRows) {
    // A table whose rows were removed hands out ids from 3 on: the defaults
    // and the active mark follow the ids actually created.
    db.InsertProfile("old 1", "");
    db.InsertProfile("old 2", "");
    ASSERT_TRUE(std::filesystem::exists(db.Path()));
    std::string path = db.Path();
    // The database is closed while a separate connection empties the table, then reopened for the
    // same model so the load sees the emptied file.
    db.Close();
    {
        SQLiteDB raw;
        ASSERT_TRUE(raw.Open(path, "", kOpenExisting));
        ASSERT_EQ(raw.Execute("DELETE FROM t_profile_data"), kSqliteOk);
    }
    ASSERT_TRUE(db.OpenForModel(root + "/", "k7w"));
    ProfileModel model = Model();
    // The return is 3, the first id actually created, while the button shows "Profile 1": names
    // are numbered 1 to 4 by creation order, not by id.
    EXPECT_EQ(model.LoadProfiles(), 3);
    EXPECT_EQ(defaultsAppliedTo, (std::vector<int>{3, 4, 5, 6}));
    EXPECT_EQ(button.texts.back(), "Profile 1");
}

TEST_F(ProfileModelTest, FewerThanFourProfilesAreCompleted) {
    // A first run of an older release killed after two profiles.
    db.InsertProfile("Profile 1", "");
    db.InsertProfile("Profile 2", "");
    db.ActivateProfile(2);
    ProfileModel model = Model();
    // Only the two missing profiles are created, taking the next names and ids 3 and 4 and
    // receiving the defaults, and the stored active row 2 stays active.
    EXPECT_EQ(model.LoadProfiles(), 2);
    std::vector<ProfileRecord> rows;
    ASSERT_EQ(db.SelectProfiles(rows), 4);
    EXPECT_EQ(rows[2].name, "Profile 3");
    EXPECT_EQ(rows[3].name, "Profile 4");
    EXPECT_EQ(defaultsAppliedTo, (std::vector<int>{3, 4}));
    EXPECT_EQ(db.SelectActiveProfile(), 2);
}

// The trigger aborts the insert of the third profile. The load then returns 0 and leaves neither
// rows nor the defaults of the first profile, so creation and defaults succeed or fail together.
// Once the trigger is dropped, the next load creates all four.
TEST_F(ProfileModelTest, TheFourProfilesAreCreatedAllOrNone) {
    const std::string path = db.Path();
    {
        SQLiteDB raw;
        ASSERT_TRUE(raw.Open(path, "", kOpenExisting));
        ASSERT_EQ(raw.Execute("CREATE TRIGGER refuse BEFORE INSERT ON t_profile_data WHEN NEW.name = "
                              "'Profile 3' BEGIN SELECT RAISE(ABORT, 'refused'); END"),
                  kSqliteOk);
    }
    ProfileModel model = Model();
    EXPECT_EQ(model.LoadProfiles(), 0);
    std::vector<ProfileRecord> rows;
    EXPECT_EQ(db.SelectProfiles(rows), 0);
    std::string v;
    EXPECT_FALSE(db.SelectConfigValue(1, "dpi_count", v)); // the defaults went with them
    {
        SQLiteDB raw;
        ASSERT_TRUE(raw.Open(path, "", kOpenExisting));
        ASSERT_EQ(raw.Execute("DROP TRIGGER refuse"), kSqliteOk);
    }
    EXPECT_NE(model.LoadProfiles(), 0);
    EXPECT_EQ(db.SelectProfiles(rows), 4);
}

// With the database closed the load returns 0, and the button still receives exactly one text, an
// empty one.
TEST_F(ProfileModelTest, WithoutADatabaseThereIsNoProfile) {
    db.Close();
    ProfileModel model = Model();
    EXPECT_EQ(model.LoadProfiles(), 0);
    EXPECT_EQ(button.texts, std::vector<std::string>{""});
}

} // namespace
} // namespace korvanel
