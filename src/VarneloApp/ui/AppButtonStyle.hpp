#pragma once

#include "VarneloApp/ui/MeetingTheme.hpp"

#include <QProxyStyle>

class QAbstractButton;

namespace varnelo {

// What the app's own button looks share: a label in the callout style with medium weight on a
// rounded fill of the primary colour, no bezel, the whole button at 45 % while disabled, and a
// focus ring only for keyboard focus. The looks differ in their fills, outline and size.
class AppButtonStyle : public QProxyStyle {
public:
    struct Look {
        qreal pressedFill;
        qreal selectedFill;
        qreal restingFill;
        // The outline of a selected button; 0 draws none.
        qreal selectedOutline;
        // The label's colour: the text colour on light fills, another on a full one.
        MeetingTheme::Colour label = MeetingTheme::Colour::label;
    };

    explicit AppButtonStyle(Look look);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;

protected:
    // Makes `button` use `style` with the label font of these looks.
    static void prepare(QAbstractButton* button, QStyle* style);

private:
    Look look_;
};

}  // namespace varnelo
