#include "VarneloApp/capture/TrackStream.hpp"

#include "VarneloApp/capture/CaptureEnvironment.hpp"

#include <utility>

namespace varnelo {

// Shared with the calls on the control queue, which may outlive the stream object while a
// sound-server call is still in progress. The capture is declared after the queue, so it is
// gone before the queue it posts to.
struct TrackStream::State {
    std::shared_ptr<SerialQueue> queue;
    TrackSource source;
    TrackCapture::BufferHandler onBuffer;
    TrackCapture::FailureHandler onFailure;
    std::unique_ptr<TrackCapture> capture;
};

TrackStream::TrackStream(CaptureEnvironment& environment, std::shared_ptr<SerialQueue> queue, TrackSource source,
                         TrackCapture::BufferHandler onBuffer, TrackCapture::FailureHandler onFailure)
    : environment_(environment),
      state_(std::make_shared<State>(
          State{std::move(queue), std::move(source), std::move(onBuffer), std::move(onFailure), nullptr})) {}

void TrackStream::start(Completion done) {
    environment_.controlConnected(
        [state = state_](const std::shared_ptr<PulseConnection>& connection) {
            state->capture =
                std::make_unique<TrackCapture>(connection, state->source, *state->queue, state->onBuffer, state->onFailure);
            state->capture->start();
        },
        std::move(done));
}

void TrackStream::stop(std::function<void()> done) {
    // The capture queue only hands `done` on, so nothing it holds is ever released there.
    auto delivered = [&main = environment_.main(), done = std::move(done)]() mutable {
        main.post(std::exchange(done, nullptr));
    };
    environment_.control(
        [state = state_, delivered = std::move(delivered)]() mutable {
            if (state->capture) {
                state->capture->stop(std::move(delivered));
            } else {
                delivered();
            }
        },
        [](std::exception_ptr) {});
}

}  // namespace varnelo
