// Where the program's files live on this system. Folder results end with "/".
#pragma once

#include <string>
#include <string_view>

namespace korvanel {

// The full path of the running executable (/proc/self/exe); empty when it
// cannot be read.
std::string ExecutablePath();

// The folder of the running executable (/proc/self/exe). The environment
// variable KORVANEL_PROGRAM_DIR overrides it, for tests and tools that run
// outside build/bin.
std::string ProgramFolder();

// $XDG_DATA_HOME (default ~/.local/share) + "/<caption> Files/".
// The database lives in "db/", downloads in "temp/".
std::string UserDataFolder(std::string_view caption);

// The user data folder + "db/": where each model's database lives.
std::string DatabaseFolder(std::string_view caption);
// The user data folder + "temp/": downloads and unpacked updates.
std::string DownloadFolder(std::string_view caption);

// The program folder + "skins/" + the theme name. The theme name carries its
// own trailing separator ("default/"), because file names are appended to
// this folder directly; a backslash form ("default\") is accepted too.
std::string SkinFolder(std::string_view theme);

// Files beside the executable: "config.xml" and "language/<lcid>.lan".
std::string InstallationConfigPath();
std::string LanguageFilePath(int lcid);

// $XDG_CONFIG_HOME (default ~/.config) + "/".
std::string ConfigHome();

// $XDG_RUNTIME_DIR + "/"; when it is unset, a folder of the user's own in
// the temporary folder ("korvanel-<uid>/", created with mode 0700). Empty
// when that folder is not private: not a folder, owned by someone else, or
// open to others (planted there by another user).
std::string RuntimeFolder();

// A folder (not a link to one) owned by this user with mode 0700.
bool IsPrivateFolder(const std::string& path);

// Creates the folder and any missing parents; an existing folder is success.
// Failures on the way are ignored: the result says whether the whole path is
// a folder afterwards.
bool CreateFolders(const std::string& path);

bool FileExists(const std::string& path);

// Whether a name taken from installation data (a model's file key, the
// product caption) may become part of a file name: not empty, no path
// separator ("/" or "\\"), no "..", no control character. Anything else
// could name a file outside the folder it is meant for.
bool IsSafeFileName(std::string_view name);

// Names written with backslashes ("icon\\tab_home.png") resolved with "/".
std::string NativeSeparators(std::string_view path);

} // namespace korvanel
