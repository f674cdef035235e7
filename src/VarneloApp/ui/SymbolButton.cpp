/*
 * A borderless tool button that shows its symbol in a theme colour and redraws the icon when the
 * palette changes.
 */
#include "VarneloApp/ui/SymbolButton.hpp"

#include "VarneloApp/ui/SymbolImage.hpp"

#include <QEvent>

namespace varnelo {

SymbolButton::SymbolButton(Symbol symbol, const QString& label, QWidget* parent, MeetingTheme::Colour colour)
    : QToolButton(parent), symbol_(symbol), colour_(colour) {
    setAutoRaise(true);
    setAccessibleName(label);
    setToolTip(label);
    applyIcon();
}

void SymbolButton::changeEvent(QEvent* event) {
    // The icon is drawn in the colour current at that moment, so a scheme switch needs a fresh
    // icon or the old colour stays.
    if (event->type() == QEvent::PaletteChange) applyIcon();
    QToolButton::changeEvent(event);
}

void SymbolButton::applyIcon() { setIcon(SymbolImage::icon(symbol_, MeetingTheme::colour(colour_, this))); }

}  // namespace varnelo
