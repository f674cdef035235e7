#include "VarneloApp/ui/parts/MeetingStyle.hpp"

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace varnelo {

MeetingStyle::MeetingStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void MeetingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    if (option == nullptr) return QProxyStyle::drawPrimitive(element, option, painter, widget);
    switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorRadioButton: return drawIndicator(element, option, painter, widget);
        case PE_PanelMenu:
        case PE_FrameMenu:
            if (MeetingTheme::schemeOf(option->palette) == ColorScheme::dark) return drawDarkMenu(element, option, painter);
            return QProxyStyle::drawPrimitive(element, option, painter, widget);
        default: return QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void MeetingStyle::drawIndicator(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    // Fusion reads a check box's state only from a button's option; lists and menus hand in others.
    QStyleOptionButton framed;
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
        framed = *button;
    } else {
        framed.QStyleOption::operator=(*option);
    }
    // Fusion frames the indicator in the window colour darkened by 140 %: from a window colour
    // that much lighter than the secondary one, the frame comes out in the secondary colour.
    const QColor frame = MeetingTheme::colour(MeetingTheme::Colour::secondary, MeetingTheme::schemeOf(option->palette));
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        framed.palette.setColor(group, QPalette::Window, frame.lighter(140));
    }
    QProxyStyle::drawPrimitive(element, &framed, painter, widget);
}

void MeetingStyle::drawDarkMenu(PrimitiveElement element, const QStyleOption* option, QPainter* painter) {
    painter->save();
    // The window colour, a step above the canvas and the panels.
    if (element == PE_PanelMenu) painter->fillRect(option->rect, option->palette.color(QPalette::Window));
    painter->setPen(MeetingTheme::colour(MeetingTheme::Colour::secondary, ColorScheme::dark).darker(130));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace varnelo
