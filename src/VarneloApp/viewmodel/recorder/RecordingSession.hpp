#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "MeetingCore/Uuid.hpp"
#include "VarneloApp/capture/CaptureApplication.hpp"
#include "VarneloApp/capture/CaptureEvent.hpp"
#include "VarneloApp/capture/RecordingCapture.hpp"
#include "VarneloApp/support/TaskHandle.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderContext.hpp"
#include "VarneloApp/viewmodel/recorder/SessionEventKind.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

class CaptureSources;
class NewMeetingInputs;

// One recording from its start with consent through pause and mute to its stop and
// finalisation: the capture, its events, the meeting's event log "events.json" and entry state,
// the levels and saved counters. Published in the groups `RecorderChange::recording` and
// `RecorderChange::meters`.
//
// `isBusy` is the one flag every long operation of the recorder holds while it runs, so none
// of them overlaps a start, a stop or another.
class RecordingSession {
public:
    using Done = std::function<void()>;
    using StopDone = std::function<void(bool finalised)>;

    static constexpr double previewDeadlineSeconds = 12.0;
    static constexpr double captureStartDeadlineSeconds = 15.0;

    RecordingSession(RecorderContext& context, CaptureSources& sources, NewMeetingInputs& newMeeting)
        : context_(context), sources_(sources), newMeeting_(newMeeting) {}

    // Published state -----------------------------------------------------------------------------

    bool isRecording() const { return isRecording_; }
    bool isPaused() const { return isPaused_; }
    bool isMuted() const { return isMuted_; }
    bool isBusy() const { return isBusy_; }
    bool isStarting() const { return isStarting_; }
    // A stop is being carried out; the quit handling counts it as busy.
    bool isStopping() const { return stopping_; }
    bool previewSuppressed() const { return previewSuppressed_; }
    // The new-meeting screen lets the preview run again.
    void setPreviewSuppressed(bool suppressed);
    bool audioRestartRequired() const { return audioRestartRequired_; }
    const std::optional<Uuid>& activeSessionID() const { return activeSessionID_; }
    // A capture service is held: a recording runs, or a failed stop kept it for a retry.
    bool hasCapture() const { return capture_ != nullptr; }
    double microphoneLevel() const { return microphoneLevel_; }
    double meetingLevel() const { return meetingLevel_; }
    double microphoneSavedUntil() const { return microphoneSavedUntil_; }
    double meetingSavedUntil() const { return meetingSavedUntil_; }
    std::int64_t savedChunks() const { return savedChunks_; }
    // Held by the recorder's other long operations while they run.
    void setBusy(bool busy);

    bool canStart() const;
    bool canPreview() const;

    // Recording -----------------------------------------------------------------------------------

    // Starts a recording from the new-meeting inputs when `canStart`; `done` after the start
    // flow has ended, however it ended.
    void start(Done done = {});
    // Cancels a start that is still being prepared: the preview stays off and is cancelled,
    // the start flow ends through its cancellation path. Does not wait for it.
    void cancelStart();
    // `done` once the start flow that runs now has ended (at once when none runs).
    void whenStartEnded(Done done);
    void togglePause(Done done = {});
    void toggleMute(Done done = {});
    // Stops and finalises the recording; `done` with false when a stop already runs or the
    // finalisation failed, true when there was nothing to stop or it was finalised.
    void stop(StopDone done = {});

private:
    // The tests' way to the event log and entry state of a meeting without a running capture.
    friend class RecorderViewModelProbe;

    // Session events and entry state of the meeting being recorded (kinds: SessionEventKind;
    // states: the words of MeetingEntry). `event` throws what writing the log threw.
    void event(std::string_view kind, const std::optional<std::string>& detail);
    void logEvent(std::string_view kind, const std::optional<std::string>& detail);
    // Appends to the meeting's log behind the library's writes, in order; `done` on the main
    // thread with what the append threw. Needs the library's writer and the chunk store.
    void eventInOrder(const Uuid& meeting, std::string_view kind, const std::optional<std::string>& detail,
                      Completion done);
    void eventNotLogged(std::exception_ptr error);
    void recordState(std::string_view state);

    // Capture events and job planning.
    void handle(const CaptureEvent& event);
    void schedule(bool flushTail);
    void handleFailure(const std::string& text);
    void handleCommitted(const AudioChunk& chunk);
    void countInEntry(const Uuid& meeting, const AudioChunk& chunk);

    // The steps of start, pause, mute and stop.
    void performStart(const std::shared_ptr<TaskHandle>& task);
    void afterPreviewOff(const std::shared_ptr<TaskHandle>& task, const CaptureApplication& application,
                         std::exception_ptr error);
    void meetingCreated(const std::shared_ptr<TaskHandle>& task, const MeetingSession& session,
                        const MeetingEntry& entry, std::int32_t application);
    void afterEntryWritten(const std::shared_ptr<TaskHandle>& task, const MeetingSession& session,
                           std::int32_t application, std::exception_ptr error);
    void startCapture(const std::shared_ptr<TaskHandle>& task, const MeetingSession& session,
                      std::int32_t application, std::exception_ptr error);
    void afterCaptureStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error);
    void abandonStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error);
    void failStart(const std::shared_ptr<TaskHandle>& task, std::exception_ptr error);
    void endFailedStart(const std::shared_ptr<TaskHandle>& task, const std::string& message);
    void startEnded();
    bool canSwitchCapture() const;
    void switchCapture(const std::function<void(RecordingCapture&, Completion)>& apply,
                       std::function<void(RecordingSession&)> applied, Done done);
    void afterCaptureStop(StopDone done, std::exception_ptr error);
    void finalise(StopDone done, const Uuid& meeting);
    void buildFullAudio(StopDone done, const Uuid& meeting, std::shared_ptr<const RecoveryReport> report);
    void applyFinalisation(StopDone done, const Uuid& meeting, std::vector<AudioChunk> chunks);
    void finishStop(StopDone done);
    void failStop(StopDone done, std::exception_ptr error);

    RecorderContext& context_;
    CaptureSources& sources_;
    NewMeetingInputs& newMeeting_;
    std::shared_ptr<RecordingCapture> capture_;

    bool isRecording_ = false;
    bool isPaused_ = false;
    bool isMuted_ = false;
    bool isBusy_ = false;
    bool isStarting_ = false;
    bool previewSuppressed_ = false;
    bool audioRestartRequired_ = false;
    std::shared_ptr<TaskHandle> startupTask_;
    std::optional<Uuid> activeSessionID_;
    std::vector<AudioChunk> sessionChunks_;
    bool stopping_ = false;

    // Meters and counters.
    double microphoneLevel_ = 0;
    double meetingLevel_ = 0;
    double microphoneSavedUntil_ = 0;
    double meetingSavedUntil_ = 0;
    std::int64_t savedChunks_ = 0;
};

}  // namespace varnelo
