/*
 * Draws the app's push buttons as rounded fills on top of the Fusion style, which handles
 * everything else. `apply` gives each button one shared style instance per look and sets its font
 * and focus policy. Each style takes its fill strengths from a table, chosen once in the
 * constructor. `drawControl` paints the fill, the optional outline and the keyboard focus ring
 * itself and lets the base style draw only the label, while `sizeFromContents` adds padding per
 * look.
 */
#include "VarneloApp/ui/parts/AppButtonStyle.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionButton>

#include <algorithm>
#include <array>

namespace varnelo {

AppButtonStyle::AppButtonStyle(Look look)
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), look_(look), fills_(fillsOf(look)) {}

// Indexed by the look's enum value, so the entries must stay in the enum's order; there are three
// looks and three entries.
AppButtonStyle::Fills AppButtonStyle::fillsOf(Look look) {
    // In the order of the looks.
    constexpr std::array<Fills, 3> fills{{
        {.pressed = 0.72, .selected = 1.0, .resting = 1.0, .selectedOutline = 0, .label = MeetingTheme::Colour::canvas},
        {.pressed = 0.16, .selected = 0.06, .resting = 0.06, .selectedOutline = 0, .label = MeetingTheme::Colour::label},
        {.pressed = 0.18, .selected = 0.12, .resting = 0.06, .selectedOutline = 0.16, .label = MeetingTheme::Colour::label},
    }};
    return fills[static_cast<std::size_t>(look)];
}

void AppButtonStyle::apply(QAbstractButton* button, Look look) {
    // One style per look for every such button, ended with the application.
    static std::array<QPointer<AppButtonStyle>, 3> shared;
    QPointer<AppButtonStyle>& style = shared[static_cast<std::size_t>(look)];
    if (style == nullptr) {
        style = new AppButtonStyle(look);
        style->setParent(qApp);
    }
    button->setStyle(style);
    button->setFont(MeetingTheme::font(MeetingTheme::TextStyle::callout, QApplication::font(), QFont::Medium));
    // A click gives no focus ring; the keyboard still reaches the button.
    button->setFocusPolicy(Qt::TabFocus);
    // Only transcript action buttons get a fixed size; `sizeFromContents` leaves their size to the
    // base style.
    if (look == Look::transcriptAction) button->setFixedSize(transcriptActionSize);
}

void AppButtonStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    // Anything other than a push button's whole control, or a call without a button option or a
    // widget, is left to Fusion.
    if (element != CE_PushButton || button == nullptr || widget == nullptr) {
        return QProxyStyle::drawControl(element, option, painter, widget);
    }
    const bool selected = button->state & State_On;
    const bool pressed = button->state & State_Sunken;
    // Pressed takes precedence over selected, which takes precedence over resting; for example, a
    // checked transcript action that is being pressed fills at 0.18.
    const qreal fill = pressed ? fills_.pressed : selected ? fills_.selected : fills_.resting;
    constexpr qreal radius = 7;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The opacity applies to everything painted below it, the label included.
    if (!(button->state & State_Enabled)) painter->setOpacity(0.45);
    // Insetting by half a pixel puts the 1-pixel outline on pixel centres, so it draws sharp.
    const QRectF shape = QRectF(button->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->setPen(Qt::NoPen);
    painter->setBrush(MeetingTheme::primary(widget, fill));
    painter->drawRoundedRect(shape, radius, radius);
    if (selected && fills_.selectedOutline > 0) {
        painter->setPen(QPen(MeetingTheme::primary(widget, fills_.selectedOutline), 1.0));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(shape, radius, radius);
    }
    // With tab-only focus, a mouse click does not set this flag, so the ring follows keyboard
    // focus.
    if (button->state & State_HasFocus) {
        painter->setPen(QPen(MeetingTheme::colour(MeetingTheme::Colour::accent, widget), 2.0));
        painter->setBrush(Qt::NoBrush);
        // The 2-pixel ring is inset another half pixel so that it stays inside the button's rect.
        painter->drawRoundedRect(shape.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    }
    // The label in the enabled colours: the whole button is already dimmed.
    QStyleOptionButton label = *button;
    label.state |= State_Enabled;
    label.palette.setCurrentColorGroup(QPalette::Active);
    label.palette.setColor(QPalette::ButtonText, MeetingTheme::colour(fills_.label, widget));
    QProxyStyle::drawControl(CE_PushButtonLabel, &label, painter, widget);
    // Restores the opacity, pen and brush changed above.
    painter->restore();
}

QSize AppButtonStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                       const QWidget* widget) const {
    // Transcript buttons have a fixed size, so their size hint is left to Fusion.
    if (type != CT_PushButton || look_ == Look::transcriptAction) {
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
    // `size` is the label's own size (text and icon); a prominent button keeps the bezel of a
    // bordered button around it.
    if (look_ == Look::prominent) return {size.width() + 2 * (8 + 6), size.height() + 2 * (5 + 4)};
    // Adds 14 on each side and raises the height to at least 34; for example, 80 × 16 gives 108 ×
    // 34, and 80 × 40 gives 108 × 40.
    return {size.width() + 2 * 14, std::max(size.height(), 34)};
}

}  // namespace varnelo
