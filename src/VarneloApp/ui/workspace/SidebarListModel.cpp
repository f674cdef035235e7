/*
 * Presents the workspace's flat list of sidebar rows to Qt as a single-level list model. It copies
 * the rows at construction and again on each rows change, wrapping the copy in a model reset.
 * Selection, drop-target and recording changes emit looksChanged only and leave the rows
 * untouched. Each row holds a kind and an index into the library state's meetings or projects.
 * meeting, project and data resolve that index on each call, so the indexes must fit the library
 * state the rows were built from.
 */
#include "VarneloApp/ui/workspace/SidebarListModel.hpp"

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/MeetingProject.hpp"

#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"

namespace varnelo {

SidebarListModel::SidebarListModel(Workspace& state, QObject* parent)
    : QAbstractListModel(parent), state_(state), rows_(state.rows()) {
    // A rows change is the only one that replaces the copy; it goes through rebuild so that views
    // see a reset.
    subscriptions_.push_back(state_.observe(Workspace::Change::rows, [this] { rebuild(); }));
    for (const auto change : {Workspace::Change::selection, Workspace::Change::dropTarget}) {
        subscriptions_.push_back(state_.observe(change, [this] { Q_EMIT looksChanged(); }));
    }
    // The recording state comes from the recorder model rather than the workspace, but it is
    // observed the same way.
    subscriptions_.push_back(state_.model().observe(RecorderChange::recording, [this] { Q_EMIT looksChanged(); }));
}

void SidebarListModel::rebuild() {
    // Between begin and end the views hold no indexes, and Qt invalidates persistent indexes
    // across a reset, which the view and accessibility code check through isValid.
    beginResetModel();
    rows_ = state_.rows();
    endResetModel();
}

int SidebarListModel::rowCount(const QModelIndex& parent) const {
    // Only the invisible root has children, as a flat list requires.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

const SidebarRow* SidebarListModel::row(const QModelIndex& index) const {
    // Null for invalid or out-of-range indexes, such as a stale index for row 7 after the rows
    // shrank to 5.
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_.size()) return nullptr;
    return &rows_[static_cast<std::size_t>(index.row())];
}

const MeetingEntry* SidebarListModel::meeting(const QModelIndex& index) const {
    const SidebarRow* shown = row(index);
    if (shown == nullptr || shown->kind != SidebarRow::Kind::meeting) return nullptr;
    // at() throws if the row's index is past the end of the library's meetings.
    return &state_.model().libraryState().meetings.at(shown->index);
}

const MeetingProject* SidebarListModel::project(const QModelIndex& index) const {
    const SidebarRow* shown = row(index);
    if (shown == nullptr || shown->kind != SidebarRow::Kind::project) return nullptr;
    return &state_.model().libraryState().projects.at(shown->index);
}

QModelIndex SidebarListModel::indexOf(const Uuid& id) const {
    const auto& meetings = state_.model().libraryState().meetings;
    // Linear scan that returns the first meeting row with this id. A meeting listed in no row
    // gives an invalid index.
    for (std::size_t position = 0; position < rows_.size(); ++position) {
        const SidebarRow& shown = rows_[position];
        if (shown.kind == SidebarRow::Kind::meeting && meetings.at(shown.index).id == id) {
            return index(static_cast<int>(position));
        }
    }
    return {};
}

QString SidebarListModel::buttonText(const QModelIndex& index) const {
    // Project rows are checked first. For example, a project named "Q3" gives "Neues Meeting in
    // Q3".
    if (const MeetingProject* folder = project(index)) return QStringLiteral("Neues Meeting in ") + QString::fromStdString(folder->name);
    const SidebarRow* shown = row(index);
    if (shown != nullptr && shown->kind == SidebarRow::Kind::projectsHeader) return QStringLiteral("Neues Projekt");
    return {};
}

bool SidebarListModel::isSelected(const MeetingEntry& meeting) const { return state_.selection() == meeting.id; }

bool SidebarListModel::isRecording(const MeetingEntry& meeting) const {
    return state_.model().recording().activeSessionID() == meeting.id;
}

bool SidebarListModel::isDropTarget(const MeetingProject& project) const {
    return state_.dropTargetProject() == project.id;
}

QVariant SidebarListModel::data(const QModelIndex& index, int role) const {
    const SidebarRow* shown = row(index);
    if (shown == nullptr) return {};
    const MeetingEntry* entry = meeting(index);
    const MeetingProject* folder = project(index);
    switch (role) {
        // The same text serves display and screen readers: a meeting's title, a project's name, or
        // any other row's own text.
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            if (entry) return QString::fromStdString(entry->title);
            if (folder) return QString::fromStdString(folder->name);
            return QString::fromStdString(shown->text);
        case Qt::AccessibleDescriptionRole:
            // Recording wins over pinning: a pinned meeting that is being recorded reads only
            // "Aufnahme läuft".
            if (entry && isRecording(*entry)) return QStringLiteral("Aufnahme läuft");
            if (entry && entry->pinned) return QStringLiteral("Angeheftet");
            // Read from the row copy, so it matches the last rebuild rather than the live
            // workspace.
            if (folder) return shown->expanded ? QStringLiteral("Aufgeklappt") : QStringLiteral("Zugeklappt");
            return {};
        default: return {};
    }
}

Qt::ItemFlags SidebarListModel::flags(const QModelIndex& index) const {
    const SidebarRow* shown = row(index);
    if (shown == nullptr) return Qt::NoItemFlags;
    switch (shown->kind) {
        // Only meetings can be selected and dragged, and only projects accept drops. The header is
        // enabled, but any other kind of row gets no flags at all.
        case SidebarRow::Kind::meeting: return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
        case SidebarRow::Kind::project: return Qt::ItemIsEnabled | Qt::ItemIsDropEnabled;
        case SidebarRow::Kind::projectsHeader: return Qt::ItemIsEnabled;
        default: return Qt::NoItemFlags;
    }
}

}  // namespace varnelo
