/*
 * A one-pixel-high, horizontally expanding strip filled with the line colour, resolved from its
 * palette at each paint.
 */
#include "VarneloApp/ui/parts/MeetingDivider.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QPainter>

namespace varnelo {

MeetingDivider::MeetingDivider(QWidget* parent) : QWidget(parent) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MeetingDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), MeetingTheme::colour(MeetingTheme::Colour::line, this));
}

}  // namespace varnelo
