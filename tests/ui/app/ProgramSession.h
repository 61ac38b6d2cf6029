// A private desktop session for starting the korvanel program as a process
// of its own in the program tests.
#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <string>
#include <string_view>
#include <vector>

#include "../UiTest.h"
#include "shell/Settings.h"

namespace korvanel::apptest {

inline const QString kProgram = QStringLiteral(KORVANEL_BIN_DIR "/korvanel");
inline const QString kVirtualServer = QStringLiteral(KORVANEL_BIN_DIR "/korvanel-virtual");

// A private desktop session: runtime, configuration and data folders of its
// own, no mice (the virtual seam points at a socket nobody serves), the
// offscreen platform, and the first-paint report on standard error.
class Session {
public:
    Session() {
        env_ = QProcessEnvironment::systemEnvironment();
        // The offscreen screen of a common desktop (its default, 800 x 600,
        // is smaller than the window the program opens).
        UseScreen(1920, 1080);
        env_.insert("XDG_RUNTIME_DIR", Path("run"));
        env_.insert("XDG_CONFIG_HOME", Path("config"));
        env_.insert("XDG_DATA_HOME", Path("data"));
        env_.insert("XDG_CACHE_HOME", Path("cache"));
        env_.insert("HOME", Path("home"));
        env_.insert("KORVANEL_HID", "virtual:" + Path("run/no-mice.sock"));
        env_.insert("KORVANEL_STARTUP_REPORT", "1");
        env_.remove("KORVANEL_PROGRAM_DIR");
        QDir(dir_.path()).mkpath("run");
        QDir(dir_.path()).mkpath("home");
        QFile::setPermissions(Path("run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~Session() {
        for (QProcess* p : started_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
    }

    QString Path(const QString& name) const { return dir_.path() + "/" + name; }

    // The size of the offscreen screen copies started from now on run on.
    void UseScreen(int width, int height) {
        QFile file(Path("screen.json"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(
                QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                               "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                    .arg(width)
                    .arg(height)
                    .toUtf8());
        // Under a real display server (the suite's Wayland and X11 runs set
        // KORVANEL_TEST_PLATFORM) the copies keep its platform.
        if (qEnvironmentVariableIsEmpty("KORVANEL_TEST_PLATFORM"))
            env_.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + Path("screen.json"));
    }

    // Copies of this session read `configXml` as their config.xml; the other
    // installation files are the build's.
    void UseConfig(const QByteArray& configXml) {
        QDir(dir_.path()).mkpath("program");
        for (const char* folder : {"language", "device", "skins"})
            QFile::link(QStringLiteral(KORVANEL_BIN_DIR "/") + folder, Path("program/") + folder);
        QFile config(Path("program/config.xml"));
        config.open(QIODevice::WriteOnly);
        config.write(configXml);
        env_.insert("KORVANEL_PROGRAM_DIR", Path("program"));
    }
    std::string SocketFor(const std::string& caption) const {
        return Path("run").toStdString() + "/" + caption + ".socket";
    }

    // Serves virtual mice (LIST as korvanel-virtual's --plug takes it) to
    // the copies started from now on, and traces their HID reports.
    // With `keepState` the mice keep their settings in a folder of the session.
    bool ServeVirtualMice(const QString& list, bool keepState = false) {
        const QString socket = Path("run/mice.sock");
        QProcess* server = new QProcess;
        started_.push_back(server);
        QStringList args{"--socket", socket, "--plug", list};
        if (keepState)
            args << "--state" << Path("mice-state");
        server->start(kVirtualServer, args);
        if (!server->waitForStarted(5000))
            return false;
        env_.insert("KORVANEL_HID", "virtual:" + socket);
        env_.insert("KORVANEL_TRACE", Path("trace.txt"));
        return uitest::WaitFor([&] { return QFile::exists(socket); }, 5000);
    }
    // Runs "korvanel-virtual ctl ARGS" against the session's server; its
    // exit status, or -1.
    int VirtualCtl(const QStringList& args) {
        QProcess ctl;
        ctl.start(kVirtualServer, QStringList{"--socket", Path("run/mice.sock"), "ctl"} + args);
        if (!ctl.waitForFinished(5000))
            return -1;
        return ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
    }
    // What "korvanel-virtual ctl ARGS" printed (the mice's stored state).
    std::string VirtualCtlOutput(const QStringList& args) {
        QProcess ctl;
        ctl.start(kVirtualServer, QStringList{"--socket", Path("run/mice.sock"), "ctl"} + args);
        if (!ctl.waitForFinished(5000))
            return {};
        return ctl.readAllStandardOutput().toStdString();
    }
    void SetEnv(const QString& name, const QString& value) { env_.insert(name, value); }
    // Runs korvanelctl ARGS in this session (its mice, store and trace); its
    // exit status (-1 when it did not end), what it printed in `out`.
    int RunCtl(const QStringList& args, std::string* out = nullptr, std::string* err = nullptr) {
        QProcess ctl;
        ctl.setProcessEnvironment(env_);
        ctl.start(QStringLiteral(KORVANEL_BIN_DIR "/korvanelctl"), args);
        if (!ctl.waitForFinished(15000))
            return -1;
        if (out)
            *out = ctl.readAllStandardOutput().toStdString();
        if (err)
            *err = ctl.readAllStandardError().toStdString();
        return ctl.exitStatus() == QProcess::NormalExit ? ctl.exitCode() : -1;
    }
    std::string SocketPath() const { return SocketFor("Korvanel Mouse Center"); }

    QProcess* Start(const QStringList& args) {
        auto* p = new QProcess;
        p->setProcessEnvironment(env_);
        p->start(kProgram, args);
        started_.push_back(p);
        return p->waitForStarted(5000) ? p : nullptr;
    }

    // Runs a copy to its end; its exit status, or -1 when it did not end.
    int Run(const QStringList& args, int ms = 8000) {
        QProcess* p = Start(args);
        if (!p || !p->waitForFinished(ms))
            return -1;
        return p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1;
    }

    // Waits until the first copy listens.
    bool WaitListening(int ms = 8000) {
        return uitest::WaitFor([&] { return Listening(); }, ms);
    }
    bool Listening() const { return QFile::exists(QString::fromStdString(SocketPath())); }

    // Stores an application value where the copies of this session read it.
    void StoreSetting(std::string_view name, std::string_view text) {
        const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", Path("config").toUtf8());
        SettingsStore settings;
        settings.ReadInt(name); // creates the key on the first use
        settings.WriteText(name, text);
        if (saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", saved);
    }

private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    std::vector<QProcess*> started_;
};

} // namespace korvanel::apptest
