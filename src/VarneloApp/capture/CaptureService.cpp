/*
 * Drives a capture's life from the main executor. A start walks through steps: check a chosen
 * application on the control queue, make the selected streams, open the sample path on the capture
 * queue, start the meeting stream, then the microphone, then the watchdog. Each step is handed on
 * by `continueStart`, which holds the service weakly, and each checks `outdated`, so a
 * cancellation, a stop or a newer start abandons it. Stop seals the spans on the capture queue,
 * then stops the sources under a deadline, with one stopping shared by overlapping stops. Pause
 * and mute are single calls on that queue.
 */
#include "VarneloApp/capture/CaptureService.hpp"

#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/capture/AudioDeadline.hpp"
#include "VarneloApp/capture/CapturableApplications.hpp"
#include "VarneloApp/capture/CaptureEnvironment.hpp"
#include "VarneloApp/capture/TrackStream.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/support/RunOn.hpp"

#include <utility>

namespace varnelo {

// One call of `start` as it moves through its steps on the main executor.
struct CaptureService::StartAttempt {
    Executor& main;
    Completion done;
    CancellationToken cancellation;
    std::int32_t applicationPID;
    std::optional<std::string> microphoneID;
    AudioInputSelection selection;
    // Becomes lifecycleGeneration_ once the start takes over. A later start or any stop replaces
    // that value, which makes every remaining step of this attempt outdated.
    Uuid generation;
    // The meeting stream this start made.
    std::shared_ptr<TrackStream> stream;

