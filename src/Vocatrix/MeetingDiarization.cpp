/*
 * Keeps the diarization of one meeting at a time, one DiarizationTrack per audio source. Diarize
 * loads the meeting's stored chunks up to a time, feeds each source's chunks to its track, and
 * saves the turns as unfinished. Switching to another meeting, or calling finish, closes the
 * tracks and saves the result as finished. Recovery repeats this for stored meetings whose saved
 * result is unfinished.
 */
#include "Vocatrix/MeetingDiarization.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "Vocatrix/SpeechWorker.hpp"
#include "MeetingCore/FailureMessage.hpp"

#include <algorithm>
#include <vector>

namespace varnelo {

namespace {

// Sorted by name, so chunks with equal starts and the meetings of a recovery always come in
// the same order.
std::vector<std::filesystem::path> sortedEntries(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) entries.push_back(entry.path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

AudioChunk storedChunk(const std::filesystem::path& chunkFolder) {
    return decodeJson<AudioChunk>(parseJson(DurableFiles::readFile(chunkFolder / "metadata.json")));
}

// Only the canonical upper-case spelling names a meeting folder.
std::optional<Uuid> meetingID(const std::filesystem::path& folder) {
    // A lower-case spelling of a valid id parses but differs from text(), so its folder is
    // skipped.
    const std::string name = folder.filename().string();
    const auto id = Uuid::parse(name);
    if (!id || id->text() != name || !std::filesystem::is_directory(folder)) return std::nullopt;
    return id;
}

}  // namespace

MeetingDiarization::MeetingDiarization(nemo_speech_diar* diarizer, std::filesystem::path root)
    : diarizer_(diarizer), root_(std::move(root)) {}

std::filesystem::path MeetingDiarization::folder(const Uuid& session) const {
    return meetingFolder(root_, session);
}

DiarizationTrack& MeetingDiarization::track(AudioSource source) {
    // Operator[] inserts an empty entry, and the track opens its library stream only on first use.
    auto& track = tracks_[source];
    if (!track) track = std::make_unique<DiarizationTrack>(diarizer_, source);
    return *track;
}

void MeetingDiarization::diarize(const Uuid& session, double until) {
    // A new meeting first finishes and stores the previous one; its result then gets a fresh
    // generation.
    if (sessionID_ != session) {
        finish();
        sessionID_ = session;
        generation_ = Uuid::random();
    }
    // With a tolerance of t, a window ending at 60 admits chunks ending up to 60 + t.
    const double limit = until + endToleranceSeconds;
    std::vector<AudioChunk> due;
    for (const std::filesystem::path& entry : sortedEntries(folder(session))) {
        if (entry.extension() != ".chunk") continue;
        AudioChunk chunk = storedChunk(entry);
        // A chunk naming another session aborts the whole call before any audio is fed.
        if (chunk.sessionID != session) throw MeetingError::invalidData("Fremder Audioabschnitt.");
        // A chunk reaching past the window waits for the window that holds it.
        if (chunk.endSeconds() > limit) continue;
        due.push_back(std::move(chunk));
    }
    for (const AudioSource source : allCases<AudioSource>()) {
        const std::vector<AudioChunk> chunks = AudioChunk::track(due, source);
        if (chunks.empty()) continue;
        DiarizationTrack& sourceTrack = track(source);
        for (const AudioChunk& chunk : chunks) sourceTrack.feed(chunk, root_);
    }
    // Turns are saved after every call, marked unfinished, so an interruption leaves a readable
    // result that recovery can find.
    persist(false);
}

void MeetingDiarization::persist(bool finished) {
    if (!sessionID_) return;
    std::vector<SpeakerTurn> turns;
    for (const AudioSource source : allCases<AudioSource>()) {
        const auto found = tracks_.find(source);
        if (found == tracks_.end()) continue;
        std::vector<SpeakerTurn> trackTurns = found->second->turns();
        turns.insert(turns.end(), trackTurns.begin(), trackTurns.end());
    }
    // The result is written into the meeting's own folder.
    TranscriptStorage::save(DiarizationResult(*sessionID_, generation_, finished, std::move(turns)),
                            folder(*sessionID_) / DiarizationResult::fileName);
}

void MeetingDiarization::finish() {
    if (!sessionID_) return;
    for (const AudioSource source : allCases<AudioSource>()) {
        // Each track is closed before saving, so the stored intervals are final.
        if (const auto found = tracks_.find(source); found != tracks_.end()) found->second->finish();
    }
    persist(true);
    // Reset runs only after the save succeeded; if the save throws, the state stays in place.
    reset();
}

void MeetingDiarization::reset() {
    tracks_.clear();
    sessionID_.reset();
}

void MeetingDiarization::recoverUnfinished(const std::function<void(const std::string&)>& meetingFailed) {
    const std::filesystem::path meetings = root_ / "Meetings";
    if (!std::filesystem::exists(meetings)) return;
    for (const std::filesystem::path& entry : sortedEntries(meetings)) {
        const auto session = meetingID(entry);
        // Meetings whose audio archive was removed are not recovered.
        if (!session || AudioArchive::removed(*session, root_)) continue;
        try {
            recover(*session);
        } catch (...) {
            // The partial state is stored as finished and cleared before the callback, so the next
            // meeting starts with no tracks.
            const std::string message = FailureMessage::of(std::current_exception(), SpeechWorker::unknownFailure);
            finishWithWhatItHas();
            meetingFailed(message);
        }
    }
}

void MeetingDiarization::recover(const Uuid& session) {
    const auto stored = TranscriptStorage::readOptional<DiarizationResult>(folder(session) / DiarizationResult::fileName);
    // A meeting with no stored result, or a finished one, is left alone.
    if (!stored || stored->finished) return;
    // recoveryEndSeconds serves as the limit, so every stored chunk ending within it is fed.
    diarize(session, recoveryEndSeconds);
    finish();
}

// Each step swallows its own errors, so reset always runs and the function can keep its noexcept.
void MeetingDiarization::finishWithWhatItHas() noexcept {
    if (!sessionID_) return;
    for (auto& entry : tracks_) {
        try {
            entry.second->finish();
        } catch (...) {
        }
    }
    try {
        persist(true);
    } catch (...) {
    }
    reset();
}

}  // namespace varnelo
