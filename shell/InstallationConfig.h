// The start-up reading of config.xml: the offered languages and the product
// caption. (The model catalogue in the same file is read by
// devices/Catalogue.h once the main window exists.)
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvanel {

struct InstallationConfig {
    bool loaded = false;                // the file was read and is well-formed
    std::optional<int> defaultLanguage; // `default_lan` of `language.info`, when that element exists
    std::vector<int> offeredLanguages;  // `lan` `value`s in file order
    std::optional<std::string> caption; // `caption` of `software`, when that element exists and is
                                        // a plain file name (it names folders)
    std::string problem;                // why the file was not loaded, one line
};

InstallationConfig ReadInstallationConfig(const std::string& path);

// Reads the file and applies it: the default language becomes current and
// the caption becomes the product caption (each only when present). A file
// that cannot be loaded is reported on standard error, since the program
// then starts without any model. Returns what was read, for the start-up
// language choice.
InstallationConfig ApplyInstallationConfig(const std::string& path);

} // namespace korvanel
