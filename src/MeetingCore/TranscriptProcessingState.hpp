#pragma once

#include <map>
#include <string>
#include <string_view>

namespace varnelo {

// What the transcript pane shows about a meeting's processing. Not stored.
enum class TranscriptProcessingState {
    loading,      // the transcript is not loaded yet
    recording,    // the meeting is being recorded now
    processing,   // a job runs
    waiting,      // jobs or the speaker assignment wait
    failed,       // loading failed, or a job failed while the audio is there
    interrupted,  // nothing outstanding, but the recording did not complete
    partial,      // audio removed before the work was done, or text without a completed job
    empty,        // completed without a completed job and without text
    complete,     // completed with at least one completed job
};

// The state from what the meeting view knows: whether the transcript is loaded or failed to
// load, whether this meeting records now, its library state word, its job counts by status
// as SQLiteJobStore::jobStats gives them (a missing key counts as 0), whether the
// transcript has text, whether its speaker assignment is pending and whether its audio was
// removed. Failed loading wins over everything; with the audio removed, outstanding work can
// no longer be done and shows as `partial`.
TranscriptProcessingState resolveTranscriptProcessingState(bool loaded, bool loadFailed, bool recording,
                                                           std::string_view meetingState,
                                                           const std::map<std::string, int>& stats,
                                                           bool hasText, bool diarizationPending, bool audioRemoved);

}  // namespace varnelo
