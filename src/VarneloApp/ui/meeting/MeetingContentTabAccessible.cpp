/*
 * Gives the content tab bar and its buttons their own accessibility interface through a factory
 * that Qt consults for each object: the bar reports a page tab list and each button a page tab. A
 * tab's name is its title, its selected state mirrors the button's checked state, and its press
 * action clicks the button, so a screen reader switches tabs along the same path as the mouse.
 */
#include "VarneloApp/ui/meeting/MeetingContentTabAccessible.hpp"

#include "VarneloApp/ui/meeting/MeetingContentTabs.hpp"

#include <QPushButton>

namespace varnelo {
namespace {

// Only a push button whose direct parent is a content tab bar counts as a tab; any other object
// gives null.
QPushButton* tabOf(QObject* object) {
    auto* button = qobject_cast<QPushButton*>(object);
    return button != nullptr && qobject_cast<MeetingContentTabs*>(button->parent()) != nullptr ? button : nullptr;
}

// The class name is not looked at; null leaves the object to Qt's other factories and defaults.
QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    if (qobject_cast<MeetingContentTabs*>(object) != nullptr || tabOf(object) != nullptr) {
        return new MeetingContentTabAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

}  // namespace

MeetingContentTabAccessible::MeetingContentTabAccessible(QWidget* widget)
    : QAccessibleWidget(widget, tabOf(widget) != nullptr ? QAccessible::PageTab : QAccessible::PageTabList) {}

void MeetingContentTabAccessible::install() {
    // A function-local static runs its initializer once, so every tab bar's constructor may call
    // this and the factory is still installed a single time.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
}

QString MeetingContentTabAccessible::text(QAccessible::Text kind) const {
    const QPushButton* tab = tabOf(object());
    if (tab != nullptr && kind == QAccessible::Name) return tab->text();
    return QAccessibleWidget::text(kind);
}

QAccessible::State MeetingContentTabAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (const QPushButton* tab = tabOf(object())) {
        state.selectable = true;
        state.selected = tab->isChecked();
    }
    return state;
}

QStringList MeetingContentTabAccessible::actionNames() const {
    if (tabOf(object()) == nullptr) return QAccessibleWidget::actionNames();
    return QStringList{pressAction()} + QAccessibleWidget::actionNames();
}

// A press goes through click(), so the bar's clicked handler selects the tab and emits picked as
// for a mouse click.
void MeetingContentTabAccessible::doAction(const QString& actionName) {
    QPushButton* tab = tabOf(object());
    if (tab != nullptr && actionName == pressAction()) {
        tab->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

}  // namespace varnelo
