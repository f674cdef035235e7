/*
 * Answers the new-meeting screen's questions from the view model's recording state, and passes
 * start, retry, appear and disappear on to the view model and the source selection it owns.
 */
#include "VarneloApp/viewmodel/newmeeting/NewMeeting.hpp"

#include "VarneloApp/capture/CaptureApplication.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

namespace varnelo {

NewMeeting::NewMeeting(RecorderViewModel& model, Executor& main) : model_(model), sources_(model, main) {}

bool NewMeeting::inRetryState() const {
    // For example, a capture held while recording is not a retry state; a capture held after
    // recording ended is.
    return model_.recording().hasCapture() && !model_.recording().isRecording();
}

bool NewMeeting::setupLocked() const {
    return model_.recording().isRecording() || model_.recording().isBusy() || inRetryState();
}

bool NewMeeting::consentEnabled() const {
    return !model_.recording().isBusy() && !model_.recording().isRecording();
}

bool NewMeeting::startEnabled() const { return model_.recording().canStart(); }

bool NewMeeting::showsProgress() const { return model_.recording().isBusy(); }

void NewMeeting::start() { model_.recording().start(); }

// The retry is a plain second `stop` on the recorder.
void NewMeeting::retryFinalisation() { model_.recording().stop(); }

void NewMeeting::appear() { sources_.appear(); }

void NewMeeting::disappear() {
    // The selection stops observing first, so no posted reevaluation can restart the preview after
    // it is switched off below.
    sources_.disappear();
    model_.preview().configure(false, CaptureApplication::systemOutputID, "");
}

}  // namespace varnelo
