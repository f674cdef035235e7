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
#include "VarneloApp/viewmodel/results/ResultsCopying.hpp"
#include "VarneloApp/viewmodel/results/ResultsEdits.hpp"
#include "VarneloApp/viewmodel/results/ResultsPlaceholder.hpp"
#include "VarneloApp/viewmodel/results/ResultsSearch.hpp"
#include "VarneloApp/viewmodel/results/StatusPresentation.hpp"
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
// copy of the meeting's results as last read from its folder and the job database, the summary
// hint and the evidence sheet, with everything the pane derives from them (processing state,
// badge, notices, counts). Its parts own the search, the copying and the transcript's speaker
// names and corrections; all of them publish through the pane's change groups.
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
        search,    // search(): searchQuery
        feedback,  // copying(): copyStatus, summaryCopyStatus
        prompt,    // summaryPrompt
        sheets,    // edits(): showSpeakers, showSpeakerHelp, editing; evidence
    };

    static constexpr std::string_view storageUnavailable = "Lokaler Speicher ist nicht verfügbar.";
    static constexpr std::string_view audioRemovedNotice =
        "Audio wurde bewusst entfernt. Vorhandener Text bleibt erhalten; unerkannte Inhalte können nicht mehr "
        "ergänzt werden.";
    static constexpr std::string_view clockHint =
        "Bei dieser älteren Aufnahme ist die Uhrzeit aus der Meeting-Anlagezeit abgeleitet.";

    // `main`: the view model's main executor.
    static std::shared_ptr<MeetingResults> make(RecorderViewModel& model, Executor& main, Clipboard& clipboard,
                                                const MeetingEntry& meeting, bool summary);
    ~MeetingResults();
    MeetingResults(const MeetingResults&) = delete;
    MeetingResults& operator=(const MeetingResults&) = delete;

    [[nodiscard]] ChangeObservers::Subscription observe(Change group, ChangeObservers::Observer observer);

    // The parts --------------------------------------------------------------------------------

    ResultsSearch& search() const { return *search_; }
    ResultsEdits& edits() const { return *edits_; }
    ResultsCopying& copying() const { return *copying_; }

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
    const std::string& summaryPrompt() const { return summaryPrompt_; }
    // Also stores the text as the meeting's hint draft in the view model.
    void setSummaryPrompt(const std::string& prompt);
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
    // What the transcript tab shows while there is no segment to show.
    ResultsPlaceholder transcriptPlaceholder() const;
    // A block's time: from the recording's clock, or from the meeting's creation in the
    // machine's zone for recordings without one.
    std::string timestamp(double seconds, TranscriptTimestampMode mode) const;
    // The hint that clock times are derived from the meeting's creation.
    bool showsClockHint(TranscriptTimestampMode mode) const;

    // Actions -----------------------------------------------------------------------------------

    // Sends the meeting's failed jobs back to the queue, then reloads.
    void retry();

private:
    // The parts publish through the pane's change groups and share its ports.
    friend class ResultsSearch;
    friend class ResultsEdits;
    friend class ResultsCopying;

    MeetingResults(RecorderViewModel& model, Executor& main, Clipboard& clipboard, const MeetingEntry& meeting,
                   bool summary);
    void subscribe();
    void notify(Change group) const;

    // Helpers of loading.
    void startReading();
    void applyRead(const Uuid& meeting, MeetingResultsRead read);
    void libraryChanged();
    void processingChanged();

    // A speaker-names or correction sheet could not save.
    void editFailed(const std::string& message);

    RecorderViewModel& model_;
    Executor& main_;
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

    std::string summaryPrompt_;
    std::optional<EvidenceSelection> evidence_;

    bool reading_ = false;
    bool readAgain_ = false;
    std::int64_t revision_ = 0;

    ChangeGroups<Change, 6> changes_;
    std::unique_ptr<ResultsSearch> search_;
    std::unique_ptr<ResultsEdits> edits_;
    std::unique_ptr<ResultsCopying> copying_;
    std::array<ChangeObservers::Subscription, 3> subscriptions_;
    // Declared last: destroyed first, so a reading never outlives what it reads with.
    SerialQueue reader_{"local.varnelo.results"};
};

}  // namespace varnelo
