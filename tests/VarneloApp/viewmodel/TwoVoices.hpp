#pragma once

#include "ResultsMeeting.hpp"

#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/Uuid.hpp"

#include <filesystem>
#include <vector>

namespace varnelo::test {

// A finished meeting of ten seconds of meeting sound whose speech result holds four segments,
// and a speaker assignment that gives the first two to speaker "0" and the last two to
// speaker "1".
struct TwoVoices : ResultsMeeting {
    TwoVoices();

    // Writes "diarization.json" anew: the same two speakers under the generation `run`, as the
    // speech worker does when it assigns the speakers again.
    void assignSpeakers(const Uuid& run) const;
    // The transcript as the core assembles it now.
    TranscriptDocument load() const;
    std::filesystem::path folder() const { return seed.folder(meeting); }
    std::filesystem::path editsFile() const;

    Uuid generation = Uuid::random();
    // As recognised, in transcript order.
    std::vector<TranscriptSegment> said;
};

}  // namespace varnelo::test
