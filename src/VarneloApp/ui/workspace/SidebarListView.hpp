#pragma once

#include <QListView>
#include <QPersistentModelIndex>
#include <QPoint>

class QMenu;

namespace varnelo {

class SidebarListModel;
class SidebarRowDelegate;
class Workspace;

// The scrolling list of the workspace sidebar. It turns the pointer and the keyboard into the
// workspace's actions: a click on a meeting row selects it, on a project row opens or closes
// the project (its add button starts a meeting in it), on the projects header's button opens
// the create-project sheet; a meeting row drags its payload text; a project row takes dropped
// text; each meeting and project row has its context menu. From the keyboard, Return or Space
// acts on the current row as a click does and "+" presses its button. The highlight of the
// selected meeting follows the workspace's selection, which also reaches screen readers as the
// list's selection.
class SidebarListView : public QListView {
    Q_OBJECT

public:
    SidebarListView(SidebarListModel& model, QWidget* parent = nullptr);

    SidebarListModel& sidebarModel() const { return model_; }
    // The context menu of the row at `index` (null for rows without one), not yet shown; it
    // deletes itself when closed.
    QMenu* menuFor(const QModelIndex& index);
    // Opens the row's context menu under the row.
    void showMenu(const QModelIndex& index);
    // What a click on the row does, away from its button: a meeting opens, a project opens or
    // closes; the projects header stands for its one button.
    void pressRow(const QModelIndex& index);
    // What a click on the row's button does: a new meeting in the project, or the
    // create-project sheet. Rows without a button ignore it.
    void pressButton(const QModelIndex& index);

protected:
    // The list's selection follows the workspace's alone: keys move the current row, Return
    // or Space acts on it.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    Workspace& state() const;
    void startDragging(const QModelIndex& index);
    void followSelection();
    void setHovered(const QModelIndex& index);

    SidebarListModel& model_;
    SidebarRowDelegate* delegate_;
    QPersistentModelIndex pressed_;
    QPoint pressPosition_;
};

}  // namespace varnelo
