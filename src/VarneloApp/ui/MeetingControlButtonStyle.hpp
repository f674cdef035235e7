#pragma once

#include "VarneloApp/ui/AppButtonStyle.hpp"

namespace varnelo {

// The recording controls and the secondary action buttons of the meeting views and editors:
// 14 of padding left and right, at least 34 high, as wide as the label; a fill of the primary
// colour at 6 %, 16 % while pressed.
class MeetingControlButtonStyle final : public AppButtonStyle {
public:
    MeetingControlButtonStyle();

    static void apply(QAbstractButton* button);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

}  // namespace varnelo
