#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include <map>

namespace varnelo {

class SidebarListView;

// What screen readers find of the workspace sidebar's list: one child per row, in the list's
// order (a meeting or project is a list item that opens or expands through its action, headings
// and empty texts are read as such), each project row and the projects header with its push
// button. The list draws its rows itself, so without this its rows would be cells whose action
// changes nothing but the list's selection.
class SidebarListAccessible : public QAccessibleWidget {
public:
    explicit SidebarListAccessible(SidebarListView* list);
    ~SidebarListAccessible() override;

    // Makes every sidebar list answer with this interface; once per process is enough.
    static void install();

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    // The row the keyboard is on while the list has the focus.
    QAccessibleInterface* focusChild() const override;

private:
    SidebarListView& list() const;

    // The interfaces of rows, made once and kept while their row stays where it is.
    mutable std::map<int, QAccessible::Id> rows_;
};

}  // namespace varnelo
