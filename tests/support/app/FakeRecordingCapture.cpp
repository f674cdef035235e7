/*
 * A recording capture for tests that logs every call and holds each completion until the test
 * answers it, or posts success at once. It also writes tone chunks into a meeting's store and
 * database the way a real capture does. `recordInto` must come before any commit, because commit
 * writes through the store and database that `recordInto` sets.
 */
#include "support/app/FakeRecordingCapture.hpp"

#include <cmath>
#include <numbers>

namespace varnelo::test {

void FakeRecordingCapture::start(std::int32_t applicationPID, std::optional<std::string> microphoneID,
                                 CancellationToken cancellation, Completion done) {
    // An absent microphone shows as "-", as in "start 42 -".
    calls.push_back("start " + std::to_string(applicationPID) + " " + microphoneID.value_or("-"));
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

void FakeRecordingCapture::recordInto(const DurableChunkStore& store, SQLiteJobStore& database, const Uuid& sessionID) {
    store_ = &store;
    database_ = &database;
    sessionID_ = sessionID;
}

AudioChunk FakeRecordingCapture::nextChunk(AudioSource source, double startSeconds, double seconds) {
    // Sequence numbers count from 0 per source, since the map starts each source at zero. The
    // sample count is seconds times the required rate, rounded to the nearest whole sample.
    return AudioChunk(Uuid::random(), sessionID_, source, nextSequence_[source]++, startSeconds,
                      std::llround(seconds * AudioChunk::requiredSampleRate), AudioChunk::requiredSampleRate);
}

AudioChunk FakeRecordingCapture::commit(AudioSource source, double startSeconds, double seconds) {
    const AudioChunk chunk = nextChunk(source, startSeconds, seconds);
    commit(chunk);
    return chunk;
}

void FakeRecordingCapture::commit(const AudioChunk& chunk) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(chunk.sampleCount));
    for (std::size_t index = 0; index < samples.size(); ++index) {
        // A 440 Hz tone at 8000, about 0.24 of int16 full scale.
        samples[index] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * static_cast<double>(index) /
                                                                   AudioChunk::requiredSampleRate));
    }
    // The chunk is stored, then registered, then reported, so whoever handles the event finds it
    // already saved and known to the database.
    store_->commit(chunk, samples);
    database_->registerChunk(chunk);
    emit(CaptureEvent::committed(chunk));
}

void FakeRecordingCapture::wait(Completion done) {
    if (answerAtOnce) {
        main_.post([done = std::move(done)] { done(nullptr); });
        return;
    }
    pending_.push_back(std::move(done));
}

bool FakeRecordingCapture::answer(std::exception_ptr error) {
    if (pending_.empty()) return false;
    // The completion leaves the queue before it runs. A completion that makes another call then
    // only appends to the queue and is not answered by this call.
    auto done = std::move(pending_.front());
    pending_.erase(pending_.begin());
    done(error);
    return true;
}

}  // namespace varnelo::test
