#pragma once

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptSegment.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The assembled transcript of one meeting, as `TranscriptStorage::load` builds it: a snapshot
// that is rebuilt whenever the current state is needed, never updated in place.
struct TranscriptDocument {
    // The transcript as shown: `rawSegments` in the same order, each with the speaker found in
    // the diarization (or none) and the user's correction in place of the recognised text.
    std::vector<TranscriptSegment> segments;
    // Every segment of the meeting's speech results exactly as recognised, by start time.
    // Position i here and in `segments` is the same segment (id, times, track).
    std::vector<TranscriptSegment> rawSegments;
    // "diarization.json", absent when the meeting has none.
    std::optional<DiarizationResult> diarization;
    // "transcript-edits.json", or empty edits when the meeting has none.
    TranscriptEdits edits;
    // Some speech result of the meeting has version 2, so its microphone track must be
    // diarized too.
    bool requiresMicrophoneDiarization = false;

    // The speaker assignment is not complete yet: an unfinished diarization; or a microphone
    // track that must be diarized without a version-2 diarization; or meeting-track speech
    // without any diarization.
    bool diarizationPending() const;
    // The microphone track takes part in the speaker assignment.
    bool microphoneDiarized() const;

    // What the transcript shows as the segment's speaker: the user's name for it while the
    // names belong to the current diarization generation, otherwise the default label; for a
    // segment without a speaker "Meeting-Ton", "Mikrofon · unklar" or "Ich · Mikrofon".
    std::string speakerLabel(const TranscriptSegment& segment) const;

    // "Sprecher 3 · Mikrofon" for "mic:" and a decimal 64-bit number (re-printed, so "mic:007"
    // gives 7), "Sprecher " and the whole ID for anything else.
    static std::string defaultSpeakerLabel(std::string_view speakerID);
};

}  // namespace varnelo
