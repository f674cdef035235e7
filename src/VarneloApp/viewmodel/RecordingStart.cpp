/*
 * Runs the start of a recording as a chain of main-thread steps tied to one TaskHandle. `start`
 * raises the busy flags and posts `performStart`, which switches the level preview off under a
 * deadline. `afterPreviewOff` then creates the meeting and its capture and starts the capture
 * under a second deadline. `afterCaptureStart` marks the recording as running. Failures before the
 * meeting exists go to `abandonStart`; failures after it go through `failStart`, which stops the
 * capture, and on to `endFailedStart`. These paths end with `task->finish`, whose callback clears
 * `startupTask_` and the flags.
 */
#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/UnicodeText.hpp"
#include "VarneloApp/capture/AudioDeadline.hpp"
#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/support/ErrorType.hpp"

#include <algorithm>
#include <utility>

namespace varnelo {

namespace {

constexpr const char* stoppingPreview = "Pegelvorschau wird beendet …";
constexpr const char* previewHung = "Die Pegelvorschau konnte nicht beendet werden. Bitte App neu öffnen.";
constexpr const char* previewNeedsRestart = "Audioquelle reagiert nicht. Bitte App neu öffnen.";
constexpr const char* startingSource = "System-Audioquelle wird gestartet …";
constexpr const char* sourceHung = "Die Audioquelle antwortet nicht. Bitte Quelle und Berechtigungen prüfen.";
constexpr const char* recordingStatus =
    "Aufnahme läuft. Audio wird lokal in höchstens 10-Sekunden-Abschnitten gesichert.";
constexpr const char* startCancelled = "Aufnahmestart abgebrochen.";
// Once `audioRestartRequired_` is set, `failStart` shows this message ahead of every other reason.
constexpr const char* restartNeeded =
    "Aufnahmestart abgebrochen oder Zeitlimit erreicht. Bitte App neu öffnen, damit keine ausstehende Audioquelle "
    "weiterläuft.";
constexpr const char* retryStopPrefix = "Audioabschluss erneut versuchen: ";
constexpr const char* startFailedStatus = "Aufnahme konnte nicht gestartet werden.";
constexpr const char* preparationCancelled = "Audiovorbereitung abgebrochen.";

}  // namespace

// When `canStart` is false, `done` runs at once; no flag changes and no task is made.
void RecorderViewModel::start(Done done) {
    if (!canStart()) {
        if (done) done();
        return;
    }
    // The flags are raised before posting, so the windows show the start at once, while
    // `performStart` runs on a later turn of the main executor.
    assign(isStarting_, true, RecorderChange::recording);
    assign(isBusy_, true, RecorderChange::recording);
    assign(previewSuppressed_, true, RecorderChange::recording);
    const auto task = std::make_shared<TaskHandle>();
    startupTask_ = task;
    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    // `done` runs after `startEnded`, and it runs even when the view model is already gone.
    task->whenFinished([weak, done = std::move(done)](std::exception_ptr) {
        if (const auto model = weak.lock()) model->startEnded();
        if (done) done();
    });
    ports_.main.post([weak, task] {
        if (const auto model = weak.lock()) model->performStart(task);
    });
}

void RecorderViewModel::startEnded() {
    startupTask_.reset();
    assign(isStarting_, false, RecorderChange::recording);
    assign(isBusy_, false, RecorderChange::recording);
}

void RecorderViewModel::cancelStart() {
    assign(previewSuppressed_, true, RecorderChange::recording);
    // The token is what the pending deadline steps check, so the running step ends through the
    // cancellation path.
    if (startupTask_) startupTask_->cancel();
    preview_->cancel();
    assign(status_, std::string(preparationCancelled), RecorderChange::messages);
}

void RecorderViewModel::whenStartEnded(Done done) {
    // Waits only for the start flow held now; with none, `done` runs synchronously.
    if (!startupTask_) {
        done();
        return;
    }
    startupTask_->whenFinished([done = std::move(done)](std::exception_ptr) { done(); });
}

// Switches the level preview off first: the recording must not share its sources with it.
void RecorderViewModel::performStart(const std::shared_ptr<TaskHandle>& task) {
    const auto application = std::find_if(applications_.begin(), applications_.end(),
                                          [&](const CaptureApplication& entry) { return entry.id == selectedApplication_; });
    // A missing store or database, or a selected id that is no longer listed, ends the flow
    // quietly without any message.
    if (!store_ || !database_ || application == applications_.end()) return task->finish(nullptr);
    assign(errorMessage_, std::optional<std::string>(), RecorderChange::messages);
    assign(warning_, std::optional<std::string>(), RecorderChange::messages);
    assign(status_, std::string(stoppingPreview), RecorderChange::messages);

    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    // The preview's switch-off is bounded by `previewDeadlineSeconds` (12 s), with `previewHung`
    // as the timeout message.
    withAudioDeadline(
        ports_.main, previewDeadlineSeconds, previewHung, task->token(),
        [preview = preview_](CancellationToken token, Completion done) {
            TaskHandle::waitFor(preview->configure(false, CaptureApplication::systemOutputID, ""))(std::move(token),
                                                                                                 std::move(done));
        },
        [weak, task, application = *application](std::exception_ptr error) {
            if (const auto model = weak.lock()) model->afterPreviewOff(task, application, error);
        });
}

void RecorderViewModel::afterPreviewOff(const std::shared_ptr<TaskHandle>& task, const CaptureApplication& application,
                                        std::exception_ptr error) {
    // Cancellation counts even when switching the preview off succeeded.
    if (!error && task->token().isCancelled()) error = std::make_exception_ptr(CancellationError());
    // A preview that needs a restart cannot free its sources. Its own error text is used when it
    // has one, otherwise `previewNeedsRestart`.
    if (!error && preview_->requiresRestart()) {
        error = std::make_exception_ptr(MeetingError::invalidData(preview_->error().value_or(previewNeedsRestart)));
    }
    if (error) return abandonStart(task, error);

    sessionChunks_.clear();
    assign(microphoneSavedUntil_, 0.0, RecorderChange::recording);
    assign(meetingSavedUntil_, 0.0, RecorderChange::recording);
    assign(savedChunks_, std::int64_t{0}, RecorderChange::recording);

    // A title of only spaces trims to "", so the meeting is created as `MeetingEntry::untitled`
    // and flagged for an automatic title.
    const std::string trimmedTitle = UnicodeText::trimmed(meetingTitle_);
    const bool automaticTitle = trimmedTitle.empty();
    MeetingSession session(Uuid::random(), automaticTitle ? std::string(MeetingEntry::untitled) : trimmedTitle,
                           application.bundleID,
                           selectedMicrophone_.empty() ? std::nullopt : std::optional(selectedMicrophone_),
                           consentConfirmed_);
    try {
        createMeeting(session, automaticTitle);
    } catch (...) {
        // Routed to `failStart`, not `abandonStart`: the session folder and `activeSessionID_` may
        // already exist when `createMeeting` throws.
        return failStart(task, std::current_exception());
    }

    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    // Capture events arrive on the capture's own threads. Each one is posted to the main executor
    // and dropped once the view model is gone.
    capture_ = ports_.makeCapture(*store_, *database_, session, [weak, &main = ports_.main](const CaptureEvent& event) {
        main.post([weak, event] {
            if (const auto model = weak.lock()) model->handle(event);
        });
    });
    assign(status_, std::string(startingSource), RecorderChange::messages);
    withAudioDeadline(
        ports_.main, captureStartDeadlineSeconds, sourceHung, task->token(),
        [capture = capture_, pid = application.id, microphone = session.microphoneID](CancellationToken token,
                                                                                     Completion done) {
            capture->start(pid, microphone, std::move(token), std::move(done));
        },
        [weak, task](std::exception_ptr captureError) {
            if (const auto model = weak.lock()) model->afterCaptureStart(task, captureError);
        });
}

// The meeting's folder, its speech settings, its library entry and its first event; the
// meeting becomes the active one once its folder exists.
void RecorderViewModel::createMeeting(const MeetingSession& session, bool automaticTitle) {
    // The meeting's speech settings are the controller's current ones plus the transcription
    // phrases of the new-meeting details.
    const SpeechConfiguration configuration = inference_->speechConfiguration().addingMeetingPhrases(
        newMeetingMetadata_.transcriptionPhrases.value_or(std::vector<std::string>{}));
    store_->createSession(session);
    TranscriptStorage::save(configuration, SpeechConfiguration::sessionURL(session.id, root_));
    // The session becomes active before the library is checked. If the library is unavailable,
    // `activeSessionID_` stays set until `endFailedStart` clears it.
    assign(activeSessionID_, std::optional(session.id), RecorderChange::recording);
    if (!library_) throw MeetingError::storage(libraryUnavailable);
    // The new entry goes first in the list. If the update fails, the snapshot is left as it was
    // and the error is thrown on to `failStart`.
    updateLibraryAndWait([&](LibrarySnapshot& snapshot) {
        snapshot.meetings.insert(snapshot.meetings.begin(), makeMeetingEntry(session, automaticTitle));
    });
    publishLibrary();
    // Throws if writing the log fails, after the entry already exists.
    event(SessionEventKind::starting, std::nullopt);
}

void RecorderViewModel::afterCaptureStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error) {
    // A cancel that arrives after the capture started still fails the start, so `failStart` stops
    // the running capture.
    if (!error && task->token().isCancelled()) error = std::make_exception_ptr(CancellationError());
    if (error) return failStart(task, error);
    assign(isRecording_, true, RecorderChange::recording);
    assign(isPaused_, false, RecorderChange::recording);
    assign(isMuted_, false, RecorderChange::recording);
    // The new-meeting details are cleared only here, so a failed start keeps what the user
    // entered.
    setNewMeetingMetadata(MeetingMetadata());
    inference_->captureChanged(true);
    recordState(MeetingEntry::recording);
    logEvent(SessionEventKind::started, std::nullopt);
    assign(status_, std::string(recordingStatus), RecorderChange::messages);
    task->finish(nullptr);
}

