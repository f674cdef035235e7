#pragma once

#include "MeetingCore/UserPreferences.hpp"

#include <QObject>
#include <QSettings>

namespace varnelo {

// The user's preferences in the app's settings file (QSettings with the application's
// organisation and name), announcing every change, so the windows follow a new appearance at
// once.
class SettingsPreferences final : public QObject, public UserPreferences {
    Q_OBJECT

public:
    explicit SettingsPreferences(QObject* parent = nullptr);

    std::optional<std::string> string(std::string_view key) const override;
    void setString(std::string_view key, const std::string& value) override;

Q_SIGNALS:
    void changed(const QString& key);

private:
    QSettings settings_;
};

}  // namespace varnelo
