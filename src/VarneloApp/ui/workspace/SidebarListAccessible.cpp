/*
 * Registers a factory that gives every SidebarListView an accessible list interface with one child
 * per model row. Row interfaces are made only when first asked for, registered with Qt's
 * accessibility cache, and remembered by row number in rows_. A cached interface is handed out
 * again only while it still reports that same row; otherwise it is deleted and replaced. The
 * destructor deletes every row interface still remembered.
 */
#include "VarneloApp/ui/workspace/SidebarListAccessible.hpp"

#include "VarneloApp/ui/workspace/SidebarListModel.hpp"
#include "VarneloApp/ui/workspace/SidebarListView.hpp"
#include "VarneloApp/ui/workspace/SidebarRowAccessible.hpp"

namespace varnelo {
namespace {

QAccessibleInterface* accessibleFor(const QString&, QObject* object) {
    // Any other object gets null, so Qt goes on to its other factories and its defaults.
    if (auto* list = qobject_cast<SidebarListView*>(object)) return new SidebarListAccessible(list);
    return nullptr;
}

}  // namespace

SidebarListAccessible::SidebarListAccessible(SidebarListView* list) : QAccessibleWidget(list, QAccessible::List) {}

SidebarListAccessible::~SidebarListAccessible() {
    // The rows were registered with Qt's cache in child(), so they are deleted through it here, by
    // id.
    for (const auto& [row, id] : rows_) QAccessible::deleteAccessibleInterface(id);
}

void SidebarListAccessible::install() {
    // A function-local static runs the lambda once, so the constructor of every list can call
    // install and the factory is registered only once.
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFor);
        return true;
    }();
    (void)installed;
}

SidebarListView& SidebarListAccessible::list() const { return *static_cast<SidebarListView*>(widget()); }

int SidebarListAccessible::childCount() const { return list().sidebarModel().rowCount(); }

QAccessibleInterface* SidebarListAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    const auto found = rows_.find(index);
    if (found != rows_.end()) {
        // Null when the id has already been deleted; that case falls through to building a new
        // row.
        auto* row = static_cast<SidebarRowAccessible*>(QAccessible::accessibleInterface(found->second));
        // The rows were built anew (a search, a library change): the row here is another one.
        if (row != nullptr && row->isValid() && row->index().row() == index) return row;
        // For example, an interface cached under 3 that now reports row 5 is dropped, and child(3)
        // builds a new one for whatever row is at 3 now.
        QAccessible::deleteAccessibleInterface(found->second);
        rows_.erase(found);
    }
    auto* row = new SidebarRowAccessible(&list(), list().sidebarModel().index(index));
    rows_.emplace(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int SidebarListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    for (const auto& [row, id] : rows_) {
        // Linear search over the cached ids. Interfaces not made by child(), or already dropped
        // there, give -1.
        if (QAccessible::accessibleInterface(id) == child) return row;
    }
    return -1;
}

QAccessibleInterface* SidebarListAccessible::childAt(int x, int y) const {
    // The screen point is mapped to viewport coordinates. A point outside every row gives null.
    const QModelIndex index = list().indexAt(list().viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* SidebarListAccessible::focusChild() const {
    // No focus child while the focus is elsewhere, even when the list has a current row.
    if (!list().hasFocus() || !list().currentIndex().isValid()) return nullptr;
    return child(list().currentIndex().row());
}

}  // namespace varnelo
