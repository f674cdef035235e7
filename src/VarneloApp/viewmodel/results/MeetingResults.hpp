#pragma once

#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/RecordingClock.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptBlock.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptProcessingState.hpp"
#include "MeetingCore/TranscriptTimestampMode.hpp"
#include "VarneloApp/support/ChangeGroups.hpp"
#include "VarneloApp/viewmodel/ports/Clipboard.hpp"
#include "VarneloApp/viewmodel/results/EvidenceSelection.hpp"
#include "VarneloApp/viewmodel/results/MeetingResultsRead.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"
#include "VarneloApp/viewmodel/results/ResultsPlaceholder.hpp"
#include "VarneloApp/viewmodel/results/SpeakerNamesForm.hpp"
#include "VarneloApp/viewmodel/results/StatusPresentation.hpp"
#include "VarneloApp/viewmodel/results/TranscriptCorrectionForm.hpp"
#include "VarneloApp/viewmodel/results/TranscriptPresentation.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The state of one meeting's results pane (the "Transkript" or the "Zusammenfassung" tab): a
// copy of the meeting's results as last read from its folder and the job database, the search,
// the copy feedback, the summary hint and the flags that open the pane's sheets, with
// everything the pane derives from them (processing state, badge, notices, counts).
//
// Plain C++ on the main thread of the recorder view model. It reloads by itself when the
// processing controller's revision rises and when the meeting's library state changes; the
// reading runs on a queue of its own and its result is applied on the main thread only while
// it still belongs to the meeting shown (a reading asked for meanwhile runs once more after it).
// Made with `make` and kept as a shared object by the pane that shows it; it must not outlive
// the view model.
class MeetingResults : public std::enable_shared_from_this<MeetingResults> {
public:
    // What changed, so a pane redraws only what it shows: a search keystroke never rebuilds the
    // transcript.
    enum class Change {
        content,   // meeting, document, transcript, artifact, loadError, loaded, stats, recordingClock
        status,    // inputs of the badge and notices from the recorder and the processing controller
        search,    // searchQuery
        feedback,  // copyStatus, summaryCopyStatus
        prompt,    // summaryPrompt
        sheets,    // showSpeakers, showSpeakerHelp, editing, evidence
    };

    static constexpr std::string_view copied = "Kopiert";
    static constexpr std::string_view copyFailed = "Kopieren fehlgeschlagen";
    static constexpr std::string_view storageUnavailable = "Lokaler Speicher ist nicht verfügbar.";
    static constexpr std::string_view audioRemovedNotice =
        "Audio wurde bewusst entfernt. Vorhandener Text bleibt erhalten; unerkannte Inhalte können nicht mehr "
        "ergänzt werden.";
    static constexpr std::string_view clockHint =
        "Bei dieser älteren Aufnahme ist die Uhrzeit aus der Meeting-Anlagezeit abgeleitet.";
    static constexpr std::chrono::seconds summaryCopyFeedbackDuration{2};

    // `main`: the view model's main executor.
    static std::shared_ptr<MeetingResults> make(RecorderViewModel& model, Executor& main, Clipboard& clipboard,
                                                const MeetingEntry& meeting, bool summary);
    ~MeetingResults();
    MeetingResults(const MeetingResults&) = delete;
    MeetingResults& operator=(const MeetingResults&) = delete;

    [[nodiscard]] ChangeObservers::Subscription observe(Change group, ChangeObservers::Observer observer);

    // Events of the pane -----------------------------------------------------------------------

    // The pane comes into view: reload, then the summary hint.
    void appear();
    // The pane is handed a meeting: another meeting clears the search and the summary copy
    // feedback and loads both again; a new library state of the same meeting reloads.
    void setMeeting(const MeetingEntry& meeting);
    // The pane switches between transcript and summary; the summary copy feedback is cleared.
    void setSummary(bool summary);
    // Reads the meeting's results again (see the class comment); without a job database it
    // fails at once with "Lokaler Speicher ist nicht verfügbar.".
    void reload();
    // The summary hint: the meeting's draft when there is one, else the hint of the meeting's
    // last summary request, else empty. Reads on the main thread (a small file).
    void loadSummaryPrompt();
    // A reading runs or waits to run.
    bool isReading() const { return reading_; }

    // State -------------------------------------------------------------------------------------

    const MeetingEntry& meeting() const { return meeting_; }
    bool summary() const { return summary_; }
    // The transcript as last loaded, or null; replaced, never changed, by a reload.
    const std::shared_ptr<const TranscriptDocument>& document() const { return document_; }
    // Its speaker blocks and names, null exactly when `document` is.
    const std::shared_ptr<const TranscriptPresentation>& transcript() const { return transcript_; }
    const std::optional<SummaryArtifact>& artifact() const { return artifact_; }
    const std::optional<std::string>& loadError() const { return loadError_; }
    bool loaded() const { return loaded_; }
    const std::map<std::string, int>& stats() const { return stats_; }
    const std::optional<RecordingClock>& recordingClock() const { return recordingClock_; }
    const std::string& copyStatus() const { return copyStatus_; }
    const std::string& summaryCopyStatus() const { return summaryCopyStatus_; }
    const std::string& summaryPrompt() const { return summaryPrompt_; }
    // Also stores the text as the meeting's hint draft in the view model.
    void setSummaryPrompt(const std::string& prompt);
    const std::string& searchQuery() const { return searchQuery_; }
    void setSearchQuery(const std::string& query);
    bool showSpeakers() const { return showSpeakers_; }
    void setShowSpeakers(bool show);
    bool showSpeakerHelp() const { return showSpeakerHelp_; }
    void setShowSpeakerHelp(bool show);
    const std::optional<TranscriptBlock>& editing() const { return editing_; }
    void setEditing(const std::optional<TranscriptBlock>& block);
    const std::optional<EvidenceSelection>& evidence() const { return evidence_; }
    void setEvidence(const std::optional<EvidenceSelection>& selection);

