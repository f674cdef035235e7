#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>

namespace varnelo {

class SidebarListView;

// One row of the workspace sidebar as screen readers see it. A meeting is a list item named by
// its title that opens the meeting through its action; a project is a list item named by the
// project that expands or collapses through its action and holds its add button; the projects
// header holds the "Neues Projekt" button; headings and empty texts are read as text. Both
// actions and the context menu do what the pointer does. Valid while its row stays in the list.
class SidebarRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    SidebarRowAccessible(SidebarListView* list, const QModelIndex& index);
    ~SidebarRowAccessible() override;

    const QPersistentModelIndex& index() const { return index_; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QString text(QAccessible::Text kind) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool hasButton() const;
    bool hasMenu() const;

    QPointer<SidebarListView> list_;
    QPersistentModelIndex index_;
    mutable std::optional<QAccessible::Id> button_;
};

}  // namespace varnelo
