#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/ui/meeting/MeetingViewServices.hpp"
#include "VarneloApp/ui/workspace/WorkspaceDetailColumn.hpp"

#include <QPointer>
#include <QSplitter>

#include <memory>
#include <vector>

class QAction;
class QDialog;

namespace varnelo {

class ProjectSheet;
class RecorderViewModel;
class WorkspaceSidebar;
class Workspace;

// The main window's workspace: the sidebar with the library and the detail column side by side,
// the create-project and rename sheets over them. It owns the workspace's state (selection,
// search, open projects, sheets) for as long as it exists; everything else is the view model's.
// The controls take the primary colour (black, or white in the dark scheme) where the desktop
// would use its accent. The sidebar can be hidden and shown again ("Seitenleiste anzeigen",
// F9); shown again, it has the width it had.
class WorkspaceView : public QSplitter {
    Q_OBJECT

public:
    static constexpr QSize smallestSize{900, 650};

    WorkspaceView(RecorderViewModel& model, const MeetingViewServices& services, QWidget* parent = nullptr);
    ~WorkspaceView() override;

    Workspace& state() { return *state_; }
    WorkspaceSidebar* sidebar() const { return sidebar_; }
    WorkspaceDetailColumn* detail() const { return detail_; }
    // The sheets while they are open.
    ProjectSheet* projectSheet() const;
    QDialog* renameSheet() const;

    // "Seitenleiste anzeigen": checked while the sidebar is shown. The window puts it in its menu.
    QAction* sidebarAction() const { return sidebarAction_; }
    bool sidebarShown() const;
    void setSidebarShown(bool shown);

public Q_SLOTS:
    // The "Neues Meeting" command of the menus.
    void newMeeting();

protected:
    void changeEvent(QEvent* event) override;

private:
    void tintControls();
    void followProjectSheet();
    void followRenameSheet();

    QAction* makeSidebarAction();

    std::unique_ptr<Workspace> state_;
    WorkspaceSidebar* sidebar_;
    WorkspaceDetailColumn* detail_;
    QAction* sidebarAction_;
    // The column widths when the sidebar was last hidden.
    QList<int> shownSizes_;
    QPointer<ProjectSheet> projectSheet_;
    QPointer<QDialog> renameSheet_;
    bool tinting_ = false;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

}  // namespace varnelo
