/*
 * Paints a level as a rounded bar on a faint track, and keeps an accessible name that gives the
 * level in percent. `setLevel` stores the new state, updates the name and schedules a repaint;
 * `paintEvent` draws `fraction` of the stored level.
 */
#include "VarneloApp/ui/parts/AudioLevelBar.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace varnelo {

AudioLevelBar::AudioLevelBar(const QString& title, double level, bool muted, QWidget* parent)
    : QWidget(parent), title_(title), level_(level), muted_(muted) {
    setFixedHeight(barHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(accessibleLabel(title_, level_));
}

void AudioLevelBar::setLevel(double level, bool muted) {
    // Unchanged values neither rename the bar nor repaint it.
    if (level == level_ && muted == muted_) return;
    level_ = level;
    muted_ = muted;
    setAccessibleName(accessibleLabel(title_, level_));
    update();
}

double AudioLevelBar::fraction(double level) {
    return std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0);
}

QString AudioLevelBar::accessibleLabel(const QString& title, double level) {
    // Adding zero turns a negative zero into a plain one.
    const double percent = std::isfinite(level) ? std::trunc(level * 100) + 0.0 : 0.0;
    return QStringLiteral("%1, Pegel %2 Prozent").arg(title, QString::number(percent, 'f', 0));
}

QSize AudioLevelBar::sizeHint() const {
    return {120, barHeight};
}

void AudioLevelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    // A radius of half the height rounds both ends fully.
    const qreal radius = track.height() / 2;
    painter.setBrush(MeetingTheme::primary(this, 0.08));
    painter.drawRoundedRect(track, radius, radius);
    // For example, a 120-wide bar at level 0.25 fills 30; NaN or a level at or below 0 fills
    // nothing, and painting returns early.
    const qreal filled = track.width() * fraction(level_);
    if (filled <= 0) return;
    painter.setBrush(muted_ ? MeetingTheme::colour(MeetingTheme::Colour::secondary, this) : MeetingTheme::primary(this, 0.6));
    painter.drawRoundedRect(QRectF(track.left(), track.top(), filled, track.height()), radius, radius);
}

}  // namespace varnelo
