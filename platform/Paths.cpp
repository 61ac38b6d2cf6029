#include "platform/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>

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

}  // namespace

std::string ProgramFolder() {
    if (const char* dir = std::getenv("KORVANEL_PROGRAM_DIR"); dir && *dir)
        return WithSlash(dir);
    std::string buf(4096, '\0');
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return "./";
    buf.resize(static_cast<size_t>(n));
    auto slash = buf.rfind('/');
    return slash == std::string::npos ? std::string("./") : buf.substr(0, slash + 1);
}

std::string UserDataFolder(std::string_view caption) {
    std::string base = EnvOr("XDG_DATA_HOME", HomeFolder() + "/.local/share");
    return WithSlash(base) + std::string(caption) + " Files/";
}

std::string ConfigHome() { return WithSlash(EnvOr("XDG_CONFIG_HOME", HomeFolder() + "/.config")); }

std::string RuntimeFolder() {
    std::string dir = EnvOr("XDG_RUNTIME_DIR", "");
    if (dir.empty())
        dir = EnvOr("TMPDIR", "/tmp");
    return WithSlash(dir);
}

bool CreateFolders(const std::string& path) {
    if (path.empty())
        return false;
    std::string partial;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = path.find('/', pos + 1);
        partial = path.substr(0, pos);
        if (partial.empty())
            continue;
        if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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

}  // namespace korvanel
