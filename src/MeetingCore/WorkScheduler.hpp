#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/WorkItem.hpp"

#include <vector>

// Turns committed chunks into transcription jobs. It keeps no state: the job database is the
// only memory of what was scheduled, and scheduling the same chunks again adds nothing.
namespace varnelo::WorkScheduler {

inline constexpr double windowSeconds = 60.0;

// The job of one window: its id and session, kind "transcribe", and the window's JSON with
// sorted keys at every level as payload, so the same window always gives the same bytes.
WorkItem workItem(const TranscriptionWindow& window);

// Groups `chunks` (any meetings and tracks, any order, earlier chunks included) by meeting and
// track, plans each group into 60-second windows (each track's shorter last window only with
// `flushTail`) and enqueues one job per window. The first failure ends the call and is passed
// on unchanged; jobs enqueued before it stay.
void enqueue(const std::vector<AudioChunk>& chunks, SQLiteJobStore& database, bool flushTail);

}  // namespace varnelo::WorkScheduler
