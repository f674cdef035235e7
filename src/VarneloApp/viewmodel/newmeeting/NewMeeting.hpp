#pragma once

#include "VarneloApp/viewmodel/newmeeting/SourceSelection.hpp"

#include <string>

namespace varnelo {

class RecorderViewModel;

// The rules of the new-meeting screen: when its panels and the consent are locked, when the
// start button is enabled or replaced by the retry of a finalisation that did not complete,
// and what happens when the screen appears and goes away. Title, details and consent live in
// the view model and are edited there.
//
// Main thread only. The screen makes one for as long as it exists.
class NewMeeting {
public:
    static constexpr const char* retryTitle = "Sicherung erneut abschließen";

    NewMeeting(RecorderViewModel& model, Executor& main);

    RecorderViewModel& model() const { return model_; }
    SourceSelection& sources() { return sources_; }
    const SourceSelection& sources() const { return sources_; }

    // A stop left its capture behind without a running recording: its finalisation can be
    // tried again, and nothing of the set-up may change meanwhile.
    bool inRetryState() const;
    // The title, sources and details stay as they are: recording, busy or waiting for a retry.
    bool setupLocked() const;
    // The consent may change unless the view model is busy or recording (a retry alone does
    // not lock it).
    bool consentEnabled() const;
    // Start needs consent, at least one input, open stores and nothing else running.
    bool startEnabled() const;
    // While busy a progress indicator replaces the track description.
    bool showsProgress() const;

    void start();
    // "Sicherung erneut abschließen": the stop once more; its outcome shows in the view model.
    void retryFinalisation();

    // The screen came into view: the level preview starts when it may.
    void appear();
    // The screen left the window: the level preview is switched off.
    void disappear();

private:
    RecorderViewModel& model_;
    SourceSelection sources_;
};

}  // namespace varnelo
