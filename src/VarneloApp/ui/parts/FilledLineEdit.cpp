/*
 * Draws a borderless single-line field on the shared field surface. Qt's frame is off and its base
 * is transparent, so each paint lays down MeetingTheme's fill and focus ring before QLineEdit
 * draws the text on top.
 */
#include "VarneloApp/ui/parts/FilledLineEdit.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"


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
    // Only the height is raised to 34; a taller font's larger hint still wins through std::max.
    return {hint.width(), std::max(hint.height(), 34)};
}

QSize FilledLineEdit::minimumSizeHint() const {
    const QSize hint = QLineEdit::minimumSizeHint();
    return {hint.width(), std::max(hint.height(), 34)};
}

void FilledLineEdit::paintEvent(QPaintEvent* event) {
    MeetingTheme::paintFieldSurface(this);
    QLineEdit::paintEvent(event);
}

}  // namespace varnelo
