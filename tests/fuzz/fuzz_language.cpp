// A language file as the program reads it: bytes in any of the encodings the
// files come in, the [LAN] section, texts cut to their length.
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzTarget.h"
#include "platform/IniFile.h"
#include "platform/TextCodec.h"
#include "shell/Language.h"

KORVANEL_FUZZ_TARGET(language) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const korvanel::IniFile ini = korvanel::IniFile::Parse(korvanel::DecodeTextFile(bytes));
    ini.Get("LAN", "61");
    ini.Serialize();

    static const bool folder = [] {
        korvanel::SetLanguageFolder(korvanel::fuzz::ScratchFolder());
        std::filesystem::create_directories(korvanel::fuzz::ScratchFolder() + "language");
        return true;
    }();
    (void)folder;
    std::ofstream(korvanel::fuzz::ScratchFolder() + "language/1033.lan", std::ios::binary | std::ios::trunc)
        << bytes;
    korvanel::ReloadLanguageTexts();
    for (int id : {1, 17, 61, 576})
        korvanel::GetTextFor(1033, id);
    return 0;
}
