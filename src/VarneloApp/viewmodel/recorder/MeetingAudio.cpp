/*
 * Handles three actions on a meeting's saved audio: joining its chunks into full files and showing
 * them, processing it again with the current speech configuration, and moving only the audio to
 * the trash. Each action first checks its guards, then holds the recording's busy flag until every
 * way out. Joining and reprocessing do their disk work through `inBackground` and report on the
 * main thread. Trashing runs at once on the caller's thread. Reprocessing is a chain: it builds
 * the configuration with the drafted phrases, saves the details, runs `reprocess` in the
 * background, and finally kicks the inference.
 */
#include "VarneloApp/viewmodel/recorder/MeetingAudio.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/ModelCatalog.hpp"
#include "MeetingCore/ProcessingSnapshot.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/SummaryArtifact.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/viewmodel/recorder/MeetingDrafts.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSession.hpp"
#include "VarneloApp/viewmodel/recorder/SessionEventKind.hpp"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

constexpr const char* joinFailedPrefix = "Audio konnte nicht zusammengefügt werden: ";
constexpr const char* joinFailedSuffix = ". Originalabschnitte bleiben gespeichert.";
constexpr const char* reprocessFailedPrefix = "Erneute Verarbeitung konnte nicht gestartet werden: ";
constexpr const char* trashFailedPrefix = "Audio konnte nicht vollständig in den Papierkorb verschoben werden: ";
constexpr const char* trashFailedSuffix = ". Dateien bitte im Meeting-Ordner prüfen.";
constexpr const char* trashedDetail = "Transkript, Notizen und Versionen erhalten.";

std::vector<std::filesystem::path> joinFullAudio(const std::filesystem::path& root, const Uuid& id) {
    // Scans the chunk store again from disk rather than trusting the library's chunk count.
    const DurableChunkStore store(root / "Meetings");
    return AudioArchive::build(id, store.recover().chunks, root);
}

// The meeting's chunks, each read back once: a new run may only start from audio that is all
// there, where it belongs and unchanged. A problem anywhere in the data folder counts.
std::vector<AudioChunk> verifiedChunks(const std::filesystem::path& root, const Uuid& id) {
    const RecoveryReport report = DurableChunkStore(root / "Meetings").recover();
    std::vector<AudioChunk> chunks;
    std::copy_if(report.chunks.begin(), report.chunks.end(), std::back_inserter(chunks),
                 [&](const AudioChunk& chunk) { return chunk.sessionID == id; });
    // For example, one damaged chunk that belongs to another meeting still stops this meeting's
    // reprocessing.
    if (chunks.empty() || !report.problems.empty()) {
        throw MeetingError::storage("Gesichertes Audio fehlt oder ist beschädigt.");
    }
    for (const AudioChunk& chunk : chunks) TranscriptStorage::chunkFile(chunk, root);
    return chunks;
}

// Keeps what the new run replaces as a version: the processing snapshot and the speech
// configuration it was made with, one pair of files per reprocessing. Returns that configuration.
SpeechConfiguration keepVersion(const std::filesystem::path& root, const Uuid& id, const SQLiteJobStore& database) {
    const std::filesystem::path folder = meetingFolder(root, id);
    const TranscriptDocument document = TranscriptStorage::load(id, root, database);
    const auto summary = TranscriptStorage::readOptional<SummaryArtifact>(folder / SummaryArtifact::fileName);
    const std::filesystem::path versions = folder / "Versions";
    DurableFiles::makePrivateFolders(versions);
    // A fresh random id names each version, so "<id>.json" and "<id>-speech.json" never overwrite
    // an earlier pair.
    const std::string version = Uuid::random().text();
    TranscriptStorage::save(ProcessingSnapshot(document, summary), versions / (version + ".json"));
    // Read before the new configuration is saved. `reprocess` uses it to restore the file if
    // queueing the jobs fails.
    const SpeechConfiguration previous = SpeechConfiguration::forSession(id, root);
    TranscriptStorage::save(previous, versions / (version + "-speech.json"));
    return previous;
}

// Everything a reprocessing changes on disk, under the data folder's inference lock so no
// worker reads or writes the meeting meanwhile.
void reprocess(const std::filesystem::path& root, const std::filesystem::path& models, const Uuid& id,
               SQLiteJobStore& database, const SpeechConfiguration& configuration) {
    // The lock is held until the function returns, which includes appending the event.
    const WorkerLock lock(root, WorkerLock::Purpose::inference);
    const std::vector<AudioChunk> chunks = verifiedChunks(root, id);
    const SpeechConfiguration previous = keepVersion(root, id, database);
    // The model is checked before the configuration file is written, so a missing model leaves the
    // old configuration in place.
    if (!ModelCatalog::present(catalogID(configuration.model), models)) {
        throw MeetingError::notConfigured("Das ausgewählte Transkriptionsmodell fehlt.");
    }
    const std::filesystem::path configurationFile = SpeechConfiguration::sessionURL(id, root);
    TranscriptStorage::save(configuration, configurationFile);
    try {
        WorkScheduler::enqueue(chunks, database, true);
        database.recoverExpired(Date::now());
        database.restartSession(id);
    } catch (...) {
        // The results of the jobs were made with the previous configuration.
        TranscriptStorage::save(previous, configurationFile);
        throw;
    }
    // The event is appended only after the jobs were queued and the session restarted.
    MeetingLibrary::appendEvent(SessionEvent(std::string(SessionEventKind::reprocessingRequested)),
                                meetingFolder(root, id));
}

}  // namespace

