#pragma once

#include "RecorderHarness.hpp"
#include "SeededMeetings.hpp"

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/Uuid.hpp"

#include <filesystem>
#include <vector>

namespace varnelo::test {

// A finished meeting in the harness's data folder, seeded through the core: ten seconds of
// meeting sound whose speech result holds four segments, and a speaker assignment that gives
// the first two to speaker "0" and the last two to speaker "1".
class TwoVoices {
public:
    explicit TwoVoices(const RecorderHarness& harness);

    // Writes "diarization.json" anew: the same two speakers under the generation `run`.
    void assignSpeakers(const Uuid& run) const;
    // Adds the meeting's library entry (state "completed"); before the view model is made.
    void enter() const;
    TranscriptDocument load() const;
    std::filesystem::path folder() const { return seeded.folder(meeting); }
    std::filesystem::path editsFile() const;

    SeededMeetings seeded;
    Uuid meeting = Uuid::random();
    Uuid generation = Uuid::random();
    std::vector<AudioChunk> chunks;
    // As recognised, in transcript order.
    std::vector<TranscriptSegment> said;
};

}  // namespace varnelo::test
