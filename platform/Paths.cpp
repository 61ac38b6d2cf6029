#include "platform/Paths.h"

#include "platform/Files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace korvanel {

namespace {

std::string WithSlash(std::string s) {
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::string(home) : std::string("/tmp");
}

std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

} // namespace

std::string ExecutablePath() {
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return {};
    buf.resize(static_cast<size_t>(n));
    return buf;
}

std::string ProgramFolder() {
    if (const char* dir = std::getenv("KORVANEL_PROGRAM_DIR"); dir && *dir)
        return WithSlash(dir);
    const std::string exe = ExecutablePath();
    auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

std::string UserDataFolder(std::string_view caption) {
    std::string base = EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share");
    return WithSlash(base) + std::string(caption) + " Files/";
}

std::string DatabaseFolder(std::string_view caption) {
    return UserDataFolder(caption) + "db/";
}

std::string DownloadFolder(std::string_view caption) {
    return UserDataFolder(caption) + "temp/";
}

std::string SkinFolder(std::string_view theme) {
    return ProgramFolder() + "skins/" + NativeSeparators(theme);
}

std::string InstallationConfigPath() {
    return ProgramFolder() + "config.xml";
}

std::string LanguageFilePath(int lcid) {
    return ProgramFolder() + "language/" + std::to_string(lcid) + ".lan";
}

std::string ConfigHome() {
    return WithSlash(EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config"));
}

std::string RuntimeFolder() {
    std::string dir = EnvOr("XDG_RUNTIME_DIR", "");
    if (!dir.empty())
        return WithSlash(dir);
    // The temporary folder is shared: anyone may have put a folder, a lock
    // or a socket there first. Use a folder of our own, and only when it
    // really is ours and nobody else may write into it.
    dir = WithSlash(EnvOr("TMPDIR", "/tmp")) + "korvanel-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    return IsPrivateFolder(dir) ? WithSlash(dir) : std::string();
}

bool IsPrivateFolder(const std::string& path) {
    struct stat st {};
    // lstat: a symbolic link planted under the name is not followed.
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
           (st.st_mode & 0777) == 0700;
}

bool CreateFolders(const std::string& path) {
    if (path.empty())
        return false;
    if (IsDirectory(path))
        return true;
    // Every prefix ending before a separator, left to right, then the whole
    // path. Errors of the prefixes are ignored (a parent may exist but not be
    // ours to create), only the end result counts.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1))
        ::mkdir(path.substr(0, pos).c_str(), 0755);
    ::mkdir(path.c_str(), 0755);
    return IsDirectory(path);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string NativeSeparators(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

bool IsSafeFileName(std::string_view name) {
    if (name.empty() || name.find("..") != std::string_view::npos)
        return false;
    for (unsigned char c : name) {
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

} // namespace korvanel
