/*
 * A frameless line edit that paints its own rounded fill of the primary colour at 5 % and, while
 * focused, an accent ring, then lets QLineEdit draw the text and cursor over it; both size hints
 * are raised to at least 34 high.
 */
#include "VarneloApp/ui/FilledLineEdit.hpp"

#include "VarneloApp/ui/MeetingTheme.hpp"

#include <QPainter>

#include <algorithm>

namespace varnelo {

FilledLineEdit::FilledLineEdit(const QString& placeholder, QWidget* parent) : QLineEdit(parent) {
    setPlaceholderText(placeholder);
    setFrame(false);
    setTextMargins(10, 8, 10, 8);
    // The fill is ours: the field's own base stays transparent in every scheme.
    QPalette transparent = palette();
    transparent.setColor(QPalette::Base, Qt::transparent);
    setPalette(transparent);
}

QSize FilledLineEdit::sizeHint() const {
    const QSize hint = QLineEdit::sizeHint();
    // A hint 22 high becomes 34; a taller one is kept as it is.
    return {hint.width(), std::max(hint.height(), 34)};
}

QSize FilledLineEdit::minimumSizeHint() const {
    const QSize hint = QLineEdit::minimumSizeHint();
    return {hint.width(), std::max(hint.height(), 34)};
}

void FilledLineEdit::paintEvent(QPaintEvent* event) {
    {
        // The painter lives in its own scope so it has ended before QLineEdit's paintEvent opens
        // another one on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(MeetingTheme::primary(this, 0.05));
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
        if (hasFocus()) {
            painter.setPen(QPen(MeetingTheme::colour(MeetingTheme::Colour::accent, this), 1.5));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 7, 7);
        }
    }
    QLineEdit::paintEvent(event);
}

}  // namespace varnelo
