#pragma once

#include "VarneloApp/capture/TrackCapture.hpp"
#include "VarneloApp/capture/TrackSource.hpp"
#include "VarneloApp/support/AsyncOperation.hpp"
#include "VarneloApp/support/SerialQueue.hpp"

#include <functional>
#include <memory>

namespace varnelo {

class CaptureEnvironment;

// The sound-server side of one track of a capture (the meeting sound of one application or
// the whole system, or a microphone), started and stopped from the main thread. The blocking
// calls run on the environment's control queue and report back on the main executor; the
// track's buffers and its failure reach the capture queue through the handlers.
class TrackStream {
public:
    // `queue` is the capture queue; the stream keeps it alive for as long as it may deliver.
    TrackStream(CaptureEnvironment& environment, std::shared_ptr<SerialQueue> queue, TrackSource source,
                TrackCapture::BufferHandler onBuffer, TrackCapture::FailureHandler onFailure);
    TrackStream(const TrackStream&) = delete;
    TrackStream& operator=(const TrackStream&) = delete;

    // Attaches the track's record streams. `done` runs on the main executor once they run, or
    // with the failure (a MeetingError with a German message). Once per stream.
    void start(Completion done);
    // Detaches the streams. `done` runs on the main executor once every buffer they delivered
    // has been handed to the buffer handler. Also for a stream that never started, and again
    // for one already stopped.
    void stop(std::function<void()> done);

private:
    struct State;

    CaptureEnvironment& environment_;
    std::shared_ptr<State> state_;
};

}  // namespace varnelo
