#pragma once

namespace varnelo {

// What changed in the recorder view model, so a view redraws only for what it shows: a level
// update never rebuilds the library list.
enum class RecorderChange {
    sources,     // applications, microphones, sourcesLoaded, the two selections
    newMeeting,  // meetingTitle, consentConfirmed, newMeetingMetadata, selectedProjectID
    recording,   // isRecording, isPaused, isMuted, isBusy, isStarting, previewSuppressed,
                 // audioRestartRequired, activeSessionID, and the saved counters
    meters,      // microphoneLevel, meetingLevel
    messages,    // status, warning, errorMessage
    library,     // libraryState
    drafts,      // noteDrafts, metadataDrafts, summaryDrafts, automaticallySavedMeetings
    storage,     // audioRetention, recoveredChunks
    processing,  // the processing controller's published state
    preview,     // the level preview's published state
};

}  // namespace varnelo
