/*
 * Builds the tray menu as a plain entry list from a State snapshot, so the same state always
 * yields the same entries. For example, a paused recording gives "Aufnahme pausiert", "Fenster
 * öffnen", "Fortsetzen", "Aufnahme beenden", a separator and "Beenden".
 */
#include "VarneloApp/viewmodel/workspace/MeetingMenu.hpp"

#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

namespace varnelo {

MeetingMenu::State MeetingMenu::State::of(const RecorderViewModel& model) {
    return State{
        .isRecording = model.recording().isRecording(),
        .isPaused = model.recording().isPaused(),
        .isStarting = model.recording().isStarting(),
        .isBusy = model.recording().isBusy(),
        .isStopping = model.recording().isStopping(),
    };
}

std::vector<MeetingMenu::Entry> MeetingMenu::entries(const State& state) {
    // The status line is never enabled and has no action. "Fenster öffnen" is always present.
    std::vector<Entry> entries{
        {statusLine(state), Action::none, false, false},
        {"Fenster öffnen", Action::openWindow, true, false},
    };
    // The cancel entry is offered whenever a start is under way, without a busy check.
    if (state.isStarting) entries.push_back({"Aufnahmestart abbrechen", Action::cancelStart, true, false});
    if (state.isRecording) {
        // A stop under way keeps both refused, also once another operation cleared the busy flag.
        const bool enabled = !state.isBusy && !state.isStopping;
        // The title follows the pause state, while the action stays togglePause either way.
        entries.push_back({state.isPaused ? "Fortsetzen" : "Pause", Action::togglePause, enabled, false});
        entries.push_back({"Aufnahme beenden", Action::stop, enabled, false});
    }
    // The separator entry has an empty title, and the last entry is always an enabled "Beenden".
    entries.push_back({"", Action::none, false, true});
    entries.push_back({"Beenden", Action::quit, true, false});
    return entries;
}

MeetingMenu::Symbol MeetingMenu::symbol(const State& state) {
    // A paused recording still counts as recording here.
    return state.isRecording ? Symbol::record : Symbol::waveform;
}

std::string MeetingMenu::statusLine(const State& state) {
    if (!state.isRecording) return "Bereit";
    return state.isPaused ? "Aufnahme pausiert" : "Aufnahme läuft";
}

}  // namespace varnelo
