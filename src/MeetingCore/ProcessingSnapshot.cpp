/*
 * Builds and encodes processing snapshots. The public constructor stamps the current time and
 * copies the document's raw and corrected segments, edits and diarization, delegating to the
 * private all-fields constructor that fromJson also uses.
 */
#include "MeetingCore/ProcessingSnapshot.hpp"

#include <utility>

namespace varnelo {

ProcessingSnapshot::ProcessingSnapshot(const TranscriptDocument& document, std::optional<SummaryArtifact> summary)
    : ProcessingSnapshot(Date::now(), document.rawSegments, document.segments, document.edits, document.diarization,
                         std::move(summary)) {}

ProcessingSnapshot::ProcessingSnapshot(Date createdAt, std::vector<TranscriptSegment> rawSegments,
                                       std::vector<TranscriptSegment> correctedSegments, TranscriptEdits edits,
                                       std::optional<DiarizationResult> diarization,
                                       std::optional<SummaryArtifact> summary)
    : createdAt_(createdAt),
      rawSegments_(std::move(rawSegments)),
      correctedSegments_(std::move(correctedSegments)),
      edits_(std::move(edits)),
      diarization_(std::move(diarization)),
      summary_(std::move(summary)) {}

Json ProcessingSnapshot::toJson() const {
    Json object = {{"createdAt", encodeJson(createdAt_)},
                   {"rawSegments", encodeJson(rawSegments_)},
                   {"correctedSegments", encodeJson(correctedSegments_)},
                   {"edits", encodeJson(edits_)}};
    // An absent optional adds no key at all, which fromJson's optionalKey reads back as no value.
    putOptional(object, "diarization", diarization_);
    putOptional(object, "summary", summary_);
    return object;
}

ProcessingSnapshot ProcessingSnapshot::fromJson(const Json& json) {
    // Brace initialisation reaches the private constructor from inside the class; a missing
    // required key makes requireKey fail before any snapshot is built.
    return {requireKey<Date>(json, "createdAt"),
            requireKey<std::vector<TranscriptSegment>>(json, "rawSegments"),
            requireKey<std::vector<TranscriptSegment>>(json, "correctedSegments"),
            requireKey<TranscriptEdits>(json, "edits"),
            optionalKey<DiarizationResult>(json, "diarization"),
            optionalKey<SummaryArtifact>(json, "summary")};
}

}  // namespace varnelo
