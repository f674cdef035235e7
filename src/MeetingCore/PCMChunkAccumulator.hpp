#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace varnelo {

// Cuts one track's stream of 16 kHz mono samples into chunks of at most `secondsPerChunk` and
// hands each to the owner's commit operation. A buffer that starts more than 0.05 s after the
// previous one ended closes the chunk (a gap stays a gap), one that starts more than 0.05 s
// earlier is refused, and a chunk whose commit failed is committed again, with the same id,
// sequence, start and samples, before anything else is accepted.
//
// Not safe for concurrent use: the owner calls it from one serial queue.
class PCMChunkAccumulator {
public:
    // Receives exactly `chunk.sampleCount` samples, synchronously; returns only once the chunk is
    // stored for good and throws otherwise. It may be called again with the same chunk and
    // samples after a failure; an attempt that had stored them already must count as success.
    using Commit = std::function<void(const AudioChunk& chunk, std::span<const std::int16_t> samples)>;

    static constexpr double gapToleranceSeconds = 0.05;

    // `secondsPerChunk` must lie between 1 and 60; anything else is a programming error
    // (std::invalid_argument).
    PCMChunkAccumulator(Uuid sessionID, AudioSource source, int secondsPerChunk, Commit commit);
    PCMChunkAccumulator(const PCMChunkAccumulator&) = delete;
    PCMChunkAccumulator& operator=(const PCMChunkAccumulator&) = delete;

    // Throws MeetingError invalidData "Ungültiger Audiotimestamp." for a start that is not finite
    // or below zero, "Audiobuffer überlappen oder kommen in falscher Reihenfolge." for a buffer
    // that starts too early, or the commit operation's error (the samples of this call not yet
    // taken are then dropped).
    void append(std::span<const std::int16_t> samples, double startSeconds);
    // Commits the chunk being formed, if any.
    void flush();
    // Flushes, then forgets where the next buffer was expected: the next one may start anywhere.
    void endSpan();

    // Start time of the first buffered sample; no value while nothing is buffered.
    std::optional<double> bufferedStartSeconds() const { return bufferStart_; }

private:
    Uuid sessionID_;
    AudioSource source_;
    std::size_t maximumSamples_;
    Commit commit_;
    std::vector<std::int16_t> buffer_;
    std::optional<double> bufferStart_;
    std::optional<double> expectedNext_;
    std::int64_t sequence_ = 0;
    std::optional<AudioChunk> pendingChunk_;
};

}  // namespace varnelo
