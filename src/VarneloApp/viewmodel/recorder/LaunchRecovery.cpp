#include "VarneloApp/viewmodel/recorder/LaunchRecovery.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/viewmodel/recorder/AudioRetention.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSession.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

constexpr const char* recoveryFailedPrefix = "Wiederherstellung fehlgeschlagen: ";
constexpr const char* archivePrefix =
    "Vollständige Audiodateien konnten noch nicht erstellt werden. Originalabschnitte bleiben erhalten: ";

// The disk as the chunk store finds it, every chunk registered and expired leases returned.
RecoveryReport scanAndRegister(const DurableChunkStore& store, SQLiteJobStore& database) {
    RecoveryReport report = store.recover();
    for (const AudioChunk& chunk : report.chunks) database.registerChunk(chunk);
    database.recoverExpired(Date::now());
    return report;
}

// How building the full audio files of every recovered meeting went.
struct ArchiveOutcome {
    int meetings = 0;
    int failed = 0;
    std::string firstFailure;
};

// Each meeting on its own: one that cannot be built (a damaged track, a recording longer than
// a day) must not keep the others without their files at every launch.
ArchiveOutcome buildEachMeeting(const std::vector<AudioChunk>& chunks, const std::filesystem::path& root) {
    ArchiveOutcome outcome;
    std::set<Uuid> built;
    for (const AudioChunk& chunk : chunks) {
        if (!built.insert(chunk.sessionID).second) continue;
        ++outcome.meetings;
        try {
            AudioArchive::build(chunk.sessionID, chunks, root);
        } catch (...) {
            if (outcome.failed++ == 0) outcome.firstFailure = describeError(std::current_exception());
        }
    }
    return outcome;
}

std::optional<std::string> archiveWarning(const ArchiveOutcome& outcome) {
    if (outcome.failed == 0) return std::nullopt;
    return archivePrefix + outcome.firstFailure + " Betroffene Meetings: " + std::to_string(outcome.failed) +
           " von " + std::to_string(outcome.meetings) + ".";
}

// A meeting folder whose manifest cannot be read is reported by the chunk store and passed
// over by the reconciliation; each folder counts once ("<folder name>: <reason>").
void addSkippedFolder(std::vector<std::string>& problems, std::string skipped) {
    const std::string folder = skipped.substr(0, skipped.find(": ") + 2);
    if (std::none_of(problems.begin(), problems.end(),
                     [&](const std::string& problem) { return problem.starts_with(folder); })) {
        problems.push_back(std::move(skipped));
    }
}

// What recovery found and left in place for the user to look at.
std::optional<std::string> reportWarning(std::size_t incomplete, const std::vector<std::string>& problems) {
    if (incomplete == 0 && problems.empty()) return std::nullopt;
    std::string text = "Wiederherstellung: " + std::to_string(incomplete) + " unvollständige Abschnitte; " +
                       std::to_string(problems.size()) + " Integritätsprobleme. Dateien wurden nicht gelöscht. ";
    for (std::size_t index = 0; index < problems.size() && index < 2; ++index) {
        if (index > 0) text += " · ";
        text += problems[index];
    }
    return text;
}

}  // namespace

void LaunchRecovery::recover(Done done) {
    if (recovered_ || recording_.isRecording() || recording_.isBusy() || !context_.store() || !context_.database()) {
        if (done) done();
        return;
    }
    recovered_ = true;
    recording_.setBusy(true);
    auto report = std::make_shared<RecoveryReport>();
    auto folders = std::make_shared<MeetingFolders>();
    // The meeting folders are read here too: a thousand manifests on a network home folder
    // would hold the window for seconds.
    context_.inBackground(
        *this,
        [store = context_.store(), database = context_.database(), &files = context_.ports().libraryFiles, report,
         folders] {
            *report = scanAndRegister(*store, *database);
            *folders = MeetingFolders::read(store->root(), files);
        },
        [report, folders, done](LaunchRecovery& recovery, std::exception_ptr error) {
            if (error) return recovery.recoveryEnded(error, done);
            recovery.recoveryScanned(std::move(*report), std::move(*folders), done);
        });
}

// The library is brought in line with the disk without the window waiting for the write; the
// recovery goes on once it is in the file, and a failed write ends it with nothing changed.
void LaunchRecovery::recoveryScanned(RecoveryReport report, MeetingFolders folders, Done done) {
    context_.assign(recoveredChunks_, static_cast<std::int64_t>(report.chunks.size()), RecorderChange::storage);
    std::vector<std::string> problems = std::move(report.problems);
    auto chunks = std::make_shared<const std::vector<AudioChunk>>(std::move(report.chunks));
    const std::size_t incomplete = report.incompleteDirectories.size();
    if (!context_.library()) return enqueueRecovered(chunks, reportWarning(incomplete, problems), done);

    for (std::string& skipped : folders.problems) addSkippedFolder(problems, std::move(skipped));
    context_.changeLibrary(
        [&](LibrarySnapshot& snapshot) { MeetingLibrary::reconcile(snapshot, folders.sessions, *chunks); },
        [weak = context_.weakTo(*this), chunks, found = reportWarning(incomplete, problems),
         done](std::exception_ptr error) {
            const auto recovery = weak.lock();
            if (!recovery) return;
            if (error) return recovery->recoveryEnded(error, done);
            recovery->enqueueRecovered(chunks, found, done);
        });
}

void LaunchRecovery::enqueueRecovered(std::shared_ptr<const std::vector<AudioChunk>> chunks,
                                      std::optional<std::string> found, Done done) {
    context_.inBackground(
        *this, [chunks, database = context_.database()] { WorkScheduler::enqueue(*chunks, *database, true); },
        [chunks, found = std::move(found), done](LaunchRecovery& recovery, std::exception_ptr error) {
            if (error) return recovery.recoveryEnded(error, done);
            recovery.buildRecoveredAudio(chunks, found, done);
        });
}

void LaunchRecovery::buildRecoveredAudio(std::shared_ptr<const std::vector<AudioChunk>> chunks,
                                         std::optional<std::string> found, Done done) {
    auto outcome = std::make_shared<ArchiveOutcome>();
    context_.inBackground(
        *this, [chunks, root = context_.root(), outcome] { *outcome = buildEachMeeting(*chunks, root); },
        [outcome, found = std::move(found), done](LaunchRecovery& recovery, std::exception_ptr error) {
            // What was found on disk matters more than files that can be built later.
            if (auto text = found ? found : archiveWarning(*outcome); text && !error) {
                recovery.context_.setWarning(text);
            }
            recovery.recoveryEnded(error, done);
        });
}

void LaunchRecovery::recoveryEnded(std::exception_ptr error, const Done& done) {
    if (error) {
        context_.setErrorMessage(recoveryFailedPrefix + describeError(error));
    }
    retention_.startChecks();
    recording_.setBusy(false);
    context_.inference().kick();
    if (done) done();
}

}  // namespace varnelo