    // Ends the start; the caller hears of it in a later task, never inside a step.
    void finish(std::exception_ptr error) const {
        // `done` is copied into the task, so the attempt can be finished again by nobody else's
        // state and stays readable after this call.
        main.post([done = done, error] { done(error); });
    }
};

namespace {

std::exception_ptr cancelled() { return std::make_exception_ptr(CancellationError()); }

std::exception_ptr invalid(const char* message) { return std::make_exception_ptr(MeetingError::invalidData(message)); }

// Stops `stream` if there is one, then runs `then` on the main executor.
void stopThen(const std::shared_ptr<TrackStream>& stream, Executor& main, std::function<void()> then) {
    if (stream) {
        stream->stop(std::move(then));
    } else {
        main.post(std::move(then));
    }
}

}  // namespace

// The sample path takes the service's own capture queue as its executor, so its ticks, buffers and
// events all run on that queue.
CaptureService::CaptureService(CaptureEnvironment& environment, Writers writers, ClockWriter saveClock,
                               EventHandler onEvent)
    : environment_(environment),
      queue_(std::make_shared<SerialQueue>("local.varnelo.capture")),
      samplePath_(std::make_shared<CaptureSamplePath>(*queue_, std::move(writers), std::move(saveClock),
                                                      std::move(onEvent))),
      lifecycleGeneration_(Uuid::random()) {}

CaptureService::~CaptureService() {
    // A buffer being taken in may hold the sample path for a moment; once the queue has passed
    // this point no chunk is written any more, so the owner may close its stores.
    samplePath_.reset();
    queue_->runAndWait([] {});
}

std::shared_ptr<CaptureService> CaptureService::make(CaptureEnvironment& environment, Writers writers,
                                                     ClockWriter saveClock, EventHandler onEvent) {
    // Handed out only as a shared pointer, because every step and callback reaches the service
    // through weak_from_this, which needs a shared owner.
    return std::shared_ptr<CaptureService>(
        new CaptureService(environment, std::move(writers), std::move(saveClock), std::move(onEvent)));
}

std::shared_ptr<CaptureService> CaptureService::recording(CaptureEnvironment& environment,
                                                          const DurableChunkStore& store, SQLiteJobStore& database,
                                                          const MeetingSession& session, EventHandler onEvent) {
    // The writers are built before onEvent is moved into the service, because each commit closure
    // keeps its own copy of it.
    Writers writers = chunkWriters(store, database, session, onEvent);
    return make(environment, std::move(writers), clockWriter(store, session.id), std::move(onEvent));
}

CaptureService::Writers CaptureService::chunkWriters(const DurableChunkStore& store, SQLiteJobStore& database,
                                                     const MeetingSession& session, const EventHandler& onEvent) {
    // A failed durable commit goes back to the chunk writer, which keeps the chunk and commits
    // it again, with the same id, on its next flush; the sample path reports it.
    const auto commit = [store, &database, onEvent](const AudioChunk& chunk, std::span<const std::int16_t> samples) {
        store.commit(chunk, samples);
        // The chunk is already durable here, so a registration failure only warns, and the
        // committed event still follows.
        try {
            database.registerChunk(chunk);
        } catch (const std::exception& error) {
            onEvent(CaptureEvent::warning(registrationMissing + std::string(error.what())));
        }
        onEvent(CaptureEvent::committed(chunk));
    };
    Writers writers;
    // Only the tracks the session selected get a writer, each cutting chunks of secondsPerChunk.
    for (const AudioSource source : AudioInputSelection::fromSession(session).sources()) {
        writers.emplace(source, std::make_unique<PCMChunkAccumulator>(session.id, source, secondsPerChunk, commit));
    }
    return writers;
}

CaptureService::ClockWriter CaptureService::clockWriter(const DurableChunkStore& store, const Uuid& sessionID) {
    // The clock file's path is worked out once, when the writer is made, inside the session's
    // directory.
    return [file = store.sessionDirectory(sessionID) / RecordingClock::fileName](const RecordingClock& clock) {
        TranscriptStorage::save(clock, file);
    };
}

void CaptureService::applications(CaptureEnvironment& environment, ApplicationsHandler done) {
    // Shared between the two closures: the work fills it on the control queue, and the completion
    // reads it on the main executor.
    auto list = std::make_shared<std::vector<CaptureApplication>>();
    environment.controlConnected(
        [list](const std::shared_ptr<PulseConnection>& connection) { *list = capturableApplications(*connection); },
        [list, done = std::move(done)](std::exception_ptr error) {
            // On failure the caller still gets a usable list, pickerOrder of nothing (only the two
            // fixed entries), together with the error.
            done(error ? pickerOrder({}) : std::move(*list), error);
        });
}

// Start ------------------------------------------------------------------------------------------

void CaptureService::start(std::int32_t applicationPID, std::optional<std::string> microphoneID,
                           CancellationToken cancellation, Completion done) {
    const AudioInputSelection selection = AudioInputSelection::fromChoice(applicationPID, microphoneID);
    const auto attempt = std::make_shared<StartAttempt>(StartAttempt{environment_.main(), std::move(done), cancellation,
                                                                     applicationPID, std::move(microphoneID),
                                                                     selection, Uuid::random(), nullptr});
    // Every early exit goes through finish, so done is always called, and always in a later task.
    if (cancellation.isCancelled()) return attempt->finish(cancelled());
    // The refusal comes before lifecycleGeneration_ changes, so the capture already running is not
    // marked outdated by a start that never took over.
    if (hasActiveCapture()) return attempt->finish(invalid(alreadyRecording));
    lifecycleGeneration_ = attempt->generation;

    // There is no permission to ask for here: a microphone is always allowed.
    if (selection.microphoneEnabled) {
        environment_.log("Checking microphone authorization");
    } else if (!selection.meetingEnabled) {
        // Neither microphone nor meeting audio is selected, so there is nothing to record.
        return attempt->finish(invalid(noInput));
    }
    if (outdated(*attempt)) return attempt->finish(cancelled());
    // A microphone-only start needs no sound-server check and goes straight to opening its source.
    if (!selection.meetingEnabled) return openSources(attempt);

    startupHint_ = systemAudioHint;
    environment_.log("Checking system audio authorization");
    environment_.log("Waiting for shareable audio sources");
    environment_.controlConnected(
        [applicationPID](const std::shared_ptr<PulseConnection>& connection) {
            // The whole system output is not a process, so only a real process id is checked.
            // requireCapturable throws when the application has gone, and that error reaches
            // openMeetingSource.
            if (applicationPID != CaptureApplication::systemOutputID) requireCapturable(*connection, applicationPID);
        },
        continueStart(attempt, &CaptureService::openMeetingSource));
}

bool CaptureService::outdated(const StartAttempt& attempt) const {
    // Outdated once the token is cancelled or once a stop or a newer start has replaced the
    // generation.
    return attempt.cancellation.isCancelled() || lifecycleGeneration_ != attempt.generation;
}

Completion CaptureService::continueStart(const Attempt& attempt,
                                         void (CaptureService::*step)(const Attempt&, std::exception_ptr)) {
    // Only a weak reference is held. If the service is gone when the step comes due, the attempt
    // ends as cancelled and no member is touched.
    return [weak = weak_from_this(), attempt, step](std::exception_ptr error) {
        const auto self = weak.lock();
        if (!self) return attempt->finish(cancelled());
        ((*self).*step)(attempt, error);
    };
}

void CaptureService::openMeetingSource(const Attempt& attempt, std::exception_ptr error) {
    if (error) return attempt->finish(error);
    if (outdated(*attempt)) return attempt->finish(cancelled());
    // Chooses the sound-server source for the meeting track; `false` tells makeStream that this is
    // not the microphone.
    attempt->stream = makeStream(attempt->applicationPID == CaptureApplication::systemOutputID
                                     ? TrackSource::systemOutput()
                                     : TrackSource::application(attempt->applicationPID),
                                 false);
    openSources(attempt);
}

void CaptureService::openSources(const Attempt& attempt) {
    if (attempt->selection.microphoneEnabled) {
        legacyMicrophone_ = makeStream(TrackSource::microphone(attempt->microphoneID), true);
    }
    try {
        // The begin step runs on the capture queue, where the sample path lives. Waiting for it
        // lets a clock file that cannot be written end the start here, before any stream is
        // started.
        queue_->runAndWait([path = samplePath_, selection = attempt->selection] { path->begin(selection); });
    } catch (...) {
        // Nothing has started: the stream object is dropped, a microphone stays until a stop.
        return attempt->finish(std::current_exception());
    }
    // stream_ takes the meeting stream only after the begin step succeeded; a microphone-only
    // start sets it to null.
    stream_ = attempt->stream;
    startSources(attempt);
}

void CaptureService::startSources(const Attempt& attempt) {
    startupHint_ = startingSourcesHint;
    environment_.log("Starting native audio stream");
    if (attempt->stream) {
        // The next step runs only after the meeting stream reports its start, so the microphone
        // never starts before it.
        attempt->stream->start(continueStart(attempt, &CaptureService::afterStreamStart));
    } else {
        afterStreamStart(attempt, nullptr);
    }
}

void CaptureService::afterStreamStart(const Attempt& attempt, std::exception_ptr error) {
    if (error) return cleanUp(attempt, error);
    if (outdated(*attempt)) return cleanUp(attempt, cancelled());
    // Without a separate microphone, the start goes straight to the final step.
    if (!legacyMicrophone_) return afterMicrophoneStart(attempt, nullptr);
    environment_.log("Starting separate microphone");
    legacyMicrophone_->start(continueStart(attempt, &CaptureService::afterMicrophoneStart));
}

void CaptureService::afterMicrophoneStart(const Attempt& attempt, std::exception_ptr error) {
    if (error) return cleanUp(attempt, error);
    if (outdated(*attempt)) return cleanUp(attempt, cancelled());
    environment_.log("Native audio start completed");
    // The watchdog starts only once every source has started. The weak pointer makes the task do
    // nothing when the sample path is already gone.
    queue_->post([path = std::weak_ptr(samplePath_)] {
        if (const auto alive = path.lock()) alive->startWatchdog();
    });
    attempt->finish(nullptr);
}

void CaptureService::cleanUp(const Attempt& attempt, std::exception_ptr error) {
    // Intake stops first and synchronously, so buffers from sources that are still stopping are
    // dropped and nothing is reported for them.
    queue_->runAndWait([path = samplePath_] { path->stopAccepting(); });
    Executor& main = environment_.main();
    const auto microphone = legacyMicrophone_;
    // The sources stop one after another, microphone first, and the error is reported only after
    // both have stopped.
    stopThen(microphone, main, [weak = weak_from_this(), attempt, error, microphone, &main] {
        if (const auto self = weak.lock(); self && microphone) self->legacyMicrophone_.reset();
        stopThen(attempt->stream, main, [weak, attempt, error] {
            const auto self = weak.lock();
            // A stop or a newer start that took over meanwhile owns the stream field now.
            if (self && self->lifecycleGeneration_ == attempt->generation) self->stream_.reset();
            attempt->finish(error);
        });
    });
}

std::shared_ptr<TrackStream> CaptureService::makeStream(TrackSource source, bool microphone) {
    const std::weak_ptr<CaptureSamplePath> path = samplePath_;
    const AudioSource track = microphone ? AudioSource::microphone : AudioSource::meeting;
    // Both callbacks hold the sample path weakly, so a stream that outlives the path drops its
    // buffers. Each buffer carries its own host time.
    auto onBuffer = [path, track](CaptureBuffer buffer) {
        if (const auto alive = path.lock()) alive->consume(buffer, track, buffer.hostTime);
    };
    auto onFailure = [path, microphone](std::string reason) {
        const auto alive = path.lock();
        if (!alive) return;
        // A microphone failure is reported only while audio is still being taken. A meeting-stream
        // stop is always reported, with its reason after a fixed German text.
        if (microphone) {
            alive->microphoneFailed(reason);
        } else {
            alive->streamStopped(reason);
        }
    };
    return std::make_shared<TrackStream>(environment_, queue_, std::move(source), std::move(onBuffer),
                                         std::move(onFailure));
}

// Stop, pause, mute ------------------------------------------------------------------------------

void CaptureService::stop(CancellationToken cancellation, Completion done) {
    environment_.log("Stopping audio and sealing buffered spans");
    // A new random generation makes every start in flight outdated before the seal is queued.
    lifecycleGeneration_ = Uuid::random();
    onQueue([](CaptureSamplePath& path) { path.seal(); },
            [weak = weak_from_this(), cancellation, done = std::move(done)](std::exception_ptr error) {
                const auto self = weak.lock();
                // A seal failure goes straight to done, and this call then stops no source.
                if (error || !self) return done(error);
                self->waitForSourcesToStop(cancellation, done);
            });
}

void CaptureService::waitForSourcesToStop(CancellationToken cancellation, Completion done) {
    environment_.log("Buffered spans sealed; waiting for native stop");
    if (!stopTask_) {
        // The stopping is independent of this call: a stop that gives up waiting leaves it
        // running, and the next stop waits for the same one.
        stopTask_ = Stopping{std::make_shared<TaskHandle>(), stream_, legacyMicrophone_};
        Executor& main = environment_.main();
        // Microphone first, then the meeting stream; the shared task finishes only after both have
        // stopped.
        stopThen(stopTask_->microphone, main, [stopping = *stopTask_, &main] {
            stopThen(stopping.stream, main, [task = stopping.task] { task->finish(nullptr); });
        });
    }
    // The wait is bounded by stopDeadlineSeconds and by the cancellation. When it reports an
    // error, the fields and stopTask_ stay as they are, so the next stop waits on the same task.
    withAudioDeadline(environment_.main(), stopDeadlineSeconds, stopNotConfirmed, cancellation,
                      TaskHandle::waitFor(stopTask_->task),
                      [weak = weak_from_this(), stopping = *stopTask_, done](std::exception_ptr error) {
                          const auto self = weak.lock();
                          if (error || !self) return done(error);
                          // Only what this stopping stopped: a start on an idle service may have
                          // made new sources in the meantime.
                          if (self->stream_ == stopping.stream) self->stream_.reset();
                          if (self->legacyMicrophone_ == stopping.microphone) self->legacyMicrophone_.reset();
                          // stopTask_ is cleared only while it is still this stopping's task.
                          if (self->stopTask_ && self->stopTask_->task == stopping.task) self->stopTask_.reset();
                          self->environment_.log("Native audio stop completed");
                          done(nullptr);
                      });
}

void CaptureService::setPaused(bool paused, Completion done) {
    // Runs on the capture queue; a failure while closing the spans reaches done as its error.
    onQueue([paused](CaptureSamplePath& path) { path.setPaused(paused); }, std::move(done));
}

void CaptureService::setMuted(bool muted, Completion done) {
    onQueue([muted](CaptureSamplePath& path) { path.setMuted(muted); }, std::move(done));
}

void CaptureService::onQueue(std::function<void(CaptureSamplePath&)> body, Completion done) {
    runOn(
        *queue_, environment_.main(),
        [path = std::weak_ptr(samplePath_), body = std::move(body)] {
            // Once the sample path is gone, the body is skipped and nothing is thrown.
            if (const auto alive = path.lock()) body(*alive);
        },
        std::move(done));
}

}  // namespace varnelo
