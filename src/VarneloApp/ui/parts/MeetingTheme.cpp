/*
 * Resolves theme colours from one table of light and dark pairs, picking the pair's side by the
 * lightness of a palette's window colour. Fonts, the two application palettes and small drawing
 * helpers derive from that table. apply installs MeetingStyle once, sets the palette and
 * repolishes widgets running another style. The palette puts the secondary colour in
 * PlaceholderText, which makeSecondary relies on. Helpers taking a widget read its palette at call
 * time, so calling them while painting follows the current scheme.
 */
#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include "VarneloApp/ui/parts/MeetingStyle.hpp"
#include "VarneloApp/ui/parts/PanelPainter.hpp"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextCharFormat>
#include <QWidget>

namespace varnelo {
namespace {

// One table entry: the value for the light scheme and the one for the dark scheme.
struct Pair {
    QColor light;
    QColor dark;
};

// Equal red, green and blue from 0 (black) to 1 (white).
QColor grey(double whiteLevel) {
    return QColor::fromRgbF(static_cast<float>(whiteLevel), static_cast<float>(whiteLevel),
                            static_cast<float>(whiteLevel));
}

// Takes the colour by value, so the caller's copy keeps its alpha.
QColor withAlpha(QColor colour, qreal alpha) {
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

Pair pair(MeetingTheme::Colour colour) {
    using Colour = MeetingTheme::Colour;
    switch (colour) {
        case Colour::canvas: return {grey(0.985), grey(0.092)};
        case Colour::panel: return {grey(0.955), grey(0.128)};
        case Colour::sidebar: return {grey(0.95), grey(0.12)};
        case Colour::line: return {withAlpha(Qt::black, 0.08), withAlpha(Qt::white, 0.08)};
        case Colour::primary: return {Qt::black, Qt::white};
        case Colour::label: return {QColor(0x1f, 0x1f, 0x21), QColor(0xe8, 0xe8, 0xea)};
        case Colour::secondary: return {QColor(0x76, 0x76, 0x7b), QColor(0x9c, 0x9c, 0xa2)};
        case Colour::orange: return {QColor(0xc9, 0x6a, 0x00), QColor(0xff, 0x9f, 0x0a)};
        case Colour::red: return {QColor(0xd7, 0x26, 0x1e), QColor(0xff, 0x45, 0x3a)};
        case Colour::green: return {QColor(0x24, 0x8a, 0x3d), QColor(0x30, 0xd1, 0x58)};
        case Colour::yellow: return {QColor(0xb2, 0x8a, 0x00), QColor(0xff, 0xd6, 0x0a)};
        case Colour::accent: return {QColor(0x00, 0x6e, 0xe6), QColor(0x0a, 0x84, 0xff)};
    }
    // Reached only for a value outside the enum; falls back to the primary pair.
    return {Qt::black, Qt::white};
}

qreal scaleOf(MeetingTheme::TextStyle style) {
    using TextStyle = MeetingTheme::TextStyle;
    // The desktop's sizes of the platform the texts were designed for: body 13, callout 12,
    // caption 10, headline 13, title3 15, title2 17.
    switch (style) {
        // With a 13 pt base, title2 comes out at 13 × 17 / 13 = 17 pt; with a 10 pt base, at about
        // 13.1 pt.
        case TextStyle::title2: return 17.0 / 13.0;
        case TextStyle::title3: return 15.0 / 13.0;
        case TextStyle::callout: return 12.0 / 13.0;
        case TextStyle::caption: return 10.5 / 13.0;
        case TextStyle::headline:
        case TextStyle::body: return 1.0;
    }
    return 1.0;
}

}  // namespace

QColor MeetingTheme::colour(Colour colour, ColorScheme scheme) {
    const Pair values = pair(colour);
    // Every scheme other than dark gets the light value.
    return scheme == ColorScheme::dark ? values.dark : values.light;
}

QColor MeetingTheme::colour(Colour colour, const QWidget* widget) {
    // The widget is dereferenced, so it must not be null; its palette is read on every call.
    return MeetingTheme::colour(colour, schemeOf(widget->palette()));
}

QColor MeetingTheme::primary(const QWidget* widget, qreal opacity) {
    // The opacity replaces the alpha instead of multiplying it, so 0.05 gives exactly 5 %.
    return withAlpha(colour(Colour::primary, widget), opacity);
}

ColorScheme MeetingTheme::schemeOf(const QPalette& palette) {
    // Below half lightness counts as dark: the dark palette's window grey(0.16) reads dark, the
    // light one's grey(0.93) reads light.
    return palette.color(QPalette::Window).lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

QFont MeetingTheme::font(TextStyle style, const QFont& base, QFont::Weight weight) {
    QFont font = base;
    // A font sized in pixels reports a point size of −1, so 10 pt serves as the base then.
    const qreal points = base.pointSizeF() > 0 ? base.pointSizeF() : 10.0;
    font.setPointSizeF(points * scaleOf(style));
    const bool heavy = style == TextStyle::headline || style == TextStyle::title2;
    // Headline and title2 turn Normal into DemiBold; any other requested weight is kept as given.
    font.setWeight(heavy && weight == QFont::Normal ? QFont::DemiBold : weight);
    return font;
}

QPalette MeetingTheme::palette(ColorScheme scheme) {
    const auto c = [scheme](Colour colour) { return MeetingTheme::colour(colour, scheme); };
    const bool dark = scheme == ColorScheme::dark;
    QPalette palette;
    // schemeOf reads this window colour, so each scheme's value must stay on its own side of 0.5
    // lightness.
    palette.setColor(QPalette::Window, dark ? grey(0.16) : grey(0.93));
    palette.setColor(QPalette::WindowText, c(Colour::label));
    palette.setColor(QPalette::Base, dark ? grey(0.11) : Qt::white);
    palette.setColor(QPalette::AlternateBase, dark ? grey(0.19) : grey(0.965));
    palette.setColor(QPalette::ToolTipBase, dark ? grey(0.22) : grey(0.98));
    palette.setColor(QPalette::ToolTipText, c(Colour::label));
    palette.setColor(QPalette::PlaceholderText, c(Colour::secondary));
    palette.setColor(QPalette::Text, c(Colour::label));
    palette.setColor(QPalette::Button, dark ? grey(0.24) : grey(0.97));
    palette.setColor(QPalette::ButtonText, c(Colour::label));
    palette.setColor(QPalette::BrightText, c(Colour::red));
    palette.setColor(QPalette::Highlight, c(Colour::accent));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, c(Colour::accent));
    palette.setColor(QPalette::LinkVisited, c(Colour::accent));
    palette.setColor(QPalette::Light, dark ? grey(0.32) : Qt::white);
    palette.setColor(QPalette::Midlight, dark ? grey(0.27) : grey(0.88));
    palette.setColor(QPalette::Mid, dark ? grey(0.2) : grey(0.72));
    palette.setColor(QPalette::Dark, dark ? grey(0.06) : grey(0.6));
    palette.setColor(QPalette::Shadow, Qt::black);
    // Disabled text is the label colour at 35 % alpha, fading toward whatever surface lies
    // beneath.
    const QColor disabled = withAlpha(c(Colour::label), 0.35);
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, dark ? grey(0.3) : grey(0.75));
    return palette;
}

void MeetingTheme::apply(ColorScheme scheme) {
    // The style is installed only once; later calls keep that instance and change only the
    // palette.
    if (qobject_cast<MeetingStyle*>(QApplication::style()) == nullptr) QApplication::setStyle(new MeetingStyle);
    QApplication::setPalette(palette(scheme));
    // A widget under a style sheet (and every child of one) took its colours when it was
    // polished and misses a later change of the application's palette; polishing it again
    // gives it the scheme just set.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->style() == QApplication::style()) continue;
        widget->style()->unpolish(widget);
        widget->style()->polish(widget);
        // A repaint is scheduled so the repolished colours show at once.
        widget->update();
    }
}

