/*
 * Refreshes the lists of capturable applications and microphones. `refreshSources` asks for
 * applications first, `listMicrophones` asks for microphones next, and `sourcesListed` stores them
 * and repairs the selections; an error at either step goes to `sourcesFailed` instead. `isBusy_`
 * is raised before the first request and lowered on every path that reaches the model, and each of
 * those paths also kicks inference and calls `done`. Each callback holds only a weak pointer, so
 * an answer arriving after the model is gone changes nothing and never calls `done`.
 */
#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/AudioInputSelection.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <algorithm>

namespace varnelo {

namespace {

// Replaces whatever status was shown before, after every successful refresh.
constexpr const char* chooseSourcesStatus = "Anwendung und Mikrofon wählen. Für diesen Prototyp ein Headset verwenden.";

}  // namespace

// Both lists are asked one after the other while `isBusy` keeps a second refresh and the long
// operations out; the choices that no longer exist fall back to the whole system's output and
// the default microphone.
void RecorderViewModel::refreshSources(Done done) {
    // Refused while recording or during another busy operation, but `done` still runs, so a caller
    // waiting on it is not left hanging.
    if (isRecording_ || isBusy_) {
        if (done) done();
        return;
    }
    // A refresh lifts any earlier suppression of the preview.
    assign(previewSuppressed_, false, RecorderChange::recording);
    assign(isBusy_, true, RecorderChange::recording);
    assign(errorMessage_, std::nullopt, RecorderChange::messages);
    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    ports_.listApplications([weak, done = std::move(done)](std::vector<CaptureApplication> list,
                                                           std::exception_ptr error) mutable {
        const auto model = weak.lock();
        if (!model) return;
        if (error) {
            model->sourcesFailed(error, std::move(done));
            return;
        }
        // The application list is stored before the microphones are asked for, so if that second
        // request fails, the new application list stays beside the old microphone list.
        model->assign(model->applications_, std::move(list), RecorderChange::sources);
        model->listMicrophones(std::move(done));
    });
}

void RecorderViewModel::listMicrophones(Done done) {
    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    ports_.microphones.microphones([weak, done = std::move(done)](std::vector<MicrophoneChoice> list,
                                                                  std::exception_ptr error) mutable {
        const auto model = weak.lock();
        if (!model) return;
        if (error) {
            model->sourcesFailed(error, std::move(done));
            return;
        }
        model->sourcesListed(std::move(list), std::move(done));
    });
}

void RecorderViewModel::sourcesListed(std::vector<MicrophoneChoice> microphones, Done done) {
    assign(microphones_, std::move(microphones), RecorderChange::sources);
    assign(sourcesLoaded_, true, RecorderChange::sources);
    // The application choice survives only if its id is still listed; a selected application that
    // has quit falls back to the system output.
    const bool applicationListed = std::any_of(applications_.begin(), applications_.end(), [&](const CaptureApplication& entry) {
        return entry.id == selectedApplication_;
    });
    if (!applicationListed) assign(selectedApplication_, CaptureApplication::systemOutputID, RecorderChange::sources);
    // An empty id and `disabledID` are kept without being looked up, since neither needs to appear
    // in the list; any other id missing from the new list becomes empty.
    const bool microphoneKept = selectedMicrophone_.empty() || selectedMicrophone_ == AudioInputSelection::disabledID ||
                                std::any_of(microphones_.begin(), microphones_.end(), [&](const MicrophoneChoice& entry) {
                                    return entry.id == selectedMicrophone_;
                                });
    if (!microphoneKept) assign(selectedMicrophone_, std::string(), RecorderChange::sources);
    assign(status_, std::string(chooseSourcesStatus), RecorderChange::messages);
    // Busy is lowered before inference is kicked, so processing control sees the refresh as
    // finished.
    assign(isBusy_, false, RecorderChange::recording);
    inference_->kick();
    if (done) done();
}

// The lists and choices of the last refresh stay; processing control still looks for work.
void RecorderViewModel::sourcesFailed(std::exception_ptr error, Done done) {
    assign(errorMessage_, describeError(error), RecorderChange::messages);
    assign(isBusy_, false, RecorderChange::recording);
    inference_->kick();
    if (done) done();
}

}  // namespace varnelo
