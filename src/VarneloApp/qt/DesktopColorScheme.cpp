/*
 * Tracks the desktop's preferred colour scheme by reading the portal setting once at construction
 * and then following the portal's SettingChanged signal on the session bus. Both paths pass the
 * received value to take, which unwraps nested D-Bus variants and maps the number to dark, light
 * or no value. Only a change announced by the signal emits changed(); the initial read does not.
 * Without a session bus nothing is read or followed, and preferred() stays empty.
 */
#include "VarneloApp/qt/DesktopColorScheme.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace varnelo {
namespace {

const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString group = QStringLiteral("org.freedesktop.appearance");
const QString key = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants, depending on its version.
QVariant unwrapped(QVariant value) {
    // Loops until the value is no longer a QDBusVariant, so one wrapping layer and two both reach
    // the plain number.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

}  // namespace

DesktopColorScheme::DesktopColorScheme(QObject* parent) : QObject(parent) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    // The signal is subscribed before the initial read, so later changes still reach
    // settingChanged even when the read fails or times out.
    bus.connect(service, path, interface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Read"));
    read << group << key;
    // Short: the windows wait for it before they are first drawn.
    const QDBusMessage reply = bus.call(read, QDBus::Block, 1000);
    // An error reply, a timeout or an empty reply leaves preferred_ without a value.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) take(reply.arguments().front());
}

void DesktopColorScheme::settingChanged(const QString& changedGroup, const QString& changedKey,
                                        const QDBusVariant& value) {
    // Other portal settings arrive on the same signal and are ignored without emitting changed().
    if (changedGroup != group || changedKey != key) return;
    take(value.variant());
    Q_EMIT changed();
}

void DesktopColorScheme::take(const QVariant& value) {
    // 1: the desktop prefers dark, 2: light, 0: no preference.
    switch (unwrapped(value).toUInt()) {
        case 1: preferred_ = ColorScheme::dark; break;
        case 2: preferred_ = ColorScheme::light; break;
        default: preferred_ = std::nullopt; break;
    }
}

}  // namespace varnelo
