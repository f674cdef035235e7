/*
 * Exposes one sidebar row to assistive tools by reading everything live from the list view and its
 * model through a persistent index, so each query reflects the row as it is now. A row has at most
 * one child, its embedded button. That child is created on first request, registered with the
 * accessibility registry, and unregistered when the row goes away. Role and state come from the
 * row's kind and from the model's meeting and project lookups. The two actions forward to the
 * list's pressRow and showMenu.
 */
#include "VarneloApp/ui/workspace/SidebarRowAccessible.hpp"

#include "VarneloApp/ui/workspace/SidebarButtonAccessible.hpp"
#include "VarneloApp/ui/workspace/SidebarListModel.hpp"
#include "VarneloApp/ui/workspace/SidebarListView.hpp"
#include "VarneloApp/ui/workspace/SidebarRowDelegate.hpp"
#include "VarneloApp/viewmodel/workspace/SidebarRow.hpp"

#include <QWindow>

namespace varnelo {
namespace {

using Kind = SidebarRow::Kind;

}  // namespace

SidebarRowAccessible::SidebarRowAccessible(SidebarListView* list, const QModelIndex& index)
    : list_(list), index_(index) {}

// child() registered the button interface. Deleting it through the registry by its id removes the
// registration along with the object.
SidebarRowAccessible::~SidebarRowAccessible() {
    if (button_) QAccessible::deleteAccessibleInterface(*button_);
}

// Either part can lapse on its own: the QPointer clears when the list widget is destroyed, and the
// persistent index turns invalid when the model removes the row.
bool SidebarRowAccessible::isValid() const { return list_ && index_.isValid(); }

QWindow* SidebarRowAccessible::window() const { return list_ ? list_->window()->windowHandle() : nullptr; }

QAccessibleInterface* SidebarRowAccessible::parent() const {
    return list_ ? QAccessible::queryAccessibleInterface(list_.data()) : nullptr;
}

// A row has a button exactly when the model gives it non-empty button text, so buttonText alone
// decides childCount, child and childAt.
bool SidebarRowAccessible::hasButton() const {
    return isValid() && !list_->sidebarModel().buttonText(index_).isEmpty();
}

bool SidebarRowAccessible::hasMenu() const {
    return isValid() && (list_->sidebarModel().meeting(index_) != nullptr || list_->sidebarModel().project(index_) != nullptr);
}

int SidebarRowAccessible::childCount() const { return hasButton() ? 1 : 0; }

QAccessibleInterface* SidebarRowAccessible::child(int index) const {
    if (index != 0 || !hasButton()) return nullptr;
    // The button interface is created once and its id is cached in a mutable optional, since
    // child() is const. Later calls return the same interface, so a screen reader sees a stable
    // child, and the destructor uses the id to delete it.
    if (!button_) button_ = QAccessible::registerAccessibleInterface(new SidebarButtonAccessible(list_, index_));
    return QAccessible::accessibleInterface(*button_);
}

int SidebarRowAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Only a button that has already been created can match; before the first child() call every
    // query answers -1.
    return button_ && QAccessible::accessibleInterface(*button_) == child ? 0 : -1;
}

// child(0) may create the button interface as a side effect; for rows without a button, every
// point returns null.
QAccessibleInterface* SidebarRowAccessible::childAt(int x, int y) const {
    QAccessibleInterface* button = child(0);
    return button != nullptr && button->rect().contains(x, y) ? button : nullptr;
}

QString SidebarRowAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) return {};
    if (kind == QAccessible::Name) return index_.data(Qt::AccessibleTextRole).toString();
    if (kind == QAccessible::Description) return index_.data(Qt::AccessibleDescriptionRole).toString();
    return {};
}

QRect SidebarRowAccessible::rect() const {
    if (!isValid()) return {};
    // Only the content area is reported, with padding, indent and the spacing below the row
    // removed, and it is mapped from viewport to global screen coordinates. For example, an
    // unindented item from x 0 to 239 reports x 12 to 227.
    const QRect area = SidebarRowDelegate::contentRect(list_->visualRect(index_), index_);
    return QRect(list_->viewport()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::Role SidebarRowAccessible::role() const {
    const SidebarRow* row = isValid() ? list_->sidebarModel().row(index_) : nullptr;
    if (row == nullptr) return QAccessible::NoRole;
    switch (row->kind) {
        case Kind::heading:
        case Kind::projectsHeader: return QAccessible::Heading;
        case Kind::emptySection:
        case Kind::emptyProject: return QAccessible::StaticText;
        case Kind::meeting:
        case Kind::project: return QAccessible::ListItem;
    }
    // Reached only for a kind value outside the enumerators handled above.
    return QAccessible::NoRole;
}

QAccessible::State SidebarRowAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    const SidebarListModel& model = list_->sidebarModel();
    const QRect shown = list_->visualRect(index_);
    state.invisible = !list_->isVisible();
    // The row counts as offscreen when it is scrolled out of the viewport, even while the list
    // itself is visible.
    state.offscreen = !list_->viewport()->rect().intersects(shown);
    // Disabled rows are neither focusable nor focused. Focus also needs the list to hold keyboard
    // focus with this row current.
    if (model.flags(index_) & Qt::ItemIsEnabled) {
        state.focusable = true;
        state.focused = list_->hasFocus() && index_ == list_->currentIndex();
    }
    if (const MeetingEntry* meeting = model.meeting(index_)) {
        state.selectable = true;
        state.selected = model.isSelected(*meeting);
    }
    if (model.project(index_) != nullptr) {
        const bool expanded = model.row(index_)->expanded;
        state.expandable = true;
        state.expanded = expanded;
        // Expanded and collapsed are always set as opposites, so a project row reports exactly one
        // of them.
        state.collapsed = !expanded;
    }
    return state;
}

void* SidebarRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The static_cast adjusts the pointer to the action-interface base; with two bases, returning
    // `this` unconverted would point at the wrong subobject.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList SidebarRowAccessible::actionNames() const {
    // Disabled rows offer no actions. Every enabled row offers press, and meeting and project rows
    // also offer show menu.
    if (!isValid() || !(list_->sidebarModel().flags(index_) & Qt::ItemIsEnabled)) return {};
    QStringList names{pressAction()};
    if (hasMenu()) names.append(showMenuAction());
    return names;
}

void SidebarRowAccessible::doAction(const QString& actionName) {
    if (!isValid()) return;
    if (actionName == pressAction()) list_->pressRow(index_);
    // hasMenu is checked again because a caller may send a name that actionNames did not list. Any
    // other name does nothing.
    if (actionName == showMenuAction() && hasMenu()) list_->showMenu(index_);
}

}  // namespace varnelo
