/*
 * Presents the drawn "Korrigieren" of one card to screen readers as a button. Each query reaches
 * the list through a guarded pointer and the block index. The button is valid only while the list
 * exists and shows that card, and pressing it asks the list to start the correction.
 */
#include "VarneloApp/ui/TranscriptCorrectionAccessible.hpp"

#include "VarneloApp/ui/TranscriptBlockList.hpp"
#include "VarneloApp/ui/TranscriptCardLayout.hpp"

#include <QWidget>
#include <QWindow>

namespace varnelo {

TranscriptCorrectionAccessible::TranscriptCorrectionAccessible(TranscriptBlockList* list, std::size_t block)
    : list_(list), block_(block) {}

// A card hidden by the search makes its button invalid, so a press on it does nothing.
bool TranscriptCorrectionAccessible::isValid() const { return list_ && list_->isShown(block_); }

QWindow* TranscriptCorrectionAccessible::window() const {
    return list_ ? list_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* TranscriptCorrectionAccessible::parent() const {
    return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
}

QString TranscriptCorrectionAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) return {};
    // Every button has the same name. The card's header line as description is what tells them
    // apart.
    if (kind == QAccessible::Name) return TranscriptCardLayout::correction;
    if (kind == QAccessible::Description) return list_->headerText(block_);
    return {};
}

QRect TranscriptCorrectionAccessible::rect() const {
    if (!isValid()) return {};
    const QRect area = list_->correctionArea(block_);
    // The list gives the area in viewport coordinates; the accessible rectangle must be in screen
    // coordinates.
    return QRect(list_->viewport()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State TranscriptCorrectionAccessible::state() const {
    QAccessible::State state;
    // The button reads as disabled both for a card not shown and while correction is switched off
    // for the whole list.
    state.disabled = !isValid() || !list_->isCorrectionEnabled();
    return state;
}

void* TranscriptCorrectionAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList TranscriptCorrectionAccessible::actionNames() const { return {pressAction()}; }

void TranscriptCorrectionAccessible::doAction(const QString& actionName) {
    // The press is ignored for an invalid button, so a stale interface never reaches a card that
    // is gone.
    if (actionName == pressAction() && isValid()) list_->pressCorrection(block_);
}

}  // namespace varnelo
