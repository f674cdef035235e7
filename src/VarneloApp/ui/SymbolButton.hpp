#pragma once

#include "VarneloApp/ui/MeetingTheme.hpp"
#include "VarneloApp/ui/Symbol.hpp"

#include <QToolButton>

namespace varnelo {

// A button that shows only its symbol, without chrome, in a theme colour (the text colour
// unless told otherwise) of whichever scheme is current. Its label is the tooltip and what
// screen readers read.
class SymbolButton final : public QToolButton {
    Q_OBJECT

public:
    SymbolButton(Symbol symbol, const QString& label, QWidget* parent = nullptr,
                 MeetingTheme::Colour colour = MeetingTheme::Colour::label);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyIcon();

    Symbol symbol_;
    MeetingTheme::Colour colour_;
};

}  // namespace varnelo
