/*
 * Keeps the pane's copy of one meeting's results current. appear, setMeeting and the controller
 * and library hooks all lead to reload, which allows at most one background reading at a time. The
 * reading runs on reader_ and posts its result to the main executor. There applyRead installs it
 * only for the meeting still shown, then starts any reading requested meanwhile.
 */
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <exception>

namespace varnelo {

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
        // Reloads the results and the hint for the new meeting; a reading still running for the
        // old meeting is redone in applyRead.
        appear();
        return;
    }
    const bool stateChanged = meeting.state != meeting_.state;
    meeting_ = meeting;
    // Only a change of library state triggers a reading; other changes to the entry are just
    // stored.
    if (stateChanged) reload();
}

void MeetingResults::setSummary(bool summary) {
    if (summary == summary_) return;
    summary_ = summary;
    copying_->clearSummaryStatus();
    notify(Change::content);
}

void MeetingResults::reload() {
    if (!model_.database()) {
        loaded_ = false;
        loadError_ = std::string(storageUnavailable);
        notify(Change::content);
        return;
    }
    // A request made during a reading only sets readAgain_, so many requests collapse into one
    // more reading.
    if (reading_) {
        readAgain_ = true;
        return;
    }
    startReading();
}

void MeetingResults::startReading() {
    reading_ = true;
    readAgain_ = false;
    const std::weak_ptr<MeetingResults> weak = weak_from_this();
    // The task captures the meeting ID, root and database as they are now, plus a weak pointer for
    // handing back the result.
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
    if (meeting != meeting_.id) {
        // Read for a meeting no longer shown: read the one shown instead.
        startReading();
        return;
    }
    // Clock, document and stats replace the current values only when their step succeeded, so a
    // failed reading keeps earlier ones. The artifact is always replaced and is empty after a
    // failure.
    if (read.clock) recordingClock_ = std::move(*read.clock);
    if (read.document) {
        document_ = std::move(read.document);
        // The same words and speakers keep their presentation: a reading every two seconds while
        // a worker runs must not make the pane start over.
        if (!transcript_ || !read.fingerprint || read.fingerprint != fingerprint_) transcript_ = std::move(read.transcript);
        fingerprint_ = std::move(read.fingerprint);
    }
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
    // A request that came during the reading runs now, after this result is applied.
    if (readAgain_) startReading();
}

void MeetingResults::loadSummaryPrompt() {
    const auto draft = model_.drafts().summaryDrafts().find(meeting_.id);
    if (draft != model_.drafts().summaryDrafts().end()) {
        setSummaryPrompt(draft->second);
        return;
    }
    std::optional<SummaryInstructions> request;
    // A failing read becomes the pane's load error and leaves the hint unchanged; no stored
    // request gives an empty hint.
    try {
        request = TranscriptStorage::readOptional<SummaryInstructions>(
            SummaryInstructions::requestURL(meeting_.id, model_.root()));
    } catch (...) {
        loadError_ = describeError(std::current_exception());
        notify(Change::content);
        return;
    }
    setSummaryPrompt(request ? request->meetingPrompt : std::string());
}

void MeetingResults::processingChanged() {
    // Reloads only when the controller's revision moved; the status group is notified on every
    // call.
    const std::int64_t revision = model_.inference().revision();
    if (revision != revision_) {
        revision_ = revision;
        reload();
    }
    notify(Change::status);
}

void MeetingResults::libraryChanged() {
    const MeetingEntry* entry = model_.libraryState().meeting(meeting_.id);
    // A meeting missing from the library is ignored, and an equal entry changes nothing.
    if (entry && *entry != meeting_) setMeeting(*entry);
}

}  // namespace varnelo
