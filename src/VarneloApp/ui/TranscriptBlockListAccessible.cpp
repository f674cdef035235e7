/*
 * Gives screen readers the transcript list as a read-only document. A factory installed once per
 * process hands every TranscriptBlockList this interface. The text interface serves the list's
 * shown text and clamps the requested range. Selection, cursor, geometry and attributes answer as
 * empty, because the list has no caret or selection to report.
 */
#include "VarneloApp/ui/TranscriptBlockListAccessible.hpp"

#include "VarneloApp/ui/TranscriptBlockList.hpp"

namespace varnelo {
namespace {

// Qt calls this for each object it needs an interface for. Any other object gets nullptr, so Qt
// falls back to its own interfaces.
QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (auto* list = qobject_cast<TranscriptBlockList*>(object)) return new TranscriptBlockListAccessible(list);
    return nullptr;
}

}  // namespace

TranscriptBlockListAccessible::TranscriptBlockListAccessible(TranscriptBlockList* list)
    : QAccessibleWidget(list, QAccessible::Document) {}

void TranscriptBlockListAccessible::install() {
    // The static initialiser runs the lambda once, however often install() is called, so the
    // factory is never registered twice.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
}

const TranscriptBlockList& TranscriptBlockListAccessible::list() const {
    // The cast holds because the constructor only ever receives a TranscriptBlockList.
    return *static_cast<const TranscriptBlockList*>(widget());
}

void* TranscriptBlockListAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString TranscriptBlockListAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Name) return QStringLiteral("Transkript");
    return QAccessibleWidget::text(kind);
}

// No selection exists, so the range is empty at the start.
void TranscriptBlockListAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

int TranscriptBlockListAccessible::selectionCount() const { return 0; }
void TranscriptBlockListAccessible::addSelection(int, int) {}
void TranscriptBlockListAccessible::removeSelection(int) {}
void TranscriptBlockListAccessible::setSelection(int, int, int) {}
int TranscriptBlockListAccessible::cursorPosition() const { return 0; }
void TranscriptBlockListAccessible::setCursorPosition(int) {}

// An end that is negative or past the end means the end of the text. For the shown text "abc",
// text(1, -1) gives "bc", and a start beyond the end gives an empty string.
QString TranscriptBlockListAccessible::text(int startOffset, int endOffset) const {
    const QString whole = list().shownText();
    if (endOffset < 0 || endOffset > whole.size()) endOffset = static_cast<int>(whole.size());
    if (startOffset < 0 || startOffset > endOffset) return {};
    return whole.mid(startOffset, endOffset - startOffset);
}

int TranscriptBlockListAccessible::characterCount() const { return static_cast<int>(list().shownText().size()); }

// No character geometry is offered. An offset of -1 means no character lies at the point.
QRect TranscriptBlockListAccessible::characterRect(int) const { return {}; }
int TranscriptBlockListAccessible::offsetAtPoint(const QPoint&) const { return -1; }
void TranscriptBlockListAccessible::scrollToSubstring(int, int) {}

// No attributes: the run is reported empty at the offset itself.
QString TranscriptBlockListAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = offset;
    *endOffset = offset;
    return {};
}

}  // namespace varnelo
