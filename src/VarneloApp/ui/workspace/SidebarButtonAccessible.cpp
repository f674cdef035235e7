/*
 * Presents the button that a sidebar row draws as an accessible button. The interface is tied to
 * its row by a persistent index, so it follows the row when rows move and becomes invalid once the
 * row is gone. Its name, description and help all read the model's buttonText. Its rectangle is
 * the delegate's button area within the row, given in screen coordinates, and pressing it goes to
 * the list's pressButton.
 */
#include "VarneloApp/ui/workspace/SidebarButtonAccessible.hpp"

#include "VarneloApp/ui/workspace/SidebarListModel.hpp"
#include "VarneloApp/ui/workspace/SidebarListView.hpp"
#include "VarneloApp/ui/workspace/SidebarRowDelegate.hpp"

namespace varnelo {

SidebarButtonAccessible::SidebarButtonAccessible(SidebarListView* list, const QPersistentModelIndex& row)
    : DrawnControlAccessible(list), row_(row) {}

SidebarListView* SidebarButtonAccessible::list() const { return static_cast<SidebarListView*>(owner()); }

bool SidebarButtonAccessible::exists() const {
    // Rows without a button, such as meetings, get empty text from buttonText, so the interface
    // counts as gone on them.
    return row_.isValid() && !list()->sidebarModel().buttonText(row_).isEmpty();
}

void SidebarButtonAccessible::press() { list()->pressButton(row_); }

QAccessibleInterface* SidebarButtonAccessible::parent() const {
    if (!isValid()) return nullptr;
    // Looked up through the list's interface, so the parent is the same cached row interface that
    // the list hands out for this row number.
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(owner());
    return rows ? rows->child(row_.row()) : nullptr;
}

QString SidebarButtonAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) return {};
    // Named and described as its tooltip reads.
    if (kind == QAccessible::Name || kind == QAccessible::Description || kind == QAccessible::Help) {
        return list()->sidebarModel().buttonText(row_);
    }
    return {};
}

QRect SidebarButtonAccessible::rect() const {
    if (!isValid()) return {};
    const QRect area = SidebarRowDelegate::buttonRect(list()->visualRect(row_), row_);
    // visualRect and buttonRect are in viewport coordinates. Accessibility rectangles are in
    // screen coordinates, hence the mapping.
    return QRect(list()->viewport()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State SidebarButtonAccessible::state() const {
    QAccessible::State state;
    state.invalid = !isValid();
    // Also invisible while the whole list is hidden, even when the row still exists.
    state.invisible = !isValid() || !list()->isVisible();
    return state;
}

}  // namespace varnelo
