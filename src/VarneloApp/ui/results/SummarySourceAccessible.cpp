/*
 * Presents one source link that a SummaryDocumentView draws inside its text to screen readers as a
 * link. It keeps only the view, held by the base class, and the source index. Its name, area,
 * visibility and press action are all read from the view on each call.
 */
#include "VarneloApp/ui/results/SummarySourceAccessible.hpp"

#include "VarneloApp/ui/results/SummaryDocumentView.hpp"

namespace varnelo {

SummarySourceAccessible::SummarySourceAccessible(SummaryDocumentView* view, std::size_t source)
    : DrawnControlAccessible(view), source_(source) {}

SummaryDocumentView& SummarySourceAccessible::view() const { return *static_cast<SummaryDocumentView*>(owner()); }

bool SummarySourceAccessible::exists() const { return source_ < view().sourceCount(); }

QString SummarySourceAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) return {};
    // The name is the view's text for this source, so it follows whatever the view currently holds
    // for that index.
    if (kind == QAccessible::Name) return view().sourceText(source_);
    if (kind == QAccessible::Description) return QStringLiteral("Quellenstelle anzeigen");
    return {};
}

QRect SummarySourceAccessible::rect() const {
    if (!isValid()) return {};
    const QRect area = view().sourceArea(source_);
    // sourceArea is in viewport coordinates. Only its top-left corner is mapped to the screen, and
    // the size is kept unchanged.
    return QRect(view().viewport()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State SummarySourceAccessible::state() const {
    QAccessible::State state;
    state.invalid = !isValid();
    state.linked = true;
    state.invisible = !isValid() || !view().isVisible();
    return state;
}

void SummarySourceAccessible::press() { view().openSource(source_); }

}  // namespace varnelo
