/*
 * Runs the start of a recording as a chain of asynchronous steps, then switches pause and mute on
 * the running capture. `start` sets the starting, busy and preview-suppressed flags and posts
 * `performStart`. From there each step hands over to the next through a callback that holds only a
 * weak reference: preview off, meeting folder and speech settings, library entry, "starting"
 * event, capture start, and finally `afterCaptureStart`. A failure before the folder exists ends
 * in `abandonStart`; any later one ends in `failStart`, which stops a created capture before
 * `endFailedStart` records the failure. Every path calls `finish` on the shared `TaskHandle`, and
 * its finish handler (`startEnded`) clears the starting and busy flags.
 */
#include "VarneloApp/viewmodel/recorder/RecordingSession.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/capture/AudioDeadline.hpp"
#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/support/ErrorType.hpp"
#include "VarneloApp/viewmodel/recorder/CaptureSources.hpp"
#include "VarneloApp/viewmodel/recorder/NewMeetingInputs.hpp"

#include <algorithm>
#include <utility>

namespace varnelo {

namespace {

// Status, warning and error texts shown to the user through the context's `setStatus`,
// `setWarning` and `setErrorMessage`.
constexpr const char* stoppingPreview = "Pegelvorschau wird beendet …";
constexpr const char* previewHung = "Die Pegelvorschau konnte nicht beendet werden. Bitte App neu öffnen.";
constexpr const char* previewNeedsRestart = "Audioquelle reagiert nicht. Bitte App neu öffnen.";
constexpr const char* startingSource = "System-Audioquelle wird gestartet …";
constexpr const char* sourceHung = "Die Audioquelle antwortet nicht. Bitte Quelle und Berechtigungen prüfen.";
constexpr const char* recordingStatus =
    "Aufnahme läuft. Audio wird lokal in höchstens 10-Sekunden-Abschnitten gesichert.";
constexpr const char* startCancelled = "Aufnahmestart abgebrochen.";
// Chosen by `failStart` whenever `audioRestartRequired_` is set, ahead of every other cause.
constexpr const char* restartNeeded =
    "Aufnahmestart abgebrochen oder Zeitlimit erreicht. Bitte App neu öffnen, damit keine ausstehende Audioquelle "
    "weiterläuft.";
// Put in front of the stop error's description when stopping a failed start's capture fails.
constexpr const char* retryStopPrefix = "Audioabschluss erneut versuchen: ";
constexpr const char* startFailedStatus = "Aufnahme konnte nicht gestartet werden.";
constexpr const char* preparationCancelled = "Audiovorbereitung abgebrochen.";
constexpr const char* pausedStatus = "Pausiert: Beide Spuren werden verworfen, nicht gespeichert.";
constexpr const char* resumedStatus = "Aufnahme läuft.";

}  // namespace

// Goes through `context_.assign` so the change is published in the recording group.
void RecordingSession::setPreviewSuppressed(bool suppressed) {
    context_.assign(previewSuppressed_, suppressed, RecorderChange::recording);
}

void RecordingSession::setBusy(bool busy) { context_.assign(isBusy_, busy, RecorderChange::recording); }

// Also refuses while `capture_` is still held from a failed stop, so a second capture is never
// made over one that may still own the sources.
bool RecordingSession::canStart() const {
    return !isBusy_ && !isRecording_ && !context_.preview().requiresRestart() && !audioRestartRequired_ &&
           newMeeting_.consentConfirmed() && sources_.selection().hasInput() && context_.store() &&
           context_.database() && !capture_ && context_.library();
}

// Unlike `canStart`, needs no consent, chunk store or selected input, but does need the sources
// loaded and the preview not suppressed.
bool RecordingSession::canPreview() const {
    return sources_.sourcesLoaded() && !previewSuppressed_ && !context_.preview().requiresRestart() &&
           !audioRestartRequired_ && !isBusy_ && !isRecording_ && !capture_ && context_.database() &&
           context_.library();
}

void RecordingSession::start(Done done) {
    // A refused start still calls `done`, so a caller's continuation runs on every path.
    if (!canStart()) {
        if (done) done();
        return;
    }
    // The flags are set before anything is posted, so `canStart` and `canPreview` already refuse
    // while the first step waits in the queue.
    context_.assign(isStarting_, true, RecorderChange::recording);
    context_.assign(isBusy_, true, RecorderChange::recording);
    context_.assign(previewSuppressed_, true, RecorderChange::recording);
    const auto task = std::make_shared<TaskHandle>();
    // Kept so that `cancelStart` and `whenStartEnded` can reach the running flow; `startEnded`
    // clears it.
    startupTask_ = task;
    const auto weak = context_.weakTo(*this);
    // The finish handler clears the flags through `startEnded` when the model still lives, then
    // calls `done` either way.
    task->whenFinished([weak, done = std::move(done)](std::exception_ptr) {
        if (const auto model = weak.lock()) model->startEnded();
        if (done) done();
    });
    context_.ports().main.post([weak, task] {
        if (const auto model = weak.lock()) model->performStart(task);
    });
}

// `previewSuppressed_` is left set; only `setPreviewSuppressed` turns the preview back on.
void RecordingSession::startEnded() {
    startupTask_.reset();
    context_.assign(isStarting_, false, RecorderChange::recording);
    context_.assign(isBusy_, false, RecorderChange::recording);
}

// Only cancels the token: each step checks `isCancelled` when its awaited work returns, so the
// flow ends at the next check, not at once.
void RecordingSession::cancelStart() {
    context_.assign(previewSuppressed_, true, RecorderChange::recording);
    if (startupTask_) startupTask_->cancel();
    context_.preview().cancel();
    context_.setStatus(std::string(preparationCancelled));
}

void RecordingSession::whenStartEnded(Done done) {
    // `done` is called without a null check here, so callers must pass one.
    if (!startupTask_) {
        done();
        return;
    }
    startupTask_->whenFinished([done = std::move(done)](std::exception_ptr) { done(); });
}

// Switches the level preview off first: the recording must not share its sources with it.
void RecordingSession::performStart(const std::shared_ptr<TaskHandle>& task) {
    const auto& applications = sources_.applications();
    const auto application =
        std::find_if(applications.begin(), applications.end(),
                     [&](const CaptureApplication& entry) { return entry.id == sources_.selectedApplication(); });
    // A missing store, database or selected application ends the start quietly: no error message,
    // and no meeting has been made.
    if (!context_.store() || !context_.database() || application == applications.end()) return task->finish(nullptr);
    // Clears messages left by an earlier attempt before this attempt reports its own.
    context_.setErrorMessage(std::optional<std::string>());
    context_.setWarning(std::optional<std::string>());
    context_.setStatus(std::string(stoppingPreview));

    const auto weak = context_.weakTo(*this);
    // The preview is reconfigured off within `previewDeadlineSeconds` (12 s); its result, a
    // timeout included, arrives in `afterPreviewOff`.
    withAudioDeadline(
        context_.ports().main, previewDeadlineSeconds, previewHung, task->token(),
        [preview = context_.sharedPreview()](CancellationToken token, Completion done) {
            TaskHandle::waitFor(preview->configure(false, CaptureApplication::systemOutputID, ""))(std::move(token),
                                                                                                 std::move(done));
        },
        [weak, task, application = *application](std::exception_ptr error) {
            if (const auto model = weak.lock()) model->afterPreviewOff(task, application, error);
        });
}

void RecordingSession::afterPreviewOff(const std::shared_ptr<TaskHandle>& task, const CaptureApplication& application,
                                       std::exception_ptr error) {
    // A cancellation that arrived while the preview switched off counts as a failure even when
    // switching off succeeded.
    if (!error && task->token().isCancelled()) error = std::make_exception_ptr(CancellationError());
    // A preview that now needs a restart fails the start with its own error text, or
    // `previewNeedsRestart` when it has none.
    if (!error && context_.preview().requiresRestart()) {
        error = std::make_exception_ptr(
            MeetingError::invalidData(context_.preview().error().value_or(previewNeedsRestart)));
    }
    if (error) return abandonStart(task, error);

    // The dedup in `handleCommitted` and the planning in `schedule` both work from
    // `sessionChunks_`, so it and the counters start empty for the new recording.
    sessionChunks_.clear();
    context_.assign(microphoneSavedUntil_, 0.0, RecorderChange::recording);
    context_.assign(meetingSavedUntil_, 0.0, RecorderChange::recording);
    context_.assign(savedChunks_, std::int64_t{0}, RecorderChange::recording);

    const std::string trimmedTitle = UnicodeText::trimmed(newMeeting_.meetingTitle());
    // For example, the title "   " trims to "" and becomes an automatic title that uses
    // `MeetingEntry::untitled`; an empty microphone selection is stored as no microphone.
    const bool automaticTitle = trimmedTitle.empty();
    const std::string& microphone = sources_.selectedMicrophone();
    MeetingSession session(Uuid::random(), automaticTitle ? std::string(MeetingEntry::untitled) : trimmedTitle,
                           application.bundleID, microphone.empty() ? std::nullopt : std::optional(microphone),
                           newMeeting_.consentConfirmed());
    SpeechConfiguration configuration;
    try {
        configuration = context_.inference().speechConfiguration().addingMeetingPhrases(
            newMeeting_.newMeetingMetadata().transcriptionPhrases.value_or(std::vector<std::string>{}));
    } catch (...) {
        // No folder or active meeting exists yet, and `capture_` is null, so `failStart` goes
        // straight to `endFailedStart`; its state and event writes find no active meeting.
        return failStart(task, std::current_exception());
    }
    // Made from the inputs as they are now; details that fail their checks end the start once
    // the meeting's folder exists, as its entry would have.
    std::shared_ptr<const MeetingEntry> entry;
    std::exception_ptr entryError;
    try {
        entry = std::make_shared<const MeetingEntry>(newMeeting_.makeMeetingEntry(session, automaticTitle));
    } catch (...) {
        entryError = std::current_exception();
    }
    // The folder, its manifest and the speech settings are five synced writes: on a slow disk
    // they would hold the window for a second or more, so they are made on the background queue.
    context_.inBackground(
        *this,
        [store = context_.store(), root = context_.root(), session, configuration] {
            store->createSession(session);
            TranscriptStorage::save(configuration, SpeechConfiguration::sessionURL(session.id, root));
        },
        [task, session, entry, entryError, pid = application.id](RecordingSession& recording,
                                                                  std::exception_ptr folderError) {
            // Fails before the meeting becomes active, so no event or state is written for a
            // folder that may not exist.
            if (folderError) return recording.failStart(task, folderError);
            // Set before `entryError` is checked, so a failing entry still gets its `startFailed`
            // event in the new folder.
            recording.context_.assign(recording.activeSessionID_, std::optional(session.id), RecorderChange::recording);
            if (entryError) return recording.failStart(task, entryError);
            recording.meetingCreated(task, session, *entry, pid);
        });
}

// The meeting is the active one since its folder exists; its entry follows in the library.
void RecordingSession::meetingCreated(const std::shared_ptr<TaskHandle>& task, const MeetingSession& session,
                                      const MeetingEntry& entry, std::int32_t application) {
    const auto weak = context_.weakTo(*this);
    context_.changeLibrary(
        [&entry](LibrarySnapshot& snapshot) { snapshot.meetings.insert(snapshot.meetings.begin(), entry); },
        [weak, task, session, application](std::exception_ptr writeError) {
            if (const auto model = weak.lock()) model->afterEntryWritten(task, session, application, writeError);
        });
}

// No capture starts for a meeting the library's file does not hold: after a crash its audio
// would have no entry until the next launch's recovery. A failed write has already been taken
// back from the library by the time it arrives here.
void RecordingSession::afterEntryWritten(const std::shared_ptr<TaskHandle>& task, const MeetingSession& session,
                                         std::int32_t application, std::exception_ptr error) {
    if (error) return failStart(task, error);
    const auto weak = context_.weakTo(*this);
    // Joins the library's ordered writes, so the "starting" event lands after the entry; a failed
    // append also fails the start, through `startCapture`.
    eventInOrder(session.id, SessionEventKind::starting, std::nullopt,
                 [weak, task, session, application](std::exception_ptr eventError) {
                     if (const auto model = weak.lock()) model->startCapture(task, session, application, eventError);
                 });
}

// A cancellation while the disk took the entry and the first event is noticed here, before
// any source is opened.
void RecordingSession::startCapture(const std::shared_ptr<TaskHandle>& task, const MeetingSession& session,
                                    std::int32_t application, std::exception_ptr error) {
    if (!error && task->token().isCancelled()) error = std::make_exception_ptr(CancellationError());
    if (error) return failStart(task, error);
    const auto weak = context_.weakTo(*this);
    Executor& main = context_.ports().main;
    // Capture events are posted to the main executor before `handle` runs, and are dropped once
    // the model is gone; the executor is captured by reference and must outlive the capture.
    capture_ = context_.ports().makeCapture(*context_.store(), *context_.database(), session,
                                            [weak, &main](const CaptureEvent& event) {
                                                main.post([weak, event] {
                                                    if (const auto model = weak.lock()) model->handle(event);
                                                });
                                            });
    context_.setStatus(std::string(startingSource));
    // The capture must report its start within `captureStartDeadlineSeconds` (15 s).
    withAudioDeadline(
        context_.ports().main, captureStartDeadlineSeconds, sourceHung, task->token(),
        [capture = capture_, application, microphone = session.microphoneID](CancellationToken token,
                                                                              Completion done) {
            capture->start(application, microphone, std::move(token), std::move(done));
        },
        [weak, task](std::exception_ptr captureError) {
            if (const auto model = weak.lock()) model->afterCaptureStart(task, captureError);
        });
}

void RecordingSession::afterCaptureStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error) {
    // A capture that started after a cancellation is still handed to `failStart`, which stops it
    // and may require an app restart.
    if (!error && task->token().isCancelled()) error = std::make_exception_ptr(CancellationError());
    if (error) return failStart(task, error);
    // The recording flags are set before `finish`, so `canStart` stays false across the moment
    // `startEnded` clears `isBusy_`.
    context_.assign(isRecording_, true, RecorderChange::recording);
    context_.assign(isPaused_, false, RecorderChange::recording);
    context_.assign(isMuted_, false, RecorderChange::recording);
    // Clears the metadata entered for this meeting so the next one starts empty.
    newMeeting_.setNewMeetingMetadata(MeetingMetadata());
    context_.inference().captureChanged(true);
    recordState(MeetingEntry::recording);
    logEvent(SessionEventKind::started, std::nullopt);
    context_.setStatus(std::string(recordingStatus));
    task->finish(nullptr);
}

