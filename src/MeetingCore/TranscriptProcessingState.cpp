/*
 * Maps the meeting view's load flags, recording flag, state word and job counts to one
 * TranscriptProcessingState. It tests conditions in a fixed priority order, and the first match
 * decides.
 */
#include "MeetingCore/TranscriptProcessingState.hpp"

namespace varnelo {
namespace {

// True only when the status key exists and its count is positive, so a missing key and a count of
// 0 both mean none.
bool any(const std::map<std::string, int>& stats, const char* status) {
    const auto found = stats.find(status);
    return found != stats.end() && found->second > 0;
}

}  // namespace

TranscriptProcessingState resolveTranscriptProcessingState(bool loaded, bool loadFailed, bool recording,
                                                           std::string_view meetingState,
                                                           const std::map<std::string, int>& stats,
                                                           bool hasText, bool diarizationPending, bool audioRemoved) {
    using State = TranscriptProcessingState;
    // Load failure, then not yet loaded, then recording come before any job counts are looked at.
    if (loadFailed) return State::failed;
    if (!loaded) return State::loading;
    if (recording) return State::recording;
    const bool failed = any(stats, "failed");
    const bool running = any(stats, "running");
    const bool pending = any(stats, "pending");
    // With the audio removed, failed or outstanding work gives partial instead of failed,
    // processing or waiting; e.g. failed = 1 gives partial with audioRemoved, failed without it.
    if (audioRemoved) {
        if (failed || pending || running || diarizationPending) return State::partial;
    } else {
        if (failed) return State::failed;
        if (running) return State::processing;
        if (pending || diarizationPending) return State::waiting;
    }
    // Reached only when no job has failed, runs or waits and no speaker assignment is pending; any
    // state word other than exactly "completed" counts as interrupted.
    if (meetingState != "completed") return State::interrupted;
    if (any(stats, "completed")) return State::complete;
    return hasText ? State::partial : State::empty;
}

}  // namespace varnelo
