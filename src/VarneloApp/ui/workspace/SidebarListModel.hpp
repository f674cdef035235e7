#pragma once

#include "VarneloApp/support/ChangeObservers.hpp"
#include "VarneloApp/viewmodel/workspace/SidebarRow.hpp"

#include <QAbstractListModel>

#include <vector>

namespace varnelo {

// Only declared here: Qt's header scanner cannot read the core's headers.
struct MeetingEntry;
struct MeetingProject;
class Uuid;
class Workspace;

// The workspace sidebar's rows as a list model: the rows of the workspace state, built again
// whenever it says so (a model reset), and their entries read from the view model's library
// state. Repaints without a reset when only the selection, the drop target or the recording
// changed. No widget per row: the delegate draws them all.
class SidebarListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit SidebarListModel(Workspace& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Workspace& state() const { return state_; }
    const SidebarRow* row(const QModelIndex& index) const;
    // The entry of a meeting row, the project of a project row; null for other rows.
    const MeetingEntry* meeting(const QModelIndex& index) const;
    const MeetingProject* project(const QModelIndex& index) const;
    // What the button drawn in the row says (its tooltip and name): "Neues Meeting in " and the
    // project's name, or "Neues Projekt" on the projects header; empty for rows without one.
    QString buttonText(const QModelIndex& index) const;
    // The row that lists the meeting; invalid when none does.
    QModelIndex indexOf(const Uuid& meeting) const;

    // What the delegate draws a row from.
    bool isSelected(const MeetingEntry& meeting) const;
    bool isRecording(const MeetingEntry& meeting) const;
    bool isDropTarget(const MeetingProject& project) const;

Q_SIGNALS:
    // Rows look different (selection, drop target, recording dot) but are the same rows.
    void looksChanged();

private:
    void rebuild();

    Workspace& state_;
    std::vector<SidebarRow> rows_;
    std::vector<ChangeObservers::Subscription> subscriptions_;
};

}  // namespace varnelo
