/*
 * Runs the preview as a chain of transitions on the main executor. configure stamps a fresh
 * generation into a Request that carries its own handle and the previous transition's handle, then
 * queues beginTransition. That step waits for the predecessor, stops the running capture, starts a
 * new one if it is still wanted, and ends in endTransition. Each step checks the generation again,
 * so a superseded request only winds down. A hung wait or stop, or an interrupted start, sets
 * requiresRestart_ for good.
 */
#include "VarneloApp/capture/AudioPreviewController.hpp"

#include "VarneloApp/capture/AudioDeadline.hpp"
#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/capture/CaptureEnvironment.hpp"
#include "VarneloApp/capture/CaptureService.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/support/ErrorType.hpp"

#include <algorithm>
#include <utility>
#include <variant>

namespace varnelo {

namespace {

// What the user reads when a start failed while its request was still the latest.
std::string startFailureText(const std::exception_ptr& error, const PreviewCapture& capture) {
    // A start that ran out of time shows the capture's own startup hint instead of the deadline
    // sentence.
    if (isErrorOf<AudioDeadlineError>(error)) return capture.startupHint();
    if (isErrorOf<CancellationError>(error)) return AudioPreviewController::startCancelled;
    return describeError(error);
}

}  // namespace

// One call of `configure` and its transition.
struct AudioPreviewController::Request {
    Uuid generation;
    bool wanted;
    AudioInputSelection selection;
    std::int32_t application;
    std::string microphone;
    std::shared_ptr<TaskHandle> task;
    // The handle of the transition queued before this one, which must end before this one touches
    // the capture.
    std::shared_ptr<TaskHandle> previous;
};

AudioPreviewController::AudioPreviewController(Executor& main, double timeout, MakeCapture makeCapture)
    : main_(main), makeCapture_(std::move(makeCapture)), generation_(Uuid::random()), timeout_(timeout) {}

std::shared_ptr<AudioPreviewController> AudioPreviewController::make(Executor& main, double timeout,
                                                                     MakeCapture makeCapture) {
    return std::shared_ptr<AudioPreviewController>(new AudioPreviewController(main, timeout, std::move(makeCapture)));
}

AudioPreviewController::MakeCapture AudioPreviewController::serviceCaptures(CaptureEnvironment& environment) {
    return [&environment](PreviewCapture::EventHandler onEvent) -> std::shared_ptr<PreviewCapture> {
        return CaptureService::make(environment, {}, nullptr, std::move(onEvent));
    };
}

bool AudioPreviewController::isCurrent(const Request& request) const { return generation_ == request.generation; }

void AudioPreviewController::notify() const {
    if (observer_) observer_();
}

std::shared_ptr<TaskHandle> AudioPreviewController::configure(bool enabled, std::int32_t application,
                                                              const std::string& microphone) {
    const AudioInputSelection selection = AudioInputSelection::fromChoice(application, microphone);
    // For example, enabled with a selection that has no input gives wanted false, so the
    // transition only stops the running capture.
    const bool wanted = enabled && selection.hasInput();
    isEnabled_ = wanted && !requiresRestart_;
    isTransitioning_ = true;
    generation_ = Uuid::random();
    // An old error clears only when the preview is switched on and not locked, so a lock's message
    // stays visible.
    if (enabled && !requiresRestart_) error_.reset();
    // transition_ still holds the handle of the latest earlier request here; it is replaced by
    // this one only afterwards.
    const auto request = std::make_shared<Request>(Request{generation_, wanted, selection, application, microphone,
                                                           std::make_shared<TaskHandle>(), transition_});
    // The transition holds the controller weakly until it begins, and strongly from then on.
    main_.post([weak = weak_from_this(), request] {
        if (const auto self = weak.lock()) {
            self->beginTransition(request);
        } else {
            request->task->finish(nullptr);
        }
    });
    transition_ = request->task;
    notify();
    return request->task;
}

void AudioPreviewController::cancel() {
    // A fresh generation first makes every pending step and event of the old requests stale before
    // anything else runs.
    generation_ = Uuid::random();
    if (transition_) transition_->cancel();
    isEnabled_ = false;
    microphoneLevel_ = 0;
    meetingLevel_ = 0;
    configure(false, CaptureApplication::systemOutputID, "");
}

void AudioPreviewController::beginTransition(const RequestPointer& request) {
    if (!request->previous) return afterPreviousTransition(request, nullptr);
    // A predecessor that does not end within the timeout yields previousTransitionHung; cancelling
    // this request's task ends the wait with a cancellation instead.
    withAudioDeadline(main_, timeout_, previousTransitionHung, request->task->token(),
                      TaskHandle::waitFor(request->previous),
                      [self = shared_from_this(), request](std::exception_ptr error) {
                          self->afterPreviousTransition(request, error);
                      });
}

void AudioPreviewController::afterPreviousTransition(const RequestPointer& request, std::exception_ptr error) {
    request->previous.reset();
    // A superseded request does nothing here, and a cancellation from cancel() lands here as
    // stale.
    if (!isCurrent(*request)) return endTransition(request, false);
    if (error) {
        // A predecessor that hung may still hold audio resources, so the controller locks and no
        // start follows.
        requiresRestart_ = true;
        error_ = describeError(error);
        notify();
    }
    stopCurrent([self = shared_from_this(), request] { self->startIfWanted(request); });
}

void AudioPreviewController::startIfWanted(const RequestPointer& request) {
    // Ends without a start when superseded, not wanted or locked; endTransition's own check
    // decides whether isTransitioning_ clears.
    if (!isCurrent(*request) || !request->wanted || requiresRestart_) return endTransition(request, true);
    const std::shared_ptr<PreviewCapture> capture = makeCapture_(eventHandler(*request));
    // Stored before the start, so stopCurrent reaches this capture even when the start fails or
    // times out.
    service_ = capture;
    std::optional<std::string> microphone;
    if (!request->microphone.empty()) microphone = request->microphone;
    withAudioDeadline(
        main_, timeout_, startHung, request->task->token(),
        [capture, application = request->application, microphone](CancellationToken cancellation, Completion done) {
            capture->start(application, microphone, std::move(cancellation), std::move(done));
        },
        [self = shared_from_this(), request, capture](std::exception_ptr error) {
            self->afterStart(request, capture, error);
        });
}

void AudioPreviewController::afterStart(const RequestPointer& request, const std::shared_ptr<PreviewCapture>& capture,
                                        std::exception_ptr error) {
    if (!error) {
        if (!isCurrent(*request)) {
            // A newer request waits for this transition, so the capture just started is
            // stopped here and the newer one starts its own.
            return stopCurrent([self = shared_from_this(), request] { self->endTransition(request, false); });
        }
        isRunning_ = true;
        return endTransition(request, true);
    }
    // Audio resources may still be alive inside the process, whether or not anyone still
    // waits for this request.
    if ((isErrorOf<AudioDeadlineError>(error) || isErrorOf<CancellationError>(error)) && capture->hasActiveCapture()) {
        requiresRestart_ = true;
        error_ = startInterrupted;
    }
    if (isCurrent(*request)) {
        // A lock's message, set just above or earlier, is not overwritten by the plain failure
        // text.
        if (!requiresRestart_) error_ = startFailureText(error, *capture);
        isEnabled_ = false;
    }
    notify();
    // Even a failed start goes through stopCurrent, so the capture is stopped and dropped before
    // the transition ends.
    stopCurrent([self = shared_from_this(), request] { self->endTransition(request, true); });
}

void AudioPreviewController::stopCurrent(std::function<void()> then) {
    const auto reset = [self = shared_from_this(), then = std::move(then)] {
        self->service_.reset();
        self->isRunning_ = false;
        if (self->requiresRestart_) self->isEnabled_ = false;
        self->microphoneLevel_ = 0;
        self->meetingLevel_ = 0;
        self->notify();
        then();
    };
    if (!service_) return reset();
    // No caller token: cancelling the transition must not cancel the stop.
    withAudioDeadline(
        main_, timeout_, stopHung, {},
        [capture = service_](CancellationToken cancellation, Completion done) {
            capture->stop(std::move(cancellation), std::move(done));
        },
        [self = shared_from_this(), reset](std::exception_ptr error) {
            // A stop that failed or hung may leave audio alive, so it locks the controller; the
            // reset runs either way.
            if (error) {
                self->error_ = describeError(error);
                self->requiresRestart_ = true;
            }
            reset();
        });
}

void AudioPreviewController::endTransition(const RequestPointer& request, bool clearsTransitioning) {
    // Only the latest request may clear isTransitioning_; a superseded one would hide the newer
    // transition still under way.
    if (clearsTransitioning && isCurrent(*request)) {
        isTransitioning_ = false;
        notify();
    }
    request->task->finish(nullptr);
}

PreviewCapture::EventHandler AudioPreviewController::eventHandler(const Request& request) {
    // Called on the capture's queue: the event travels to the main executor and counts only
    // while its request is the latest.
    return [weak = weak_from_this(), &main = main_, generation = request.generation,
            selection = request.selection](const CaptureEvent& event) {
        // The generation and selection copied into the handler tie each event to the request that
        // made its capture.
        main.post([weak, generation, selection, event] {
            const auto self = weak.lock();
            // Events that arrive after the controller is gone, or that come from a superseded
            // request, are dropped here.
            if (self && self->generation_ == generation) self->handle(event, selection);
        });
    };
}

void AudioPreviewController::handle(const CaptureEvent& event, const AudioInputSelection& selection) {
    if (const auto* level = std::get_if<CaptureEvent::Level>(&event.payload)) {
        const auto sources = selection.sources();
        // A level from a source the selection does not include is ignored, so a meter never shows
        // a source that was switched off.
        if (std::find(sources.begin(), sources.end(), level->source) == sources.end()) return;
        (level->source == AudioSource::microphone ? microphoneLevel_ : meetingLevel_) = level->value;
    } else if (const auto* warning = std::get_if<CaptureEvent::Warning>(&event.payload)) {
        error_ = warning->text;
    } else if (const auto* failure = std::get_if<CaptureEvent::Failed>(&event.payload)) {
        error_ = failure->text;
        // The failure text survives this off request, because configure clears errors only when
        // enabling.
        configure(false, CaptureApplication::systemOutputID, "");
    } else {
        return;  // a committed chunk: the preview stores nothing
    }
    notify();
}

}  // namespace varnelo
