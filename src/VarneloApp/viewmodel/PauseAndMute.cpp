/*
 * Pauses, resumes, mutes and unmutes a running recording. Both toggles pass through
 * `switchCapture`, which raises `isBusy_`, asks the capture to apply the change and, only if the
 * capture reports no error, runs the closure that flips the model's flag, logs the event and, for
 * a pause, records the state and status. Busy is lowered either way, and `done` runs even if the
 * model is gone by then.
 */
#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/AudioInputSelection.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <utility>

namespace varnelo {

namespace {

// Shown while paused; a resume replaces it with the running status below.
constexpr const char* pausedStatus = "Pausiert: Beide Spuren werden verworfen, nicht gespeichert.";
constexpr const char* resumedStatus = "Aufnahme läuft.";

}  // namespace

// A running stop refuses too: another operation may have cleared the shared busy flag while
// the stop still finalises.
bool RecorderViewModel::canSwitchCapture() const {
    // All four conditions must hold, so a toggle never starts while another switch, a start or a
    // stop is in flight.
    return capture_ && isRecording_ && !isBusy_ && !stopping_;
}

void RecorderViewModel::togglePause(Done done) {
    // Refused toggles still call `done`, so callers can chain on it regardless.
    if (!canSwitchCapture()) {
        if (done) done();
        return;
    }
    // Only the target state is worked out here; `isPaused_` itself changes after the capture
    // confirms.
    const bool paused = !isPaused_;
    switchCapture(
        [paused](RecordingCapture& capture, Completion applied) { capture.setPaused(paused, std::move(applied)); },
        [paused](RecorderViewModel& model) {
            model.assign(model.isPaused_, paused, RecorderChange::recording);
            model.recordState(paused ? MeetingEntry::paused : MeetingEntry::recording);
            model.logEvent(paused ? SessionEventKind::paused : SessionEventKind::resumed, std::nullopt);
            model.assign(model.status_, std::string(paused ? pausedStatus : resumedStatus), RecorderChange::messages);
        },
        std::move(done));
}

void RecorderViewModel::toggleMute(Done done) {
    // With the selection's microphone disabled, there is nothing to mute, so the toggle does
    // nothing.
    if (!AudioInputSelection::fromChoice(selectedApplication_, selectedMicrophone_).microphoneEnabled ||
        !canSwitchCapture()) {
        if (done) done();
        return;
    }
    const bool muted = !isMuted_;
    switchCapture(
        [muted](RecordingCapture& capture, Completion applied) { capture.setMuted(muted, std::move(applied)); },
        [muted](RecorderViewModel& model) {
            model.assign(model.isMuted_, muted, RecorderChange::recording);
            model.logEvent(muted ? SessionEventKind::muted : SessionEventKind::unmuted, std::nullopt);
        },
        std::move(done));
}

// The flags change only once the capture has applied the switch, so they always match it.
void RecorderViewModel::switchCapture(const std::function<void(RecordingCapture&, Completion)>& apply,
                                      std::function<void(RecorderViewModel&)> applied, Done done) {
    assign(isBusy_, true, RecorderChange::recording);
    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    apply(*capture_, [weak, applied = std::move(applied), done = std::move(done)](std::exception_ptr error) {
        if (const auto model = weak.lock()) {
            // On failure the flags keep their old values and only the error message changes.
            if (error) {
                model->assign(model->errorMessage_, std::optional(describeError(error)), RecorderChange::messages);
            } else {
                applied(*model);
            }
            model->assign(model->isBusy_, false, RecorderChange::recording);
        }
        // Outside the lock on purpose: the caller is told the switch is over even when the model
        // no longer exists.
        if (done) done();
    });
}

}  // namespace varnelo
