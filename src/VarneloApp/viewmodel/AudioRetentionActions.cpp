/*
 * Moves the audio of completed meetings to the trash once the retention policy says it is due, and
 * keeps their text. applyAudioRetention collects candidates only while nothing is recording,
 * starting, stopping or busy and inference is idle. It then marks the model busy, pauses inference
 * and runs sweep in the background. sweep works under the data folder's inference lock: it reads
 * each log for a normal end, recovers the chunk store, and moves the audio only when the chunk
 * count matches and all of it is processed, logging each move. Back on the main thread,
 * recordRemovedAudio sets those chunk counts to zero in one library update, and sweepEnded clears
 * the busy state and wakes inference.
 */
#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/SessionEvent.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

// Put before the error text that sweepEnded shows as a warning.
constexpr const char* sweepFailedPrefix = "Automatische Audioentfernung: ";

// When the recording of a meeting ended normally: the latest "stopped" in its log. No value
// when it never stopped normally, or when anything in its log says the recording may be
// incomplete (then its audio is kept for good).
std::optional<Date> normalEnd(const std::filesystem::path& folder) {
    // A missing log reads as empty, so the meeting gets no end and is passed to isDue with no
    // value.
    const auto events =
        TranscriptStorage::readOptional<std::vector<SessionEvent>>(folder / MeetingLibrary::eventLogName)
            .value_or(std::vector<SessionEvent>{});
    std::optional<Date> end;
    for (const SessionEvent& event : events) {
        const std::string_view kind = event.kind();
        // Any of these kinds anywhere in the log returns no value at once, even when a stopped
        // event comes later.
        if (kind == SessionEventKind::interrupted || kind == SessionEventKind::startFailed ||
            kind == SessionEventKind::stopFailed) {
            return std::nullopt;
        }
        // Keeps the latest stopped date whatever the order of the log; stops at times 5 and 9 give
        // 9.
        if (kind == SessionEventKind::stopped && (!end || event.date() > *end)) end = event.date();
    }
    return end;
}

bool hasIncompleteChunk(const RecoveryReport& report, const std::filesystem::path& folder) {
    // Both paths are lexically normalised so that dot segments do not hide a match; an incomplete
    // directory counts when its parent is the meeting folder.
    const std::filesystem::path meeting = folder.lexically_normal();
    return std::any_of(report.incompleteDirectories.begin(), report.incompleteDirectories.end(),
                       [&](const std::filesystem::path& partial) {
                           return partial.lexically_normal().parent_path() == meeting;
                       });
}

// Whether the meeting's audio on disk is exactly what the library counts and all of it has
// been processed, so nothing is lost by removing it.
bool safeToRemove(const MeetingEntry& meeting, const RecoveryReport& report, const std::filesystem::path& root,
                  const SQLiteJobStore& database) {
    if (hasIncompleteChunk(report, meetingFolder(root, meeting.id))) return false;
    // The recovered chunks of this meeting must equal the library's chunkCount; 12 on disk against
    // 11 counted makes it return false, and the meeting is skipped.
    const auto chunks = std::count_if(report.chunks.begin(), report.chunks.end(),
                                      [&](const AudioChunk& chunk) { return chunk.sessionID == meeting.id; });
    if (chunks != meeting.chunkCount) return false;
    return AudioRetentionPolicy::fullyProcessed(meeting.id, root, database, report.chunks);
}

// One sweep's file work, under the data folder's inference lock: moves the audio of every
// candidate that is due and safe to remove, in library order. Returns the meetings whose audio
// went; the first failure ends the pass.
std::vector<Uuid> sweep(const std::filesystem::path& root, const std::vector<MeetingEntry>& candidates,
                        const AudioRetentionPolicy& policy, Date now, SQLiteJobStore& database,
                        const AudioRemoval::TrashOperation& trash) {
    // The lock object lives for the whole function, so choosing, recovering and every move happen
    // under it.
    const WorkerLock lock(root, WorkerLock::Purpose::inference);
    std::vector<MeetingEntry> due;
    for (const MeetingEntry& meeting : candidates) {
        if (policy.isDue(meeting, normalEnd(meetingFolder(root, meeting.id)), now)) due.push_back(meeting);
    }
    // Returns before recovery when nothing is due, so the chunk store is scanned only when there
    // is work.
    if (due.empty()) return {};

    const RecoveryReport report = DurableChunkStore(root / "Meetings").recover();
    // Any recovery problem throws before a single file is moved, and sweepEnded shows the message
    // as a warning.
    if (!report.problems.empty()) {
        throw MeetingError::storage("Audiointegrität bitte prüfen. Automatische Entfernung wurde ausgesetzt.");
    }
    // Reads *policy.days; applyAudioRetention collects candidates only when days is set, and sweep
    // only runs with candidates.
    const std::string detail = "Aufbewahrungsfrist: " + std::to_string(*policy.days) + " Tage. Text bleibt erhalten.";
    std::vector<Uuid> removed;
    for (const MeetingEntry& meeting : due) {
        // A meeting that fails this check is skipped without error and is checked again on the
        // next sweep.
        if (!safeToRemove(meeting, report, root, database)) continue;
        AudioRemoval::moveToTrash(meeting.id, root, database, trash);
        removed.push_back(meeting.id);
        // The event is appended only after the move has returned.
        MeetingLibrary::appendEvent(
            SessionEvent(std::string(SessionEventKind::audioAutomaticallyMovedToTrash), detail),
            meetingFolder(root, meeting.id));
    }
    return removed;
}

}  // namespace

