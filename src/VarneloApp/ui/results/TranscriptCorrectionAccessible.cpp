/*
 * Shows the "Korrigieren" text of one card as an accessible button, although the list widget draws
 * it. The button counts as present only while the list reports its block shown. It forwards its
 * name, description, screen rectangle, enabled state and press to the list by block index.
 */
#include "VarneloApp/ui/results/TranscriptCorrectionAccessible.hpp"

#include "VarneloApp/ui/results/TranscriptBlockList.hpp"
#include "VarneloApp/ui/results/TranscriptCardLayout.hpp"

namespace varnelo {

TranscriptCorrectionAccessible::TranscriptCorrectionAccessible(TranscriptBlockList* list, std::size_t block)
    : DrawnControlAccessible(list), block_(block) {}

TranscriptBlockList& TranscriptCorrectionAccessible::list() const { return *static_cast<TranscriptBlockList*>(owner()); }

// Validity follows whether the card is on screen, not whether the block exists.
bool TranscriptCorrectionAccessible::exists() const { return list().isShown(block_); }

QString TranscriptCorrectionAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) return {};
    if (kind == QAccessible::Name) return TranscriptCardLayout::correction;
    if (kind == QAccessible::Description) return list().headerText(block_);
    return {};
}

QRect TranscriptCorrectionAccessible::rect() const {
    if (!isValid()) return {};
    const QRect area = list().correctionArea(block_);
    // The list gives the area in viewport coordinates; accessibility needs screen coordinates, so
    // the corner is mapped to global.
    return QRect(list().viewport()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State TranscriptCorrectionAccessible::state() const {
    QAccessible::State state;
    state.disabled = !isValid() || !list().isCorrectionEnabled();
    return state;
}

void TranscriptCorrectionAccessible::press() { list().pressCorrection(block_); }

}  // namespace varnelo
