#pragma once

#include "support/app/ResultsMeeting.hpp"

#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "MeetingCore/Uuid.hpp"

#include <filesystem>
#include <optional>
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
    // Writes "summary.json" for the transcript as it is now, made with `instructions`: two points
    // in the overview (one whose text looks like markup), no decisions, three tasks (with an
    // owner, with a due date, with neither) and one open question, each citing said segments
    // and quoting them.
    void saveSummary(std::optional<SummaryInstructions> instructions = std::nullopt) const;

    Uuid generation = Uuid::random();
    // As recognised, in transcript order.
    std::vector<TranscriptSegment> said;
};

}  // namespace varnelo::test
