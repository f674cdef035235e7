#pragma once

#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/parts/Symbol.hpp"

#include <QToolButton>

namespace varnelo {

// A button that shows only its symbol, without chrome, in a theme colour (the text colour
// unless told otherwise) of whichever scheme is current, faint while disabled. Its label is the
// tooltip (as plain text) and what screen readers read.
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
