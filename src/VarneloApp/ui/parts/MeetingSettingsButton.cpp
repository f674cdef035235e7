/*
 * A painted button with no frame or background that triggers the settings action found by object
 * name. It draws a gear in the secondary colour, centred, at 60 % opacity while pressed.
 */
#include "VarneloApp/ui/parts/MeetingSettingsButton.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/SymbolImage.hpp"

#include <QAction>
#include <QApplication>
#include <QPainter>

namespace varnelo {
namespace {

constexpr int symbolSize = 16;

}  // namespace

MeetingSettingsButton::MeetingSettingsButton(QWidget* parent) : QAbstractButton(parent) {
    setToolTip(QStringLiteral("Einstellungen"));
    setAccessibleName(QStringLiteral("Einstellungen"));
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::TabFocus);
    // The action is looked up at click time, so the button works in any window placed before or
    // after the action exists.
    connect(this, &QAbstractButton::clicked, this, [this] { showSettings(*this); });
}

QSize MeetingSettingsButton::sizeHint() const {
    return {symbolSize + 6, symbolSize + 6};
}

void MeetingSettingsButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (isDown()) painter.setOpacity(0.6);
    const QColor colour = MeetingTheme::colour(MeetingTheme::Colour::secondary, this);
    const QPixmap gear = SymbolImage::pixmap(Symbol::gear, symbolSize, colour, devicePixelRatioF());
    // At the 22 × 22 hint the gear sits at (22 − 16) / 2 = 3 from each edge.
    painter.drawPixmap((width() - symbolSize) / 2, (height() - symbolSize) / 2, gear);
}

void MeetingSettingsButton::showSettings(const QWidget& origin) {
    // The origin's window is searched first, then every top-level widget; the first matching
    // action wins, and without one the click does nothing.
    QList<QWidget*> windows{origin.window()};
    windows.append(QApplication::topLevelWidgets());
    for (QWidget* candidate : windows) {
        if (auto* action = candidate->findChild<QAction*>(QLatin1String(actionName))) {
            action->trigger();
            return;
        }
    }
}

}  // namespace varnelo
