#include "VarneloApp/viewmodel/recorder/AutomaticMeetingTitles.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/MeetingTitleArtifact.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSession.hpp"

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
std::optional<Uuid> AutomaticMeetingTitles::nextAutomaticTitle() {
    if (recording_.isRecording() || recording_.isBusy() || recording_.hasCapture() || !context_.database()) {
        return std::nullopt;
    }
    // Applying a stored title republishes the library; the walk goes on over the list it began with.
    const std::vector<MeetingEntry> meetings = context_.libraryState().meetings;
    for (const MeetingEntry& entry : meetings) {
        if (!entry.needsAutomaticTitle() || entry.state != MeetingEntry::completed ||
            context_.inference().attemptedTitles().contains(entry.id)) {
            continue;
        }
        try {
            if (!transcriptionComplete(context_.database()->jobStats(entry.id))) continue;
            const TranscriptDocument transcript =
                TranscriptStorage::load(entry.id, context_.root(), *context_.database());
            if (transcript.segments.empty() || transcript.diarizationPending()) continue;
            const std::optional<MeetingTitleArtifact> stored = storedTitle(context_.root(), entry.id);
            // No title yet, or one made from an earlier transcript: the worker has to write it.
            if (!stored || SummaryArtifact::fingerprint(transcript) != stored->transcriptFingerprint()) return entry.id;
        } catch (...) {
            context_.setWarning(preparationFailed + describeError(std::current_exception()));
            continue;
        }
        applyAutomaticTitle(entry.id);
    }
    return std::nullopt;
}

void AutomaticMeetingTitles::applyAutomaticTitle(const Uuid& id) {
    const MeetingEntry* entry = context_.libraryState().meeting(id);
    if (!entry || !entry->needsAutomaticTitle() || !context_.database()) return;
    try {
        const std::optional<MeetingTitleArtifact> stored = storedTitle(context_.root(), id);
        if (!stored) return;
        const std::string fingerprint =
            SummaryArtifact::fingerprint(TranscriptStorage::load(id, context_.root(), *context_.database()));
        // A title of an earlier transcript is no failure: it is simply not this transcript's.
        if (fingerprint != stored->transcriptFingerprint()) return;
        // Reading the file checks nothing; the title passes the model's checks again here.
        const MeetingTitleArtifact checked(stored->transcriptFingerprint(), stored->title());
        if (!context_.library()) throw MeetingError::storage(RecorderContext::libraryUnavailable);
        // Shown at once; a failed write takes the title back and warns like any failure here.
        context_.changeLibrary(
            [&](LibrarySnapshot& snapshot) {
                // By the stored entry: a name the user gave meanwhile is never overwritten.
                MeetingEntry* current = snapshot.meeting(id);
                if (!current || !current->needsAutomaticTitle()) return;
                current->title = checked.title();
                current->automaticTitlePending = false;
            },
            context_.reportingWriteFailure(&RecorderContext::setWarning, savingFailed));
    } catch (...) {
        context_.setWarning(savingFailed + describeError(std::current_exception()));
    }
}

}  // namespace varnelo
