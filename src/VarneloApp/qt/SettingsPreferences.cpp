/*
 * Keeps user preferences as string values in QSettings, writing each change to disk at once and
 * emitting `changed` with the key so listeners can react straight away.
 */
#include "VarneloApp/qt/SettingsPreferences.hpp"

namespace varnelo {
namespace {

// The key is taken as UTF-8 with its explicit size, so the view need not end in a null character.
QString keyOf(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

SettingsPreferences::SettingsPreferences(QObject* parent) : QObject(parent) {}

std::optional<std::string> SettingsPreferences::string(std::string_view key) const {
    const QVariant value = settings_.value(keyOf(key));
    // Only an absent key gives an invalid QVariant, so a stored empty string still comes back as
    // an empty string, not nullopt.
    if (!value.isValid()) return std::nullopt;
    return value.toString().toStdString();
}

void SettingsPreferences::setString(std::string_view key, const std::string& value) {
    const QString name = keyOf(key);
    settings_.setValue(name, QString::fromStdString(value));
    settings_.sync();
    Q_EMIT changed(name);
}

}  // namespace varnelo
