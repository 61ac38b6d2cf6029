#include "profiles/Profiles.h"

#include <array>
#include <span>
#include <vector>

#include "platform/TextCodec.h"
#include "store/DeviceDatabase.h"

namespace korvanel {

namespace {

constexpr int kProfileCount = 4;

// The profile word of every language the product has shipped, in the order
// they are tried. Each is compared over its whole UTF-16 length, so the
// precomposed forms matter (checked below).
constexpr std::array<std::u16string_view, 15> kProfileWords = {
    u"Profile",       u"配置",           u"لتكوين",       u"Konfiguration", u"Configuración",
    u"Configuration", u"Configurazione", u"構成",         u"설정",          u"Конфигурация",
    u"การตั้งค่า",       u"ayarlar",        u"Конфігурація", u"Cấu hình",      u"Configuração",
};

constexpr std::array<size_t, 15> kProfileWordLengths = {7, 2, 6, 13, 13, 13, 14, 2, 2, 12, 10, 7, 12, 8, 12};

constexpr bool WordLengthsMatch() {
    for (size_t i = 0; i < kProfileWords.size(); ++i) {
        if (kProfileWords[i].size() != kProfileWordLengths[i])
            return false;
    }
    return true;
}
static_assert(WordLengthsMatch(), "profile words must be stored precomposed");

std::string ReplaceWord(std::string_view storedName, std::string_view profileWord,
                        std::span<const std::u16string_view> words) {
    std::u16string name = Utf8ToUtf16(storedName);
    for (auto word : words) {
        if (std::u16string_view(name).starts_with(word))
            return std::string(profileWord) + Utf16ToUtf8(std::u16string_view(name).substr(word.size()));
    }
    return std::string(storedName);
}

} // namespace

std::string DisplayName(std::string_view storedName, std::string_view profileWord) {
    return ReplaceWord(storedName, profileWord, kProfileWords);
}

std::string ChooserDisplayName(std::string_view storedName, std::string_view profileWord) {
    return ReplaceWord(storedName, profileWord, std::span(kProfileWords).first(2));
}

ProfileModel::ProfileModel(Dependencies deps) : deps_(std::move(deps)) {}

int ProfileModel::LoadProfiles() {
    DeviceDatabase& db = *deps_.db;
    std::vector<ProfileRecord> rows;
    // A read that failed (another program holds the file) says nothing about
    // the profiles: creating or activating any then would put new defaults
    // over the user's profiles. The caller reports the failure instead.
    const int existing = db.SelectProfiles(rows);
    if (existing == kQueryFailed || (existing < kProfileCount && !CreateMissingProfiles())) {
        current_ = 0;
        ShowProfileName();
        return current_;
    }
    current_ = db.SelectActiveProfile();
    if (current_ == 0) {
        // No row is marked active: fall back to the first profile.
        db.ActivateProfile(1);
        current_ = db.SelectActiveProfile();
    }
    if (current_ == kQueryFailed)
        current_ = 0;
    ShowProfileName();
    return current_;
}

bool ProfileModel::CreateMissingProfiles() {
    DeviceDatabase& db = *deps_.db;
    // All four with their rows and model defaults, or none: a first run
    // killed half-way must not leave a profile short of its settings. A
    // file that has fewer than four from an older release gets the rest.
    // The count is taken again inside the write lock: two programs starting
    // on a new file both saw it empty, and only the first may fill it.
    DeviceDatabase::Transaction transaction(db);
    if (!transaction.Ok())
        return false;
    std::vector<ProfileRecord> rows;
    const int existing = db.SelectProfiles(rows);
    if (existing == kQueryFailed)
        return false;
    if (existing >= kProfileCount)
        return transaction.Commit();
    const std::string word = deps_.text ? deps_.text(kProfileWordText) : std::string();
    int first = 0;
    for (int n = existing + 1; n <= kProfileCount; ++n) {
        // The ids the database hands out, not n: a table that once had
        // rows continues its numbering, and the defaults must land in the
        // profile just created.
        const int id = db.InsertProfile(word + " " + std::to_string(n), "");
        if (id == 0)
            return false;
        if (first == 0)
            first = id;
        current_ = id;
        if (deps_.applyModelDefaults)
            deps_.applyModelDefaults(id);
    }
    if (existing == 0 && !db.ActivateProfile(first))
        return false;
    return transaction.Commit();
}

void ProfileModel::ShowProfileName() {
    if (!deps_.button)
        return;
    std::string name;
    deps_.db->SelectProfileName(current_, name);
    std::string word = deps_.text ? deps_.text(kProfileWordText) : std::string();
    deps_.button->SetProfileButtonText(DisplayName(name, word));
}

} // namespace korvanel
