#include "VarneloApp/viewmodel/NewMeetingScreen.hpp"

#include "VarneloApp/capture/CaptureApplication.hpp"
#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

namespace varnelo {

NewMeetingScreen::NewMeetingScreen(RecorderViewModel& model, Executor& main) : model_(model), sources_(model, main) {}

bool NewMeetingScreen::inRetryState() const { return model_.hasCapture() && !model_.isRecording(); }

bool NewMeetingScreen::setupLocked() const { return model_.isRecording() || model_.isBusy() || inRetryState(); }

bool NewMeetingScreen::consentEnabled() const { return !model_.isBusy() && !model_.isRecording(); }

bool NewMeetingScreen::startEnabled() const { return model_.canStart(); }

bool NewMeetingScreen::showsProgress() const { return model_.isBusy(); }

void NewMeetingScreen::start() { model_.start(); }

void NewMeetingScreen::retryFinalisation() { model_.stop(); }

void NewMeetingScreen::appear() { sources_.appear(); }

void NewMeetingScreen::disappear() {
    sources_.disappear();
    model_.preview().configure(false, CaptureApplication::systemOutputID, "");
}

}  // namespace varnelo
