/*
 * Maps each speaker colour preset to a fixed opaque colour given as sRGB fractions; the result
 * depends on no theme, widget or scheme.
 */
#include "VarneloApp/ui/parts/SpeakerColour.hpp"

namespace varnelo {

QColor SpeakerColour::of(SpeakerColorPreset preset) {
    switch (preset) {
        case SpeakerColorPreset::ocean: return QColor::fromRgbF(0.505f, 0.715f, 0.865f);
        case SpeakerColorPreset::sage: return QColor::fromRgbF(0.6175f, 0.7675f, 0.6475f);
        case SpeakerColorPreset::violet: return QColor::fromRgbF(0.7675f, 0.6175f, 0.8275f);
        case SpeakerColorPreset::amber: return QColor::fromRgbF(0.85f, 0.7225f, 0.49f);
        case SpeakerColorPreset::rose: return QColor::fromRgbF(0.85f, 0.61f, 0.6925f);
        case SpeakerColorPreset::teal: return QColor::fromRgbF(0.49f, 0.7525f, 0.7375f);
        case SpeakerColorPreset::indigo: return QColor::fromRgbF(0.6175f, 0.6475f, 0.85f);
        case SpeakerColorPreset::clay: return QColor::fromRgbF(0.85f, 0.6475f, 0.55f);
        case SpeakerColorPreset::olive: return QColor::fromRgbF(0.7375f, 0.76f, 0.52f);
        case SpeakerColorPreset::slate: return QColor::fromRgbF(0.67f, 0.715f, 0.76f);
    }
    // Reached only when `preset` matches no case, a value outside the enumerators; it returns the
    // same colour as slate.
    return QColor::fromRgbF(0.67f, 0.715f, 0.76f);
}

}  // namespace varnelo
