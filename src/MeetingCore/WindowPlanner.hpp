#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"

#include <vector>

// Cuts one track's chunks into transcription windows. Deterministic: the same chunks (in any
// order) and settings always give the same windows with the same ids, so a growing recording
// can be planned again and again and each window queued once.
namespace varnelo::WindowPlanner {

// Gaps and overlaps between neighbours up to this many seconds count as contiguous.
inline constexpr double contiguityToleranceSeconds = 0.05;

// The windows of `chunks` (one track of one meeting, any order) in time order. A window closes
// once its chunks' summed length reaches `targetSeconds`, or before a gap of more than the
// tolerance; the last, shorter window is part of the result only with `flushTail`.
// Fails with MeetingError invalidData for a target that is not finite and positive, a chunk
// given twice, an invalid chunk, chunks of several tracks or meetings, or overlapping chunks.
std::vector<TranscriptionWindow> plan(const std::vector<AudioChunk>& chunks, double targetSeconds, bool flushTail);

}  // namespace varnelo::WindowPlanner