// Before the meeting exists: nothing to undo. A preview that hung may still hold its sources.
void RecordingSession::abandonStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error) {
    // A hung preview may still hold its sources, so further starts and previews are blocked
    // through `audioRestartRequired_`.
    if (isErrorOf<AudioDeadlineError>(error)) {
        context_.assign(audioRestartRequired_, true, RecorderChange::recording);
        context_.preview().cancel();
    }
    context_.setErrorMessage(isErrorOf<CancellationError>(error) ? startCancelled : describeError(error));
    task->finish(nullptr);
}

// After the meeting exists: its folder, entry and any chunk stay; the capture is stopped so it
// releases its sources, and kept for a later stop when even that fails.
void RecordingSession::failStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error) {
    const bool deadline = isErrorOf<AudioDeadlineError>(error);
    const bool cancelled = isErrorOf<CancellationError>(error);
    // Only a timeout or cancellation with a capture that is still active blocks further audio use;
    // other errors leave the flag as it was.
    if ((deadline || cancelled) && capture_ && capture_->hasActiveCapture()) {
        context_.assign(audioRestartRequired_, true, RecorderChange::recording);
    }
    std::string message;
    // Message priority: restart needed, then the capture's startup hint on a timeout, then the
    // cancellation text, then the error's description.
    if (audioRestartRequired_) {
        message = restartNeeded;
    } else if (deadline && capture_) {
        message = capture_->startupHint();
    } else if (cancelled) {
        message = startCancelled;
    } else {
        message = describeError(error);
    }
    // No capture was made, so there is nothing to stop.
    if (!capture_) return endFailedStart(task, message);

    const auto weak = context_.weakTo(*this);
    // The capture is copied into the task so it stays alive while it stops, even if `capture_`
    // changes.
    context_.ports().main.post([weak, capture = capture_, task, message] {
        capture->stop({}, [weak, task, message](std::exception_ptr stopError) {
            const auto model = weak.lock();
            if (!model) return;
            // A failed stop keeps `capture_`, which blocks `canStart` and `canPreview` until a
            // later stop succeeds.
            if (stopError) {
                model->context_.setWarning(std::optional(retryStopPrefix + describeError(stopError)));
            } else {
                model->capture_.reset();
            }
            model->endFailedStart(task, message);
        });
    });
}

