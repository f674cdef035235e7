#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/support/ChangeGroups.hpp"
#include "VarneloApp/support/Lifetime.hpp"
#include "VarneloApp/viewmodel/workspace/MeetingRowMenu.hpp"
#include "VarneloApp/viewmodel/workspace/SidebarRow.hpp"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varnelo {

class RecorderViewModel;

// The workspace window's own state and rules, over the recorder view model: which meeting the
// detail column shows, the sidebar's search and expanded projects, the project a drag hovers
// over, the create-project and rename sheets, and the content tab that carries over from
// meeting to meeting. None of it is stored; everything it lists comes from the view model's
// library state, and every change of the library goes through the view model.
//
// Main thread only. Made by the workspace window for its lifetime; it follows the recording
// (a meeting that starts recording is selected) from the moment it is made.
class Workspace {
public:
    enum class Change {
        // The sidebar's rows must be built again: the library, the search or the expanded
        // projects changed.
        rows,
        // The selected meeting changed.
        selection,
        // The project a drag hovers over changed.
        dropTarget,
        // The create-project sheet opened or closed, its name changed, or a creation from it
        // began or failed.
        projectSheet,
        // The rename sheet opened or closed.
        renameSheet,
    };

    static constexpr const char* initialTab = "Notizen";

    explicit Workspace(RecorderViewModel& model);
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    [[nodiscard]] ChangeObservers::Subscription observe(Change change, ChangeObservers::Observer observer);
    RecorderViewModel& model() const { return model_; }

    // Selection and detail column -----------------------------------------------------------------

    const std::optional<Uuid>& selection() const { return selection_; }
    // A click on a meeting row.
    void select(const Uuid& meeting);
    // The library entry the selection names (looked up in the whole library, not the search's
    // matches); null when nothing is selected or the meeting left the library. The detail
    // column then shows the new-meeting screen.
    const MeetingEntry* selectedMeeting() const;
    // The detail column's title: the selected meeting's title, else "Neues Meeting".
    std::string detailTitle() const;
    // "Pausiert" or "Aufnahme läuft" while a recording runs; none otherwise.
    std::optional<std::string> recordingIndicator() const;
    // The recording indicator was pressed: the recording's meeting opens.
    void showRecordingMeeting();
    // "Neues Meeting": while a capture is held (recording, or kept after a failed stop) the
    // recording's meeting is selected and nothing else changes; otherwise the new-meeting
    // screen opens with an empty title and the consent switched off.
    void newMeeting();
    // "Meeting in diesem Projekt": as `newMeeting`, then (only when not recording) the project
    // is preset for the new meeting and expanded.
    void newMeeting(const Uuid& project);

    const std::string& activeTab() const { return activeTab_; }
    void setActiveTab(const std::string& tab) { activeTab_ = tab; }

    // Sidebar ----------------------------------------------------------------------------------

    const std::string& search() const { return search_; }
    void setSearch(const std::string& search);
    std::vector<SidebarRow> rows() const;

    const std::set<Uuid>& expandedProjects() const { return expandedProjects_; }
    void toggleExpanded(const Uuid& project);

    const std::optional<Uuid>& dropTargetProject() const { return dropTargetProject_; }
    void setDropTargetProject(const std::optional<Uuid>& project);
    // Text dropped on a project: a meeting row's payload moves that meeting into the project,
    // which then opens; any other text changes nothing. True when the meeting was moved.
    bool drop(const std::string& payload, const Uuid& project);

    // Carries a meeting row's menu entry out.
    void perform(const Uuid& meeting, const MeetingRowMenu::Entry& entry);

    // Create-project sheet -----------------------------------------------------------------------

    bool showProject() const { return showProject_; }
    const std::string& projectName() const { return projectName_; }
    // The projects header's add button: always opens with an empty name.
    void openProjectSheet();
    void closeProjectSheet();
    void setProjectName(const std::string& name);
    // A creation was handed to the library and has not been answered yet: the sheet takes no
    // second one and stays open until it knows.
    bool isCreatingProject() const { return creatingProject_; }
    // The last creation from this opening of the sheet failed; the view model's error message
    // says why.
    bool projectCreationFailed() const { return projectCreationFailed_; }
    // False while the name is blank or a creation is under way.
    bool canCreateProject() const;
    // Creates the project through the view model without waiting for the disk; the sheet
    // closes once it is stored and stays open with the typed name (and the view model's error
    // message) on failure. An answer that comes after the sheet was closed reaches it no more.
    void createProject();

    // Rename sheet ---------------------------------------------------------------------------------

    // The entry the rename sheet edits; the sheet is open while there is one.
    const std::optional<MeetingEntry>& meetingToRename() const { return meetingToRename_; }
    void closeRenameSheet();

private:
    bool holdsCapture() const;
    void recordingChanged();
    void setSelection(const std::optional<Uuid>& selection);
    void notify(Change change) const;

    RecorderViewModel& model_;
    std::optional<Uuid> selection_;
    std::string search_;
    bool showProject_ = false;
    std::string projectName_;
    bool creatingProject_ = false;
    bool projectCreationFailed_ = false;
    // Lives from one opening of the create-project sheet to its closing, so a creation's answer
    // never reaches a later opening or a workspace that is gone.
    std::optional<Lifetime> projectSheetOpening_;
    std::string activeTab_ = initialTab;
    std::set<Uuid> expandedProjects_;
    std::optional<Uuid> dropTargetProject_;
    std::optional<MeetingEntry> meetingToRename_;
    // The recording's meeting when last seen: only a change of it selects a meeting.
    std::optional<Uuid> activeSession_;
    ChangeGroups<Change, 5> changes_;
    ChangeObservers::Subscription librarySubscription_;
    ChangeObservers::Subscription recordingSubscription_;
};

}  // namespace varnelo
