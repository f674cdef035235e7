#pragma once

#include "MeetingCore/Date.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptSegment.hpp"

#include <optional>
#include <vector>

namespace varnelo {

// What a meeting's processing had produced at one moment, kept in the meeting's "Versions"
// folder before its audio is processed again, so that a new run never loses an earlier
// transcript, speaker assignment or summary. An archive: nothing reads it back to use it.
// Fixed once created.
class ProcessingSnapshot {
public:
    // Taken now, from the document's parts and the meeting's stored summary, copied as they
    // are: an outdated summary is kept without being judged.
    ProcessingSnapshot(const TranscriptDocument& document, std::optional<SummaryArtifact> summary);

    Date createdAt() const noexcept { return createdAt_; }
    // The segments as recognised and as shown (speakers and corrections applied): the same ids
    // in the same order.
    const std::vector<TranscriptSegment>& rawSegments() const noexcept { return rawSegments_; }
    const std::vector<TranscriptSegment>& correctedSegments() const noexcept { return correctedSegments_; }
    const TranscriptEdits& edits() const noexcept { return edits_; }
    const std::optional<DiarizationResult>& diarization() const noexcept { return diarization_; }
    const std::optional<SummaryArtifact>& summary() const noexcept { return summary_; }

    // "diarization" and "summary" are left out when absent; a non-finite segment time cannot be
    // written (JsonCodingError).
    Json toJson() const;
    static ProcessingSnapshot fromJson(const Json& json);

private:
    ProcessingSnapshot(Date createdAt, std::vector<TranscriptSegment> rawSegments,
                       std::vector<TranscriptSegment> correctedSegments, TranscriptEdits edits,
                       std::optional<DiarizationResult> diarization, std::optional<SummaryArtifact> summary);

    Date createdAt_;
    std::vector<TranscriptSegment> rawSegments_;
    std::vector<TranscriptSegment> correctedSegments_;
    TranscriptEdits edits_;
    std::optional<DiarizationResult> diarization_;
    std::optional<SummaryArtifact> summary_;
};

}  // namespace varnelo
