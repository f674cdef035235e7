/*
 * Stops a recording through a chain of asynchronous steps. The capture is stopped first, then the
 * planning queue is drained, then the chunks on disk are recovered and their work queued in the
 * background, then the full audio file is built, and finally the library entry is updated. Each
 * step continues only through a weak reference, so a model destroyed midway drops the chain and
 * never calls `done`. `stopping_` is set for the whole chain and guards it against a second stop,
 * and `isBusy_` stays true until it ends. The chain ends in either `finishStop` (`done(true)`) or
 * `failStop` (`done(false)`).
 */
#include "VarneloApp/viewmodel/recorder/RecordingSession.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/support/RunOn.hpp"
#include "VarneloApp/viewmodel/recorder/NewMeetingInputs.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace varnelo {

namespace {

// Prefixed to the described error and shown as a warning, not as an error; the stop still
// completes.
constexpr const char* archiveMissing = "Originalaudio gesichert; vollständige Dateien noch nicht erstellt: ";
constexpr const char* stoppedStatus = "Aufnahme beendet. Gesichertes Audio wird lokal verarbeitet.";
constexpr const char* stopFailedPrefix = "Aufnahme gestoppt, Abschluss bitte prüfen: ";
constexpr const char* stopFailedStatus = "Fehler beim Abschluss; gesicherte Abschnitte bleiben erhalten.";

// Keeps the given order of `chunks` and drops every chunk whose `sessionID` is not `meeting`.
std::vector<AudioChunk> chunksOf(const Uuid& meeting, const std::vector<AudioChunk>& chunks) {
    std::vector<AudioChunk> selected;
    std::copy_if(chunks.begin(), chunks.end(), std::back_inserter(selected),
                 [&](const AudioChunk& chunk) { return chunk.sessionID == meeting; });
    return selected;
}

// Every chunk on disk registered (also those of other meetings a crash left unregistered) and
// the meeting's windows queued, the last shorter one of each track included.
RecoveryReport recoverAndSchedule(const DurableChunkStore& store, SQLiteJobStore& database, const Uuid& meeting) {
    RecoveryReport report = store.recover();
    for (const AudioChunk& chunk : report.chunks) database.registerChunk(chunk);
    WorkScheduler::enqueue(chunksOf(meeting, report.chunks), database, true);
    return report;
}

}  // namespace

// A stop already in flight reports `false` at once. Without a capture there is nothing to
// finalise, so it reports `true`.
void RecordingSession::stop(StopDone done) {
    const auto finish = [&done](bool finalised) {
        if (done) done(finalised);
    };
    if (stopping_) return finish(false);
    if (!capture_) return finish(true);
    // Set before the capture is asked to stop, so any stop call made while the chain runs takes
    // the early `false` path above.
    stopping_ = true;
    context_.assign(isBusy_, true, RecorderChange::recording);
    const auto weak = context_.weakTo(*this);
    // If the model is gone when the capture reports back, the callback does nothing and `done` is
    // never called.
    capture_->stop({}, [weak, done = std::move(done)](std::exception_ptr error) mutable {
        if (const auto model = weak.lock()) model->afterCaptureStop(std::move(done), error);
    });
}

void RecordingSession::afterCaptureStop(StopDone done, std::exception_ptr error) {
    // A capture that failed to stop skips every finalisation step.
    if (error) return failStop(std::move(done), error);
    // Without a store, a database or an active meeting, there is nothing to recover or schedule,
    // so the session resets directly.
    if (!context_.store() || !context_.database() || !activeSessionID_) return finishStop(std::move(done));
    // Planning passes queued before the stop go first, so the tail is flushed after them.
    const auto weak = context_.weakTo(*this);
    // The work passed is empty, and the error of this pass is ignored; only its place in the
    // planning queue matters here.
    runOn(context_.planningQueue(), context_.ports().main, [] {},
          [weak, done = std::move(done), meeting = *activeSessionID_](std::exception_ptr) mutable {
              if (const auto model = weak.lock()) model->finalise(std::move(done), meeting);
          });
}

void RecordingSession::finalise(StopDone done, const Uuid& meeting) {
    // Shared so that the background closure can fill the report and the completion closure can
    // read it afterwards.
    const auto report = std::make_shared<RecoveryReport>();
    context_.inBackground(
        *this,
        [report, &store = *context_.store(), &database = *context_.database(), meeting] {
            *report = recoverAndSchedule(store, database, meeting);
        },
        [report, meeting, done = std::move(done)](RecordingSession& model, std::exception_ptr error) mutable {
            if (error) return model.failStop(std::move(done), error);
            model.buildFullAudio(std::move(done), meeting, report);
        });
}

