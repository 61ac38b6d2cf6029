// A hostile database image in the model's place: opened (and completed) as
// the program opens it, its profiles loaded, the active profile's snapshot,
// key table and macros read and encoded into frames.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzTarget.h"
#include "ImportScratch.h"
#include "profiles/Profiles.h"
#include "store/DeviceDatabase.h"

KORVANEL_FUZZ_TARGET(database) {
    using namespace korvanel;
    static const std::string folder = fuzz::ScratchFolder() + "image/";
    static const bool made = std::filesystem::create_directories(folder + "db") || true;
    (void)made;
    const std::string file = DeviceDatabase::FileFor(folder, "hostile");
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        std::remove((file + suffix).c_str());
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    DeviceDatabase db;
    db.SetBusyTimeout(0);
    if (!db.OpenForModel(folder, "hostile"))
        return 0;
    ProfileModel::Dependencies deps;
    deps.db = &db;
    deps.text = [](int) { return std::string("Profile"); };
    ProfileModel profiles(std::move(deps));
    const int profile = profiles.LoadProfiles();
    std::vector<ProfileRecord> rows;
    db.SelectProfiles(rows);
    std::vector<MacroHeader> macros;
    db.SelectMacroHeaders(macros);
    volatile unsigned sink = fuzz::ProfileFrames(db, profile > 0 ? profile : 1, 0x11);
    (void)sink;
    return 0;
}
