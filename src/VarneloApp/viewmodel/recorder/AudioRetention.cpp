#include "VarneloApp/viewmodel/recorder/AudioRetention.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/SessionEvent.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/support/ErrorDescription.hpp"
#include "VarneloApp/viewmodel/recorder/MeetingAudio.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSession.hpp"
#include "VarneloApp/viewmodel/recorder/SessionEventKind.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace varnelo {
namespace {

constexpr const char* sweepFailedPrefix = "Automatische Audioentfernung: ";
constexpr const char* loadFailedPrefix = "Audioaufbewahrung konnte nicht geladen werden; Audio bleibt erhalten: ";

// When the recording of a meeting ended normally: the latest "stopped" in its log. No value
// when it never stopped normally, or when anything in its log says the recording may be
// incomplete (then its audio is kept for good).
std::optional<Date> normalEnd(const std::filesystem::path& folder) {
    const auto events =
        TranscriptStorage::readOptional<std::vector<SessionEvent>>(folder / MeetingLibrary::eventLogName)
            .value_or(std::vector<SessionEvent>{});
    std::optional<Date> end;
    for (const SessionEvent& event : events) {
        const std::string_view kind = event.kind();
        if (kind == SessionEventKind::interrupted || kind == SessionEventKind::startFailed ||
            kind == SessionEventKind::stopFailed) {
            return std::nullopt;
        }
        if (kind == SessionEventKind::stopped && (!end || event.date() > *end)) end = event.date();
    }
    return end;
}

bool hasIncompleteChunk(const RecoveryReport& report, const std::filesystem::path& folder) {
    const std::filesystem::path meeting = folder.lexically_normal();
    return std::any_of(report.incompleteDirectories.begin(), report.incompleteDirectories.end(),
                       [&](const std::filesystem::path& partial) {
                           return partial.lexically_normal().parent_path() == meeting;
                       });
}

// Whether the meeting's audio on disk is exactly what the library counts and all of it has
// been processed, so nothing is lost by removing it.
bool safeToRemove(const MeetingEntry& meeting, const RecoveryReport& report, const std::filesystem::path& root,
                  const SQLiteJobStore& database) {
    if (hasIncompleteChunk(report, meetingFolder(root, meeting.id))) return false;
    const auto chunks = std::count_if(report.chunks.begin(), report.chunks.end(),
                                      [&](const AudioChunk& chunk) { return chunk.sessionID == meeting.id; });
    if (chunks != meeting.chunkCount) return false;
    return AudioRetentionPolicy::fullyProcessed(meeting.id, root, database, report.chunks);
}

// One sweep's file work, under the data folder's inference lock: moves the audio of every
// candidate that is due and safe to remove, in library order. Returns the meetings whose audio
// went; the first failure ends the pass.
std::vector<Uuid> sweep(const std::filesystem::path& root, const std::vector<MeetingEntry>& candidates,
                        const AudioRetentionPolicy& policy, Date now, SQLiteJobStore& database,
                        const AudioRemoval::TrashOperation& trash) {
    const WorkerLock lock(root, WorkerLock::Purpose::inference);
    std::vector<MeetingEntry> due;
    for (const MeetingEntry& meeting : candidates) {
        if (policy.isDue(meeting, normalEnd(meetingFolder(root, meeting.id)), now)) due.push_back(meeting);
    }
    if (due.empty()) return {};

    const RecoveryReport report = DurableChunkStore(root / "Meetings").recover();
    if (!report.problems.empty()) {
        throw MeetingError::storage("Audiointegrität bitte prüfen. Automatische Entfernung wurde ausgesetzt.");
    }
    const std::string detail = "Aufbewahrungsfrist: " + std::to_string(*policy.days) + " Tage. Text bleibt erhalten.";
    std::vector<Uuid> removed;
    for (const MeetingEntry& meeting : due) {
        if (!safeToRemove(meeting, report, root, database)) continue;
        AudioRemoval::moveToTrash(meeting.id, root, database, trash);
        removed.push_back(meeting.id);
        MeetingLibrary::appendEvent(
            SessionEvent(std::string(SessionEventKind::audioAutomaticallyMovedToTrash), detail),
            meetingFolder(root, meeting.id));
    }
    return removed;
}

}  // namespace

