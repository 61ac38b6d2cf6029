// korvanelctl doctor: the first thing to run when the program says "no mouse
// found". Looks at what stands between the user and the mouse, in the order
// it goes wrong on a fresh machine: the hidraw nodes and who may open them,
// the udev rules that should grant that, and the folders the program keeps
// its state in; prints the command that fixes each problem.
//
// korvanelctl udev-rules: the rules the catalogue asks for, as the build
// generates them, ready for /etc/udev/rules.d.
#include <fcntl.h>
#include <grp.h>
#include <libudev.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "devices/Catalogue.h"
#include "link/DeviceManager.h"
#include "platform/HidApi.h"
#include "platform/Paths.h"
#include "shell/Settings.h"
#include "xml/XmlDocument.h"

namespace korvanel::cli {

namespace {

constexpr const char* kRulesName = "70-korvanel.rules";
// The collection firmware updates go through.
constexpr uint16_t kFirmwareUsagePage = 0xFFEF;
// udev reads a rules file of a given name from the first of these folders
// that has it: /etc overrides /run overrides the package's folders.
constexpr const char* kRulesFolders[] = {"/etc/udev/rules.d", "/run/udev/rules.d",
                                         "/usr/local/lib/udev/rules.d", "/usr/lib/udev/rules.d",
                                         "/lib/udev/rules.d"};

// A vid/pid attribute ("0x1209", "1209") as four lower-case hex digits;
// nothing for text that is no 16-bit hexadecimal number.
std::optional<std::string> Hex4(std::string text) {
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (text.rfind("0x", 0) == 0)
        text.erase(0, 2);
    if (text.empty() || text.size() > 8 ||
        !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; }))
        return std::nullopt;
    const unsigned long value = std::strtoul(text.c_str(), nullptr, 16);
    if (value > 0xFFFF)
        return std::nullopt;
    char out[8];
    std::snprintf(out, sizeof out, "%04lx", value);
    return std::string(out);
}