void RecordingSession::endFailedStart(const std::shared_ptr<TaskHandle>& task, const std::string& message) {
    context_.setErrorMessage(std::optional(message));
    recordState(MeetingEntry::failed);
    logEvent(SessionEventKind::startFailed, message);
    // The active meeting is kept while a capture is still held, so a later stop still knows which
    // meeting it belongs to.
    if (!capture_) context_.assign(activeSessionID_, std::optional<Uuid>(), RecorderChange::recording);
    context_.setStatus(std::string(startFailedStatus));
    task->finish(nullptr);
}

// A running stop refuses too: another operation may have cleared the shared busy flag while
// the stop still finalises.
bool RecordingSession::canSwitchCapture() const {
    return capture_ && isRecording_ && !isBusy_ && !stopping_;
}

void RecordingSession::togglePause(Done done) {
    if (!canSwitchCapture()) {
        if (done) done();
        return;
    }
    // Worked out from the current flag before the switch, for example paused false gives a request
    // to pause; `isBusy_` blocks a second toggle until this one has been applied.
    const bool paused = !isPaused_;
    switchCapture(
        [paused](RecordingCapture& capture, Completion applied) { capture.setPaused(paused, std::move(applied)); },
        [paused](RecordingSession& model) {
            model.context_.assign(model.isPaused_, paused, RecorderChange::recording);
            model.recordState(paused ? MeetingEntry::paused : MeetingEntry::recording);
            model.logEvent(paused ? SessionEventKind::paused : SessionEventKind::resumed, std::nullopt);
            model.context_.setStatus(std::string(paused ? pausedStatus : resumedStatus));
        },
        std::move(done));
}

