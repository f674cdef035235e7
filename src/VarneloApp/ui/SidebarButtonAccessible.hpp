#pragma once

#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

namespace varnelo {

class SidebarListView;

// The button drawn in a sidebar row, as screen readers see it: a project's add button
// ("Neues Meeting in " and the project's name) or the projects header's "Neues Projekt", named
// and described as its tooltip reads and pressed through its action. The list draws it, so it
// exists only as this interface.
class SidebarButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SidebarButtonAccessible(SidebarListView* list, const QPersistentModelIndex& row);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<SidebarListView> list_;
    QPersistentModelIndex row_;
};

}  // namespace varnelo
