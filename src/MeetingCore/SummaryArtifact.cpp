/*
 * Records a summary together with a fingerprint of the transcript it was made from. Each
 * fingerprint overload reduces its input to JSON, writes it as text and hands those bytes to
 * ModelCatalog::fingerprint. The public constructor stamps the current version and time, while
 * fromJson uses the full constructor to keep the stored values.
 */
#include "MeetingCore/SummaryArtifact.hpp"

#include "MeetingCore/ModelCatalog.hpp"

#include <utility>

namespace varnelo {
namespace {

std::string digestOfJson(const Json& json) {
    return ModelCatalog::fingerprint(bytesOf(writeJson(json)));
}

}  // namespace

SummaryArtifact::SummaryArtifact(std::string transcriptFingerprint, EvidenceSummary summary,
                                 std::optional<SummaryInstructions> instructions)
    : SummaryArtifact(currentVersion, std::move(transcriptFingerprint), Date::now(), std::move(summary),
                      std::move(instructions)) {}

SummaryArtifact::SummaryArtifact(std::int64_t version, std::string transcriptFingerprint, Date createdAt,
                                 EvidenceSummary summary, std::optional<SummaryInstructions> instructions)
    : version_(version),
      transcriptFingerprint_(std::move(transcriptFingerprint)),
      createdAt_(createdAt),
      summary_(std::move(summary)),
      instructions_(std::move(instructions)) {}

std::string SummaryArtifact::fingerprint(const NamedTranscript& transcript) {
    return digestOfJson(transcript.toJson());
}

std::string SummaryArtifact::fingerprint(const TranscriptDocument& document) {
    // Pairs each segment with its resolved speaker label in segment order, so a change of label
    // changes this fingerprint.
    NamedTranscript transcript{document.segments, {}};
    transcript.labels.reserve(document.segments.size());
    for (const TranscriptSegment& segment : document.segments) {
        transcript.labels.push_back(document.speakerLabel(segment));
    }
    return fingerprint(transcript);
}

std::string SummaryArtifact::fingerprint(const std::vector<TranscriptSegment>& segments) {
    // Covers the segments alone, without labels, so a change of label leaves this fingerprint as
    // it was.
    return digestOfJson(encodeJson(segments));
}

Json SummaryArtifact::toJson() const {
    Json object = {{"version", version_},
                   {"transcriptFingerprint", transcriptFingerprint_},
                   {"createdAt", encodeJson(createdAt_)},
                   {"summary", encodeJson(summary_)}};
    // The instructions key is written only when present.
    putOptional(object, "instructions", instructions_);
    return object;
}

SummaryArtifact SummaryArtifact::fromJson(const Json& json) {
    return {requireKey<std::int64_t>(json, "version"), requireKey<std::string>(json, "transcriptFingerprint"),
            requireKey<Date>(json, "createdAt"), requireKey<EvidenceSummary>(json, "summary"),
            optionalKey<SummaryInstructions>(json, "instructions")};
}

}  // namespace varnelo