// The rules data/linux/make-udev-rules.py writes for the same file: one rule
// per distinct identity in catalogue order, headed by the models using it.
// Nothing when the file cannot be read.
std::optional<std::string> GenerateUdevRules(const std::string& configPath, std::string& problem) {
    XmlDocument doc;
    if (!doc.LoadFile(configPath) || !doc.IsWellFormed()) {
        problem = XmlLoadProblem(doc, configPath);
        return std::nullopt;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> identities;
    if (doc.FindElement("config") && doc.EnterElement() && doc.FindElement("device") && doc.EnterElement()) {
        while (doc.FindElement("mouse")) {
            std::string name = doc.GetAttribute("name");
            if (name.empty())
                name = "?";
            if (!doc.EnterElement())
                continue;
            while (doc.FindElement("mode")) {
                const std::string vidText = doc.GetAttribute("vid"), pidText = doc.GetAttribute("pid");
                if (vidText.empty() || pidText.empty())
                    continue;
                const auto vid = Hex4(vidText), pid = Hex4(pidText);
                if (!vid || !pid) {
                    std::fprintf(stderr, "korvanelctl: skipping %s:%s of %s\n", vidText.c_str(),
                                 pidText.c_str(), name.c_str());
                    continue;
                }
                const std::string key = *vid + ":" + *pid;
                auto it = std::find_if(identities.begin(), identities.end(),
                                       [&](const auto& entry) { return entry.first == key; });
                if (it == identities.end()) {
                    identities.push_back({key, {}});
                    it = std::prev(identities.end());
                }
                if (std::find(it->second.begin(), it->second.end(), name) == it->second.end())
                    it->second.push_back(name);
            }
            doc.LeaveElement();
        }
    }
    std::string text = "# Generated from config.xml by make-udev-rules.py; do not edit.\n"
                       "# The logged-in user may open the mice's and receivers' HID interfaces.\n";
    for (const auto& [key, names] : identities) {
        std::string line = "# ";
        for (size_t i = 0; i < names.size(); ++i)
            line += (i ? ", " : "") + names[i];
        text += line + "\n";
        text += "SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"" + key.substr(0, 4) + "\", ATTRS{idProduct}==\"" +
                key.substr(5) + "\", TAG+=\"uaccess\"\n";
    }
    return text;
}

std::string ReadFile(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string UserName(uid_t uid) {
    if (const passwd* pw = ::getpwuid(uid))
        return pw->pw_name;
    return std::to_string(uid);
}

std::string GroupName(gid_t gid) {
    if (const group* gr = ::getgrgid(gid))
        return gr->gr_name;
    return std::to_string(gid);
}

std::string ModeText(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// What the node's access list says about this user: the read-write entry
// systemd-logind adds for the seat's user once udev tagged the node
// "uaccess". The extended attribute is the kernel's little-endian form: a
// version word, then (tag, permissions, id) entries.
enum class AclVerdict { None, GrantsUser, OtherEntries };
AclVerdict UserAcl(const std::string& path, uid_t uid) {
    unsigned char buf[1024];
    const ssize_t n = ::getxattr(path.c_str(), "system.posix_acl_access", buf, sizeof buf);
    if (n < 4)
        return AclVerdict::None;
    for (ssize_t at = 4; at + 8 <= n; at += 8) {
        const unsigned tag = buf[at] | buf[at + 1] << 8;
        const unsigned perm = buf[at + 2] | buf[at + 3] << 8;
        const unsigned id =
            buf[at + 4] | buf[at + 5] << 8 | buf[at + 6] << 16 | static_cast<unsigned>(buf[at + 7]) << 24;
        if (tag == 0x02 && id == uid && (perm & 06) == 06) // ACL_USER with read and write
            return AclVerdict::GrantsUser;
    }
    return AclVerdict::OtherEntries;
}

// Whether udev tagged the node "uaccess"; nothing when udev cannot say.
std::optional<bool> HasUaccessTag(const std::string& node) {
    udev* u = udev_new();
    if (!u)
        return std::nullopt;
    const std::string sysname = node.substr(node.find_last_of('/') + 1);
    std::optional<bool> tagged;
    if (udev_device* d = udev_device_new_from_subsystem_sysname(u, "hidraw", sysname.c_str())) {
        tagged = false;
        for (udev_list_entry* e = udev_device_get_tags_list_entry(d); e; e = udev_list_entry_get_next(e))
            if (std::strcmp(udev_list_entry_get_name(e), "uaccess") == 0)
                tagged = true;
        udev_device_unref(d);
    }
    udev_unref(u);
    return tagged;
}

std::string RulesFixCommand() {
    return "korvanelctl udev-rules | sudo tee /etc/udev/rules.d/" + std::string(kRulesName) +
           " >/dev/null && sudo udevadm control --reload && sudo udevadm trigger --subsystem-match=hidraw";
}

std::vector<std::string> RulesFolders() {
    // The tests point this at folders of their own.
    if (const char* env = std::getenv("KORVANEL_UDEV_RULES_DIRS"); env && *env) {
        std::vector<std::string> out;
        std::stringstream list(env);
        for (std::string dir; std::getline(list, dir, ':');)
            if (!dir.empty())
                out.push_back(dir);
        return out;
    }
    return {std::begin(kRulesFolders), std::end(kRulesFolders)};
}

struct Report {
    int problems = 0;
    void Problem(const std::string& what, const std::string& fix) {
        ++problems;
        std::printf("  problem: %s\n", what.c_str());
        if (!fix.empty())
            std::printf("  fix: %s\n", fix.c_str());
    }
};

// Checks a folder the program writes to: it must be a folder this user owns
// and may write; `privateToUser` also wants no access for others.
void CheckFolder(Report& report, const char* label, const std::string& path, bool privateToUser,
                 bool mayBeMissing) {
    struct stat st {};
    const uid_t uid = ::getuid();
    if (::stat(path.c_str(), &st) != 0) {
        std::printf("%s: %s (missing)\n", label, path.c_str());
        if (!mayBeMissing)
            report.Problem(std::string(label) + " " + path + " does not exist",
                           "mkdir -p -m 700 '" + path + "'");
        else
            std::printf("  ok: created at the first start\n");
        return;
    }
    std::printf("%s: %s (mode %s, owner %s:%s)\n", label, path.c_str(), ModeText(st.st_mode).c_str(),
                UserName(st.st_uid).c_str(), GroupName(st.st_gid).c_str());
    if (!S_ISDIR(st.st_mode)) {
        report.Problem(path + " is not a folder", "mv '" + path + "' '" + path + ".old'");
        return;
    }
    if (st.st_uid != uid) {
        report.Problem(path + " belongs to " + UserName(st.st_uid) + ", not to " + UserName(uid),
                       "sudo chown -R " + UserName(uid) + ": '" + path + "'");
        return;
    }
    if (::access(path.c_str(), R_OK | W_OK | X_OK) != 0) {
        report.Problem(path + " is not writable for " + UserName(uid), "chmod u+rwx '" + path + "'");
        return;
    }
    if (privateToUser && (st.st_mode & 077) != 0) {
        report.Problem(path + " is open to other users", "chmod 700 '" + path + "'");
        return;
    }
    std::printf("  ok\n");
}

int RunDoctor(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "korvanelctl doctor: takes no arguments\n");
        return kExitUsage;
    }
    const std::string config = ProgramFolder() + "config.xml";
    ApplyProductCaption(config);
    DeviceCatalogue catalogue;
    if (!catalogue.Load(config, "", nullptr, nullptr)) {
        std::fprintf(stderr, "korvanelctl doctor: cannot read the catalogue: %s\n",
                     catalogue.LoadProblem().c_str());
        return kExitFailed;
    }
    Report report;
    const uid_t uid = ::getuid();
    std::printf("user: %s (uid %u)\n", UserName(uid).c_str(), static_cast<unsigned>(uid));

    // 1. The hidraw nodes of catalogue identities, and whether they open.
    HidApiBackend backend;
    std::vector<HidDeviceInfo> interfaces;
    for (auto& info : backend.Enumerate()) {
        const bool known = std::any_of(
            catalogue.Connections().begin(), catalogue.Connections().end(),
            [&](const SupportedDeviceEntry& e) { return e.vid == info.vendorId && e.pid == info.productId; });
        if (known)
            interfaces.push_back(std::move(info));
    }
    std::sort(interfaces.begin(), interfaces.end(), [](const HidDeviceInfo& a, const HidDeviceInfo& b) {
        // hidraw2 before hidraw10
        if (a.path.size() != b.path.size())
            return a.path.size() < b.path.size();
        return a.path < b.path;
    });
    std::printf("hidraw nodes of supported mice: %zu\n", interfaces.size());
    bool usable = false;
    bool blocked = false;
    for (const auto& info : interfaces) {
        std::string models;
        for (const auto& e : catalogue.Connections())
            if (e.vid == info.vendorId && e.pid == info.productId && models.find(e.name) == std::string::npos)
                models += (models.empty() ? "" : ", ") + e.name + (e.mode == 0 ? " (cable)" : " (receiver)");
        const bool command = IsCommandCollection(info.usagePage, info.usage);
        const char* role = command                                ? "settings"
                           : info.usagePage == kFirmwareUsagePage ? "firmware update"
                                                                  : "pointer input, not used";
        std::printf("%s %04x:%04x %s, interface %d, usage page 0x%04X usage 0x%04X (%s)\n", info.path.c_str(),
                    info.vendorId, info.productId, models.c_str(), info.interfaceNumber, info.usagePage,
                    info.usage, role);
        if (!command && info.usagePage != kFirmwareUsagePage)
            continue;
        const int fd = ::open(info.path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            std::printf("  opens for reading and writing\n");
            usable = usable || command;
            continue;
        }
        const int error = errno;
        struct stat st {};
        std::string why = std::strerror(error);
        if (::stat(info.path.c_str(), &st) == 0)
            why += "; mode " + ModeText(st.st_mode) + ", owner " + UserName(st.st_uid) + ":" +
                   GroupName(st.st_gid);
        const AclVerdict acl = UserAcl(info.path, uid);
        why += acl == AclVerdict::None ? ", no access list" : ", no access-list entry for " + UserName(uid);
        const std::optional<bool> tagged = HasUaccessTag(info.path);
        if (tagged && !*tagged)
            why += ", udev did not tag it uaccess";
        std::printf("  cannot be opened: %s\n", why.c_str());
        if (command)
            blocked = true;
    }
    if (interfaces.empty())
        std::printf("  none: plug the mouse or its receiver in (a charging-only cable carries no data)\n");

    // 2. The udev rules that give the seat's user those nodes.
    std::string problem;
    const std::optional<std::string> wanted = GenerateUdevRules(config, problem);
    std::string installed;
    for (const auto& dir : RulesFolders()) {
        const std::string path = dir + "/" + kRulesName;
        if (::access(path.c_str(), F_OK) == 0) {
            installed = path;
            break;
        }
    }
    if (installed.empty()) {
        std::printf("udev rules: not installed\n");
        report.Problem("no " + std::string(kRulesName) + " in " + RulesFolders().front() +
                           " or the package folders",
                       RulesFixCommand());
    } else {
        bool ok = false;
        const std::string text = ReadFile(installed, ok);
        std::printf("udev rules: %s\n", installed.c_str());
        if (!ok)
            report.Problem(installed + " cannot be read", "sudo chmod 644 '" + installed + "'");
        else if (!wanted)
            std::printf("  cannot compare: %s\n", problem.c_str());
        else if (text != *wanted)
            report.Problem(installed + " differs from the rules of this catalogue (" + config + ")",
                           RulesFixCommand());
        else
            std::printf("  current\n");
    }
    if (blocked)
        report.Problem("a supported mouse is plugged in but closed to " + UserName(uid),
                       installed.empty()
                           ? RulesFixCommand()
                           : "sudo udevadm trigger --subsystem-match=hidraw (or plug the mouse in "
                             "again; a remote session gets no seat access: sudo setfacl -m u:" +
                                 UserName(uid) + ":rw NODE)");

    // 3. The folders the program keeps its state in.
    const std::string runtime = RuntimeFolder();
    if (runtime.empty()) {
        const char* xdg = std::getenv("XDG_RUNTIME_DIR");
        const std::string wantedRuntime =
            xdg && *xdg ? std::string(xdg) : "/tmp/korvanel-" + std::to_string(static_cast<unsigned>(uid));
        CheckFolder(report, "runtime folder", wantedRuntime, true, false);
    } else {
        CheckFolder(report, "runtime folder", runtime.substr(0, runtime.size() - 1), true, false);
    }
    const std::string db = DatabaseFolder(ProductCaption());
    CheckFolder(report, "database folder", db.substr(0, db.size() - 1), false, true);

    if (usable) {
        std::printf("result: a supported mouse can be used%s\n",
                    report.problems ? " (the problems above still want fixing)" : "");
        return kExitOk;
    }
    std::printf("result: no supported mouse can be used\n");
    return kExitFailed;
}

int RunUdevRules(const std::vector<std::string>& args) {
    if (!args.empty()) {
        std::fprintf(stderr, "korvanelctl udev-rules: takes no arguments\n");
        return kExitUsage;
    }
    std::string problem;
    const auto text = GenerateUdevRules(ProgramFolder() + "config.xml", problem);
    if (!text) {
        std::fprintf(stderr, "korvanelctl udev-rules: %s\n", problem.c_str());
        return kExitFailed;
    }
    std::fputs(text->c_str(), stdout);
    return kExitOk;
}

const CommandRegistrar kDoctor{Command{
    "doctor",
    "doctor",
    "Why no mouse is found: every hidraw node of a catalogue identity with its model,\n"
    "interface and usage page, whether this user can open it and why not (mode, owner,\n"
    "access list, uaccess tag); whether the udev rules are installed and match the\n"
    "catalogue; the runtime and database folders. Prints the command that fixes each\n"
    "problem. Exit status 0 when a supported mouse can be used, 1 otherwise.",
    RunDoctor,
    15,
}};

const CommandRegistrar kUdevRules{Command{
    "udev-rules",
    "udev-rules",
    "Print the udev rules that give the logged-in user the catalogue's mice\n"
    "(the content of 70-korvanel.rules).",
    RunUdevRules,
    16,
}};

} // namespace

} // namespace korvanel::cli
