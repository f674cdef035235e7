/*
 * Fills the widget's whole rectangle with the theme's canvas colour, looked up for this widget on
 * every paint.
 */
#include "support/widgets/Canvas.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QPainter>

namespace varnelo::test {

void Canvas::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), MeetingTheme::colour(MeetingTheme::Colour::canvas, this));
}

}  // namespace varnelo::test
