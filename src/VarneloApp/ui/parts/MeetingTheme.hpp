#pragma once

#include "VarneloApp/viewmodel/ports/ColorScheme.hpp"

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QLabel;
class QTextCharFormat;
class QWidget;

namespace varnelo {

// The app's colours and text styles, one table for every window. Each colour has a light and a
// dark value; a widget takes the one of the scheme its palette is in, at the moment it draws,
// so every surface recolours as soon as the appearance changes. The app runs the Fusion style
// with the two palettes made here.
class MeetingTheme {
public:
    enum class Colour {
        // Background of the main content area (the workspace's detail column, the new-meeting screen).
        canvas,
        // Fill of raised panels: QuietPanel, StatusNotice, notes, transcript and summary panes.
        panel,
        // Background of the workspace's sidebar and its rows.
        sidebar,
        // Hairline borders: the primary colour at 8 %.
        line,
        // Pure black (light) or white (dark): the base of "primary at opacity x".
        primary,
        // Text.
        label,
        // Secondary text and symbols.
        secondary,
        orange,
        red,
        green,
        yellow,
        accent,
    };

    enum class TextStyle { title2, title3, headline, callout, caption, body };

    // Corner radii of the rounded surfaces: text fields and the sidebar's search row; notices,
    // bars and badges; panels.
    static constexpr qreal fieldRadius = 7;
    static constexpr qreal noticeRadius = 8;
    static constexpr qreal panelRadius = 12;

    static QColor colour(Colour colour, ColorScheme scheme);
    // The colour in the scheme of `widget`'s palette.
    static QColor colour(Colour colour, const QWidget* widget);
    // The primary colour at `opacity` (0 to 1), in the scheme of `widget`'s palette.
    static QColor primary(const QWidget* widget, qreal opacity);
    static ColorScheme schemeOf(const QPalette& palette);

    // The font of a text style, scaled from `base` (the desktop's font is the body style).
    static QFont font(TextStyle style, const QFont& base, QFont::Weight weight = QFont::Normal);

    static QPalette palette(ColorScheme scheme);
    // Fusion with the scheme's palette for the whole application; every window redraws.
    static void apply(ColorScheme scheme);

    // A label for any text, shown as plain text, never interpreted as markup.
    static QLabel* label(const QString& text, TextStyle style, QWidget* parent = nullptr,
                         QFont::Weight weight = QFont::Normal);
    // Draws the label's text in the secondary colour, in whichever scheme is current.
    static void makeSecondary(QLabel* label);
    // The filled surface of a text field, with the accent ring while it has the focus.
    static void paintFieldSurface(QWidget* field);
    // A search hit inside text: a yellow wash behind it and the label colour on it, so a hit in
    // secondary text (a source line) reads as clearly as one in body text in both schemes.
    static QTextCharFormat searchMark(const QWidget* widget);
};

}  // namespace varnelo
