#pragma once

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/Symbol.hpp"

#include <QWidget>

#include <optional>

namespace varnelo {

// One symbol as a widget, in a theme colour (the text colour unless told otherwise) of the
// scheme it is drawn in, so it follows every switch of the appearance.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(Symbol symbol, int size, QWidget* parent = nullptr);

    void setSymbol(Symbol symbol);
    Symbol symbol() const { return symbol_; }
    // A theme colour; none draws in the text colour of the palette.
    void setColour(std::optional<MeetingTheme::Colour> colour);
    // 0 hides the symbol without giving up its place.
    void setOpacity(qreal opacity);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Symbol symbol_;
    int size_;
    std::optional<MeetingTheme::Colour> colour_;
    qreal opacity_ = 1.0;
};

}  // namespace varnelo
