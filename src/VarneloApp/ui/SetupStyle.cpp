/*
 * Text styles scale the label's own font rather than setting fixed sizes, so they follow the
 * desktop font; colours come from the label's palette, except the two fixed status colours.
 */
#include "VarneloApp/ui/SetupStyle.hpp"

#include <QLabel>
#include <QPalette>

namespace varnelo::SetupStyle {
namespace {

QFont fontFor(TextStyle style, QFont font) {
    switch (style) {
        case TextStyle::title2:
            // A 10-point font becomes 14 points here; callout gives 9.5 and caption 8.5.
            font.setPointSizeF(font.pointSizeF() * 1.4);
            font.setWeight(QFont::DemiBold);
            break;
        case TextStyle::callout:
            font.setPointSizeF(font.pointSizeF() * 0.95);
            break;
        case TextStyle::caption:
            font.setPointSizeF(font.pointSizeF() * 0.85);
            break;
        case TextStyle::body:
            break;
    }
    return font;
}

}  // namespace

QLabel* label(const QString& text, TextStyle style, QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text format, so tags in titles or messages show exactly as typed.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(fontFor(style, label->font()));
    return label;
}

void makeSecondary(QLabel* label) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryColour(label));
    label->setPalette(palette);
}

QColor secondaryColour(const QWidget* widget) {
    QColor colour = widget->palette().color(QPalette::WindowText);
    // The text colour at alpha 0.6, which greys it against whatever lies behind.
    colour.setAlphaF(0.6f);
    return colour;
}

QColor green() {
    return {40, 167, 69};
}

QColor red() {
    return {204, 34, 34};
}

}  // namespace varnelo::SetupStyle
