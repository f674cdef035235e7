#pragma once

#include "VarneloApp/ui/AppButtonStyle.hpp"

namespace varnelo {

// The fixed-size action buttons of the transcript and summary panes: 200 × 32, the label
// centred. A checked button stands for an option that is on: filled at 12 % with an outline
// at 16 %; otherwise filled at 6 % without outline; 18 % while pressed.
class TranscriptActionButtonStyle final : public AppButtonStyle {
public:
    static constexpr int width = 200;
    static constexpr int height = 32;

    TranscriptActionButtonStyle();

    // Also fixes the button's size: a long label is laid out within it.
    static void apply(QAbstractButton* button);
};

}  // namespace varnelo
