/*
 * Paints one tinted symbol in a fixed square. The colour is resolved at each paint, from the theme
 * colour if one is set or else from the palette's foreground, so a scheme switch shows on the next
 * repaint.
 */
#include "VarneloApp/ui/parts/SymbolView.hpp"

#include "VarneloApp/ui/parts/SymbolImage.hpp"

#include <QPainter>

namespace varnelo {

SymbolView::SymbolView(Symbol symbol, int size, QWidget* parent) : QWidget(parent), symbol_(symbol), size_(size) {
    setFixedSize(size, size);
    // Mouse events pass through to the widget underneath, so the symbol never takes clicks.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(Symbol symbol) {
    if (symbol == symbol_) return;
    symbol_ = symbol;
    update();
}

void SymbolView::setColour(std::optional<MeetingTheme::Colour> colour) {
    colour_ = colour;
    update();
}

void SymbolView::setOpacity(qreal opacity) {
    if (opacity == opacity_) return;
    opacity_ = opacity;
    update();
}

QSize SymbolView::sizeHint() const {
    return {size_, size_};
}

void SymbolView::paintEvent(QPaintEvent*) {
    if (opacity_ <= 0) return;
    const QColor colour = colour_ ? MeetingTheme::colour(*colour_, this) : palette().color(foregroundRole());
    QPainter painter(this);
    painter.setOpacity(opacity_);
    painter.drawPixmap(0, 0, SymbolImage::pixmap(symbol_, size_, colour, devicePixelRatioF()));
}

}  // namespace varnelo
