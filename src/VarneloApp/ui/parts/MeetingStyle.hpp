#pragma once

#include <QProxyStyle>

namespace varnelo {

// The app's style: Fusion, with two things that must show on the dark canvas as well as on the
// light one. The frames of check boxes and radio buttons (also those in lists and menus) are
// drawn in the secondary colour of the scheme: Fusion draws them a shade darker than the window
// colour, which vanishes on the dark canvas and stays faint on the light one. In the dark scheme
// a menu stands on a raised surface inside a visible frame: Fusion's nearly matched the canvas,
// so its items seemed to float among the page's own texts.
class MeetingStyle final : public QProxyStyle {
    Q_OBJECT

public:
    MeetingStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;

private:
    void drawIndicator(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const;
    static void drawDarkMenu(PrimitiveElement element, const QStyleOption* option, QPainter* painter);
};

}  // namespace varnelo
