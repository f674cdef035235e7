#pragma once

#include "MeetingCore/AudioInputSelection.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/capture/PreviewCapture.hpp"
#include "VarneloApp/support/Executor.hpp"
#include "VarneloApp/support/TaskHandle.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace varnelo {

class CaptureEnvironment;

// The level preview of the new-meeting screen: a capture that measures the chosen meeting
// sound and microphone but stores nothing, restarted for every new selection, with every
// start and stop under a deadline. When a start or stop hangs in a way that may leave audio
// resources alive in the process, the controller locks itself (`requiresRestart`) for good
// and asks for the app to be reopened; the recorder then refuses to record.
//
// Lives on the main executor; every public member is called there. Transitions never
// overlap: each waits for its predecessor, and a request's generation makes results and
// events of superseded requests harmless. Published state changes are announced through the
// observer.
class AudioPreviewController : public std::enable_shared_from_this<AudioPreviewController> {
public:
    using MakeCapture = std::function<std::shared_ptr<PreviewCapture>(PreviewCapture::EventHandler)>;

    // The timeout the app uses.
    static constexpr double defaultTimeout = 10.0;

    static constexpr const char* previousTransitionHung = "Audiovorschau reagiert nicht. Bitte App neu öffnen.";
    static constexpr const char* startHung = "Die Audiovorschau antwortet nicht. Quellen und Berechtigungen prüfen.";
    static constexpr const char* stopHung = "Audiovorschau konnte nicht beendet werden. Bitte App neu öffnen.";
    static constexpr const char* startInterrupted =
        "Audio-Vorbereitung wurde unterbrochen. Bitte App neu öffnen, bevor du eine Aufnahme startest.";
    static constexpr const char* startCancelled = "Audiovorbereitung abgebrochen.";

    // `timeout` bounds the wait for a previous transition, a start and a stop; `makeCapture`
    // makes a fresh capture for every start.
    static std::shared_ptr<AudioPreviewController> make(Executor& main, double timeout, MakeCapture makeCapture);
    // Captures that convert and meter but never write anything.
    static MakeCapture serviceCaptures(CaptureEnvironment& environment);

    // Stops the running preview and, when `enabled` and the selection has an input, starts one
    // for `application` (0: no meeting sound, -1: the whole system) and `microphone` (empty:
    // the default microphone; the input-off id: none). The handle ends when this request has
    // been carried out.
    std::shared_ptr<TaskHandle> configure(bool enabled, std::int32_t application, const std::string& microphone);
    // Abandons the preview at once and switches it off.
    void cancel();

    bool isEnabled() const { return isEnabled_; }
    bool isRunning() const { return isRunning_; }
    bool isTransitioning() const { return isTransitioning_; }
    double microphoneLevel() const { return microphoneLevel_; }
    double meetingLevel() const { return meetingLevel_; }
    const std::optional<std::string>& error() const { return error_; }
    bool requiresRestart() const { return requiresRestart_; }

    // Called on the main executor after published state changed.
    void setObserver(std::function<void()> observer) { observer_ = std::move(observer); }

private:
    struct Request;
    using RequestPointer = std::shared_ptr<Request>;

    AudioPreviewController(Executor& main, double timeout, MakeCapture makeCapture);

    bool isCurrent(const Request& request) const;
    void notify() const;
    void beginTransition(const RequestPointer& request);
    void afterPreviousTransition(const RequestPointer& request, std::exception_ptr error);
    void startIfWanted(const RequestPointer& request);
    void afterStart(const RequestPointer& request, const std::shared_ptr<PreviewCapture>& capture,
                    std::exception_ptr error);
    void stopCurrent(std::function<void()> then);
    void endTransition(const RequestPointer& request, bool clearsTransitioning);
    PreviewCapture::EventHandler eventHandler(const Request& request);
    void handle(const CaptureEvent& event, const AudioInputSelection& selection);

    Executor& main_;
    bool isEnabled_ = false;
    bool isRunning_ = false;
    bool isTransitioning_ = false;
    double microphoneLevel_ = 0;
    double meetingLevel_ = 0;
    std::optional<std::string> error_;
    std::shared_ptr<PreviewCapture> service_;
    MakeCapture makeCapture_;
    std::shared_ptr<TaskHandle> transition_;
    Uuid generation_;
    double timeout_;
    bool requiresRestart_ = false;
    std::function<void()> observer_;
};

}  // namespace varnelo
