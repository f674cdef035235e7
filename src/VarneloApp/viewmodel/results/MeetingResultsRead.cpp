/*
 * Reads a meeting's results in one pass off the main thread and catches any failure into an error
 * description instead of throwing.
 */
#include "VarneloApp/viewmodel/results/MeetingResultsRead.hpp"

#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

#include <exception>

namespace varnelo {
namespace {

// A fingerprint that throws counts as absent: any summary then counts as outdated, and the whole
// reading does not fail.
std::optional<std::string> fingerprintOf(const TranscriptDocument& document) {
    try {
        return SummaryArtifact::fingerprint(document);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

MeetingResultsRead MeetingResultsRead::read(const Uuid& meeting, const std::filesystem::path& root,
                                            const SQLiteJobStore& database) {
    const std::filesystem::path folder = meetingFolder(root, meeting);
    MeetingResultsRead result;
    try {
        result.clock = TranscriptStorage::readOptional<RecordingClock>(folder / RecordingClock::fileName);
        auto document = std::make_shared<const TranscriptDocument>(TranscriptStorage::load(meeting, root, database));
        result.transcript = std::make_shared<const TranscriptPresentation>(*document);
        result.fingerprint = fingerprintOf(*document);
        result.document = std::move(document);
        result.stats = database.jobStats(meeting);
        std::optional<SummaryArtifact> artifact =
            TranscriptStorage::readOptional<SummaryArtifact>(folder / SummaryArtifact::fileName);
        // Only a current summary is checked against the segments. A failing check throws and ends
        // the reading.
        if (artifact && !outdated(result.fingerprint, *artifact)) {
            artifact->summary().validate(result.document->segments);
        }
        result.artifact = std::move(artifact);
    } catch (...) {
        // The artifact is dropped on any failure, including one from its own check; the clock,
        // document and stats already read stay.
        result.artifact.reset();
        result.error = describeError(std::current_exception());
    }
    return result;
}

bool MeetingResultsRead::outdated(const std::optional<std::string>& documentFingerprint,
                                  const SummaryArtifact& artifact) {
    return !documentFingerprint || *documentFingerprint != artifact.transcriptFingerprint();
}

}  // namespace varnelo
