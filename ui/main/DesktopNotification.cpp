#include "ui/main/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace korvanel {

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr int kShowMs = 10000;
} // namespace

FreedesktopNotifier::FreedesktopNotifier(std::string appName, std::string icon)
    : appName_(std::move(appName)), icon_(std::move(icon)) {}

bool FreedesktopNotifier::Notify(const std::string& title, const std::string& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kService), QStringLiteral("Notify"));
    // Sent without waiting for an answer: a missing service is not started,
    // and a slow one does not hold the window.
    call.setAutoStartService(false);
    QVariantMap hints;
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)); // normal
    call << QString::fromStdString(appName_) << uint(0) << QString::fromStdString(icon_)
         << QString::fromStdString(title) << QString::fromStdString(body) << QStringList() << hints
         << int(kShowMs);
    return bus.send(call);
}

} // namespace korvanel
