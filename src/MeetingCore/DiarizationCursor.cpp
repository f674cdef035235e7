/*
 * Implements the cursor's two steps. `input` checks a chunk's track, whether it was already fed
 * and its start time, then turns the gap or overlap against `position_` into sample counts.
 * `commit` advances the position and records the chunk's id.
 */
#include "MeetingCore/DiarizationCursor.hpp"

#include "MeetingCore/MeetingError.hpp"

#include <algorithm>
#include <cmath>

namespace varnelo {
namespace {

// Samples in `seconds` at the stream's rate, halves away from zero, never negative.
std::int64_t samplesIn(double seconds) {
    return std::max<std::int64_t>(0, std::llround(seconds * static_cast<double>(AudioChunk::requiredSampleRate)));
}

}  // namespace

DiarizationCursor::DiarizationCursor(AudioSource source) : source_(source) {}

std::optional<DiarizationCursor::Input> DiarizationCursor::input(const AudioChunk& chunk) const {
    chunk.validate();
    if (chunk.source != source_) throw MeetingError::invalidData("Falsche Tonspur für Sprechererkennung.");
    if (fedIDs_.contains(chunk.id)) return std::nullopt;
    const double start = chunk.startSeconds;
    if (start > latestStartSeconds || start < position_ - overlapToleranceSeconds) {
        throw MeetingError::invalidData("Ungültige Diarisierungszeitachse.");
    }
    // At most one difference is positive, and `samplesIn` clamps the other to 0. For example, at
    // position 10.0 a chunk starting at 9.98 drops 0.02 s, which is 320 samples at 16 kHz.
    return Input{samplesIn(start - position_), samplesIn(position_ - start)};
}

void DiarizationCursor::commit(const AudioChunk& chunk) {
    position_ = std::max(position_, chunk.endSeconds());
    fedIDs_.insert(chunk.id);
}

}  // namespace varnelo