    // Derived values ----------------------------------------------------------------------------

    // The meeting's jobs that are pending, running or failed.
    int unfinished() const;
    // The summary was made from another transcript than the one loaded.
    bool stale() const;
    // The loaded transcript still waits for its speaker assignment.
    bool diarizationPending() const;
    bool audioRemoved() const;
    TranscriptProcessingState processingState() const;
    // The summary shown was made with other instructions than the current base prompt and hint.
    bool summaryInstructionsChanged() const;
    StatusPresentation statusPresentation() const;
    // The error notice: the load error, else the processing controller's error.
    std::optional<std::string> errorNotice() const;
    bool showsSummaryCopy() const;
    bool showsTranscriptCopy() const;
    // The row about unfinished work, its text ("3 Abschnitte noch offen" or "Sprecherzuordnung
    // noch ausstehend") and whether it offers "Erneut versuchen".
    bool showsUnfinishedWork() const;
    std::string unfinishedText() const;
    bool canRetry() const;
    // "Sprecher benennen": no worker runs and some segment has a speaker.
    bool canNameSpeakers() const;
    // "Korrigieren": no worker runs.
    bool canCorrect() const;
    // What the transcript tab shows while there is no segment to show.
    ResultsPlaceholder transcriptPlaceholder() const;
    // A block's time: from the recording's clock, or from the meeting's creation in the
    // machine's zone for recordings without one.
    std::string timestamp(double seconds, TranscriptTimestampMode mode) const;
    // The hint that clock times are derived from the meeting's creation.
    bool showsClockHint(TranscriptTimestampMode mode) const;

    // Search ------------------------------------------------------------------------------------

    // Speaker blocks (transcript) or summary points (summary) that match the search.
    int searchCount() const;
    // The count with its unit: "1 Sprecherblock", "0 Sprecherblöcke", "1 Punkt", "2 Punkte".
    std::string searchCountText() const;
    // The blocks of `transcript()` that match, in order; all without search words.
    std::vector<std::size_t> filteredBlocks() const;
    // The notice for a search without hits, repeating the query as typed.
    std::string noSearchResultsText() const;
    // Every point of a current summary in section order; empty without one or when outdated.
    std::vector<EvidenceBullet> allSummaryBullets() const;

    // Actions -----------------------------------------------------------------------------------

    // Puts the header and the corrected transcript on the clipboard; "Kopiert" or "Kopieren
    // fehlgeschlagen" (an empty transcript leaves the clipboard as it was).
    void copyTranscript();
    // Puts the header and the summary on the clipboard; its feedback clears 2 seconds after
    // the last summary copy.
    void copySummary();
    // Sends the meeting's failed jobs back to the queue, then reloads.
    void retry();

    // Speaker names and text corrections ---------------------------------------------------------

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

private:
    MeetingResults(RecorderViewModel& model, Executor& main, Clipboard& clipboard, const MeetingEntry& meeting,
                   bool summary);
    void subscribe();
    void notify(Change group) const;
    template <class T, class U>
    void assign(T& member, U&& value, Change group) {
        if (member == value) return;
        member = std::forward<U>(value);
        notify(group);
    }

    // Helpers of loading.
    void startReading();
    void applyRead(const Uuid& meeting, MeetingResultsRead read);
    void libraryChanged();
    void processingChanged();
    // The meeting folder's copy header with the meeting's unsaved details.
    std::string copyHeader() const;

    // Helpers of speaker names and text corrections.
    void editFailed(const std::string& message);

    RecorderViewModel& model_;
    Executor& main_;
    Clipboard& clipboard_;
    MeetingEntry meeting_;
    bool summary_;

    std::shared_ptr<const TranscriptDocument> document_;
    std::shared_ptr<const TranscriptPresentation> transcript_;
    std::optional<std::string> fingerprint_;
    std::optional<SummaryArtifact> artifact_;
    std::optional<std::string> loadError_;
    bool loaded_ = false;
    std::map<std::string, int> stats_;
    std::optional<RecordingClock> recordingClock_;

    std::string copyStatus_;
    std::string summaryCopyStatus_;
    std::uint64_t summaryCopyFeedbackID_ = 0;
    std::string summaryPrompt_;
    std::string searchQuery_;
    bool showSpeakers_ = false;
    bool showSpeakerHelp_ = false;
    std::optional<TranscriptBlock> editing_;
    std::optional<EvidenceSelection> evidence_;

    bool reading_ = false;
    bool readAgain_ = false;
    std::int64_t revision_ = 0;

    ChangeGroups<Change, 6> changes_;
    std::array<ChangeObservers::Subscription, 3> subscriptions_;
    // Declared last: destroyed first, so a reading never outlives what it reads with.
    SerialQueue reader_{"local.varnelo.results"};
};

}  // namespace varnelo
