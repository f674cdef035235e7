/*
 * Builds a notice as a row of a symbol and a selectable, word-wrapped label over a panel-coloured
 * rounded fill. setNotice switches text, symbol and colours together; applyColour recolours both
 * parts from error_ and runs again on each palette change of the notice.
 */
#include "VarneloApp/ui/parts/StatusNotice.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/PanelPainter.hpp"
#include "VarneloApp/ui/parts/SymbolView.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace varnelo {

StatusNotice::StatusNotice(const QString& text, bool error, QWidget* parent) : QWidget(parent), error_(error) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(8);
    text_ = MeetingTheme::label(text, MeetingTheme::TextStyle::callout, this);
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Sized to the label font's height so the symbol matches one line of text; the info symbol set
    // here is replaced at once by setNotice.
    symbol_ = new SymbolView(Symbol::info, QFontMetrics(text_->font()).height(), this);
    // Top alignment keeps the symbol beside the first line when the text wraps.
    layout->addWidget(symbol_, 0, Qt::AlignTop);
    layout->addWidget(text_, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Sets the text a second time, but also picks the symbol and colours, which the constructor
    // does not do itself.
    setNotice(text, error);
}

void StatusNotice::setNotice(const QString& text, bool error) {
    error_ = error;
    text_->setText(text);
    symbol_->setSymbol(error ? Symbol::exclamationmark : Symbol::info);
    applyColour();
}

QString StatusNotice::text() const {
    return text_->text();
}

void StatusNotice::applyColour() {
    const auto colour = error_ ? MeetingTheme::Colour::orange : MeetingTheme::Colour::secondary;
    symbol_->setColour(colour);
    QPalette palette = text_->palette();
    palette.setColor(QPalette::WindowText, MeetingTheme::colour(colour, this));
    text_->setPalette(palette);
}

void StatusNotice::changeEvent(QEvent* event) {
    // The orange and the grey differ between the schemes: take the new scheme's.
    if (event->type() == QEvent::PaletteChange) applyColour();
    QWidget::changeEvent(event);
}

void StatusNotice::paintEvent(QPaintEvent*) {
    PanelPainter::paint(*this, MeetingTheme::colour(MeetingTheme::Colour::panel, this), MeetingTheme::noticeRadius);
}

}  // namespace varnelo
