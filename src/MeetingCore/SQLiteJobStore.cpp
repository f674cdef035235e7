/*
 * Runs the shared job store as SQL over one SQLiteConnection. Every public method takes the
 * store's mutex, then either runs a single statement or wraps several in an immediate transaction,
 * so another process cannot interleave. Jobs move between the four statuses through guarded
 * UPDATEs whose changed-row count is checked afterwards. A lease is a random token plus an end
 * time stored on the row, and renew, finish and fail must match id, token, running status and an
 * unexpired end. Times and counts travel as decimal text and become numbers through the schema's
 * column types.
 */
#include "MeetingCore/SQLiteJobStore.hpp"

#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/FileSystem.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/UnicodeText.hpp"

#include <fcntl.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <system_error>

namespace varnelo {
namespace {

using Row = SQLiteConnection::Row;

constexpr std::chrono::milliseconds busyTimeout{5000};
constexpr std::size_t failureMessageCharacters = 2000;

// The declared column types (REAL, INTEGER) are part of the encoding: they turn the number
// texts every parameter travels as into numbers that compare as numbers.
const std::string schemaScript =
    "CREATE TABLE IF NOT EXISTS chunks (\n"
    "  id TEXT PRIMARY KEY NOT NULL, payload TEXT NOT NULL\n"
    ");\n"
    "CREATE TABLE IF NOT EXISTS jobs (\n"
    "  id TEXT PRIMARY KEY NOT NULL, session_id TEXT NOT NULL,\n"
    "  kind TEXT NOT NULL, payload TEXT NOT NULL,\n"
    "  status TEXT NOT NULL DEFAULT 'pending'\n"
    "    CHECK(status IN ('pending','running','completed','failed')),\n"
    "  attempts INTEGER NOT NULL DEFAULT 0,\n"
    "  lease_token TEXT, lease_until REAL, result TEXT, last_error TEXT,\n"
    "  created_at REAL NOT NULL\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS job_status_idx ON jobs(status, created_at);\n"
    "CREATE TABLE IF NOT EXISTS result_history (\n"
    "  revision INTEGER PRIMARY KEY AUTOINCREMENT, job_id TEXT NOT NULL,\n"
    "  session_id TEXT NOT NULL, result TEXT NOT NULL, created_at REAL NOT NULL\n"
    ");\n"
    "CREATE INDEX IF NOT EXISTS history_job_idx ON result_history(job_id,revision);\n"
    "PRAGMA user_version=2;";

// A job qualifies when it is completed or has an archived result. COALESCE prefers the current
// result of a completed job and otherwise takes the archive row with the highest revision.
// Ordering by creation time, then id, stays stable when two jobs were created at the same instant.
constexpr std::string_view completedResultsQuery =
    "SELECT COALESCE(CASE WHEN status='completed' THEN result END,\n"
    "  (SELECT result FROM result_history h WHERE h.job_id=jobs.id ORDER BY revision DESC LIMIT 1))\n"
    "  FROM jobs WHERE session_id=? AND kind='transcribe' AND\n"
    "  (status='completed' OR EXISTS(SELECT 1 FROM result_history h WHERE h.job_id=jobs.id))\n"
    "  ORDER BY created_at,id";

// Shared by renew, finish and fail, which cannot tell apart a wrong token, an ended lease, a job
// no longer running and an unknown id: each shows up as zero changed rows.
const char* const staleLease = "Veraltete oder unbekannte Worker-Lease.";

// The shortest decimal text that reads back as the same double.
std::string decimalText(double value) {
    // 32 bytes exceed the longest shortest form of any double (24 characters), so to_chars always
    // has room; for example, 1030.5 gives "1030.5".
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    return {buffer, written.ptr};
}

double unixNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// A decimal integer, or 0 for no value and for any other text.
std::int64_t integerOrZero(const std::optional<std::string>& text) {
    // For example, "42" gives 42, while "42x", the empty text and a number beyond 64 bits give 0,
    // because from_chars must succeed and consume every character.
    if (!text) return 0;
    std::int64_t value = 0;
    const auto parsed = std::from_chars(text->data(), text->data() + text->size(), value);
    return parsed.ec == std::errc() && parsed.ptr == text->data() + text->size() ? value : 0;
}

// One JSON text of any kind (RFC 8259), surrounding white space allowed.
bool isJson(std::string_view text) {
    return Json::accept(text);
}

// NaN and infinities fail isfinite; zero and negative lengths fail the comparison.
bool isPositiveLength(double seconds) {
    return std::isfinite(seconds) && seconds > 0;
}

// A new file is created private, so SQLite gives its log and shared-memory files the same
// mode; an existing one is made private before SQLite creates them.
FileDescriptor openPrivately(const std::filesystem::path& file) {
    // O_EXCL makes the existence check and the creation one step, so a new file carries the
    // private mode from the start; only file_exists falls through to opening the existing file.
    try {
        return FileSystem::real().open(file, O_WRONLY | O_CREAT | O_EXCL, DurableFiles::privateFileMode);
    } catch (const std::system_error& error) {
        if (error.code() != std::errc::file_exists) throw;
    }
    // Opened only to obtain a descriptor for setPermissions; nothing is written through it.
    return FileSystem::real().open(file, O_WRONLY, 0);
}

}  // namespace

const std::filesystem::path& SQLiteJobStore::createdPrivately(const std::filesystem::path& file) {
    // Runs from the member initialiser, so the folders and file exist with private modes before
    // connection_ opens the path.
    if (file.has_parent_path()) DurableFiles::makePrivateFolders(file.parent_path());
    FileSystem::real().setPermissions(openPrivately(file), DurableFiles::privateFileMode);
    return file;
}

SQLiteJobStore::SQLiteJobStore(const std::filesystem::path& file) : connection_(createdPrivately(file), busyTimeout) {
    // WAL mode is stored in the database file, whereas synchronous and foreign_keys apply per
    // connection, so every store sets them on open. The schema script creates only what is
    // missing, so reopening an existing file keeps its rows.
    connection_.execute("PRAGMA journal_mode=WAL;");
    connection_.execute("PRAGMA synchronous=FULL;");
    connection_.execute("PRAGMA foreign_keys=ON;");
    connection_.execute(schemaScript);
}

void SQLiteJobStore::registerChunk(const AudioChunk& chunk) {
    const std::lock_guard guard(lock_);
    // Validation runs before the transaction starts, so an invalid chunk touches nothing.
    chunk.validate();
    const std::string id = chunk.id.text();
    connection_.immediateTransaction([&] {
        const auto stored = connection_.textValue("SELECT payload FROM chunks WHERE id=?", {id});
        if (stored) {
            // Compared as decoded chunks rather than as stored text.
            if (fromJsonText<AudioChunk>(*stored) != chunk) {
                throw MeetingError::database("Abschnitts-ID wurde mit anderen Metadaten wiederverwendet.");
            }
            return;
        }
        connection_.update("INSERT INTO chunks(id,payload) VALUES(?,?)", {id, toJsonText(chunk)});
    });
}

std::int64_t SQLiteJobStore::registeredChunkCount() const {
    const std::lock_guard guard(lock_);
    return integerOrZero(connection_.textValue("SELECT COUNT(*) FROM chunks", {}));
}

void SQLiteJobStore::enqueue(const WorkItem& item) {
    // Checked before the lock and the transaction, so refused input never reaches the database.
    if (item.id.empty() || item.kind.empty() || !isJson(item.payloadJSON)) {
        throw MeetingError::invalidData("Auftrag benötigt ID, Typ und gültige JSON-Eingabe.");
    }
    const std::string session = item.sessionID.text();
    const std::lock_guard guard(lock_);
    connection_.immediateTransaction([&] {
        bool exists = false;
        bool identical = false;
        // id is the primary key, so the callback runs at most once.
        connection_.query("SELECT payload,session_id,kind FROM jobs WHERE id=?", {item.id}, [&](const Row& row) {
            exists = true;
            // The payload is compared as exact text, unlike in registerChunk: the same JSON with
            // other spacing counts as other content.
            identical = row.text(0) == item.payloadJSON && row.text(1) == session && row.text(2) == item.kind;
        });
        if (exists) {
            if (!identical) throw MeetingError::database("Auftrags-ID existiert mit einem anderen Inhalt.");
            return;
        }
        // status and attempts come from the column defaults, pending and 0.
        connection_.update("INSERT INTO jobs(id,session_id,kind,payload,created_at) VALUES(?,?,?,?,?)",
                           {item.id, session, item.kind, item.payloadJSON, decimalText(unixNow())});
    });
}

std::optional<JobLease> SQLiteJobStore::claimNext(Date now, double leaseSeconds) {
    if (!isPositiveLength(leaseSeconds)) throw MeetingError::invalidData("Die Lease-Dauer muss positiv sein.");
    const std::lock_guard guard(lock_);
    // The select and the update run in one immediate transaction, so two workers cannot lease the
    // same row. The status guard and the change check make a second claim fail rather than
    // overwrite the first.
    return connection_.immediateTransaction([&]() -> std::optional<JobLease> {
        std::optional<JobLease> lease;
        std::string sessionText;
        connection_.query(
            "SELECT id,session_id,kind,payload,attempts FROM jobs WHERE status='pending' ORDER BY created_at,id LIMIT 1",
            {}, [&](const Row& row) {
                sessionText = row.text(1);
                // The session is filled in after the query, once its text parses. attempt is the
                // stored count plus one, so a first claim gets 1 and a claim after recovery or a
                // retry gets the next number.
                lease = JobLease{WorkItem{row.text(0), Uuid(), row.text(2), row.text(3)}, Uuid::random(),
                                 row.integer(4) + 1};
            });
        if (!lease) return std::nullopt;
        const auto session = Uuid::parse(sessionText);
        // Throwing here rolls the transaction back, leaving the job pending.
        if (!session) throw MeetingError::database("Ungültige Sitzung im Auftrag.");
        lease->item.sessionID = *session;
        // Example: with now 1000.0 and leaseSeconds 30, lease_until is stored as the text "1030",
        // which the REAL column turns into a number.
        connection_.update(
            "UPDATE jobs SET status='running',attempts=?,lease_token=?,lease_until=? WHERE id=? AND status='pending'",
            {std::to_string(lease->attempt), lease->token.text(), decimalText(now.unixSeconds() + leaseSeconds),
             lease->item.id});
        if (connection_.changes() != 1) throw MeetingError::database("Auftrag wurde bereits übernommen.");
        return lease;
    });
}

void SQLiteJobStore::renew(const JobLease& lease, Date now, double leaseSeconds) {
    if (!isPositiveLength(leaseSeconds)) throw MeetingError::invalidData("Ungültige Lease-Dauer.");
    const std::lock_guard guard(lock_);
    // lease_until>=now keeps a lease valid at its exact end, matching the strict '<' in
    // recoverExpired. A single UPDATE needs no explicit transaction because it is atomic on its
    // own.
    connection_.update("UPDATE jobs SET lease_until=? WHERE id=? AND status='running' AND lease_token=? AND lease_until>=?",
                       {decimalText(now.unixSeconds() + leaseSeconds), lease.item.id, lease.token.text(),
                        decimalText(now.unixSeconds())});
    if (connection_.changes() != 1) throw MeetingError::database(staleLease);
}

void SQLiteJobStore::finish(const JobLease& lease, std::string_view resultJSON, Date now) {
    if (!isJson(resultJSON)) throw MeetingError::invalidData("Das Arbeitsergebnis ist kein gültiges JSON.");
    const std::lock_guard guard(lock_);
    // Clearing the token and the end makes any later call with the same lease fail as stale.
    connection_.update(
        "UPDATE jobs SET status='completed',result=?,lease_token=NULL,lease_until=NULL,last_error=NULL "
        "WHERE id=? AND status='running' AND lease_token=? AND lease_until>=?",
        {resultJSON, lease.item.id, lease.token.text(), decimalText(now.unixSeconds())});
    if (connection_.changes() != 1) throw MeetingError::database(staleLease);
}

void SQLiteJobStore::fail(const JobLease& lease, std::string_view message, Date now) {
    // Trimmed outside the lock, so the stored text stays bounded however long the worker's message
    // is.
    const std::string kept = UnicodeText::firstCharacters(message, failureMessageCharacters);
    const std::lock_guard guard(lock_);
    connection_.update(
        "UPDATE jobs SET status='failed',last_error=?,lease_token=NULL,lease_until=NULL "
        "WHERE id=? AND status='running' AND lease_token=? AND lease_until>=?",
        {kept, lease.item.id, lease.token.text(), decimalText(now.unixSeconds())});
    if (connection_.changes() != 1) throw MeetingError::database(staleLease);
}

std::int64_t SQLiteJobStore::recoverExpired(Date now) {
    const std::lock_guard guard(lock_);
    // attempts is left unchanged, so the next claim counts on from it; a lease ending exactly at
    // now stays running.
    connection_.update(
        "UPDATE jobs SET status='pending',lease_token=NULL,lease_until=NULL,last_error='Worker-Lease abgelaufen' "
        "WHERE status='running' AND lease_until<?",
        {decimalText(now.unixSeconds())});
    return connection_.changes();
}

void SQLiteJobStore::retryFailed(std::string_view id) {
    const std::lock_guard guard(lock_);
    // attempts is not reset. A job with any other status, or an unknown id, gives zero changes and
    // the error.
    connection_.update("UPDATE jobs SET status='pending',last_error=NULL WHERE id=? AND status='failed'", {id});
    if (connection_.changes() != 1) throw MeetingError::database("Kein fehlgeschlagener Auftrag mit dieser ID.");
}

void SQLiteJobStore::restartSession(const Uuid& sessionID) {
    const std::string session = sessionID.text();
    const std::lock_guard guard(lock_);
    connection_.immediateTransaction([&] {
        // The check and the reset share one immediate transaction, so no worker can claim a job of
        // the session in between.
        const auto running =
            connection_.textValue("SELECT COUNT(*) FROM jobs WHERE session_id=? AND status='running'", {session});
        if (integerOrZero(running) != 0) {
            throw MeetingError::database("Ein Auftrag ist noch belegt. Bitte nach Ablauf der Sperre erneut versuchen.");
        }
        // Archiving must come before the reset, which clears result. Each restart adds one history
        // row per completed job, so completedResults can still return the newest one.
        connection_.update(
            "INSERT INTO result_history(job_id,session_id,result,created_at) SELECT id,session_id,result,? FROM jobs "
            "WHERE session_id=? AND status='completed' AND result IS NOT NULL",
            {decimalText(unixNow()), session});
        // Every job of the session, whether pending, completed or failed, becomes pending;
        // attempts keeps its value.
        connection_.update(
            "UPDATE jobs SET status='pending',result=NULL,last_error=NULL,lease_token=NULL,lease_until=NULL "
            "WHERE session_id=?",
            {session});
    });
}

void SQLiteJobStore::retrySession(const Uuid& sessionID) {
    const std::lock_guard guard(lock_);
    // Unlike retryFailed, a session without failed jobs is not an error.
    connection_.update("UPDATE jobs SET status='pending',last_error=NULL WHERE session_id=? AND status='failed'",
                       {sessionID.text()});
}

void SQLiteJobStore::retireAudio(const Uuid& sessionID) {
    const std::string session = sessionID.text();
    const std::lock_guard guard(lock_);
    connection_.immediateTransaction([&] {
        // The '!=' condition also catches pending and failed jobs, so none can be claimed once the
        // audio is gone; a failed job's earlier error is overwritten.
        connection_.update(
            "UPDATE jobs SET status='failed',lease_token=NULL,lease_until=NULL,last_error='Audio bewusst entfernt' "
            "WHERE session_id=? AND status!='completed'",
            {session});
        // Chunks have no session column, so the session is read from the sessionID member of each
        // stored payload, which means scanning the whole table.
        connection_.update("DELETE FROM chunks WHERE json_extract(payload,'$.sessionID')=?", {session});
    });
}

void SQLiteJobStore::forgetSession(const Uuid& sessionID) {
    const std::string session = sessionID.text();
    const std::lock_guard guard(lock_);
    connection_.immediateTransaction([&] {
        // One transaction: either every row of the session goes, or none does.
        connection_.update("DELETE FROM result_history WHERE session_id=?", {session});
        connection_.update("DELETE FROM jobs WHERE session_id=?", {session});
        connection_.update("DELETE FROM chunks WHERE json_extract(payload,'$.sessionID')=?", {session});
    });
}

std::map<std::string, int> SQLiteJobStore::jobStats(const std::optional<Uuid>& sessionID) const {
    std::string sql = "SELECT status,COUNT(*) FROM jobs";
    SQLiteConnection::Parameters parameters;
    // Declared outside the if so the text outlives the query, because Parameters holds
    // string_views into it.
    const std::string session = sessionID ? sessionID->text() : std::string();
    if (sessionID) {
        sql += " WHERE session_id=?";
        parameters.push_back(session);
    }
    sql += " GROUP BY status";
    std::map<std::string, int> counts;
    const std::lock_guard guard(lock_);
    // A status with no jobs forms no group, so it gets no map entry.
    connection_.query(sql, parameters, [&](const Row& row) { counts[row.text(0)] = row.integer(1); });
    return counts;
}

std::int64_t SQLiteJobStore::jobCount() const {
    const std::lock_guard guard(lock_);
    // COUNT(*) comes back as decimal text through textValue and is parsed here.
    return integerOrZero(connection_.textValue("SELECT COUNT(*) FROM jobs", {}));
}

std::optional<std::string> SQLiteJobStore::result(std::string_view id) const {
    const std::lock_guard guard(lock_);
    // A job that exists but is not completed gives no row, just like an unknown id.
    return connection_.textValue("SELECT result FROM jobs WHERE id=? AND status='completed'", {id});
}

std::vector<std::string> SQLiteJobStore::completedResults(const Uuid& sessionID) const {
    std::vector<std::string> results;
    const std::lock_guard guard(lock_);
    connection_.query(completedResultsQuery, {sessionID.text()}, [&](const Row& row) { results.push_back(row.text(0)); });
    return results;
}

}  // namespace varnelo
