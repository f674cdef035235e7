/*
 * Exposes a `SummaryDocumentView` to accessibility as a read-only document. Its children are the
 * widget's own accessible children followed by one link per source. Link interfaces are made on
 * first request, registered with `QAccessible`, and their ids are cached in `sources_` and deleted
 * with this interface. Selection and caret calls work on the view's text cursor. Geometry maps the
 * view's viewport character areas to global coordinates. `install` registers the factory once per
 * process and discards a cached interface of another type for the view.
 */
#include "VarneloApp/ui/results/SummaryDocumentAccessible.hpp"

#include "VarneloApp/ui/results/SummaryDocumentView.hpp"
#include "VarneloApp/ui/results/SummarySourceAccessible.hpp"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace varnelo {
namespace {

// For any other object the factory answers null, so Qt goes on to its other factories.
QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* view = qobject_cast<SummaryDocumentView*>(object)) return new SummaryDocumentAccessible(view);
    return nullptr;
}

}  // namespace

SummaryDocumentAccessible::SummaryDocumentAccessible(SummaryDocumentView* view)
    : ReadOnlyTextAccessible(view, QAccessible::Document) {}

SummaryDocumentAccessible::~SummaryDocumentAccessible() {
    // The links were registered with `QAccessible`, so they are removed through it by id rather
    // than deleted directly.
    for (const auto& [index, id] : sources_) QAccessible::deleteAccessibleInterface(id);
}

void SummaryDocumentAccessible::install(SummaryDocumentView* view) {
    // The static's initialiser runs once, so the factory is installed a single time however many
    // views call `install`.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(view);
    // Deleting the cached interface of another type lets the next query for the view go through
    // the factory and yield this type.
    if (dynamic_cast<SummaryDocumentAccessible*>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

SummaryDocumentView& SummaryDocumentAccessible::view() const { return *static_cast<SummaryDocumentView*>(widget()); }

QString SummaryDocumentAccessible::wholeText() const { return view().document()->toPlainText(); }

QAccessible::State SummaryDocumentAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    state.selectableText = true;
    return state;
}

int SummaryDocumentAccessible::childCount() const {
    // For example, 2 widget children and 3 sources give 5 children.
    return QAccessibleWidget::childCount() + static_cast<int>(view().sourceCount());
}

QAccessibleInterface* SummaryDocumentAccessible::child(int index) const {
    const int widgets = QAccessibleWidget::childCount();
    // With 2 widget children, index 3 maps to source link 1; an index past the last source gives
    // null.
    if (index < widgets) return QAccessibleWidget::child(index);
    const auto link = static_cast<std::size_t>(index - widgets);
    return link < view().sourceCount() ? source(link) : nullptr;
}

int SummaryDocumentAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (const auto& [index, id] : sources_) {
        // Cached links whose index is no longer below the view's current source count are skipped,
        // so after a rebuild with fewer sources they are not reported as children.
        if (index < view().sourceCount() && QAccessible::accessibleInterface(id) == child) {
            return QAccessibleWidget::childCount() + static_cast<int>(index);
        }
    }
    return QAccessibleWidget::indexOfChild(child);
}

QAccessibleInterface* SummaryDocumentAccessible::source(std::size_t index) const {
    const auto found = sources_.find(index);
    if (found != sources_.end()) return QAccessible::accessibleInterface(found->second);
    auto* link = new SummarySourceAccessible(&view(), index);
    // Registering yields the id kept in the cache; the map entry makes later calls return the same
    // interface.
    sources_.emplace(index, QAccessible::registerAccessibleInterface(link));
    return link;
}

void SummaryDocumentAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    const QTextCursor cursor = view().textCursor();
    // Only one selection exists, at index 0; any other index, or no selection, reports 0 and 0.
    const bool selected = selectionIndex == 0 && cursor.hasSelection();
    *startOffset = selected ? cursor.selectionStart() : 0;
    *endOffset = selected ? cursor.selectionEnd() : 0;
}

int SummaryDocumentAccessible::selectionCount() const { return view().textCursor().hasSelection() ? 1 : 0; }

// With a single selection, adding one replaces whatever was selected.
void SummaryDocumentAccessible::addSelection(int startOffset, int endOffset) { setSelection(0, startOffset, endOffset); }

void SummaryDocumentAccessible::removeSelection(int) {
    QTextCursor cursor = view().textCursor();
    cursor.clearSelection();
    view().setTextCursor(cursor);
}

void SummaryDocumentAccessible::setSelection(int, int startOffset, int endOffset) {
    // Offsets are clamped to 0..characterCount(): with a count of 120, (-3, 500) selects 0..120.
    const int last = characterCount();
    QTextCursor cursor(view().document());
    cursor.setPosition(std::clamp(startOffset, 0, last));
    // The anchor stays at the start offset, so an end offset before the start gives a selection
    // made backwards.
    cursor.setPosition(std::clamp(endOffset, 0, last), QTextCursor::KeepAnchor);
    view().setTextCursor(cursor);
}

int SummaryDocumentAccessible::cursorPosition() const { return view().textCursor().position(); }

// A collapsed selection at `position` moves the caret there.
void SummaryDocumentAccessible::setCursorPosition(int position) { setSelection(0, position, position); }

QRect SummaryDocumentAccessible::characterRect(int offset) const {
    const QRect area = view().characterArea(offset);
    // A position that has no drawn line gives an empty rect, which is returned before any mapping.
    if (area.isNull()) return {};
    // `characterArea` is in viewport coordinates, so it is mapped to the screen through the
    // viewport.
    return QRect(view().viewport()->mapToGlobal(area.topLeft()), area.size());
}

int SummaryDocumentAccessible::offsetAtPoint(const QPoint& point) const {
    // The global point is brought into viewport coordinates, where `cursorForPosition` expects it.
    return view().cursorForPosition(view().viewport()->mapFromGlobal(point)).position();
}

}  // namespace varnelo
