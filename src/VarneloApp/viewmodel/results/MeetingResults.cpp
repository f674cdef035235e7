/*
 * Holds the state of one meeting's results pane, showing either its transcript or its summary. It
 * must be created through `make`, because `subscribe` needs the object already owned by a
 * `shared_ptr` for `weak_from_this`. Reads run on `reader_` and are applied on `main_`, and
 * `reading_` with `readAgain_` keeps at most one read in flight while folding extra reload
 * requests into one follow-up read. Recorder changes to processing, library and recording arrive
 * through the three subscriptions. They reload, switch meetings or refresh the status, and each
 * change is passed on to the pane as a `Change` group.
 */
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <exception>

namespace varnelo {
namespace {

using Colour = StatusPresentation::Colour;

// A status that does not appear in the stats counts as 0.
int count(const std::map<std::string, int>& stats, const std::string& status) {
    const auto found = stats.find(status);
    return found == stats.end() ? 0 : found->second;
}

// Checked in priority order: a running creation hides an outdated summary, and an outdated one
// hides whether a summary exists.
StatusPresentation summaryPresentation(bool creating, bool outdated, bool hasSummary) {
    if (creating) return {"Wird erstellt", "arrow.triangle.2.circlepath", Colour::secondary, true};
    if (outdated) return {"Nicht aktuell", "exclamationmark.circle", Colour::orange, false};
    if (!hasSummary) return {"Noch nicht erstellt", "clock", Colour::secondary, false};
    return {"Abgeschlossen", "checkmark.circle.fill", Colour::green, false};
}

std::string recordingTitle(const RecorderViewModel& model) {
    // Paused is checked first, so a paused recording is not shown as running.
    if (model.recording().isPaused()) return "Aufnahme pausiert";
    if (model.recording().isRecording()) return "Aufnahme läuft";
    return "Aufnahme vorbereiten / abschließen";
}

}  // namespace

std::shared_ptr<MeetingResults> MeetingResults::make(RecorderViewModel& model, Executor& main, Clipboard& clipboard,
                                                     const MeetingEntry& meeting, bool summary) {
    // Constructed first and subscribed afterwards, because `weak_from_this` yields nothing inside
    // the constructor.
    std::shared_ptr<MeetingResults> results(new MeetingResults(model, main, clipboard, meeting, summary));
    results->subscribe();
    return results;
}

MeetingResults::MeetingResults(RecorderViewModel& model, Executor& main, Clipboard& clipboard,
                               const MeetingEntry& meeting, bool summary)
    : model_(model), main_(main), meeting_(meeting), summary_(summary), revision_(model.inference().revision()),
      search_(std::make_unique<ResultsSearch>(*this)), edits_(std::make_unique<ResultsEdits>(*this)),
      copying_(std::make_unique<ResultsCopying>(*this, clipboard)) {}

MeetingResults::~MeetingResults() = default;

void MeetingResults::subscribe() {
    // Observers capture only a weak pointer, so subscriptions never keep the pane alive.
    const std::weak_ptr<MeetingResults> weak = weak_from_this();
    subscriptions_[0] = model_.observe(RecorderChange::processing, [weak] {
        if (const auto results = weak.lock()) results->processingChanged();
    });
    subscriptions_[1] = model_.observe(RecorderChange::library, [weak] {
        if (const auto results = weak.lock()) results->libraryChanged();
    });
    subscriptions_[2] = model_.observe(RecorderChange::recording, [weak] {
        if (const auto results = weak.lock()) results->notify(Change::status);
    });
}

ChangeObservers::Subscription MeetingResults::observe(Change group, ChangeObservers::Observer observer) {
    return changes_.observe(group, std::move(observer));
}

void MeetingResults::notify(Change group) const { changes_.notify(group); }

// State the pane sets -------------------------------------------------------------------------------

void MeetingResults::setSummaryPrompt(const std::string& prompt) {
    // An unchanged prompt writes no draft and sends no notification.
    if (prompt == summaryPrompt_) return;
    summaryPrompt_ = prompt;
    model_.drafts().setSummaryDraft(meeting_.id, prompt);
    notify(Change::prompt);
    notify(Change::status);
}

void MeetingResults::setEvidence(const std::optional<EvidenceSelection>& selection) {
    evidence_ = selection;
    notify(Change::sheets);
}

void MeetingResults::editFailed(const std::string& message) {
    loadError_ = message;
    notify(Change::content);
}

// Derived values -----------------------------------------------------------------------------------

int MeetingResults::unfinished() const {
    // For example, stats of {pending: 2, running: 0, failed: 1} give 3. Completed entries are not
    // counted.
    return count(stats_, "pending") + count(stats_, "running") + count(stats_, "failed");
}

bool MeetingResults::stale() const {
    // Staleness needs both a transcript and a summary artifact. It compares the artifact against
    // the fingerprint of the loaded transcript.
    return document_ && artifact_ && MeetingResultsRead::outdated(fingerprint_, *artifact_);
}

bool MeetingResults::diarizationPending() const { return document_ && document_->diarizationPending(); }

bool MeetingResults::audioRemoved() const { return AudioArchive::removed(meeting_.id, model_.root()); }

TranscriptProcessingState MeetingResults::processingState() const {
    return resolveTranscriptProcessingState(
        loaded_, loadError_.has_value(), model_.recording().activeSessionID() == meeting_.id, meeting_.state, stats_,
        document_ && !document_->segments.empty(), diarizationPending(), audioRemoved());
}

bool MeetingResults::summaryInstructionsChanged() const {
    if (!artifact_) return false;
    // The current prompt is paired with the controller's base prompt. If it fails validation, the
    // instructions count as changed.
    SummaryInstructions current{model_.inference().summaryInstructions().basePrompt, summaryPrompt_};
    try {
        current = current.validated();
    } catch (const std::exception&) {
        return true;
    }
    const SummaryInstructions stored =
        artifact_->instructions().value_or(SummaryInstructions{std::string(SummaryInstructions::defaultBasePrompt), ""});
    return current != stored;
}

StatusPresentation MeetingResults::statusPresentation() const {
    // Summary states apply only after a clean load; until then the transcript processing states
    // below are shown.
    if (summary_ && !loadError_ && loaded_) {
        const InferenceController& inference = model_.inference();
        return summaryPresentation(inference.isRunning() && inference.summarySession() == meeting_.id,
                                   stale() || summaryInstructionsChanged(), artifact_.has_value());
    }
    switch (processingState()) {
    case TranscriptProcessingState::loading: return {"Wird geladen", "clock", Colour::secondary, true};
    case TranscriptProcessingState::recording: return {recordingTitle(model_), "record.circle", Colour::red, false};
    case TranscriptProcessingState::processing:
        return {"Wird verarbeitet", "arrow.triangle.2.circlepath", Colour::secondary, true};
    case TranscriptProcessingState::waiting: return {"Verarbeitung ausstehend", "clock", Colour::secondary, false};
    case TranscriptProcessingState::failed:
        return {"Verarbeitung prüfen", "exclamationmark.circle.fill", Colour::orange, false};
    case TranscriptProcessingState::interrupted:
        return {"Aufnahme unvollständig", "exclamationmark.circle", Colour::orange, false};
    case TranscriptProcessingState::partial:
        return {"Teilweise verfügbar", "exclamationmark.circle", Colour::orange, false};
    case TranscriptProcessingState::empty: return {"Noch kein Transkript", "text.alignleft", Colour::secondary, false};
    case TranscriptProcessingState::complete:
        return {"Abgeschlossen", "checkmark.circle.fill", Colour::green, false};
    }
    // Reached only for a value outside the listed states.
    return {};
}

std::optional<std::string> MeetingResults::errorNotice() const {
    // A load error takes precedence over the inference controller's error.
    return loadError_ ? loadError_ : model_.inference().error();
}

bool MeetingResults::showsSummaryCopy() const { return summary_ && artifact_ && !stale() && !loadError_; }

bool MeetingResults::showsTranscriptCopy() const { return !summary_ && document_ && !document_->segments.empty(); }

bool MeetingResults::showsUnfinishedWork() const { return unfinished() > 0 || diarizationPending(); }

std::string MeetingResults::unfinishedText() const {
    const int open = unfinished();
    // With open sections the count is shown, for example 3 gives "3 Abschnitte noch offen".
    // Otherwise only pending diarization remains, since `showsUnfinishedWork` needs one of the
    // two.
    return open > 0 ? std::to_string(open) + " Abschnitte noch offen" : "Sprecherzuordnung noch ausstehend";
}

bool MeetingResults::canRetry() const {
    // A retry needs an idle inference controller, a meeting that is not being recorded and audio
    // still present.
    return !model_.inference().isRunning() && model_.recording().activeSessionID() != meeting_.id &&
           model_.audio().hasAudio(meeting_.id);
}

ResultsPlaceholder MeetingResults::transcriptPlaceholder() const {
    if (processingState() == TranscriptProcessingState::complete) {
        return {"Keine Sprache erkannt", "text.alignleft",
                "Die Verarbeitung ist abgeschlossen, hat aber keinen gesprochenen Text erkannt."};
    }
    return {"Noch kein Transkript", "text.alignleft",
            "Gesicherte Audioabschnitte werden lokal verarbeitet. Während der Aufnahme erscheint das erste Ergebnis "
            "nach ungefähr einer Minute plus Rechenzeit."};
}

std::string MeetingResults::timestamp(double seconds, TranscriptTimestampMode mode) const {
    // Without a stored recording clock, timestamps use the meeting's creation time in the current
    // time zone; `showsClockHint` flags exactly this case for clock mode.
    const RecordingClock clock =
        recordingClock_.value_or(RecordingClock{meeting_.createdAt, RecordingClock::currentTimeZoneIdentifier()});
    return format(mode, seconds, clock);
}

bool MeetingResults::showsClockHint(TranscriptTimestampMode mode) const {
    return mode == TranscriptTimestampMode::clock && !recordingClock_;
}

void MeetingResults::retry() {
    model_.inference().retry(meeting_.id);
    // Reloads so that the pane reflects the state after the retry.
    reload();
}

// Loading ---------------------------------------------------------------------------------------------

void MeetingResults::appear() {
    reload();
    loadSummaryPrompt();
}

void MeetingResults::setMeeting(const MeetingEntry& meeting) {
    if (meeting.id != meeting_.id) {
        // Another meeting: nothing of the one shown before may stay on screen under its name.
        meeting_ = meeting;
        document_.reset();
        transcript_.reset();
        fingerprint_.reset();
        artifact_.reset();
        loadError_.reset();
        loaded_ = false;
        stats_.clear();
        recordingClock_.reset();
        edits_->closeSheets();
        evidence_.reset();
        search_->setSearchQuery({});
        copying_->clear();
        notify(Change::content);
        notify(Change::sheets);
        // Reloads the transcript and loads the prompt for the newly shown meeting.
        appear();
        return;
    }
    // For the same meeting, only a changed state triggers a reload; other entry changes are just
    // stored.
    const bool stateChanged = meeting.state != meeting_.state;
    meeting_ = meeting;
    if (stateChanged) reload();
}

void MeetingResults::setSummary(bool summary) {
    if (summary == summary_) return;
    summary_ = summary;
    copying_->clearSummaryStatus();
    notify(Change::content);
}

void MeetingResults::reload() {
    // Without a database nothing can be read: the pane shows the storage error and counts as not
    // loaded.
    if (!model_.database()) {
        loaded_ = false;
        loadError_ = std::string(storageUnavailable);
        notify(Change::content);
        return;
    }
    if (reading_) {
        // A read is already in flight, so one more read is requested for when it lands, instead of
        // starting a second read alongside it.
        readAgain_ = true;
        return;
    }
    startReading();
}

void MeetingResults::startReading() {
    reading_ = true;
    readAgain_ = false;
    const std::weak_ptr<MeetingResults> weak = weak_from_this();
    // The meeting id travels with the read, so `applyRead` can tell whether the pane switched
    // meetings meanwhile.
    reader_.post([weak, &main = main_, meeting = meeting_.id, root = model_.root(),
                  database = model_.database()] {
        auto read = std::make_shared<MeetingResultsRead>(MeetingResultsRead::read(meeting, root, *database));
        main.post([weak, meeting, read] {
            if (const auto results = weak.lock()) results->applyRead(meeting, std::move(*read));
        });
    });
}

void MeetingResults::applyRead(const Uuid& meeting, MeetingResultsRead read) {
    reading_ = false;
    // The result belongs to a meeting no longer shown. It is discarded, and `startReading` also
    // clears any pending `readAgain_`.
    if (meeting != meeting_.id) {
        // Read for a meeting no longer shown: read the one shown instead.
        startReading();
        return;
    }
    // A read without a clock keeps the one read earlier.
    if (read.clock) recordingClock_ = std::move(*read.clock);
    if (read.document) {
        document_ = std::move(read.document);
        // The same words and speakers keep their presentation: a reading every two seconds while
        // a worker runs must not make the pane start over.
        if (!transcript_ || !read.fingerprint || read.fingerprint != fingerprint_) transcript_ = std::move(read.transcript);
        fingerprint_ = std::move(read.fingerprint);
    }
    // A read without stats keeps the previous stats, while the artifact is replaced even by none.
    if (read.stats) stats_ = std::move(*read.stats);
    artifact_ = std::move(read.artifact);
    if (read.error) {
        loaded_ = false;
        loadError_ = std::move(read.error);
    } else {
        loaded_ = true;
        loadError_.reset();
        copying_->clearTranscriptStatus();
    }
    notify(Change::content);
    // Serves a `reload` that arrived while this read ran.
    if (readAgain_) startReading();
}

void MeetingResults::loadSummaryPrompt() {
    // An unsaved draft for this meeting takes precedence over the request stored on disk.
    const auto draft = model_.drafts().summaryDrafts().find(meeting_.id);
    if (draft != model_.drafts().summaryDrafts().end()) {
        setSummaryPrompt(draft->second);
        return;
    }
    std::optional<SummaryInstructions> request;
    try {
        request = TranscriptStorage::readOptional<SummaryInstructions>(
            SummaryInstructions::requestURL(meeting_.id, model_.root()));
    } catch (...) {
        // A stored request that cannot be read becomes the pane's load error, and the prompt is
        // left unchanged.
        loadError_ = describeError(std::current_exception());
        notify(Change::content);
        return;
    }
    // With no stored request, the prompt becomes empty.
    setSummaryPrompt(request ? request->meetingPrompt : std::string());
}

void MeetingResults::processingChanged() {
    const std::int64_t revision = model_.inference().revision();
    // Only a new inference revision reloads the pane; the status is refreshed on every processing
    // change.
    if (revision != revision_) {
        revision_ = revision;
        reload();
    }
    notify(Change::status);
}

void MeetingResults::libraryChanged() {
    const MeetingEntry* entry = model_.libraryState().meeting(meeting_.id);
    // Acts only when the library still lists the meeting and its entry differs from the one shown.
    if (entry && *entry != meeting_) setMeeting(*entry);
}

}  // namespace varnelo
