/*
 * Exposes one source link of a summary document to screen readers as a link with a press action.
 * Every query goes through a guarded pointer to the view and asks it for the source's text and
 * area. The link stays valid while the view exists and the index is below its source count.
 */
#include "VarneloApp/ui/SummarySourceAccessible.hpp"

#include "VarneloApp/ui/SummaryDocumentView.hpp"

#include <QWindow>

namespace varnelo {

SummarySourceAccessible::SummarySourceAccessible(SummaryDocumentView* view, std::size_t source)
    : view_(view), source_(source) {}

// The pointer goes null when the view is destroyed, and the index check makes a link invalid after
// a redraw with fewer sources, so no query reads past the end.
bool SummarySourceAccessible::isValid() const { return view_ && source_ < view_->sourceCount(); }

QWindow* SummarySourceAccessible::window() const {
    return view_ ? view_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* SummarySourceAccessible::parent() const {
    return view_ ? QAccessible::queryAccessibleInterface(view_.data()) : nullptr;
}

QString SummarySourceAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) return {};
    if (kind == QAccessible::Name) return view_->sourceText(source_);
    if (kind == QAccessible::Description) return QStringLiteral("Quellenstelle anzeigen");
    return {};
}

QRect SummarySourceAccessible::rect() const {
    if (!isValid()) return {};
    const QRect area = view_->sourceArea(source_);
    // The view gives the area in viewport coordinates, but accessibility rectangles are in screen
    // coordinates, so only the top-left corner is mapped and the size is kept.
    return QRect(view_->viewport()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State SummarySourceAccessible::state() const {
    QAccessible::State state;
    state.invalid = !isValid();
    state.linked = true;
    // An invalid link is reported invisible as well as invalid.
    state.invisible = !isValid() || !view_->isVisible();
    return state;
}

void* SummarySourceAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList SummarySourceAccessible::actionNames() const { return {pressAction()}; }

void SummarySourceAccessible::doAction(const QString& actionName) {
    // Pressing opens the cited passages just as a click on the link does.
    if (actionName == pressAction() && isValid()) view_->openSource(source_);
}

}  // namespace varnelo
