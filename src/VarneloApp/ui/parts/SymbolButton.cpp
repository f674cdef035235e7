#include "VarneloApp/ui/parts/SymbolButton.hpp"

#include "VarneloApp/ui/parts/SymbolImage.hpp"

#include <QEvent>
#include <QTextDocument>

namespace varnelo {

SymbolButton::SymbolButton(Symbol symbol, const QString& label, QWidget* parent, MeetingTheme::Colour colour)
    : QToolButton(parent), symbol_(symbol), colour_(colour) {
    setAutoRaise(true);
    setAccessibleName(label);
    // Tooltips read markup; a name in the label is shown as it is.
    setToolTip(Qt::convertFromPlainText(label));
    applyIcon();
}

void SymbolButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) applyIcon();
    QToolButton::changeEvent(event);
}

void SymbolButton::applyIcon() {
    // Faint while disabled (the move buttons at the ends of a list), so that shows.
    const QColor colour = isEnabled() ? MeetingTheme::colour(colour_, this) : MeetingTheme::primary(this, 0.25);
    setIcon(SymbolImage::icon(symbol_, colour));
}

}  // namespace varnelo
