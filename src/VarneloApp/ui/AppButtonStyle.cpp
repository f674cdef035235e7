/*
 * Paints push buttons itself on top of the Fusion style: a rounded fill chosen from the look by
 * button state, an optional outline when selected, a focus ring, and then only the label through
 * the base style, so no bezel is ever drawn. Other elements, options without button data and
 * drawing without a widget go to Fusion unchanged.
 */
#include "VarneloApp/ui/AppButtonStyle.hpp"

#include "VarneloApp/ui/MeetingTheme.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace varnelo {

AppButtonStyle::AppButtonStyle(Look look) : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), look_(look) {}

void AppButtonStyle::prepare(QAbstractButton* button, QStyle* style) {
    button->setStyle(style);
    button->setFont(MeetingTheme::font(MeetingTheme::TextStyle::callout, QApplication::font(), QFont::Medium));
    // A click gives no focus ring; the keyboard still reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
}

void AppButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || button == nullptr || widget == nullptr) {
        return QProxyStyle::drawControl(element, option, painter, widget);
    }
    const bool selected = button->state & State_On;
    const bool pressed = button->state & State_Sunken;
    // Pressed wins over selected: a pressed prominent button fills at 0.72 even while it is
    // selected, and at 1.0 otherwise.
    const qreal fill = pressed ? look_.pressedFill : selected ? look_.selectedFill : look_.restingFill;
    constexpr qreal radius = 7;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so the fill, both rings and the label all fade together.
    if (!(button->state & State_Enabled)) painter->setOpacity(0.45);
    // The half-pixel inset puts one-pixel strokes on pixel centres, inside the button's edge.
    const QRectF shape = QRectF(button->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(MeetingTheme::primary(widget, fill));
    painter->drawRoundedRect(shape, radius, radius);
    if (selected && look_.selectedOutline > 0) {
        painter->setPen(QPen(MeetingTheme::primary(widget, look_.selectedOutline), 1.0));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(shape, radius, radius);
    }
    if (button->state & State_HasFocus) {
        painter->setPen(QPen(MeetingTheme::colour(MeetingTheme::Colour::accent, widget), 2.0));
        painter->setBrush(Qt::NoBrush);
        // Another half pixel inward keeps the two-pixel ring within the button's edge.
        painter->drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    // The label in the enabled colours: the whole button is already dimmed.
    QStyleOptionButton label = *button;
    label.state |= State_Enabled;
    label.palette.setCurrentColorGroup(QPalette::Active);
    label.palette.setColor(QPalette::ButtonText, MeetingTheme::colour(look_.label, widget));
    QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
    // Restores the opacity, render hint, pen and brush changed above before the next control is
    // painted.
    painter->restore();
}

}  // namespace varnelo