// A missing full audio file is only a warning: every chunk is saved, and the file can be built
// later from them.
void RecordingSession::buildFullAudio(StopDone done, const Uuid& meeting,
                                      std::shared_ptr<const RecoveryReport> report) {
    context_.inBackground(
        *this,
        [meeting, chunks = report->chunks, root = context_.root()] { AudioArchive::build(meeting, chunks, root); },
        [report, meeting, done = std::move(done)](RecordingSession& model, std::exception_ptr error) mutable {
            // Only warns: the chain goes on to update the entry even when building the file
            // failed.
            if (error) model.context_.setWarning(archiveMissing + describeError(error));
            model.applyFinalisation(std::move(done), meeting, chunksOf(meeting, report->chunks));
        });
}

void RecordingSession::applyFinalisation(StopDone done, const Uuid& meeting, std::vector<AudioChunk> chunks) {
    sessionChunks_ = std::move(chunks);
    // The saved-chunk count is published before the library write, so the UI shows it while the
    // write is pending.
    context_.assign(savedChunks_, static_cast<std::int64_t>(sessionChunks_.size()), RecorderChange::recording);
    double duration = 0;
    // The duration is the latest chunk end, not a sum: chunks ending at 60.0 and 95.5 give 95.5.
    // No chunks give 0.
    for (const AudioChunk& chunk : sessionChunks_) duration = std::max(duration, chunk.endSeconds());
    // The entry shows the final counts at once; the stop ends once they are in the file.
    const auto weak = context_.weakTo(*this);
    try {
        // Thrown here so that a missing library takes the same `failStop` path as a failing write.
        if (!context_.library()) throw MeetingError::storage(RecorderContext::libraryUnavailable);
        context_.libraryWriter()->updateMeeting(
            meeting,
            [&](MeetingEntry& entry) {
                entry.chunkCount = static_cast<std::int64_t>(sessionChunks_.size());
                entry.duration = duration;
            },
            [weak, done](std::exception_ptr error) mutable {
                const auto model = weak.lock();
                if (!model) return;
                if (error) return model->failStop(std::move(done), error);
                model->finishStop(std::move(done));
            });
    } catch (...) {
        return failStop(std::move(done), std::current_exception());
    }
    // Reached only when `updateMeeting` returned without throwing; the catch above returns first.
    context_.publishMeeting(meeting);
}

void RecordingSession::finishStop(StopDone done) {
    // Releasing the capture is what lets a later `stop` take the no-capture path.
    capture_.reset();
    context_.assign(isRecording_, false, RecorderChange::recording);
    context_.assign(isPaused_, false, RecorderChange::recording);
    context_.assign(isMuted_, false, RecorderChange::recording);
    recordState(MeetingEntry::completed);
    logEvent(SessionEventKind::stopped, std::nullopt);
    context_.assign(activeSessionID_, std::optional<Uuid>(), RecorderChange::recording);
    context_.assign(microphoneLevel_, 0.0, RecorderChange::meters);
    context_.assign(meetingLevel_, 0.0, RecorderChange::meters);
    // Consent is cleared, so the next recording needs it confirmed again.
    newMeeting_.setConsentConfirmed(false);
    context_.setStatus(std::string(stoppedStatus));
    context_.inference().captureChanged(false);
    // `stopping_` is cleared before `isBusy_`, so observers woken by the busy change can start a
    // new stop.
    stopping_ = false;
    context_.assign(isBusy_, false, RecorderChange::recording);
    context_.inference().kick();
    if (done) done(true);
}

// The capture stays held, so a later stop runs the whole sequence again on it.
void RecordingSession::failStop(StopDone done, std::exception_ptr error) {
    // Unlike `finishStop`, this keeps the capture, pause, mute and active session. It logs
    // `stopFailed`, which the retention sweep reads as a reason to keep the meeting's audio.
    const std::string description = describeError(error);
    context_.assign(isRecording_, false, RecorderChange::recording);
    context_.assign(microphoneLevel_, 0.0, RecorderChange::meters);
    context_.assign(meetingLevel_, 0.0, RecorderChange::meters);
    recordState(MeetingEntry::interrupted);
    logEvent(SessionEventKind::stopFailed, description);
    context_.setErrorMessage(std::optional(stopFailedPrefix + description));
    context_.setStatus(std::string(stopFailedStatus));
    stopping_ = false;
    context_.assign(isBusy_, false, RecorderChange::recording);
    context_.inference().kick();
    if (done) done(false);
}

}  // namespace varnelo
