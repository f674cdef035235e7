#pragma once

#include "VarneloApp/capture/CaptureBuffer.hpp"
#include "VarneloApp/capture/PulseTrackRecorder.hpp"
#include "VarneloApp/capture/TrackSource.hpp"
#include "VarneloApp/support/Executor.hpp"

#include <functional>
#include <memory>
#include <string>

namespace varnelo {

class PulseConnection;

// One track from the sound server to the capture queue: the recorder's streams are handed
// off the sound server's thread at once, and on the queue they are laid on the track's sample
// clock and mixed into one continuous sequence of buffers with host times.
class TrackCapture {
public:
    // Both run on `queue`.
    using BufferHandler = std::function<void(CaptureBuffer buffer)>;
    using FailureHandler = std::function<void(std::string reason)>;

    TrackCapture(std::shared_ptr<PulseConnection> connection, TrackSource source, Executor& queue,
                 BufferHandler onBuffer, FailureHandler onFailure);
    ~TrackCapture();
    TrackCapture(const TrackCapture&) = delete;
    TrackCapture& operator=(const TrackCapture&) = delete;

    // Blocks until the track's streams run (see PulseTrackRecorder::start); call it off the
    // main thread. Fails with MeetingError::invalidData and a German message.
    void start();
    // Blocks until the streams are detached; then, on the queue behind every buffer already
    // handed off, passes on what the mixer still holds and calls `delivered`.
    void stop(std::function<void()> delivered);

private:
    class Track;

    Executor& queue_;
    std::shared_ptr<Track> track_;
    PulseTrackRecorder recorder_;
};

}  // namespace varnelo
