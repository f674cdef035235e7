/*
 * Keeps the lists of applications and microphones a recording can take sound from, and the user's
 * choice of each. A refresh runs as a chain of callbacks: the application list, then the
 * microphone list, then `sourcesListed` checks both choices against the new lists. A failure at
 * either step ends the chain in `sourcesFailed` instead. The recording's busy flag is set when the
 * chain starts and cleared at either end, and each end then kicks the processing control.
 */
#include "VarneloApp/viewmodel/recorder/CaptureSources.hpp"

#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSession.hpp"

#include <algorithm>
#include <utility>

namespace varnelo {

namespace {

constexpr const char* chooseSourcesStatus = "Anwendung und Mikrofon wählen. Für diesen Prototyp ein Headset verwenden.";

}  // namespace

void CaptureSources::setSelectedApplication(std::int32_t id) {
    context_.assign(selectedApplication_, id, RecorderChange::sources);
}

void CaptureSources::setSelectedMicrophone(const std::string& id) {
    context_.assign(selectedMicrophone_, id, RecorderChange::sources);
}

AudioInputSelection CaptureSources::selection() const {
    return AudioInputSelection::fromChoice(selectedApplication_, selectedMicrophone_);
}

std::string CaptureSources::trackDescription() const {
    // Switches on how many inputs the two choices give: two, one, or anything else, which falls to
    // the prompt to pick an input.
    switch (selection().sources().size()) {
        case 2: return "Zwei Tonspuren · lokal gespeichert";
        case 1: return "Eine Tonspur · lokal gespeichert";
        default: return "Mindestens einen Toneingang auswählen";
    }
}

// Both lists are asked one after the other while `isBusy` keeps a second refresh and the long
// operations out; the choices that no longer exist fall back to the whole system's output and
// the default microphone.
void CaptureSources::refreshSources(Done done) {
    // A refresh never runs during a recording or another long action, but `done` still runs so the
    // caller's own sequence goes on.
    if (recording_.isRecording() || recording_.isBusy()) {
        if (done) done();
        return;
    }
    recording_.setPreviewSuppressed(false);
    recording_.setBusy(true);
    context_.setErrorMessage(std::nullopt);
    // The callbacks hold only a weak reference: if this object is gone when a list arrives, the
    // callback returns and `done` is never called.
    const auto weak = context_.weakTo(*this);
    context_.ports().listApplications([weak, done = std::move(done)](std::vector<CaptureApplication> list,
                                                                     std::exception_ptr error) mutable {
        const auto sources = weak.lock();
        if (!sources) return;
        if (error) {
            sources->sourcesFailed(error, std::move(done));
            return;
        }
        // The application list is stored before the microphones are asked, so a failed microphone
        // list leaves the new application list with choices that were not checked against it.
        sources->context_.assign(sources->applications_, std::move(list), RecorderChange::sources);
        sources->listMicrophones(std::move(done));
    });
}

void CaptureSources::listMicrophones(Done done) {
    const auto weak = context_.weakTo(*this);
    context_.ports().microphones.microphones([weak, done = std::move(done)](std::vector<MicrophoneChoice> list,
                                                                            std::exception_ptr error) mutable {
        const auto sources = weak.lock();
        if (!sources) return;
        if (error) {
            sources->sourcesFailed(error, std::move(done));
            return;
        }
        sources->sourcesListed(std::move(list), std::move(done));
    });
}

void CaptureSources::sourcesListed(std::vector<MicrophoneChoice> microphones, Done done) {
    context_.assign(microphones_, std::move(microphones), RecorderChange::sources);
    context_.assign(sourcesLoaded_, true, RecorderChange::sources);
    // For example, application 42 is chosen and then quits: 42 is no longer listed, so the choice
    // falls back to `systemOutputID`.
    const bool applicationListed = std::any_of(applications_.begin(), applications_.end(), [&](const CaptureApplication& entry) {
        return entry.id == selectedApplication_;
    });
    if (!applicationListed) {
        context_.assign(selectedApplication_, CaptureApplication::systemOutputID, RecorderChange::sources);
    }
    // An empty id and `disabledID` name no device, so they are kept as they are; any other id must
    // appear in the new list.
    const bool microphoneKept = selectedMicrophone_.empty() || selectedMicrophone_ == AudioInputSelection::disabledID ||
                                std::any_of(microphones_.begin(), microphones_.end(), [&](const MicrophoneChoice& entry) {
                                    return entry.id == selectedMicrophone_;
                                });
    // The empty id stands for the default microphone.
    if (!microphoneKept) context_.assign(selectedMicrophone_, std::string(), RecorderChange::sources);
    context_.setStatus(chooseSourcesStatus);
    recording_.setBusy(false);
    // The kick comes after the busy flag is cleared, so the processing control can find work.
    context_.inference().kick();
    if (done) done();
}

// The lists and choices of the last refresh stay; processing control still looks for work.
void CaptureSources::sourcesFailed(std::exception_ptr error, Done done) {
    context_.setErrorMessage(describeError(error));
    recording_.setBusy(false);
    context_.inference().kick();
    if (done) done();
}

}  // namespace varnelo
