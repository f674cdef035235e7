#pragma once

#include "MeetingCore/TranscriptBlock.hpp"
#include "VarneloApp/viewmodel/results/SpeakerNamesForm.hpp"
#include "VarneloApp/viewmodel/results/TranscriptCorrectionForm.hpp"

#include <optional>
#include <string>

namespace varnelo {

class MeetingResults;

// The speaker names and text corrections of one results pane's transcript: the sheets that
// take them (open or not, the block being corrected) and their saving into
// "transcript-edits.json". The sheets are published in `MeetingResults::Change::sheets`.
class ResultsEdits {
public:
    explicit ResultsEdits(MeetingResults& results) : results_(results) {}
    ResultsEdits(const ResultsEdits&) = delete;
    ResultsEdits& operator=(const ResultsEdits&) = delete;

    bool showSpeakers() const { return showSpeakers_; }
    void setShowSpeakers(bool show);
    bool showSpeakerHelp() const { return showSpeakerHelp_; }
    void setShowSpeakerHelp(bool show);
    const std::optional<TranscriptBlock>& editing() const { return editing_; }
    void setEditing(const std::optional<TranscriptBlock>& block);
    // "Sprecher benennen": no worker runs and some segment has a speaker.
    bool canNameSpeakers() const;
    // "Korrigieren": no worker runs.
    bool canCorrect() const;

    // Saves the names typed in the speaker-names sheet into "transcript-edits.json" (see
    // TranscriptEditSave). Saved: the sheet closes, the transcript copy feedback clears and the
    // pane reloads. Refused because the speakers were assigned again meanwhile: the form says
    // so and nothing changes. A failed write: `loadError`, and the sheet stays open. Does
    // nothing without a transcript.
    void saveSpeakerNames(SpeakerNamesForm& form);
    // Saves the texts and the speaker name typed in a block's correction sheet. Saved: the sheet
    // closes and the pane reloads. Only the texts kept: the pane reloads and the sheet stays open
    // with the form's notice. A failed write: `loadError`, and the sheet stays open. Does nothing
    // without a transcript.
    void saveCorrections(TranscriptCorrectionForm& form);

    // Another meeting is shown: its sheets start closed (the help popover stays as it was).
    // Publishes nothing; the pane announces the new meeting as a whole.
    void closeSheets();

private:
    MeetingResults& results_;
    bool showSpeakers_ = false;
    bool showSpeakerHelp_ = false;
    std::optional<TranscriptBlock> editing_;
};

}  // namespace varnelo