QLabel* MeetingTheme::label(const QString& text, TextStyle style, QWidget* parent, QFont::Weight weight) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    // Scaled from the application font as it is when the label is made.
    label->setFont(font(style, QApplication::font(), weight));
    return label;
}

void MeetingTheme::makeSecondary(QLabel* label) {
    // The palettes carry the secondary colour in this role, so the label follows every switch.
    label->setForegroundRole(QPalette::PlaceholderText);
}

void MeetingTheme::paintFieldSurface(QWidget* field) {
    // Black or white at 5 %: a slight darkening on the light canvas, a slight lightening on the
    // dark one.
    PanelPainter::paint(*field, primary(field, 0.05), fieldRadius);
    if (field->hasFocus()) {
        QPainter painter(field);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour(Colour::accent, field), 1.5));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen width so the whole stroke stays inside the widget instead of
        // being clipped at its edge.
        painter.drawRoundedRect(QRectF(field->rect()).adjusted(0.75, 0.75, -0.75, -0.75), fieldRadius, fieldRadius);
    }
}

QTextCharFormat MeetingTheme::searchMark(const QWidget* widget) {
    QColor wash = colour(Colour::yellow, widget);
    // At 35 % alpha the surface beneath still shows through the yellow.
    wash.setAlphaF(0.35f);
    QTextCharFormat mark;
    mark.setBackground(wash);
    mark.setForeground(colour(Colour::label, widget));
    return mark;
}

}  // namespace varnelo