bool MeetingAudio::hasAudio(const Uuid& id) const {
    // Audio that was moved away counts as gone even while the library entry still lists chunks.
    if (AudioArchive::removed(id, context_.root())) return false;
    const MeetingEntry* entry = context_.libraryState().meeting(id);
    // A missing entry or a chunk count of 0 (set by `trashAudioOnly`) means no audio.
    return entry && entry->chunkCount >= 1;
}

void MeetingAudio::showFullAudio(const Uuid& id, Done done) {
    // Joining may run while another meeting records, but not for the meeting being recorded or
    // while a recording stops.
    if (recording_.isBusy() || recording_.isStopping() || recording_.activeSessionID() == id || !hasAudio(id)) {
        if (done) done();
        return;
    }
    recording_.setBusy(true);
    // Shared so the background step fills the same vector that the completion then hands to the
    // shell.
    auto files = std::make_shared<std::vector<std::filesystem::path>>();
    context_.inBackground(
        *this, [root = context_.root(), id, files] { *files = joinFullAudio(root, id); },
        [files, done](MeetingAudio& audio, std::exception_ptr error) {
            if (error) {
                audio.context_.setErrorMessage(joinFailedPrefix + describeError(error) + joinFailedSuffix);
            } else {
                audio.context_.ports().shell.showFiles(*files);
            }
            audio.recording_.setBusy(false);
            if (done) done();
        });
}

void MeetingAudio::reprocessAudio(const Uuid& id, Done done) {
    // Stricter than joining: no worker and no recording of any meeting, and a job database must
    // exist.
    if (recording_.isBusy() || context_.inference().isRunning() || recording_.isRecording() || !hasAudio(id) ||
        !context_.database()) {
        if (done) done();
        return;
    }
    recording_.setBusy(true);
    const MeetingEntry* entry = context_.libraryState().meeting(id);
    // `endReprocessing` clears the busy flag that was just set.
    if (!entry) return endReprocessing(done);

    SpeechConfiguration configuration;
    try {
        // Phrases typed into the details but not saved yet count.
        configuration = context_.inference().speechConfiguration().addingMeetingPhrases(
            drafts_.metadata(*entry).transcriptionPhrases.value_or(std::vector<std::string>{}));
    } catch (...) {
        // Only building the configuration is reported here; nothing on disk has changed yet.
        context_.setErrorMessage(reprocessFailedPrefix + describeError(std::current_exception()));
        return endReprocessing(done);
    }
    // The details the new configuration took its phrases from are in the file before it is
    // used; their save says why when they cannot be.
    drafts_.saveDetails(id, [weak = context_.weakTo(*this), id, configuration, done](bool stored) {
        const auto audio = weak.lock();
        if (!audio) return;
        // When the details were not stored, reprocessing ends before anything on disk is touched.
        if (!stored) return audio->endReprocessing(done);
        audio->reprocessWith(id, configuration, done);
    });
}

void MeetingAudio::reprocessWith(const Uuid& id, const SpeechConfiguration& configuration, Done done) {
    context_.inBackground(
        *this,
        [root = context_.root(), models = context_.ports().models, id, database = context_.database(), configuration] {
            reprocess(root, models, id, *database, configuration);
        },
        [done](MeetingAudio& audio, std::exception_ptr error) {
            if (error) {
                audio.context_.setErrorMessage(reprocessFailedPrefix + describeError(error));
            } else {
                // On success the old inference error is cleared, the results are marked as
                // changed, and a kick lets a worker take the newly queued jobs.
                audio.context_.inference().clearError();
                audio.context_.inference().resultsChanged();
                audio.context_.inference().kick();
            }
            audio.endReprocessing(done);
        });
}

// Every way out of reprocessing after `setBusy(true)` ends here, so the busy flag is cleared on
// each of them.
void MeetingAudio::endReprocessing(const Done& done) {
    recording_.setBusy(false);
    if (done) done();
}

// Runs at once on the caller's thread, holding the inference lock so no worker touches the meeting
// during the move.
void MeetingAudio::trashAudioOnly(const Uuid& id) {
    if (recording_.isBusy() || recording_.isStopping() || recording_.isRecording() ||
        context_.inference().isRunning() || !hasAudio(id) || !context_.database()) {
        return;
    }
    recording_.setBusy(true);
    try {
        const WorkerLock lock(context_.root(), WorkerLock::Purpose::inference);
        AudioRemoval::moveToTrash(id, context_.root(), *context_.database(), desktopTrash());
        // A failed edit shows its own message; the audio is gone either way.
        context_.editMeeting(id, [](MeetingEntry& entry) { entry.chunkCount = 0; });
        context_.inference().resultsChanged();
        MeetingLibrary::appendEvent(SessionEvent(std::string(SessionEventKind::audioMovedToTrash), trashedDetail),
                                    meetingFolder(context_.root(), id));
    } catch (...) {
        // An exception from the lock, the move or the event is shown here. The busy flag is
        // cleared after this on both paths.
        context_.setErrorMessage(trashFailedPrefix + describeError(std::current_exception()) + trashFailedSuffix);
    }
    recording_.setBusy(false);
}

AudioRemoval::TrashOperation MeetingAudio::desktopTrash() const {
    // Captures a reference to the context's trash port, so the returned function relies on that
    // port still existing when it is called.
    return [&trash = context_.ports().trash](const std::filesystem::path& folder) { trash.moveToTrash(folder); };
}

}  // namespace varnelo
