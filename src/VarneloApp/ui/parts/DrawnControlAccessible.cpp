/*
 * Gives a drawn control the window and parent of its owner widget, and a single press action.
 */
#include "VarneloApp/ui/parts/DrawnControlAccessible.hpp"

#include <QWindow>

namespace varnelo {

QWindow* DrawnControlAccessible::window() const {
    return owner_ ? owner_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* DrawnControlAccessible::parent() const {
    return owner_ ? QAccessible::queryAccessibleInterface(owner_.data()) : nullptr;
}

void* DrawnControlAccessible::interface_cast(QAccessible::InterfaceType type) {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList DrawnControlAccessible::actionNames() const { return {pressAction()}; }

void DrawnControlAccessible::doAction(const QString& actionName) {
    // Presses only while the owner exists and still draws the control; other action names are
    // ignored.
    if (actionName == pressAction() && isValid()) press();
}

}  // namespace varnelo
