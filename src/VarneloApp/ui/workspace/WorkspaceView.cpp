/*
 * Holds the sidebar and the detail column in a horizontal splitter and owns the Workspace state
 * that both are built on. The state is created first in the initialiser, so the children
 * constructed after it can take references to it. Two subscriptions on that state open the project
 * sheet and the rename sheet when the state asks for them. Those sheets are held in QPointers, so
 * a destroyed sheet reads as null. A checkable F9 action hides and restores the sidebar and keeps
 * the column widths, and the highlight colours are tinted again whenever the application palette
 * changes.
 */
#include "VarneloApp/ui/workspace/WorkspaceView.hpp"

#include "VarneloApp/ui/meeting/MeetingRenameSheet.hpp"
#include "VarneloApp/ui/parts/MeetingTheme.hpp"
#include "VarneloApp/ui/workspace/ProjectSheet.hpp"
#include "VarneloApp/ui/workspace/WorkspaceSidebar.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>

namespace varnelo {

WorkspaceView::WorkspaceView(RecorderViewModel& model, const MeetingViewServices& services, QWidget* parent)
    : QSplitter(Qt::Horizontal, parent),
      state_(std::make_unique<Workspace>(model)),
      sidebar_(new WorkspaceSidebar(*state_, this)),
      detail_(new WorkspaceDetailColumn(*state_, services, this)), sidebarAction_(makeSidebarAction()) {
    setObjectName(QStringLiteral("workspace"));
    setMinimumSize(smallestSize);
    // Neither column can be dragged down to nothing; the sidebar is hidden only through
    // setSidebarShown.
    setChildrenCollapsible(false);
    setHandleWidth(1);
    addWidget(sidebar_);
    addWidget(detail_);
    // When the window is resized, all extra width goes to the detail column and the sidebar keeps
    // its width.
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
    // At the smallest size this splits 900 into 260 for the sidebar and 640 for the detail column.
    setSizes({WorkspaceSidebar::idealWidth, smallestSize.width() - WorkspaceSidebar::idealWidth});
    tintControls();
    subscriptions_.push_back(state_->observe(Workspace::Change::projectSheet, [this] { followProjectSheet(); }));
    subscriptions_.push_back(state_->observe(Workspace::Change::renameSheet, [this] { followRenameSheet(); }));
}

WorkspaceView::~WorkspaceView() {
    // Cleared before anything else is torn down; the callbacks capture this.
    subscriptions_.clear();
    // The sheets belong to this window and go with it.
    delete projectSheet_;
    // Deleting a QPointer that has already gone null deletes nothing, so a sheet Qt has destroyed
    // is not freed twice.
    delete renameSheet_;
}

ProjectSheet* WorkspaceView::projectSheet() const { return projectSheet_; }

QDialog* WorkspaceView::renameSheet() const { return renameSheet_; }

void WorkspaceView::newMeeting() { state_->newMeeting(); }

QAction* WorkspaceView::makeSidebarAction() {
    auto* action = new QAction(QStringLiteral("Seitenleiste anzeigen"), this);
    action->setCheckable(true);
    action->setChecked(true);
    action->setShortcut(QKeySequence(Qt::Key_F9));
    // Also where no menu holds it: the shortcut works wherever the focus is in the window.
    addAction(action);
    connect(action, &QAction::toggled, this, &WorkspaceView::setSidebarShown);
    return action;
}

bool WorkspaceView::sidebarShown() const { return !sidebar_->isHidden(); }

void WorkspaceView::setSidebarShown(bool shown) {
    // The early return also ends the round trip when setChecked below emits toggled back into this
    // slot.
    if (shown == sidebarShown()) return;
    if (shown) {
        sidebar_->show();
        setSizes(shownSizes_);
    } else {
        // The widths are saved while the sidebar still holds its share, and setSizes gives them
        // back when it is shown again.
        shownSizes_ = sizes();
        sidebar_->hide();
    }
    sidebarAction_->setChecked(shown);
}

void WorkspaceView::followProjectSheet() {
    // At most one project sheet exists: nothing happens while one is still alive or when the state
    // no longer asks for one.
    if (!state_->showProject() || projectSheet_ != nullptr) return;
    projectSheet_ = new ProjectSheet(*state_, this);
    projectSheet_->open();
}

void WorkspaceView::followRenameSheet() {
    if (!state_->meetingToRename()) {
        if (renameSheet_ != nullptr && renameSheet_->isVisible()) renameSheet_->close();
        return;
    }
    // Only one rename sheet exists at a time; renameSheet_ is a QPointer and reads as null once
    // the dialog object is destroyed.
    if (renameSheet_ != nullptr) return;
    auto* sheet = new MeetingRenameSheet(state_->model(), *state_->meetingToRename(), this);
    // Whether the sheet is accepted or rejected, its end tells the state that the rename sheet is
    // closed.
    connect(sheet, &QDialog::finished, this, [this] { state_->closeRenameSheet(); });
    renameSheet_ = sheet;
    sheet->open();
}

// Checked boxes, focus and selections in the primary colour, in whichever scheme is current.
void WorkspaceView::tintControls() {
    // A call nested inside setPalette returns at once.
    if (tinting_) return;
    tinting_ = true;
    QPalette tinted = palette();
    // The scheme is read from the application palette, not from this widget's tinted one, so light
    // or dark follows the application.
    const ColorScheme scheme = MeetingTheme::schemeOf(QApplication::palette());
    tinted.setColor(QPalette::Highlight, MeetingTheme::colour(MeetingTheme::Colour::primary, scheme));
    tinted.setColor(QPalette::HighlightedText, MeetingTheme::colour(MeetingTheme::Colour::canvas, scheme));
    setPalette(tinted);
    tinting_ = false;
}

void WorkspaceView::changeEvent(QEvent* event) {
    QSplitter::changeEvent(event);
    // Tints again only after the base class has handled the event.
    if (event->type() == QEvent::ApplicationPaletteChange) tintControls();
}

}  // namespace varnelo