void AudioRetention::load() {
    try {
        policy_ = AudioRetentionPolicy::load(context_.root());
    } catch (...) {
        context_.setWarning(loadFailedPrefix + describeError(std::current_exception()));
    }
}

void AudioRetention::save(const AudioRetentionPolicy& policy) {
    if (!context_.database()) throw MeetingError::storage(RecorderContext::libraryUnavailable);
    policy.validated().save(context_.root());
    context_.assign(policy_, policy, RecorderChange::storage);
    context_.ports().main.post([weak = context_.weakTo(*this)] {
        if (const auto retention = weak.lock()) retention->apply(Date::now(), retention->audio_.desktopTrash());
    });
}

void AudioRetention::startChecks() {
    if (checksStarted_) return;
    checksStarted_ = true;
    scheduleCheck();
    // The first sweep runs at once and keeps the recorder until it has run.
    context_.ports().main.post([retention = context_.holding(*this)] {
        retention->apply(Date::now(), retention->audio_.desktopTrash());
    });
}

void AudioRetention::scheduleCheck() {
    context_.ports().main.postAfter(interval, [weak = context_.weakTo(*this)] {
        const auto retention = weak.lock();
        if (!retention) return;
        retention->scheduleCheck();
        retention->apply(Date::now(), retention->audio_.desktopTrash());
    });
}

void AudioRetention::apply(Date now, AudioRemoval::TrashOperation trash, Done done) {
    std::vector<MeetingEntry> candidates;
    if (policy_.days && !recording_.isBusy() && !recording_.isStopping() && !recording_.isRecording() &&
        !recording_.isStarting() && !recording_.hasCapture() && !recording_.activeSessionID() &&
        !context_.inference().isRunning() && context_.database()) {
        for (const MeetingEntry& meeting : context_.libraryState().meetings) {
            if (meeting.state == MeetingEntry::completed && audio_.hasAudio(meeting.id)) candidates.push_back(meeting);
        }
    }
    if (candidates.empty()) {
        if (done) done();
        return;
    }
    recording_.setBusy(true);
    context_.inference().setMaintenanceActive(true);
    auto removed = std::make_shared<std::vector<Uuid>>();
    context_.inBackground(
        *this,
        [root = context_.root(), candidates = std::move(candidates), policy = policy_, now,
         database = context_.database(), trash = std::move(trash), removed] {
            *removed = sweep(root, candidates, policy, now, *database, trash);
        },
        [removed, done](AudioRetention& retention, std::exception_ptr error) {
            // The sweep holds its flags until its library change is in the file, so no other
            // sweep or worker starts on a library whose failed write is still to be taken back.
            const Completion ended = [weak = retention.context_.weakTo(retention), done](std::exception_ptr failure) {
                const auto held = weak.lock();
                if (!held) return;
                held->sweepEnded(failure);
                if (done) done();
            };
            if (error) return ended(error);
            retention.recordRemovedAudio(*removed, ended);
        });
}

// One library update for every meeting the sweep took the audio of. The results change only
// once it is stored: a failed write takes the counts back.
void AudioRetention::recordRemovedAudio(const std::vector<Uuid>& removed, Completion recorded) {
    if (removed.empty()) return recorded(nullptr);
    const std::set<Uuid> ids(removed.begin(), removed.end());
    context_.changeLibrary(
        [&ids](LibrarySnapshot& snapshot) {
            for (MeetingEntry& meeting : snapshot.meetings) {
                if (ids.contains(meeting.id)) meeting.chunkCount = 0;
            }
        },
        [weak = context_.weakTo(*this), recorded = std::move(recorded)](std::exception_ptr error) {
            const auto retention = weak.lock();
            if (retention && !error) retention->context_.inference().resultsChanged();
            recorded(error);
        });
}

void AudioRetention::sweepEnded(std::exception_ptr error) {
    if (error) {
        context_.setWarning(sweepFailedPrefix + describeError(error));
    }
    recording_.setBusy(false);
    context_.inference().setMaintenanceActive(false);
    context_.inference().kick();
}

}  // namespace varnelo
