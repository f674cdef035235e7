#pragma once

#include "VarneloApp/ui/AppButtonStyle.hpp"

namespace varnelo {

// The one main action of a screen ("Aufnahme starten"): filled with the primary colour (black
// in the light scheme, white in the dark one), the label in the canvas colour, 8 of padding
// left and right and 5 above and below the label.
class ProminentButtonStyle final : public AppButtonStyle {
public:
    ProminentButtonStyle();

    static void apply(QAbstractButton* button);

    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override;
};

}  // namespace varnelo
