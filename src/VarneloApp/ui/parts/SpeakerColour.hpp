#pragma once

#include "MeetingCore/SpeakerColorPreset.hpp"

#include <QColor>

namespace varnelo {

// The one screen colour of each speaker colour, opaque sRGB, the same in light and dark; the
// places that use it (swatches, speaker badges, tinted transcript blocks) apply their own
// opacity.
class SpeakerColour {
public:
    static QColor of(SpeakerColorPreset preset);
};

}  // namespace varnelo
