#pragma once

#include "MeetingCore/Date.hpp"
#include "MeetingCore/EvidenceSummary.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/NamedTranscript.hpp"
#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/TranscriptDocument.hpp"
#include "MeetingCore/TranscriptSegment.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// A meeting's stored summary, "summary.json" in the meeting folder (written and read with
// TranscriptStorage::save / readOptional): the summary with the fingerprint of the transcript
// it was made from, when it was made and with which instructions. Fixed once created; a newer
// summary replaces the file. Whether it is outdated is never stored: compare
// `transcriptFingerprint()` with the fingerprint of the current transcript.
class SummaryArtifact {
public:
    static constexpr std::int64_t currentVersion = 1;
    static constexpr std::string_view fileName = "summary.json";

    // Version 1, created now.
    SummaryArtifact(std::string transcriptFingerprint, EvidenceSummary summary,
                    std::optional<SummaryInstructions> instructions);

    std::int64_t version() const noexcept { return version_; }
    const std::string& transcriptFingerprint() const noexcept { return transcriptFingerprint_; }
    Date createdAt() const noexcept { return createdAt_; }
    const EvidenceSummary& summary() const noexcept { return summary_; }
    const std::optional<SummaryInstructions>& instructions() const noexcept { return instructions_; }

    // The transcript fingerprint: SHA-256 of the sorted-key compact JSON of the named transcript,
    // 64 lower-case hexadecimal digits. It changes with any segment field, the order of the
    // segments or any label, and with nothing else. Every process computes it with this one
    // routine; equal texts are the only contract between them. A non-finite segment time
    // cannot be encoded and throws the coder's JsonCodingError.
    static std::string fingerprint(const NamedTranscript& transcript);
    // The fingerprint of the transcript as shown: the document's segments with the speaker
    // label shown for each.
    static std::string fingerprint(const TranscriptDocument& document);
    // The same digest of a plain list of segments (a JSON array, no labels).
    static std::string fingerprint(const std::vector<TranscriptSegment>& segments);

    Json toJson() const;
    static SummaryArtifact fromJson(const Json& json);

private:
    SummaryArtifact(std::int64_t version, std::string transcriptFingerprint, Date createdAt, EvidenceSummary summary,
                    std::optional<SummaryInstructions> instructions);

    std::int64_t version_;
    std::string transcriptFingerprint_;
    Date createdAt_;
    EvidenceSummary summary_;
    std::optional<SummaryInstructions> instructions_;
};

}  // namespace varnelo
