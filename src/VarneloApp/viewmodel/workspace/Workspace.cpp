/*
 * Holds the workspace window's transient state over a RecorderViewModel and reports its changes
 * through per-kind observers. Library changes from the view model are passed on as `rows`.
 * Recording changes go through recordingChanged, which selects a meeting only when the active
 * session id changes. Every setter checks for a real change before notifying. The create-project
 * sheet ties each creation's answer to a Lifetime for one opening, so a late answer is ignored.
 */
#include "VarneloApp/viewmodel/workspace/Workspace.hpp"

#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/workspace/SidebarList.hpp"

namespace varnelo {

Workspace::Workspace(RecorderViewModel& model)
    : model_(model), activeSession_(model.recording().activeSessionID()) {
    librarySubscription_ = model_.observe(RecorderChange::library, [this] { notify(Change::rows); });
    recordingSubscription_ = model_.observe(RecorderChange::recording, [this] { recordingChanged(); });
}

ChangeObservers::Subscription Workspace::observe(Change change, ChangeObservers::Observer observer) {
    return changes_.observe(change, std::move(observer));
}

void Workspace::notify(Change change) const { changes_.notify(change); }

// Selection and detail column ---------------------------------------------------------------------

void Workspace::setSelection(const std::optional<Uuid>& selection) {
    // An equal selection sends no notification.
    if (selection_ == selection) return;
    selection_ = selection;
    notify(Change::selection);
}

void Workspace::select(const Uuid& meeting) { setSelection(meeting); }

const MeetingEntry* Workspace::selectedMeeting() const {
    // Null both when nothing is selected and when the id is no longer in the library.
    return selection_ ? model_.libraryState().meeting(*selection_) : nullptr;
}

std::string Workspace::detailTitle() const {
    const MeetingEntry* meeting = selectedMeeting();
    return meeting ? meeting->title : std::string(MeetingEntry::untitled);
}

std::optional<std::string> Workspace::recordingIndicator() const {
    if (!model_.recording().isRecording()) return std::nullopt;
    return model_.recording().isPaused() ? "Pausiert" : "Aufnahme läuft";
}

// With no recording the session id is empty, so the selection is cleared and the new-meeting
// screen shows.
void Workspace::showRecordingMeeting() { setSelection(model_.recording().activeSessionID()); }

// A stop that failed keeps its capture for a retry: that meeting stays the one to go to.
bool Workspace::holdsCapture() const {
    return model_.recording().isRecording() || model_.recording().hasCapture();
}

void Workspace::newMeeting() {
    // The meeting of a held capture is shown instead of a new one, and the new-meeting fields stay
    // untouched.
    if (holdsCapture()) {
        setSelection(model_.recording().activeSessionID());
        return;
    }
    // Clearing the selection first makes the detail column show the new-meeting screen whose
    // fields are reset next.
    setSelection(std::nullopt);
    model_.newMeeting().setMeetingTitle("");
    model_.newMeeting().setConsentConfirmed(false);
}

void Workspace::newMeeting(const Uuid& project) {
    // Checked here as well, so a held capture neither presets the project nor expands it.
    if (holdsCapture()) {
        setSelection(model_.recording().activeSessionID());
        return;
    }
    newMeeting();
    // The project is preset after newMeeting, which leaves the project choice untouched.
    model_.newMeeting().setSelectedProjectID(project);
    // insert reports true only for a project not yet expanded, so rows are rebuilt only then.
    if (expandedProjects_.insert(project).second) notify(Change::rows);
}

// A recording that starts opens its meeting; one that ends leaves the selection alone.
void Workspace::recordingChanged() {
    const std::optional<Uuid> session = model_.recording().activeSessionID();
    // Other recording changes, such as pause, leave the selection alone.
    if (session == activeSession_) return;
    activeSession_ = session;
    // An ended recording gives an empty session, which is stored but does not clear the selection.
    if (session) setSelection(session);
}

// Sidebar --------------------------------------------------------------------------------------------

void Workspace::setSearch(const std::string& search) {
    if (search_ == search) return;
    search_ = search;
    notify(Change::rows);
}

std::vector<SidebarRow> Workspace::rows() const {
    // The rows are built fresh on each call from the current library, search and expansion.
    return SidebarList::rows(model_.libraryState(), search_, expandedProjects_);
}

void Workspace::toggleExpanded(const Uuid& project) {
    // erase returns 0 when the project was collapsed, so it is inserted instead. Both ways notify.
    if (expandedProjects_.erase(project) == 0) expandedProjects_.insert(project);
    notify(Change::rows);
}

void Workspace::setDropTargetProject(const std::optional<Uuid>& project) {
    if (dropTargetProject_ == project) return;
    dropTargetProject_ = project;
    notify(Change::dropTarget);
}

bool Workspace::drop(const std::string& payload, const Uuid& project) {
    // The view model decides whether the payload names a meeting. On false, expansion is left as
    // it is.
    if (!model_.moveMeeting(payload, project)) return false;
    if (expandedProjects_.insert(project).second) notify(Change::rows);
    return true;
}

void Workspace::perform(const Uuid& meeting, const MeetingRowMenu::Entry& entry) {
    switch (entry.action) {
        case MeetingRowMenu::Action::rename:
            // A meeting missing from the library opens no sheet.
            if (const MeetingEntry* stored = model_.libraryState().meeting(meeting)) {
                // The sheet gets a copy, so later library changes do not alter what it edits.
                meetingToRename_ = *stored;
                notify(Change::renameSheet);
            }
            return;
        case MeetingRowMenu::Action::togglePin:
            model_.editMeeting(meeting, [](MeetingEntry& stored) { stored.pinned = !stored.pinned; });
            return;
        case MeetingRowMenu::Action::assignProject:
            // The "Ohne Projekt" entry carries no project, which clears the meeting's project.
            model_.editMeeting(meeting, [&entry](MeetingEntry& stored) { stored.projectID = entry.project; });
            return;
        case MeetingRowMenu::Action::reveal: model_.revealMeeting(meeting); return;
    }
}

// Create-project sheet ---------------------------------------------------------------------------------

void Workspace::openProjectSheet() {
    // Every opening resets the name and both flags.
    projectName_.clear();
    showProject_ = true;
    creatingProject_ = false;
    projectCreationFailed_ = false;
    // A new Lifetime replaces any earlier one, so answers to creations from an earlier opening are
    // ignored.
    projectSheetOpening_.emplace();
    notify(Change::projectSheet);
}

void Workspace::closeProjectSheet() {
    if (!showProject_) return;
    showProject_ = false;
    // Ending the Lifetime here is what makes a pending creation's answer return early.
    projectSheetOpening_.reset();
    notify(Change::projectSheet);
}

void Workspace::setProjectName(const std::string& name) {
    if (projectName_ == name) return;
    projectName_ = name;
    notify(Change::projectSheet);
}

// Blank is decided by UnicodeText, so a name of only blanks cannot be created.
bool Workspace::canCreateProject() const { return !creatingProject_ && !UnicodeText::isBlank(projectName_); }

void Workspace::createProject() {
    // Without an open sheet there is no Lifetime to tie the answer to, so nothing is created.
    if (!canCreateProject() || !projectSheetOpening_) return;
    creatingProject_ = true;
    projectCreationFailed_ = false;
    notify(Change::projectSheet);
    model_.createProject(projectName_, [this, opening = projectSheetOpening_->watch()](bool stored) {
        // Expired means this opening ended before the answer came, so the flags of a later opening
        // stay untouched.
        if (opening.expired()) return;
        creatingProject_ = false;
        // Success closes the sheet, and closeProjectSheet sends the notification.
        if (stored) return closeProjectSheet();
        projectCreationFailed_ = true;
        notify(Change::projectSheet);
    });
}

// Rename sheet -------------------------------------------------------------------------------------------

void Workspace::closeRenameSheet() {
    // Closing an already closed sheet sends no notification.
    if (!meetingToRename_) return;
    meetingToRename_.reset();
    notify(Change::renameSheet);
}

}  // namespace varnelo
