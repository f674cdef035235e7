/*
 * Drives the workspace sidebar's list. The view draws the model's rows through SidebarRowDelegate
 * and turns mouse, keyboard, context-menu and drag input into calls on the Workspace, never
 * changing rows itself. Its selection model is written only by followSelection, which mirrors the
 * workspace's selected meeting after each reset and each looksChanged. selectionCommand returns
 * NoUpdate, so Qt's own clicks and keys move only the current index. A click is resolved on
 * release against the row recorded on press, and a press that moves far enough on a meeting row
 * becomes a drag instead. Drops are accepted only over project rows and reach the workspace
 * through a queued call.
 */
#include "VarneloApp/ui/workspace/SidebarListView.hpp"

#include "VarneloApp/ui/workspace/SidebarListAccessible.hpp"
#include "VarneloApp/ui/workspace/SidebarListModel.hpp"
#include "VarneloApp/ui/workspace/SidebarRowDelegate.hpp"
#include "VarneloApp/viewmodel/workspace/MeetingDragPayload.hpp"
#include "VarneloApp/viewmodel/workspace/MeetingRowMenu.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>

namespace varnelo {
namespace {

// Menu texts take "&" as the mark of a shortcut letter: user text shows it as it is.
QString menuText(const std::string& text) {
    // For example, "R&D" becomes "R&&D", which the menu shows as "R&D" instead of underlining the
    // D.
    return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

// Text items only: Qt also reads a dropped file's address as text, but a file is no text.
bool carriesText(const QMimeData& data) { return data.hasFormat(QStringLiteral("text/plain")); }

}  // namespace

SidebarListView::SidebarListView(SidebarListModel& model, QWidget* parent)
    : QListView(parent), model_(model), delegate_(new SidebarRowDelegate(this)) {
    // Registered before the list can be asked for its interface. Each later list's call does
    // nothing.
    SidebarListAccessible::install();
    setModel(&model_);
    setItemDelegate(delegate_);
    setFrameShape(QFrame::NoFrame);
    // Single selection, so followSelection's ClearAndSelect leaves at most one highlighted row.
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With tracking on, moves without a button held reach mouseMoveEvent, which feeds the hover
    // highlight.
    setMouseTracking(true);
    // The keyboard reaches the list with Tab; a click acts without taking the focus (and its ring).
    setFocusPolicy(Qt::TabFocus);
    setAcceptDrops(true);
    // Drag events arrive at the viewport, so it must accept drops as well as the view.
    viewport()->setAcceptDrops(true);
    // Qt's own indicator stays off; the delegate draws the drop target from the workspace instead.
    setDropIndicatorShown(false);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAccessibleName(QStringLiteral("Meetings"));
    // looksChanged may carry a new selection, so the selection is mirrored again; the viewport is
    // then repainted because no reset happened to do it.
    connect(&model_, &SidebarListModel::looksChanged, this, [this] {
        followSelection();
        viewport()->update();
    });
    // Qt clears the selection model on a reset, so the workspace's selection is put back
    // afterwards.
    connect(&model_, &QAbstractItemModel::modelReset, this, &SidebarListView::followSelection);
    followSelection();
}

Workspace& SidebarListView::state() const { return model_.state(); }

void SidebarListView::followSelection() {
    const std::optional<Uuid>& selection = state().selection();
    // A selected meeting that no row lists clears the highlight instead of keeping a stale one.
    const QModelIndex row = selection ? model_.indexOf(*selection) : QModelIndex();
    if (row.isValid()) {
        selectionModel()->select(row, QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clearSelection();
    }
}

void SidebarListView::setHovered(const QModelIndex& index) {
    delegate_->setHovered(index);
    viewport()->update();
}

QItemSelectionModel::SelectionFlags SidebarListView::selectionCommand(const QModelIndex&, const QEvent*) const {
    // NoUpdate for every index and event, so Qt's built-in click and key handling never changes
    // the selection.
    return QItemSelectionModel::NoUpdate;
}

// Clicks --------------------------------------------------------------------------------------

void SidebarListView::mousePressEvent(QMouseEvent* event) {
    // Other buttons keep QListView's behaviour.
    if (event->button() != Qt::LeftButton) return QListView::mousePressEvent(event);
    pressed_ = indexAt(event->position().toPoint());
    pressPosition_ = event->position().toPoint();
    // The base handler is not called, so a left press neither selects, takes focus nor starts Qt's
    // drag. Only the current row moves, so that keys continue from it.
    if (pressed_.isValid()) selectionModel()->setCurrentIndex(pressed_, QItemSelectionModel::NoUpdate);
    event->accept();
}

void SidebarListView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    // Without the left button held, a move only updates the hover highlight.
    if (!(event->buttons() & Qt::LeftButton)) {
        setHovered(indexAt(position));
        return;
    }
    // Only meeting rows drag. For example, a press at (20,10) moved to (26,15) has a Manhattan
    // length of 6 + 5 = 11, which starts a drag if that reaches startDragDistance.
    if (pressed_.isValid() && model_.meeting(pressed_) &&
        (position - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) {
        const QModelIndex dragged = pressed_;
        // Cleared before the drag's blocking exec, so the release that ends the drag finds no
        // pressed row and triggers no click.
        pressed_ = QPersistentModelIndex();
        startDragging(dragged);
    }
}

void SidebarListView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QListView::mouseReleaseEvent(event);
    const QPoint position = event->position().toPoint();
    const QModelIndex released = indexAt(position);
    // Pressing on one row and releasing on another does nothing.
    if (pressed_.isValid() && released == pressed_) {
        // Both the button rectangle and the position are in viewport coordinates.
        const bool onButton = SidebarRowDelegate::buttonRect(visualRect(released), released).contains(position);
        const SidebarRow* row = model_.row(released);
        // The projects header acts only through its button under the pointer.
        if (onButton) {
            pressButton(released);
        } else if (row != nullptr && row->kind != SidebarRow::Kind::projectsHeader) {
            pressRow(released);
        }
    }
    // Reset after every left release, whether it acted or not.
    pressed_ = QPersistentModelIndex();
    event->accept();
}

// A second click is a click of its own: a project opens and closes again.
void SidebarListView::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void SidebarListView::leaveEvent(QEvent* event) {
    // Clears the hover highlight once the pointer leaves the list.
    setHovered(QModelIndex());
    QListView::leaveEvent(event);
}

void SidebarListView::keyPressEvent(QKeyEvent* event) {
    const QModelIndex current = currentIndex();
    const bool activates =
        event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    // Return, Enter and Space go to pressRow, and "+" goes to pressButton. For example, "+" on a
    // meeting row does nothing, because pressButton ignores meetings. Other keys, such as arrows,
    // go to the base and move only the current row.
    if (current.isValid() && (activates || event->key() == Qt::Key_Plus)) {
        activates ? pressRow(current) : pressButton(current);
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void SidebarListView::pressRow(const QModelIndex& index) {
    const SidebarRow* row = model_.row(index);
    if (row == nullptr) return;
    switch (row->kind) {
        case SidebarRow::Kind::meeting: state().select(model_.meeting(index)->id); return;
        case SidebarRow::Kind::project: state().toggleExpanded(model_.project(index)->id); return;
        // Reached from the keyboard only; a mouse click on the header away from its button is
        // filtered out before this.
        case SidebarRow::Kind::projectsHeader: state().openProjectSheet(); return;
        default: return;
    }
}

void SidebarListView::pressButton(const QModelIndex& index) {
    const SidebarRow* row = model_.row(index);
    if (row == nullptr) return;
    switch (row->kind) {
        case SidebarRow::Kind::project: state().newMeeting(model_.project(index)->id); return;
        case SidebarRow::Kind::projectsHeader: state().openProjectSheet(); return;
        default: return;
    }
}

// Context menus ----------------------------------------------------------------------------------

QMenu* SidebarListView::menuFor(const QModelIndex& index) {
    if (const MeetingEntry* meeting = model_.meeting(index)) {
        auto* menu = new QMenu(this);
        // Parented to the list and deleted when closed, so each menu shown lives only until it
        // closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // The id is copied out so that the actions hold no pointer into the library state, which
        // may change before an action fires.
        const Uuid id = meeting->id;
        const auto add = [this, id](QMenu* into, const MeetingRowMenu::Entry& entry) {
            // The entry is captured by value for the same reason: the list of entries is gone once
            // this function returns.
            into->addAction(menuText(entry.title), this, [this, id, entry] { state().perform(id, entry); });
        };
        for (const MeetingRowMenu::Entry& entry :
             MeetingRowMenu::entries(*meeting, state().model().libraryState().projects)) {
            // An entry with a submenu becomes a submenu of its choices, nested one level only.
            if (entry.submenu.empty()) {
                add(menu, entry);
                continue;
            }
            QMenu* submenu = menu->addMenu(menuText(entry.title));
            for (const MeetingRowMenu::Entry& choice : entry.submenu) add(submenu, choice);
        }
        return menu;
    }
    if (const MeetingProject* project = model_.project(index)) {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addAction(QStringLiteral("Meeting in diesem Projekt"), this,
                        [this, id = project->id] { state().newMeeting(id); });
        return menu;
    }
    // Other rows have no menu, and callers then show nothing.
    return nullptr;
}

void SidebarListView::showMenu(const QModelIndex& index) {
    // Placed at the bottom-left of the row. An invalid current row gives no menu.
    if (QMenu* menu = menuFor(index)) menu->popup(viewport()->mapToGlobal(visualRect(index).bottomLeft()));
}

void SidebarListView::contextMenuEvent(QContextMenuEvent* event) {
    // A menu opened by keyboard belongs to the current row, not to wherever the pointer is.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        showMenu(currentIndex());
        event->accept();
        return;
    }
    // The event's position is in view coordinates and is mapped to the viewport for indexAt.
    QMenu* menu = menuFor(indexAt(viewport()->mapFrom(this, event->pos())));
    if (menu == nullptr) return;
    menu->popup(event->globalPos());
    event->accept();
}

// Dragging and dropping -----------------------------------------------------------------------------

void SidebarListView::startDragging(const QModelIndex& index) {
    // Called only from mouseMoveEvent after its meeting check, so the pointer is not null.
    const MeetingEntry& meeting = *model_.meeting(index);
    auto* payload = new QMimeData;
    payload->setText(QString::fromStdString(MeetingDragPayload::of(meeting.id)));
    auto* drag = new QDrag(this);
    drag->setMimeData(payload);
    const QPixmap preview = SidebarRowDelegate::dragPreview(meeting, this);
    drag->setPixmap(preview);
    // The hot spot sits 12 pixels from the left at the vertical middle: for a preview 40 pixels
    // high, that is (12, 20).
    drag->setHotSpot(QPoint(12, static_cast<int>(preview.deviceIndependentSize().height() / 2)));
    // Blocks in a nested event loop until the drop or the cancel. Copy is the default action.
    drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void SidebarListView::dragEnterEvent(QDragEnterEvent* event) {
    // Text only; where it may land is decided while it moves.
    if (!carriesText(*event->mimeData())) return event->ignore();
    event->acceptProposedAction();
}

void SidebarListView::dragMoveEvent(QDragMoveEvent* event) {
    // Recomputed on each move: the workspace's drop target follows the pointer and is cleared off
    // project rows or for data without text.
    const QModelIndex index = indexAt(event->position().toPoint());
    const MeetingProject* project = carriesText(*event->mimeData()) ? model_.project(index) : nullptr;
    state().setDropTargetProject(project ? std::optional<Uuid>(project->id) : std::nullopt);
    // Ignoring the event makes the cursor show that no drop is possible here.
    if (project == nullptr) return event->ignore();
    event->acceptProposedAction();
}

void SidebarListView::dragLeaveEvent(QDragLeaveEvent* event) {
    // Clears the highlight when the drag leaves the list without dropping.
    state().setDropTargetProject(std::nullopt);
    event->accept();
}

// Any text is taken at once; only a meeting row's payload moves a meeting (the workspace
// decides), in a task of its own after the drop: the list changes once the drag has ended.
void SidebarListView::dropEvent(QDropEvent* event) {
    // Cleared first, so every drop path ends the highlight.
    state().setDropTargetProject(std::nullopt);
    const MeetingProject* project = model_.project(indexAt(event->position().toPoint()));
    if (project == nullptr || !carriesText(*event->mimeData())) return event->ignore();
    event->acceptProposedAction();
    // The text and the project's id are copied into the lambda, because the mime data belongs to
    // the drag and the project pointer may not outlive the reset that follows.
    QMetaObject::invokeMethod(
        this, [this, target = project->id, text = event->mimeData()->text().toStdString()] { state().drop(text, target); },
        Qt::QueuedConnection);
}

}  // namespace varnelo
