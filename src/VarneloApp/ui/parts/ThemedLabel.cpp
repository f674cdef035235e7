/*
 * A plain-text, wrapping label whose WindowText colour comes from the theme: applyColour sets the
 * palette, and changeEvent calls it again on every palette change it did not cause itself.
 */
#include "VarneloApp/ui/parts/ThemedLabel.hpp"

#include <QApplication>
#include <QEvent>

namespace varnelo {

ThemedLabel::ThemedLabel(MeetingTheme::TextStyle style, std::optional<MeetingTheme::Colour> colour, QWidget* parent)
    : QLabel(parent), colour_(colour) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setFont(MeetingTheme::font(style, QApplication::font()));
    applyColour();
}

void ThemedLabel::setColour(std::optional<MeetingTheme::Colour> colour) {
    // An equal colour returns at once, so setting the same value causes no palette update.
    if (colour == colour_) return;
    colour_ = colour;
    applyColour();
}

void ThemedLabel::applyColour() {
    // Setting the palette is itself a palette change.
    applying_ = true;
    QPalette own = palette();
    own.setColor(QPalette::WindowText, colour_ ? MeetingTheme::colour(*colour_, this)
                                               : MeetingTheme::colour(MeetingTheme::Colour::label, this));
    setPalette(own);
    applying_ = false;
}

void ThemedLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange && !applying_) applyColour();
    QLabel::changeEvent(event);
}

}  // namespace varnelo