void RecorderViewModel::saveAudioRetention(const AudioRetentionPolicy& policy) {
    if (!database_) throw MeetingError::storage(libraryUnavailable);
    // The save comes before assign, so if it throws, the in-memory policy stays as it was.
    policy.validated().save(root_);
    assign(audioRetention_, policy, RecorderChange::storage);
    // The sweep for the new policy is posted rather than run here; it holds the model weakly and
    // does nothing if the model is gone.
    ports_.main.post([weak = weak_from_this()] {
        if (const auto model = weak.lock()) model->applyAudioRetention(Date::now(), model->desktopTrash());
    });
}

void RecorderViewModel::startAudioRetentionChecks() {
    // Only the first call starts the timer chain; later calls do nothing.
    if (retentionChecksStarted_) return;
    retentionChecksStarted_ = true;
    scheduleRetentionCheck();
    // The first sweep runs at once and keeps the view model until it has run.
    ports_.main.post([model = shared_from_this()] { model->applyAudioRetention(Date::now(), model->desktopTrash()); });
}

void RecorderViewModel::scheduleRetentionCheck() {
    ports_.main.postAfter(retentionInterval, [weak = weak_from_this()] {
        const auto model = weak.lock();
        if (!model) return;
        // Each tick schedules the next one before sweeping, so the chain continues even when this
        // sweep finds nothing; a destroyed model ends it.
        model->scheduleRetentionCheck();
        model->applyAudioRetention(Date::now(), model->desktopTrash());
    });
}

void RecorderViewModel::applyAudioRetention(Date now, AudioRemoval::TrashOperation trash, Done done) {
    std::vector<MeetingEntry> candidates;
    // The candidates stay empty without a policy or database, or while any recording, start, stop,
    // capture, active session, busy state or inference run is going on; then done runs at once.
    if (audioRetention_.days && !isBusy_ && !stopping_ && !isRecording_ && !isStarting_ && !capture_ &&
        !activeSessionID_ && !inference_->isRunning() && database_) {
        for (const MeetingEntry& meeting : libraryState_.meetings) {
            if (meeting.state == MeetingEntry::completed && hasAudio(meeting.id)) candidates.push_back(meeting);
        }
    }
    if (candidates.empty()) {
        if (done) done();
        return;
    }
    // These flags are set before the background work starts and cleared in sweepEnded, which runs
    // whether the sweep succeeded or failed.
    assign(isBusy_, true, RecorderChange::recording);
    inference_->setMaintenanceActive(true);
    // Shared so that the background job can write the result the completion handler reads.
    auto removed = std::make_shared<std::vector<Uuid>>();
    inBackground(
        [root = root_, candidates = std::move(candidates), policy = audioRetention_, now,
         database = database_.get(), trash = std::move(trash), removed] {
            *removed = sweep(root, candidates, policy, now, *database, trash);
        },
        [removed, done](RecorderViewModel& model, std::exception_ptr error) {
            // A sweep error is reported first; otherwise any error from the library update is
            // reported the same way.
            model.sweepEnded(error ? error : model.recordRemovedAudio(*removed));
            if (done) done();
        });
}

// One library update for every meeting the sweep took the audio of.
std::exception_ptr RecorderViewModel::recordRemovedAudio(const std::vector<Uuid>& removed) {
    // An empty result needs no library update and reports no error.
    if (removed.empty()) return nullptr;
    try {
        if (!library_) throw MeetingError::storage(libraryUnavailable);
        const std::set<Uuid> ids(removed.begin(), removed.end());
        updateLibraryAndWait([&](LibrarySnapshot& snapshot) {
            for (MeetingEntry& meeting : snapshot.meetings) {
                // Only the chunk count changes; the title and the rest of the entry stay as they
                // were.
                if (ids.contains(meeting.id)) meeting.chunkCount = 0;
            }
        });
    } catch (...) {
        return std::current_exception();
    }
    // Reached only when the update succeeded; any failure has already returned from the catch
    // block.
    publishLibrary();
    inference_->resultsChanged();
    return nullptr;
}

void RecorderViewModel::sweepEnded(std::exception_ptr error) {
    if (error) {
        // A successful sweep leaves any existing warning untouched.
        assign(warning_, sweepFailedPrefix + describeError(error), RecorderChange::messages);
    }
    assign(isBusy_, false, RecorderChange::recording);
    inference_->setMaintenanceActive(false);
    // Inference is woken once maintenance ends, so paused work continues.
    inference_->kick();
}

}  // namespace varnelo