// Before the meeting exists: nothing to undo. A preview that hung may still hold its sources.
void RecorderViewModel::abandonStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error) {
    // After a deadline, the preview may still hold the sources. The app then needs a restart, and
    // the preview is cancelled.
    if (isErrorOf<AudioDeadlineError>(error)) {
        assign(audioRestartRequired_, true, RecorderChange::recording);
        preview_->cancel();
    }
    assign(errorMessage_, std::optional<std::string>(isErrorOf<CancellationError>(error) ? startCancelled
                                                                                          : describeError(error)),
           RecorderChange::messages);
    task->finish(nullptr);
}

// After the meeting exists: its folder, entry and any chunk stay; the capture is stopped so it
// releases its sources, and kept for a later stop when even that fails.
void RecorderViewModel::failStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error) {
    // Example: cancelling while the capture is active sets the restart flag, so the message
    // becomes `restartNeeded` rather than `startCancelled`.
    const bool deadline = isErrorOf<AudioDeadlineError>(error);
    const bool cancelled = isErrorOf<CancellationError>(error);
    if ((deadline || cancelled) && capture_ && capture_->hasActiveCapture()) {
        assign(audioRestartRequired_, true, RecorderChange::recording);
    }
    std::string message;
    if (audioRestartRequired_) {
        message = restartNeeded;
    } else if (deadline && capture_) {
        message = capture_->startupHint();
    } else if (cancelled) {
        message = startCancelled;
    } else {
        message = describeError(error);
    }
    // With no capture held (`createMeeting` threw), there is nothing to stop.
    if (!capture_) return endFailedStart(task, message);

    const std::weak_ptr<RecorderViewModel> weak = weak_from_this();
    ports_.main.post([weak, capture = capture_, task, message] {
        capture->stop({}, [weak, task, message](std::exception_ptr stopError) {
            const auto model = weak.lock();
            if (!model) return;
            // When the stop fails, `capture_` is kept, so `hasCapture` stays true and a later
            // `stop` can try again. The warning shows the retry reason.
            if (stopError) {
                model->assign(model->warning_, std::optional(retryStopPrefix + describeError(stopError)),
                              RecorderChange::messages);
            } else {
                model->capture_.reset();
            }
            model->endFailedStart(task, message);
        });
    });
}

void RecorderViewModel::endFailedStart(const std::shared_ptr<TaskHandle>& task, const std::string& message) {
    assign(errorMessage_, std::optional(message), RecorderChange::messages);
    // The entry is marked failed and the reason is logged. Both go through `recordState` and
    // `logEvent` for the active meeting.
    recordState(MeetingEntry::failed);
    logEvent(SessionEventKind::startFailed, message);
    // The session stays active while a capture is still held, so the retried stop can still find
    // its meeting.
    if (!capture_) assign(activeSessionID_, std::optional<Uuid>(), RecorderChange::recording);
    assign(status_, std::string(startFailedStatus), RecorderChange::messages);
    task->finish(nullptr);
}

}  // namespace varnelo
