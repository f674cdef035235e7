#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "VarneloApp/capture/RecordingCapture.hpp"
#include "VarneloApp/support/Executor.hpp"

#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace varnelo::test {

// A capture whose every call waits until the test answers it, so tests decide when (and
// whether) a start, stop, pause or mute ends, on virtual time. With `answerAtOnce` each call
// succeeds in a task posted to the main executor instead.
class FakeRecordingCapture final : public RecordingCapture {
public:
    FakeRecordingCapture(Executor& main, EventHandler onEvent) : main_(main), onEvent_(std::move(onEvent)) {}

    bool hasActiveCapture() const override { return active; }
    std::string startupHint() const override { return hint; }
    void start(std::int32_t applicationPID, std::optional<std::string> microphoneID, CancellationToken cancellation,
               Completion done) override;
    void stop(CancellationToken cancellation, Completion done) override;
    void setPaused(bool paused, Completion done) override;
    void setMuted(bool muted, Completion done) override;

    // Ends the oldest unanswered call with `error` (none: success). False when none waits.
    bool answer(std::exception_ptr error = nullptr);
    std::size_t unanswered() const { return pending_.size(); }
    // Hands an event to the owner as the capture queue would.
    void emit(const CaptureEvent& event) const { onEvent_(event); }

    // The meeting a recording's capture stores into (the harness sets it).
    void recordInto(const DurableChunkStore& store, SQLiteJobStore& database, const Uuid& sessionID);
    // Saves `seconds` of a tone on `source` from `startSeconds` as the real capture does (a
    // durable chunk, registered) and reports it; returns the chunk.
    AudioChunk commit(AudioSource source, double startSeconds, double seconds);
    // Saves the chunk (of any meeting) and reports it.
    void commit(const AudioChunk& chunk);
    // A chunk of `seconds` on `source` from `startSeconds` of the meeting, numbered in order per track.
    AudioChunk nextChunk(AudioSource source, double startSeconds, double seconds);

    // Every call in order: "start <pid> <microphone or '-'>", "stop", "pause 1", "mute 0".
    std::vector<std::string> calls;
    // The token of the last start, to see whether the owner gave up on it.
    CancellationToken startCancellation;
    bool active = false;
    std::string hint = "Die Audioquelle antwortet nicht. Quelle und Berechtigungen prüfen.";
    bool answerAtOnce = false;

private:
    void wait(Completion done);

    Executor& main_;
    EventHandler onEvent_;
    const DurableChunkStore* store_ = nullptr;
    SQLiteJobStore* database_ = nullptr;
    Uuid sessionID_;
    std::map<AudioSource, std::int64_t> nextSequence_;
    std::vector<Completion> pending_;
};

}  // namespace varnelo::test
