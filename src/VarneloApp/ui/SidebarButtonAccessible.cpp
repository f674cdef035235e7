/*
 * Answers accessibility queries for a button the list only paints, looking it up afresh on each
 * call through a guarded pointer to the list and a persistent row index, with nothing cached.
 * Text, geometry, parent and action check validity first, so a row without button text, a removed
 * row or a deleted list reads as empty and invalid.
 */
#include "VarneloApp/ui/SidebarButtonAccessible.hpp"

#include "VarneloApp/ui/SidebarListModel.hpp"
#include "VarneloApp/ui/SidebarListView.hpp"
#include "VarneloApp/ui/SidebarRowDelegate.hpp"

#include <QWindow>

namespace varnelo {

SidebarButtonAccessible::SidebarButtonAccessible(SidebarListView* list, const QPersistentModelIndex& row)
    : list_(list), row_(row) {}

bool SidebarButtonAccessible::isValid() const {
    return list_ && row_.isValid() && !list_->sidebarModel().buttonText(row_).isEmpty();
}

QWindow* SidebarButtonAccessible::window() const { return list_ ? list_->window()->windowHandle() : nullptr; }

QAccessibleInterface* SidebarButtonAccessible::parent() const {
    if (!isValid()) return nullptr;
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(list_.data());
    // The parent is the list's accessible child for this row.
    return list ? list->child(row_.row()) : nullptr;
}

QString SidebarButtonAccessible::text(QAccessible::Text kind) const {
    if (!isValid()) return {};
    // Named and described as its tooltip reads.
    if (kind == QAccessible::Name || kind == QAccessible::Description || kind == QAccessible::Help) {
        return list_->sidebarModel().buttonText(row_);
    }
    return {};
}

QRect SidebarButtonAccessible::rect() const {
    if (!isValid()) return {};
    const QRect area = SidebarRowDelegate::buttonRect(list_->visualRect(row_), row_);
    // The delegate places the button in viewport coordinates; the interface reports global screen
    // coordinates.
    return QRect(list_->viewport()->mapToGlobal(area.topLeft()), area.size());
}

QAccessible::State SidebarButtonAccessible::state() const {
    QAccessible::State state;
    state.invalid = !isValid();
    state.invisible = !isValid() || !list_->isVisible();
    return state;
}

void* SidebarButtonAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList SidebarButtonAccessible::actionNames() const { return {pressAction()}; }

void SidebarButtonAccessible::doAction(const QString& actionName) {
    // Only the press action does anything, and only while the row still has a button.
    if (actionName == pressAction() && isValid()) list_->pressButton(row_);
}

}  // namespace varnelo
