#pragma once

#include "VarneloApp/ui/parts/MeetingTheme.hpp"

#include <QProxyStyle>

class QAbstractButton;

namespace varnelo {

// The app's own button looks: a label in the callout style with medium weight on a rounded
// fill of the primary colour, no bezel, the whole button at 45 % while disabled, and a focus
// ring only for keyboard focus. The looks differ in their fills, outline and size.
class AppButtonStyle final : public QProxyStyle {
public:
    enum class Look {
        // The one main action of a screen ("Aufnahme starten"): filled with the primary colour
        // (black in the light scheme, white in the dark one), the label in the canvas colour,
        // 8 of padding left and right and 5 above and below the label.
        prominent,
        // The recording controls and the secondary action buttons of the meeting views and
        // editors: 14 of padding left and right, at least 34 high, as wide as the label; a fill
        // of the primary colour at 6 %, 16 % while pressed.
        meetingControl,
        // The fixed-size action buttons of the transcript and summary panes, the label centred.
        // A checked button stands for an option that is on: filled at 12 % with an outline at
        // 16 %; otherwise filled at 6 % without outline; 18 % while pressed.
        transcriptAction,
    };

    // The size of every transcript action button: a long label is laid out within it.
    static constexpr QSize transcriptActionSize{200, 32};

    // Makes `button` draw in `look`, with the label font of every look.
    static void apply(QAbstractButton* button, Look look);

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;

private:
    struct Fills {
        qreal pressed;
        qreal selected;
        qreal resting;
        // The outline of a selected button; 0 draws none.
        qreal selectedOutline;
        // The label's colour: the text colour on light fills, another on a full one.
        MeetingTheme::Colour label;
    };

    explicit AppButtonStyle(Look look);

    static Fills fillsOf(Look look);

    Look look_;
    Fills fills_;
};

}  // namespace varnelo
