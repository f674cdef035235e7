/*
 * Builds the checked view of one meeting that a summary worker run works from. The constructor
 * reads the job statistics once, uses them to decide whether the transcript may be loaded, loads
 * it and stores its fingerprint. Later checks load the transcript again and compare fingerprints,
 * so a change made while the model runs is caught before anything is written.
 */
#include "Brevalor/SummaryRun.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"

#include <array>

namespace varnelo {
namespace {

// Adds up the counts under the three unfinished states, with missing keys counting as zero; for
// example {"pending": 2, "done": 5, "failed": 1} gives 3.
int unfinishedJobs(const std::map<std::string, int>& jobStats) {
    int count = 0;
    for (const std::string_view status : std::array<std::string_view, 3>{"pending", "running", "failed"}) {
        if (const auto found = jobStats.find(std::string(status)); found != jobStats.end()) count += found->second;
    }
    return count;
}

// Once the user removed the audio, no job can ever finish and no speaker can be assigned: a
// summary is then made from the transcript as it stands.
TranscriptDocument checkedDocument(const SummaryCommand& command, const std::map<std::string, int>& jobStats,
                                   const SQLiteJobStore& database) {
    // The job check comes before the load, so a meeting with work still open is refused without
    // reading its transcript.
    if (!AudioArchive::removed(command.sessionID, command.root) && unfinishedJobs(jobStats) > 0) {
        throw MeetingError::invalidData("Sprachverarbeitung muss zuerst vollständig abgeschlossen sein.");
    }
    TranscriptDocument document = TranscriptStorage::load(command.sessionID, command.root, database);
    if (document.segments.empty()) throw MeetingError::invalidData("Noch kein Transkript zum Zusammenfassen.");
    // The removal marker is looked up again here instead of reusing the earlier answer, and this
    // check runs only once the transcript is known to have segments.
    if (!AudioArchive::removed(command.sessionID, command.root) && document.diarizationPending()) {
        throw MeetingError::invalidData("Die Sprecherzuordnung muss zuerst abgeschlossen sein.");
    }
    return document;
}

}  // namespace

// Members are set in declaration order, so jobStats_ reads command_ after the move and
// checkedDocument gets the statistics that were just read.
SummaryRun::SummaryRun(SummaryCommand command, const SQLiteJobStore& database)
    : command_(std::move(command)),
      database_(database),
      jobStats_(database.jobStats(command_.sessionID)),
      document_(checkedDocument(command_, jobStats_, database)),
      transcriptFingerprint_(SummaryArtifact::fingerprint(document_)),
      sources_(document_.segments) {}

// Uses the statistics captured at construction, not the database's current state.
bool SummaryRun::speechUnfinished() const {
    return unfinishedJobs(jobStats_) > 0;
}

void SummaryRun::requireUnchangedTranscript(std::string_view message) const {
    // Each call loads the transcript from storage again.
    const TranscriptDocument current = TranscriptStorage::load(command_.sessionID, command_.root, database_);
    if (SummaryArtifact::fingerprint(current) != transcriptFingerprint_) {
        throw MeetingError::invalidData(std::string(message));
    }
}

}  // namespace varnelo
