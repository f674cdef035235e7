/*
 * Implements the accumulator. append checks each buffer's start, closes the chunk on a gap, then
 * copies samples into one reused buffer and flushes whenever it reaches a chunk's size. flush
 * keeps the chunk description in pendingChunk_ until commit returns, so a failed commit is retried
 * unchanged by the next append or flush.
 */
#include "MeetingCore/PCMChunkAccumulator.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/WAV.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace varnelo {

PCMChunkAccumulator::PCMChunkAccumulator(Uuid sessionID, AudioSource source, int secondsPerChunk, Commit commit)
    : sessionID_(sessionID), source_(source), commit_(std::move(commit)) {
    if (secondsPerChunk < 1 || secondsPerChunk > 60) {
        throw std::invalid_argument("secondsPerChunk must lie between 1 and 60");
    }
    // At the 16 kHz rate, 30 seconds per chunk gives 30 × 16000 = 480000 samples.
    maximumSamples_ = static_cast<std::size_t>(secondsPerChunk) * static_cast<std::size_t>(WAV::sampleRate);
    // Steady recording must not allocate per buffer: room for a whole chunk, kept when emptied.
    buffer_.reserve(maximumSamples_);
}

void PCMChunkAccumulator::append(std::span<const std::int16_t> samples, double startSeconds) {
    if (!std::isfinite(startSeconds) || startSeconds < 0) {
        throw MeetingError::invalidData("Ungültiger Audiotimestamp.");
    }
    if (samples.empty()) return;
    // A chunk whose commit threw is retried first; if it throws again, nothing of this call is
    // taken.
    if (pendingChunk_) flush();
    // Within 0.05 s either way the buffer counts as continuous: with 2.000 expected, a start of
    // 2.030 continues the chunk, 2.100 closes it and 1.900 is refused.
    if (expectedNext_ && std::abs(startSeconds - *expectedNext_) > gapToleranceSeconds) {
        if (startSeconds < *expectedNext_) {
            throw MeetingError::invalidData("Audiobuffer überlappen oder kommen in falscher Reihenfolge.");
        }
        flush();
    }
    constexpr auto rate = static_cast<double>(WAV::sampleRate);
    std::size_t offset = 0;
    while (offset < samples.size()) {
        // The chunk's start comes from the first sample it receives, which may lie inside this
        // buffer after a flush: offset 480000 at 16000 samples per second adds 30 s.
        if (!bufferStart_) bufferStart_ = startSeconds + static_cast<double>(offset) / rate;
        const std::size_t taken = std::min(maximumSamples_ - buffer_.size(), samples.size() - offset);
        buffer_.insert(buffer_.end(), samples.begin() + static_cast<std::ptrdiff_t>(offset),
                       samples.begin() + static_cast<std::ptrdiff_t>(offset + taken));
        // Flushing inside the loop lets one long buffer yield several chunks; if commit throws
        // here, offset never advances and the rest of the samples are dropped.
        if (buffer_.size() == maximumSamples_) flush();
        offset += taken;
    }
    // Taken from this buffer's own start rather than the chunk's, so a drift within the tolerance
    // is not carried forward.
    expectedNext_ = startSeconds + static_cast<double>(samples.size()) / rate;
}

void PCMChunkAccumulator::flush() {
    // With nothing buffered, no chunk is made and no sequence number is used.
    if (buffer_.empty() || !bufferStart_) return;
    // The description is made only on the first attempt, so a retry keeps its id, sequence and
    // start.
    if (!pendingChunk_) {
        pendingChunk_ = AudioChunk(Uuid::random(), sessionID_, source_, sequence_, *bufferStart_,
                                   static_cast<std::int64_t>(buffer_.size()), WAV::sampleRate);
    }
    commit_(*pendingChunk_, buffer_);
    // The sequence advances and the buffer empties only after commit returned; clear keeps the
    // capacity reserved in the constructor.
    ++sequence_;
    buffer_.clear();
    bufferStart_.reset();
    pendingChunk_.reset();
}

void PCMChunkAccumulator::endSpan() {
    flush();
    expectedNext_.reset();
}

}  // namespace varnelo
