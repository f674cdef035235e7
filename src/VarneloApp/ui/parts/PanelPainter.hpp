#pragma once

#include <QtGlobal>

class QColor;
class QWidget;

// The rounded surface that panels, notices, bars and fields draw behind their content: the
// whole widget filled, its corners rounded by one of the theme's radii.
namespace varnelo::PanelPainter {

// Fills `widget` with `fill`.
void paint(QWidget& widget, const QColor& fill, qreal radius);
// Fills `widget` with `fill` and draws a hairline outline in `line` inside its edge.
void paintOutlined(QWidget& widget, const QColor& fill, const QColor& line, qreal radius);

}  // namespace varnelo::PanelPainter
