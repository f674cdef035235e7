/*
 * Paints a square symbol of a given side: an outlined or filled circle, optionally with a down
 * arrow or check mark drawn as a path. setShape repaints only when the shape or colour changes.
 * The palette's placeholder-text colour is used until the first setShape.
 */
#include "VarneloApp/ui/shell/SetupSymbol.hpp"

#include <QPainter>
#include <QPainterPath>

namespace varnelo {

SetupSymbol::SetupSymbol(Shape shape, int size, QWidget* parent)
    : QWidget(parent), shape_(shape), colour_(palette().color(QPalette::PlaceholderText)), size_(size) {
    setFixedSize(size, size);
}

void SetupSymbol::setShape(Shape shape, const QColor& colour) {
    // Callers set the shape on every state change, so unchanged values skip the repaint.
    if (shape == shape_ && colour == colour_) return;
    shape_ = shape;
    colour_ = colour;
    update();
}

QSize SetupSymbol::sizeHint() const {
    return {size_, size_};
}

void SetupSymbol::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = size_;
    // The line width is the side divided by 16, but never below 1.2: side 32 gives 2, and side 16
    // gives 1.2 rather than 1.
    const qreal stroke = std::max<qreal>(1.2, side / 16.0);
    // The circle is inset by a full stroke, so the pen's outer half stays inside the widget.
    const QRectF circle(stroke, stroke, side - 2 * stroke, side - 2 * stroke);
    QPen pen(colour_, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    if (shape_ == Shape::checkmarkCircleFill) {
        painter.setBrush(colour_);
        painter.drawEllipse(circle);
        // On the filled circle, the mark is drawn in the base colour so that it stands out.
        pen.setColor(palette().color(QPalette::Base));
        painter.setPen(pen);
    } else {
        painter.drawEllipse(circle);
    }
    painter.setBrush(Qt::NoBrush);
    QPainterPath mark;
    if (shape_ == Shape::arrowDownCircle) {
        mark.moveTo(side * 0.5, side * 0.28);
        mark.lineTo(side * 0.5, side * 0.70);
        mark.moveTo(side * 0.33, side * 0.53);
        mark.lineTo(side * 0.5, side * 0.70);
        mark.lineTo(side * 0.67, side * 0.53);
    } else if (shape_ == Shape::checkmarkCircle || shape_ == Shape::checkmarkCircleFill) {
        mark.moveTo(side * 0.30, side * 0.52);
        mark.lineTo(side * 0.44, side * 0.66);
        mark.lineTo(side * 0.70, side * 0.36);
    }
    // For the plain circle the path is empty, and only the ring is drawn.
    painter.drawPath(mark);
}

}  // namespace varnelo
