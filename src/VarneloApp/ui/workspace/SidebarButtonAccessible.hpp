#pragma once

#include "VarneloApp/ui/parts/DrawnControlAccessible.hpp"

#include <QPersistentModelIndex>

namespace varnelo {

class SidebarListView;

// The button drawn in a sidebar row, as screen readers see it: a project's add button
// ("Neues Meeting in " and the project's name) or the projects header's "Neues Projekt", named
// and described as its tooltip reads and pressed through its action. The list draws it, so it
// exists only as this interface, a child of its row.
class SidebarButtonAccessible : public DrawnControlAccessible {
public:
    SidebarButtonAccessible(SidebarListView* list, const QPersistentModelIndex& row);

    QAccessibleInterface* parent() const override;
    QString text(QAccessible::Text kind) const override;
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;

protected:
    bool exists() const override;
    void press() override;

private:
    SidebarListView* list() const;

    QPersistentModelIndex row_;
};

}  // namespace varnelo
