#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/MeetingTitleArtifact.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"

namespace varnelo {

namespace {

constexpr const char* preparationFailed = "Automatischer Meeting-Titel konnte nicht vorbereitet werden: ";
constexpr const char* savingFailed = "Automatischer Meeting-Titel konnte nicht gespeichert werden: ";

int count(const std::map<std::string, int>& stats, const std::string& status) {
    const auto found = stats.find(status);
    return found == stats.end() ? 0 : found->second;
}

// All of the meeting's jobs are done, at least one, and none failed.
bool transcriptionComplete(const std::map<std::string, int>& stats) {
    return count(stats, "completed") > 0 && count(stats, "pending") + count(stats, "running") + count(stats, "failed") == 0;
}

std::optional<MeetingTitleArtifact> storedTitle(const std::filesystem::path& root, const Uuid& id) {
    return TranscriptStorage::readOptional<MeetingTitleArtifact>(meetingFolder(root, id) /
                                                                 MeetingTitleArtifact::fileName);
}

}  // namespace

// The first completed meeting in library order that still awaits its title and whose transcript
// is complete; meetings whose stored title still fits their transcript get it on the way.
std::optional<Uuid> RecorderViewModel::nextAutomaticTitle() {
    if (isRecording_ || isBusy_ || capture_ || !database_) return std::nullopt;
    // Applying a stored title republishes the library; the walk goes on over the list it began with.
    const std::vector<MeetingEntry> meetings = libraryState_.meetings;
    for (const MeetingEntry& entry : meetings) {
        if (!entry.needsAutomaticTitle() || entry.state != MeetingEntry::completed ||
            inference_->attemptedTitles().contains(entry.id)) {
            continue;
        }
        try {
            if (!transcriptionComplete(database_->jobStats(entry.id))) continue;
            const TranscriptDocument transcript = TranscriptStorage::load(entry.id, root_, *database_);
            if (transcript.segments.empty() || transcript.diarizationPending()) continue;
            const std::optional<MeetingTitleArtifact> stored = storedTitle(root_, entry.id);
            // No title yet, or one made from an earlier transcript: the worker has to write it.
            if (!stored || SummaryArtifact::fingerprint(transcript) != stored->transcriptFingerprint()) return entry.id;
        } catch (...) {
            assign(warning_, preparationFailed + describeError(std::current_exception()), RecorderChange::messages);
            continue;
        }
        applyAutomaticTitle(entry.id);
    }
    return std::nullopt;
}

void RecorderViewModel::applyAutomaticTitle(const Uuid& id) {
    const MeetingEntry* entry = libraryState_.meeting(id);
    if (!entry || !entry->needsAutomaticTitle() || !database_) return;
    try {
        const std::optional<MeetingTitleArtifact> stored = storedTitle(root_, id);
        if (!stored) return;
        const std::string fingerprint = SummaryArtifact::fingerprint(TranscriptStorage::load(id, root_, *database_));
        // A title of an earlier transcript is no failure: it is simply not this transcript's.
        if (fingerprint != stored->transcriptFingerprint()) return;
        // Reading the file checks nothing; the title passes the model's checks again here.
        const MeetingTitleArtifact checked(stored->transcriptFingerprint(), stored->title());
        if (!library_) throw MeetingError::storage(libraryUnavailable);
        updateLibraryAndWait([&](LibrarySnapshot& snapshot) {
            // By the stored entry: a name the user gave meanwhile is never overwritten.
            MeetingEntry* current = snapshot.meeting(id);
            if (!current || !current->needsAutomaticTitle()) return;
            current->title = checked.title();
            current->automaticTitlePending = false;
        });
    } catch (...) {
        assign(warning_, savingFailed + describeError(std::current_exception()), RecorderChange::messages);
        return;
    }
    publishLibrary();
}

}  // namespace varnelo