void RecordingSession::toggleMute(Done done) {
    // Muting needs a microphone in the selection; a refusal still calls `done`.
    if (!sources_.selection().microphoneEnabled || !canSwitchCapture()) {
        if (done) done();
        return;
    }
    const bool muted = !isMuted_;
    switchCapture(
        [muted](RecordingCapture& capture, Completion applied) { capture.setMuted(muted, std::move(applied)); },
        [muted](RecordingSession& model) {
            model.context_.assign(model.isMuted_, muted, RecorderChange::recording);
            model.logEvent(muted ? SessionEventKind::muted : SessionEventKind::unmuted, std::nullopt);
        },
        std::move(done));
}

// The flags change only once the capture has applied the switch, so they always match it.
void RecordingSession::switchCapture(const std::function<void(RecordingCapture&, Completion)>& apply,
                                     std::function<void(RecordingSession&)> applied, Done done) {
    // Held from the request until the capture reports back, whether it succeeded or failed.
    context_.assign(isBusy_, true, RecorderChange::recording);
    const auto weak = context_.weakTo(*this);
    apply(*capture_, [weak, applied = std::move(applied), done = std::move(done)](std::exception_ptr error) {
        if (const auto model = weak.lock()) {
            // On failure the flags, entry state and log are left unchanged and only the error
            // message is shown.
            if (error) {
                model->context_.setErrorMessage(std::optional(describeError(error)));
            } else {
                applied(*model);
            }
            model->context_.assign(model->isBusy_, false, RecorderChange::recording);
        }
        // Called even when the model is gone, so the caller's continuation always runs.
        if (done) done();
    });
}

}  // namespace varnelo
