/*
 * Turns the recorder view model's state into the live recording panel. `State::of` copies the
 * recording flags, levels and chosen sources into one value; every other function maps that value
 * to titles, meters, buttons or the control row. A `State` does not follow later changes, so a new
 * one must be taken to see them.
 */
#include "VarneloApp/viewmodel/newmeeting/RecordingControls.hpp"

#include "MeetingCore/AudioInputSelection.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

namespace varnelo {

RecordingControls::State RecordingControls::State::of(const RecorderViewModel& model, std::int64_t chunkCount) {
    // Which tracks count as on comes from the sources as chosen now, not from the running capture.
    const auto selection =
        AudioInputSelection::fromChoice(model.sources().selectedApplication(), model.sources().selectedMicrophone());
    return State{
        .isRecording = model.recording().isRecording(),
        .isPaused = model.recording().isPaused(),
        .isMuted = model.recording().isMuted(),
        .isBusy = model.recording().isBusy(),
        .isStarting = model.recording().isStarting(),
        .hasCapture = model.recording().hasCapture(),
        .microphoneEnabled = selection.microphoneEnabled,
        .meetingEnabled = selection.meetingEnabled,
        .status = model.status(),
        .microphoneLevel = model.recording().microphoneLevel(),
        .meetingLevel = model.recording().meetingLevel(),
        .microphoneSavedUntil = model.recording().microphoneSavedUntil(),
        .meetingSavedUntil = model.recording().meetingSavedUntil(),
        .chunkCount = chunkCount,
    };
}

std::string RecordingControls::title(const State& state) {
    // Paused is tested first, so it wins when both flags are set.
    if (state.isPaused) return "Aufnahme pausiert";
    if (state.isRecording) return "Aufnahme läuft";
    return "Aufnahme vorbereiten";
}

std::string RecordingControls::chunkText(const State& state) {
    return std::to_string(state.chunkCount) + " Abschnitte gesichert";
}

RecordingControls::Meter RecordingControls::microphoneMeter(const State& state) {
    // A muted microphone gets the slashed icon but still reports its level. It shows as off only
    // when the chosen sources leave it out.
    return Meter{"Mikrofon", state.isMuted ? Icon::micSlash : Icon::mic, state.microphoneLevel,
                 state.microphoneSavedUntil, state.isMuted, !state.microphoneEnabled};
}

RecordingControls::Meter RecordingControls::meetingMeter(const State& state) {
    // The meeting track has no mute of its own, so it is never shown muted.
    return Meter{"Meeting-Ton", Icon::speaker, state.meetingLevel, state.meetingSavedUntil, false, !state.meetingEnabled};
}

// A capture left by a failed stop comes first: its audio is not sealed until the stop is done.
RecordingControls::Row RecordingControls::row(const State& state) {
    // For example, with a capture held and no recording the row is `retryStop`, with both it is
    // `recording`, and with neither it is `nothing`.
    if (state.hasCapture && !state.isRecording) return Row::retryStop;
    if (state.isRecording) return Row::recording;
    return Row::nothing;
}

RecordingControls::Button RecordingControls::pauseButton(const State& state) {
    // Always enabled here; `rowEnabled` disables the whole row while busy.
    return state.isPaused ? Button{"Fortsetzen", Icon::play, true} : Button{"Pause", Icon::pause, true};
}

RecordingControls::Button RecordingControls::muteButton(const State& state) {
    // The title names what pressing does. Mute is offered only while the microphone is among the
    // chosen sources.
    return state.isMuted ? Button{"Mikrofon an", Icon::mic, state.microphoneEnabled}
                         : Button{"Stummschalten", Icon::micSlash, state.microphoneEnabled};
}

}  // namespace varnelo
