/*
 * Derives what a meeting's pane may offer from a `State` snapshot that `State::of` reads from the
 * view model's recording, inference and audio parts. The menu and the two button checks are static
 * and read only that snapshot, so the same state always gives the same entries.
 */
#include "VarneloApp/viewmodel/recorder/MeetingActions.hpp"

#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

namespace varnelo {

MeetingActions::State MeetingActions::State::of(const RecorderViewModel& model, const Uuid& meeting) {
    return State{
        .active = model.recording().activeSessionID() == meeting,
        .isBusy = model.recording().isBusy(),
        .isRecording = model.recording().isRecording(),
        .workerRunning = model.inference().isRunning(),
        .hasAudio = model.audio().hasAudio(meeting),
    };
}

std::vector<MeetingActions::Entry> MeetingActions::menu(const State& state, const std::vector<MeetingProject>& projects) {
    // This entry's own action is not used because it has a submenu. "Ohne Projekt" carries no
    // project id, so choosing it leaves the meeting with no project.
    Entry assign{.title = "Projekt zuweisen", .action = Action::assignProject};
    assign.submenu.push_back({.title = "Ohne Projekt", .action = Action::assignProject});
    for (const MeetingProject& project : projects) {
        assign.submenu.push_back({.title = project.name, .action = Action::assignProject, .project = project.id});
    }
    // Nothing may be removed that is being recorded, processed or worked on.
    const bool removable = !state.active && !state.isBusy && !state.workerRunning;
    return {
        {.title = "Umbenennen", .action = Action::rename},
        std::move(assign),
        {.title = "Als Markdown exportieren …", .action = Action::exportMarkdown},
        {.title = "Als Text exportieren …", .action = Action::exportText},
        {.title = "Im Dateimanager zeigen", .action = Action::reveal},
        {.title = "Nur Audio entfernen …", .action = Action::trashAudio, .enabled = removable && state.hasAudio,
         .destructive = true},
        {.separator = true},
        {.title = "In den Papierkorb …", .action = Action::trashMeeting, .enabled = removable, .destructive = true},
    };
}

// Joining the audio is allowed during a recording.
bool MeetingActions::canShowFullAudio(const State& state) { return state.hasAudio && !state.isBusy; }

// Reprocessing needs no recording of any meeting and no worker for any meeting.
bool MeetingActions::canReprocess(const State& state) {
    return state.hasAudio && !state.workerRunning && !state.isBusy && !state.isRecording;
}

}  // namespace varnelo
