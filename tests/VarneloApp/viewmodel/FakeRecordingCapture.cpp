/*
 * Logs each capture request as a text line in `calls`. When `answerAtOnce` is set, the request is
 * answered with success on the main queue; otherwise its completion is held until the test calls
 * `answer`, which settles the oldest held request first.
 */
#include "FakeRecordingCapture.hpp"

namespace varnelo::test {

void FakeRecordingCapture::start(std::int32_t applicationPID, std::optional<std::string> microphoneID,
                                 CancellationToken cancellation, Completion done) {
    // An absent microphone is written as "-", so a start for process 42 with no microphone logs
    // "start 42 -".
    calls.push_back("start " + std::to_string(applicationPID) + " " + microphoneID.value_or("-"));
    // Only the latest start's token is kept; a second start replaces it.
    startCancellation = std::move(cancellation);
    wait(std::move(done));
}

void FakeRecordingCapture::stop(CancellationToken, Completion done) {
    calls.push_back("stop");
    wait(std::move(done));
}

void FakeRecordingCapture::setPaused(bool paused, Completion done) {
    calls.push_back(paused ? "pause 1" : "pause 0");
    wait(std::move(done));
}

void FakeRecordingCapture::setMuted(bool muted, Completion done) {
    calls.push_back(muted ? "mute 1" : "mute 0");
    wait(std::move(done));
}

void FakeRecordingCapture::wait(Completion done) {
    if (answerAtOnce) {
        main_.post([done = std::move(done)] { done(nullptr); });
        return;
    }
    pending_.push_back(std::move(done));
}

// Returns false when nothing is held, which is always the case while `answerAtOnce` is set,
// because those completions are never queued.
bool FakeRecordingCapture::answer(std::exception_ptr error) {
    if (pending_.empty()) return false;
    auto done = std::move(pending_.front());
    pending_.erase(pending_.begin());
    done(error);
    return true;
}

}  // namespace varnelo::test
