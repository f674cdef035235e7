/*
 * Decides when a meeting's audio may leave, and stores the retention days. `isDue` compares the
 * recording's age with the days. `fullyProcessed` checks job counts, stored window results and the
 * transcript's speaker state. `load` and `save` both pass through `validated`, so days outside 1
 * to 36500 are refused in either direction.
 */
#include "MeetingCore/AudioRetentionPolicy.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WindowPlanner.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include <map>
#include <string>

namespace varnelo {
namespace {

constexpr double secondsPerDay = 86'400;

bool withinRange(std::int64_t days) {
    return days >= AudioRetentionPolicy::minimumDays && days <= AudioRetentionPolicy::maximumDays;
}

int countOf(const std::map<std::string, int>& counts, const std::string& status) {
    const auto found = counts.find(status);
    return found == counts.end() ? 0 : found->second;
}

// At least one completed job is required, so an empty map gives false; {completed: 3, failed: 1}
// also gives false.
bool jobsAllCompleted(const std::map<std::string, int>& counts) {
    return countOf(counts, "completed") >= 1 &&
           countOf(counts, "pending") + countOf(counts, "running") + countOf(counts, "failed") == 0;
}

// Every window of the track has a result the speech worker could have stored for it.
bool everyWindowTranscribed(const std::vector<AudioChunk>& track, const SQLiteJobStore& database) {
    // Plans the windows that the scheduler uses. A missing result returns false, but a result that
    // fails decoding or `validate` throws, so it reaches the caller instead of counting as
    // unprocessed.
    for (const TranscriptionWindow& window : WindowPlanner::plan(track, WorkScheduler::windowSeconds, true)) {
        const std::optional<std::string> stored = database.result(window.id());
        if (!stored) return false;
        fromJsonText<SpeechResult>(*stored).validate(window);
    }
    return true;
}

}  // namespace

bool AudioRetentionPolicy::fullyProcessed(const Uuid& id, const std::filesystem::path& root,
                                          const SQLiteJobStore& database, const std::vector<AudioChunk>& chunks,
                                          FileSystem& files) {
    std::map<AudioSource, std::vector<AudioChunk>> tracks;
    for (const AudioChunk& chunk : chunks) {
        // Chunks of other meetings are skipped, and the rest are grouped per source so that each
        // track is planned on its own.
        if (chunk.sessionID == id) tracks[chunk.source].push_back(chunk);
    }
    // No chunks, or unfinished jobs, end the check before any per-window lookup or transcript
    // load.
    if (tracks.empty() || !jobsAllCompleted(database.jobStats(id))) return false;
    for (const auto& [source, track] : tracks) {
        if (!everyWindowTranscribed(track, database)) return false;
    }
    const TranscriptDocument document = TranscriptStorage::load(id, root, database, files);
    if (document.diarizationPending()) return false;
    // A microphone-only meeting needs no diarization; a meeting with a meeting track needs one
    // that exists and is finished.
    return !tracks.contains(AudioSource::meeting) || (document.diarization && document.diarization->finished);
}

AudioRetentionPolicy AudioRetentionPolicy::validated() const {
    // No days (keep forever) is valid and skips the range check.
    if (days && !withinRange(*days)) throw MeetingError::invalidData("Bitte 1 bis 36500 Tage oder „Nie“ wählen.");
    return *this;
}

AudioRetentionPolicy AudioRetentionPolicy::load(const std::filesystem::path& root, FileSystem& files) {
    // A missing file yields the default policy with no days; a stored out-of-range value still
    // throws here.
    return TranscriptStorage::readOptional<AudioRetentionPolicy>(root / fileName, files)
        .value_or(AudioRetentionPolicy{})
        .validated();
}

void AudioRetentionPolicy::save(const std::filesystem::path& root, FileSystem& files) const {
    TranscriptStorage::save(validated(), root / fileName, files);
}

bool AudioRetentionPolicy::isDue(const MeetingEntry& meeting, std::optional<Date> endedAt, Date now) const {
    // The range is checked again so that an unvalidated policy answers false instead of throwing.
    if (!days || !withinRange(*days)) return false;
    if (meeting.state != MeetingEntry::completed || meeting.chunkCount < 1) return false;
    // An end after `now` is never due. Example: days 30 and an end exactly 2,592,000 seconds (30 ×
    // 86400) before `now` is due.
    if (!endedAt || *endedAt > now) return false;
    return now.secondsSinceReferenceDate() - endedAt->secondsSinceReferenceDate() >=
           static_cast<double>(*days) * secondsPerDay;
}

Json AudioRetentionPolicy::toJson() const {
    Json object = Json::object();
    putOptional(object, "days", days);
    return object;
}

AudioRetentionPolicy AudioRetentionPolicy::fromJson(const Json& json) {
    // No range check here; `load` applies `validated` afterwards.
    return {optionalKey<std::int64_t>(json, "days")};
}

}  // namespace varnelo
