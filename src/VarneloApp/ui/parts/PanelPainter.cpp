/*
 * Paints a widget's own rounded background, to be called from that widget's paintEvent: each call
 * opens a painter on the widget and draws one antialiased rounded rectangle over its whole rect,
 * filled and optionally outlined.
 */
#include "VarneloApp/ui/parts/PanelPainter.hpp"

#include <QPainter>
#include <QWidget>

namespace varnelo::PanelPainter {

void paint(QWidget& widget, const QColor& fill, qreal radius) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // No pen, so the fill alone reaches every edge of the rect.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(widget.rect()), radius, radius);
}

void paintOutlined(QWidget& widget, const QColor& fill, const QColor& line, qreal radius) {
    QPainter painter(&widget);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline lies inside the panel: inset by half its width.
    const QRectF shape = QRectF(widget.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A 1.0-wide line centred on the inset edge covers exactly the outermost pixel: for a 200 by
    // 40 widget the shape starts at 0.5, so the line spans 0 to 1.
    painter.setPen(QPen(line, 1.0, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, radius, radius);
}

}  // namespace varnelo::PanelPainter
