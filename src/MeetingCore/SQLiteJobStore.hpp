#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/Date.hpp"
#include "MeetingCore/JobLease.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "MeetingCore/Uuid.hpp"
#include "MeetingCore/WorkItem.hpp"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varnelo {

// The one shared database of a data folder: the registry of committed chunks, the queue of
// transcription jobs with their leases and results, and the results of reprocessed jobs.
//
// The app and the workers each open their own store on the same file. Between processes the
// database runs in write-ahead-log mode with full synchronous commits and a 5-second busy
// timeout; every sequence that reads and then writes depending on what it read runs in an
// immediate transaction. Within a process each store serialises its own calls, so one store
// may be shared between threads.
//
// Times are the caller's `now` (all processes share one clock), except the creation time of a
// job and the archive time of a restart, which the store reads from the clock. A lease is
// valid while its job runs, carries its token and `now` is not after its end: at the exact end
// the holder may still renew, finish or fail, and `recoverExpired` leaves the job alone.
//
// Failures: MeetingError::database with SQLite's own message, or one of the German messages
// named below; MeetingError::invalidData for refused input.
class SQLiteJobStore {
public:
    // The database's name in the data folder.
    static constexpr std::string_view fileName = "varnelo.sqlite";

    // Opens or creates the database at `file`: missing folders are made private (0700), a new
    // file is created private (0600) before SQLite sees it, so the write-ahead log and the
    // shared-memory file SQLite makes beside it are private too. Sets the connection up and
    // creates the schema (user version 2). Errors of the file system reach the caller
    // unchanged; on any failure nothing stays open.
    explicit SQLiteJobStore(const std::filesystem::path& file);
    SQLiteJobStore(const SQLiteJobStore&) = delete;
    SQLiteJobStore& operator=(const SQLiteJobStore&) = delete;

    // Chunk registry ------------------------------------------------------------------------

    // Records a committed chunk (checked with `AudioChunk::validate` first). Registering the
    // same chunk again changes nothing; the same id with other metadata fails with
    // "Abschnitts-ID wurde mit anderen Metadaten wiederverwendet.".
    void registerChunk(const AudioChunk& chunk);
    std::int64_t registeredChunkCount() const;

    // Queue and leases ----------------------------------------------------------------------

    // Adds a pending job. An identical job (same id, session, kind and payload) is left as it
    // is, whatever its status; the same id with other content fails with "Auftrags-ID existiert
    // mit einem anderen Inhalt.". An empty id or kind, or a payload that is no JSON, fails with
    // "Auftrag benötigt ID, Typ und gültige JSON-Eingabe.".
    void enqueue(const WorkItem& item);
    // Leases the oldest pending job (by creation time, then id) until `now` + `leaseSeconds`;
    // no value when nothing is pending.
    std::optional<JobLease> claimNext(Date now, double leaseSeconds);
    // Extends a valid lease to `now` + `leaseSeconds`.
    void renew(const JobLease& lease, Date now, double leaseSeconds);
    // Completes the job with its JSON result; the lease must be valid at `now`.
    void finish(const JobLease& lease, std::string_view resultJSON, Date now);
    // Fails the job with `message` (its first 2000 characters); the lease must be valid at `now`.
    void fail(const JobLease& lease, std::string_view message, Date now);
    // Returns every running job whose lease ended before `now` to the queue (noted "Worker-Lease
    // abgelaufen"); the number returned.
    std::int64_t recoverExpired(Date now);
    // Sends one failed job back to the queue.
    void retryFailed(std::string_view id);

    // Meetings ------------------------------------------------------------------------------

    // Makes every job of the meeting pending again. Completed results are first archived, so
    // `completedResults` keeps returning them until the jobs complete again. Refused while a
    // job of the meeting runs ("Ein Auftrag ist noch belegt. Bitte nach Ablauf der Sperre
    // erneut versuchen.").
    void restartSession(const Uuid& sessionID);
    // Sends the meeting's failed jobs back to the queue.
    void retrySession(const Uuid& sessionID);
    // The meeting's audio is gone: its unfinished jobs fail with "Audio bewusst entfernt" (a
    // running job loses its lease) and its chunk registrations go; completed results stay.
    void retireAudio(const Uuid& sessionID);
    // Deletes every row of the meeting: archived results, jobs and chunk registrations.
    void forgetSession(const Uuid& sessionID);

    // Reading -------------------------------------------------------------------------------

    // Job count per status ("pending", "running", "completed", "failed") of one meeting, or of
    // all meetings without one; a status without jobs has no entry.
    std::map<std::string, int> jobStats(const std::optional<Uuid>& sessionID) const;
    std::int64_t jobCount() const;
    // The result of a completed job; no value for any other job.
    std::optional<std::string> result(std::string_view id) const;
    // The transcription results of a meeting in job order: a completed job's current result,
    // otherwise its newest archived result; jobs with neither give nothing.
    std::vector<std::string> completedResults(const Uuid& sessionID) const;

private:
    // Makes the folders and the private file before the connection opens it.
    static const std::filesystem::path& createdPrivately(const std::filesystem::path& file);

    // Not re-entrant: public operations never call each other.
    mutable std::mutex lock_;
    mutable SQLiteConnection connection_;
};

}  // namespace varnelo
