/*
 * Holds whether a results pane's speaker-names and correction sheets are open, and turns a sheet's
 * save into its effect on the pane. Each setter publishes `Change::sheets` through the owning
 * `MeetingResults`. The two save methods hand the form to `TranscriptEditSave`, then either report
 * a failure, republish the sheets so the form's refusal or notice shows, or close the sheet and
 * reload.
 */
#include "VarneloApp/viewmodel/results/ResultsEdits.hpp"

#include "VarneloApp/viewmodel/results/MeetingResults.hpp"
#include "VarneloApp/viewmodel/results/TranscriptEditSave.hpp"

namespace varnelo {

using Change = MeetingResults::Change;
using Outcome = TranscriptEditSave::Outcome;

void ResultsEdits::setShowSpeakers(bool show) {
    // An unchanged value returns early, so observers are not told of a change that did not happen.
    if (show == showSpeakers_) return;
    showSpeakers_ = show;
    results_.notify(Change::sheets);
}

void ResultsEdits::setShowSpeakerHelp(bool show) {
    if (show == showSpeakerHelp_) return;
    showSpeakerHelp_ = show;
    results_.notify(Change::sheets);
}

void ResultsEdits::setEditing(const std::optional<TranscriptBlock>& block) {
    // Unlike the flags, this always publishes, even when the same block is set again.
    editing_ = block;
    results_.notify(Change::sheets);
}

bool ResultsEdits::canNameSpeakers() const {
    return canCorrect() && results_.transcript() && results_.transcript()->hasSpeakerIDs();
}

bool ResultsEdits::canCorrect() const { return !results_.model_.inference().isRunning(); }

void ResultsEdits::saveSpeakerNames(SpeakerNamesForm& form) {
    const auto& document = results_.document();
    if (!document) return;
    const TranscriptEditSave result =
        TranscriptEditSave::speakerNames(results_.model_.root(), results_.meeting().id, *document, form);
    if (result.outcome == Outcome::failed) return results_.editFailed(result.message);
    // The refusal is already written into the form, so republishing the sheets shows it; nothing
    // changed on disk, so there is no reload.
    if (result.outcome == Outcome::refused) return results_.notify(Change::sheets);
    setShowSpeakers(false);
    results_.copying().clearTranscriptStatus();
    results_.reload();
}

void ResultsEdits::saveCorrections(TranscriptCorrectionForm& form) {
    const auto& document = results_.document();
    if (!document) return;
    const TranscriptEditSave result =
        TranscriptEditSave::corrections(results_.model_.root(), results_.meeting().id, *document, form);
    if (result.outcome == Outcome::failed) return results_.editFailed(result.message);
    // Texts kept without the name: the sheet stays open to say so.
    if (result.outcome == Outcome::savedWithoutName) {
        results_.notify(Change::sheets);
    } else {
        setEditing(std::nullopt);
    }
    results_.reload();
}

void ResultsEdits::closeSheets() {
    showSpeakers_ = false;
    editing_.reset();
}

}  // namespace varnelo
