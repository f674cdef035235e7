/*
 * Presents the new-meeting screen's controls as views of the recorder model's recording state.
 * Every enabled, locked or progress flag is read from the model when asked, and nothing is cached
 * here. The source list is handled by `sources_`, which the screen's appear and disappear calls
 * drive.
 */
#include "VarneloApp/viewmodel/NewMeetingScreen.hpp"

#include "VarneloApp/capture/CaptureApplication.hpp"
#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

namespace varnelo {

NewMeetingScreen::NewMeetingScreen(RecorderViewModel& model, Executor& main) : model_(model), sources_(model, main) {}

// A capture without a running recording means finalisation did not finish; `retryFinalisation`
// calls `stop` again on it.
bool NewMeetingScreen::inRetryState() const {
    return model_.recording().hasCapture() && !model_.recording().isRecording();
}

bool NewMeetingScreen::setupLocked() const {
    return model_.recording().isRecording() || model_.recording().isBusy() || inRetryState();
}

bool NewMeetingScreen::consentEnabled() const {
    return !model_.recording().isBusy() && !model_.recording().isRecording();
}

bool NewMeetingScreen::startEnabled() const { return model_.recording().canStart(); }

bool NewMeetingScreen::showsProgress() const { return model_.recording().isBusy(); }

void NewMeetingScreen::start() { model_.recording().start(); }

void NewMeetingScreen::retryFinalisation() { model_.recording().stop(); }

void NewMeetingScreen::appear() { sources_.appear(); }

// Leaving the screen turns the preview off, resetting it to the system output with no microphone.
void NewMeetingScreen::disappear() {
    sources_.disappear();
    model_.preview().configure(false, CaptureApplication::systemOutputID, "");
}

}  // namespace varnelo
