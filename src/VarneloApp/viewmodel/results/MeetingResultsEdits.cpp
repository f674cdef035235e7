/*
 * Saves the speaker-names and correction sheets through TranscriptEditSave, turns each outcome
 * into a sheet, feedback or error change, and reloads after a save.
 */
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include "VarneloApp/viewmodel/results/TranscriptEditSave.hpp"

namespace varnelo {

using Outcome = TranscriptEditSave::Outcome;

void MeetingResults::saveSpeakerNames(SpeakerNamesForm& form) {
    if (!document_) return;
    const TranscriptEditSave result = TranscriptEditSave::speakerNames(model_.root(), meeting_.id, *document_, form);
    if (result.outcome == Outcome::failed) return editFailed(result.message);
    // Refused means nothing was saved: the sheet stays open and is only redrawn through the sheets
    // group.
    if (result.outcome == Outcome::refused) return notify(Change::sheets);
    setShowSpeakers(false);
    // The transcript's copy feedback no longer describes the renamed transcript.
    assign(copyStatus_, std::string(), Change::feedback);
    reload();
}

void MeetingResults::saveCorrections(TranscriptCorrectionForm& form) {
    if (!document_) return;
    const TranscriptEditSave result = TranscriptEditSave::corrections(model_.root(), meeting_.id, *document_, form);
    if (result.outcome == Outcome::failed) return editFailed(result.message);
    // Texts kept without the name: the sheet stays open to say so.
    if (result.outcome == Outcome::savedWithoutName) {
        notify(Change::sheets);
    } else {
        setEditing(std::nullopt);
    }
    reload();
}

// A save error shows as the pane's load error; loaded_ and the document keep their values.
void MeetingResults::editFailed(const std::string& message) {
    loadError_ = message;
    notify(Change::content);
}

}  // namespace varnelo
