// A profile file as the import meets it: read, checked with the pages' rules,
// applied to a profile, and on to every frame the profile then produces; the
// profile exported again must read back.
#include <string>
#include <string_view>

#include "FuzzTarget.h"
#include "ImportScratch.h"
#include "performance/SettingEdits.h"
#include "profiles/ExchangeStore.h"
#include "profiles/ProfileFile.h"
#include "xml/XmlDocument.h"

KORVANEL_FUZZ_TARGET(profile_file) {
    using namespace korvanel;
    if (size < 1)
        return 0;
    const bool lighting = data[0] & 1;
    const int sensor = (data[0] & 2) ? 0x19 : 0x11;
    XmlDocument doc;
    doc.SetText(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    std::optional<ProfileFileContents> file = ReadProfileFile(doc, lighting);
    if (!file)
        return 0;
    DeviceDatabase& db = fuzz::ImportDatabase();
    const int profile = 2;
    ProfileSettingRules rules;
    rules.accepts = [](std::string_view key, int v) {
        const std::optional<SettingRule> rule = SettingRuleOf(key, v);
        return !rule || rule->accepted.empty();
    };
    rules.store = [&db, sensor](std::string_view key, int v) {
        return StoreSettingEdit(db, profile, sensor, key, v);
    };
    CheckProfileFile(*file, rules);
    TakesLeftClick(*file);
    ApplyProfileFile(db, profile, *file, ProfileNameOfFile("fuzz.xml"), rules);
    volatile unsigned sink = fuzz::ProfileFrames(db, profile, sensor);
    (void)sink;
    XmlDocument again(BuildProfileFile(ProfileFileSourceOf(db, profile, "Profile 2", lighting)).GetText());
    if (!again.IsWellFormed() || !ReadProfileFile(again, lighting))
        __builtin_trap(); // an export that does not read back
    return 0;
}
