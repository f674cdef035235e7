#pragma once

#include "VarneloApp/viewmodel/ports/ColorScheme.hpp"

#include <QDBusVariant>
#include <QObject>
#include <QVariant>

#include <optional>

namespace varnelo {

// The desktop's preferred colour scheme, from the xdg-desktop-portal setting
// "org.freedesktop.appearance" "color-scheme" on the session bus, followed while the app runs.
// No value when there is no portal or it states no preference.
class DesktopColorScheme final : public QObject {
    Q_OBJECT

public:
    explicit DesktopColorScheme(QObject* parent = nullptr);

    std::optional<ColorScheme> preferred() const { return preferred_; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void settingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void take(const QVariant& value);

    std::optional<ColorScheme> preferred_;
};

}  // namespace varnelo
