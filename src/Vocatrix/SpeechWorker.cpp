/*
 * Runs the speech worker process. `run` checks the protocol, then takes the lock, opens the store
 * and returns expired leases, and builds the engine. It then hands control to `work`, which claims
 * jobs and passes each one to `process`. `process` keeps the lease alive with a heartbeat while
 * `complete` transcribes, diarizes and stores the job; any throw goes to `fail`, which resets the
 * diarization and marks the job failed. Every step announces itself through `report`.
 */
#include "Vocatrix/SpeechWorker.hpp"

#include "MeetingCore/Date.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/WorkerLock.hpp"
#include "MeetingCore/WorkerStatusLine.hpp"
#include "MeetingCore/FailureMessage.hpp"
#include "Vocatrix/InputWatcher.hpp"
#include "Vocatrix/LeaseHeartbeat.hpp"
#include "Vocatrix/TranscriptionJob.hpp"

#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace varnelo {

namespace {

// A line that cannot be written is skipped; the work goes on.
void report(std::string_view state, const std::optional<std::string>& message = std::nullopt) noexcept {
    // Any exception from building or sending the line is swallowed, which keeps the function
    // noexcept.
    try {
        WorkerStatusLine{WorkerStatusLine::VersionForm::number, std::string(state), message}.send(STDOUT_FILENO);
    } catch (...) {
    }
}

}  // namespace

int SpeechWorker::run(const WorkerArguments& arguments) {
    try {
        // The protocol is checked before anything touches the data folder.
        if (arguments.argument("--protocol") != protocolVersion) {
            throw MeetingError::invalidData("Unbekanntes Worker-Protokoll.");
        }
        // The lock, the database and every meeting folder are found below the real place.
        const std::filesystem::path root =
            std::filesystem::weakly_canonical(std::filesystem::absolute(arguments.argument("--root")));
        const std::filesystem::path models = arguments.argument("--models");
        // The lock is a local of the try block, so it is held for the whole run and released on
        // both return paths.
        const WorkerLock lock(root, WorkerLock::Purpose::inference);
        SQLiteJobStore store(root / SQLiteJobStore::fileName);
        // Expired leases go back to the queue before the first claim, so their jobs can be claimed
        // again.
        store.recoverExpired(Date::now());
        const auto drain = std::make_shared<DrainFlag>();
        InputWatcher::start(drain);
        report("loading");
        Engine engine(root, models);
        // `work` returns only after the drain flag is set and a claim finds no job.
        SpeechWorker(store, engine, JobTimings::fromEnvironment()).work(*drain);
        // The open diarization is finished before recovery runs over the stored unfinished ones.
        engine.finish();
        engine.recoverUnfinished([](const std::string& message) { report("jobFailed", message); });
        report("finished");
        return 0;
    } catch (...) {
        // This catches failures outside a job: a wrong protocol, the lock, the store or the
        // models. Job failures are handled inside `process`.
        report("failed", FailureMessage::of(std::current_exception(), unknownFailure));
        return 1;
    }
}

SpeechWorker::SpeechWorker(SQLiteJobStore& store, Engine& engine, JobTimings timings)
    : store_(store), engine_(engine), timings_(timings) {}

void SpeechWorker::work(const DrainFlag& drain) {
    for (;;) {
        // A claimable job is processed even after draining was requested; the drain flag is looked
        // at only when the queue is empty.
        if (const auto lease = store_.claimNext(Date::now(), timings_.leaseSeconds)) {
            process(*lease);
        } else if (drain.isSet()) {
            return;
        } else {
            std::this_thread::sleep_for(JobTimings::idleWait);
        }
    }
}

void SpeechWorker::process(const JobLease& lease) {
    // Started before any check, so even a slow check never lets the lease run out.
    const LeaseHeartbeat heartbeat(store_, lease, timings_);
    try {
        complete(lease);
    } catch (...) {
        fail(lease, FailureMessage::of(std::current_exception(), unknownFailure));
    }
}

void SpeechWorker::complete(const JobLease& lease) {
    const TranscriptionWindow window = TranscriptionJob::window(lease);
    report("transcribing");
    const SpeechResult result = engine_.transcribe(window);
    report("diarizing");
    // Diarization runs only after transcription succeeded, and the job is stored as finished only
    // after both, so a diarization failure fails the whole job.
    engine_.diarize(window.sessionID, window.endSeconds());
    store_.finish(lease, toJsonText(result), Date::now());
    report("saved");
}

void SpeechWorker::fail(const JobLease& lease, const std::string& message) {
    // The diarization drops its current meeting first, so a later job on that meeting starts it
    // over.
    engine_.resetDiarization();
    try {
        // If marking the job failed itself fails, the `jobFailed` line below is still reported.
        store_.fail(lease, message, Date::now());
    } catch (...) {
        // The job stays as the store has it (back in the queue after its lease was returned).
    }
    report("jobFailed", message);
}

}  // namespace varnelo
