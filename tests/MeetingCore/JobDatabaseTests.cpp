/*
 * Tests SQLiteJobStore's database on disk: folder and file permissions, close-on-exec descriptors,
 * the schema, user_version and WAL mode on open and reopen, failures while opening, chunk
 * registration, rollback of failed transactions, and binding of outside text as parameters. The
 * JobStoreTest cases use the fixture's store plus raw, a second connection to the same file.
 * Through raw they read rows, hold locks and install triggers that abort a statement, so the
 * store's behaviour can be seen from outside.
 */
#include "JobStoreTesting.hpp"

#include "MeetingCore/JsonCodingError.hpp"

#include "support/ScopedUmask.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <system_error>

namespace varnelo::test {
namespace {

// The mask drops the file-type bits; the path is printed when stat fails.
mode_t permissionsOf(const std::filesystem::path& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}


// Every descriptor of this process that points at `prefix`-something, with its close-on-exec flag.
std::map<std::string, bool> descriptorsOf(const std::filesystem::path& prefix) {
    // Walks the links under /proc/self/fd and keeps those whose target starts with prefix (rfind
    // at position 0). The prefix is a plain string match, so "varnelo.sqlite" also matches its
    // -wal and -shm files. Entries are keyed by file name, so several descriptors to one file
    // collapse into a single entry, the last one read. A failed fcntl counts as not close-on-exec.
    std::map<std::string, bool> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const auto target = std::filesystem::read_symlink(entry.path(), error);
        if (error || target.string().rfind(prefix.string(), 0) != 0) continue;
        const int flags = ::fcntl(std::stoi(entry.path().filename().string()), F_GETFD);
        found[target.filename().string()] = flags >= 0 && (flags & FD_CLOEXEC) != 0;
    }
    return found;
}

// Lists tables and indexes by name, sorted, leaving out SQLite's own sqlite_ entries.
std::vector<std::string> schemaNames(SQLiteConnection& connection) {
    std::vector<std::string> names;
    connection.query("SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY name", {},
                     [&](const SQLiteConnection::Row& row) { names.push_back(row.text(0)); });
    return names;
}

// Each call gets a fresh random id, so two chunks from this helper never collide.
AudioChunk someChunk(Uuid session = meetingA) {
    return AudioChunk(Uuid::random(), session, AudioSource::meeting, 2, 20.000000000000004, 160000, 16000);
}

}  // namespace

// Under umask 022 the store must still create both missing folders as 0700 and the database with
// its -wal and -shm files as 0600. The checks run inside the block, while the store still holds
// the database open.
TEST(JobDatabase, NewDatabaseAndItsLogFilesArePrivateFromTheStart) {
    // The umask desktops usually run with: a file SQLite created on its own would be 0644.
    const ScopedUmask umask(022);
    const TempDirectory folder;
    const auto file = folder / "Daten" / "Varnelo" / "varnelo.sqlite";
    {
        SQLiteJobStore store(file);
        store.enqueue(jobItem("job"));
        EXPECT_EQ(store.registeredChunkCount(), 0);

        EXPECT_EQ(permissionsOf(folder / "Daten"), 0700u);
        EXPECT_EQ(permissionsOf(folder / "Daten" / "Varnelo"), 0700u);
        for (const char* name : {"varnelo.sqlite", "varnelo.sqlite-wal", "varnelo.sqlite-shm"}) {
            EXPECT_EQ(permissionsOf(file.parent_path() / name), 0600u) << name;
        }
        // Started workers must not inherit the database's descriptors.
        const auto descriptors = descriptorsOf(file);
        EXPECT_FALSE(descriptors.empty());
        for (const auto& [name, closeOnExec] : descriptors) EXPECT_TRUE(closeOnExec) << name;

        SQLiteConnection raw(file, std::chrono::milliseconds(5000));
        // Version 2 and WAL mode are what the store writes on a fresh file.
        EXPECT_EQ(schemaNames(raw), (std::vector<std::string>{"chunks", "history_job_idx", "job_status_idx", "jobs",
                                                              "result_history"}));
        EXPECT_EQ(raw.textValue("PRAGMA user_version", {}), "2");
        EXPECT_EQ(raw.textValue("PRAGMA journal_mode", {}), "wal");
        // The claim takes the oldest pending job through the index, not by scanning the table.
        std::string plan;
        // Column 3 of EXPLAIN QUERY PLAN is the detail text, which must name the index.
        raw.query("EXPLAIN QUERY PLAN SELECT id FROM jobs WHERE status='pending' ORDER BY created_at,id LIMIT 1", {},
                  [&](const SQLiteConnection::Row& row) { plan += row.text(3); });
        EXPECT_NE(plan.find("job_status_idx"), std::string::npos) << plan;
        // The schema refuses any status but the four.
        EXPECT_EQ(meetingFailure([&] { raw.execute("UPDATE jobs SET status='done'"); }),
                  "CHECK constraint failed: status IN ('pending','running','completed','failed')");
    }
}

TEST(JobDatabase, ReopeningKeepsEveryRowWhateverTheStoredUserVersion) {
    // The umask desktops usually run with: a file SQLite created on its own would be 0644.
    const ScopedUmask umask(022);
    // Covers both an older (1) and a newer (3) stored version. Either way the rows survive,
    // registering the same chunk again is accepted, the version becomes 2 again and a 0644 file
    // becomes 0600.
    for (const int storedVersion : {1, 3}) {
        const TempDirectory folder;
        const auto file = folder / "varnelo.sqlite";
        const AudioChunk chunk = someChunk();
        {
            SQLiteJobStore store(file);
            store.enqueue(jobItem("job"));
            store.registerChunk(chunk);
        }
        {
            // The raw connection closes at the end of the block, before the store reopens the
            // file.
            SQLiteConnection raw(file, std::chrono::milliseconds(5000));
            raw.execute("PRAGMA user_version=" + std::to_string(storedVersion));
        }
        // A file left readable by others (an older copy, a restored backup) is made private.
        std::filesystem::permissions(file, std::filesystem::perms(0644));

        SQLiteJobStore store(file);
        EXPECT_EQ(store.jobCount(), 1);
        EXPECT_EQ(store.registeredChunkCount(), 1);
        store.registerChunk(chunk);
        SQLiteConnection raw(file, std::chrono::milliseconds(5000));
        EXPECT_EQ(raw.textValue("PRAGMA user_version", {}), "2") << storedVersion;
        EXPECT_EQ(permissionsOf(file), 0600u);
    }
}

// A regular file as parent and a folder at the database path throw system_error. A file of 4096
// 'x' bytes fails with SQLite's own message. Afterwards no descriptor under the folder may remain
// open.
TEST(JobDatabase, OpeningFailsWithTheReasonAndLeavesNothingOpen) {
    const TempDirectory folder;
    std::ofstream(folder / "plain") << "no folder";
    std::ofstream(folder / "not-a-database.sqlite") << std::string(4096, 'x');
    std::filesystem::create_directory(folder / "folder.sqlite");

    EXPECT_THROW(SQLiteJobStore(folder / "plain" / "varnelo.sqlite"), std::system_error);
    EXPECT_THROW(SQLiteJobStore(folder / "folder.sqlite"), std::system_error);
    EXPECT_EQ(meetingFailure([&] { SQLiteJobStore store(folder / "not-a-database.sqlite"); }),
              "file is not a database");
    EXPECT_TRUE(descriptorsOf(folder.path()).empty());
}

// Registration is idempotent for an identical chunk, and the chunk is stored as its JSON payload.
TEST_F(JobStoreTest, RegisteringTheSameChunkAgainChangesNothingButAReusedIdIsRefused) {
    const AudioChunk chunk = someChunk();
    store.registerChunk(chunk);
    store.registerChunk(chunk);
    EXPECT_EQ(store.registeredChunkCount(), 1);
    const auto stored = raw.textValue("SELECT payload FROM chunks WHERE id=?", {chunk.id.text()});
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(fromJsonText<AudioChunk>(*stored), chunk);
    EXPECT_EQ(raw.textValue("SELECT json_extract(payload,'$.sessionID') FROM chunks", {}), meetingA.text());

    AudioChunk other = chunk;
    // A change of one ulp in startSeconds is enough to be refused, so the stored metadata is
    // compared exactly.
    other.startSeconds = std::nextafter(chunk.startSeconds, 100.0);
    EXPECT_EQ(meetingFailure([&] { store.registerChunk(other); }),
              "Abschnitts-ID wurde mit anderen Metadaten wiederverwendet.");
    other = chunk;
    other.sampleCount -= 1;
    EXPECT_EQ(meetingFailure([&] { store.registerChunk(other); }),
              "Abschnitts-ID wurde mit anderen Metadaten wiederverwendet.");
    // The refused registrations leave the stored row as it was.
    EXPECT_EQ(raw.textValue("SELECT payload FROM chunks WHERE id=?", {chunk.id.text()}), stored);

    // A stored payload that cannot be read is reported as the decoder says.
    raw.update("UPDATE chunks SET payload='{\"id\":1}' WHERE id=?", {chunk.id.text()});
    // The existing payload is decoded for the comparison, so a corrupt payload surfaces as
    // JsonCodingError, and the row count stays 1.
    EXPECT_THROW(store.registerChunk(chunk), JsonCodingError);
    EXPECT_EQ(store.registeredChunkCount(), 1);
}

// The chunk is refused before any database access: with raw holding the write lock, the call must
// still return within two seconds. ROLLBACK then releases the lock.
TEST_F(JobStoreTest, AnInvalidChunkIsRefusedWithoutTouchingTheDatabase) {
    AudioChunk chunk = someChunk();
    chunk.sampleRate = 48000;
    // Another connection holds the write lock: a store that went to the database would wait.
    raw.execute("BEGIN IMMEDIATE");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(meetingFailure([&] { store.registerChunk(chunk); }), "Ungültige Audioabschnitt-Metadaten.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    raw.execute("ROLLBACK");
    EXPECT_EQ(store.registeredChunkCount(), 0);
}

TEST_F(JobStoreTest, OperationsInATransactionLeaveNoPartOfTheirWritesWhenAStepFails) {
    struct Case {
        const char* what;
        const char* trigger;
        std::function<void(SQLiteJobStore&)> operation;
    };
    const std::vector<Case> cases = {
        {"restart, failing after the results were archived",
         "CREATE TRIGGER injected BEFORE UPDATE ON jobs BEGIN SELECT RAISE(ABORT,'Schritt fehlgeschlagen'); END",
         [](SQLiteJobStore& s) { s.restartSession(meetingA); }},
        {"forget, failing at the chunk registrations",
         "CREATE TRIGGER injected BEFORE DELETE ON chunks BEGIN SELECT RAISE(ABORT,'Schritt fehlgeschlagen'); END",
         [](SQLiteJobStore& s) { s.forgetSession(meetingA); }},
        {"retire, failing at the chunk registrations",
         "CREATE TRIGGER injected BEFORE DELETE ON chunks BEGIN SELECT RAISE(ABORT,'Schritt fehlgeschlagen'); END",
         [](SQLiteJobStore& s) { s.retireAudio(meetingA); }},
        {"enqueue, failing at the insert",
         "CREATE TRIGGER injected BEFORE INSERT ON jobs BEGIN SELECT RAISE(ABORT,'Schritt fehlgeschlagen'); END",
         [](SQLiteJobStore& s) { s.enqueue(jobItem("new")); }},
    };
    // Setup finishes a job, restarts the session and finishes it again, so result_history holds
    // one archived row. It then adds a chunk and a pending job.
    const JobLease lease = enqueueAndClaim("done");
    store.finish(lease, R"({"segments":[]})", at(1));
    store.restartSession(meetingA);
    const JobLease again = *store.claimNext(at(2), 120);
    store.finish(again, R"({"segments":[1]})", at(3));
    store.registerChunk(someChunk());
    store.enqueue(jobItem("waiting"));

    const auto snapshot = [&] {
        std::string rows;
        // quote() renders NULL apart from empty text, so the snapshot tells a cleared column from
        // an empty one.
        for (const char* query :
             {"SELECT id||'|'||status||'|'||attempts||'|'||quote(result)||'|'||quote(last_error) FROM jobs ORDER BY id",
              "SELECT revision||'|'||job_id||'|'||result||'|'||created_at FROM result_history ORDER BY revision",
              "SELECT id||'|'||payload FROM chunks ORDER BY id"}) {
            raw.query(query, {}, [&](const SQLiteConnection::Row& row) { rows += row.text(0) + "\n"; });
        }
        return rows;
    };
    const std::string before = snapshot();
    // Each trigger aborts one step with its message. The operation must report that message, and
    // the snapshot must match, proving the earlier steps were rolled back.
    for (const Case& c : cases) {
        raw.execute(c.trigger);
        EXPECT_EQ(meetingFailure([&] { c.operation(store); }), "Schritt fehlgeschlagen") << c.what;
        raw.execute("DROP TRIGGER injected");
        EXPECT_EQ(snapshot(), before) << c.what;
    }
    // Nothing was left open: the store goes on working.
    store.restartSession(meetingA);
    EXPECT_EQ(rowCount("result_history"), 2);
}

TEST_F(JobStoreTest, OutsideTextNeverChangesTheStatements) {
    // Covers SQL fragments, placeholder syntax and two ids that differ only after an embedded NUL.
    // Five stored jobs show that neither was truncated at the NUL and merged with the other.
    const std::vector<std::string> ids = {
        "x'); DROP TABLE jobs; --",
        "x' OR '1'='1",
        std::string("ab\0cd", 5),
        std::string("ab\0ce", 5),
        "\"quoted\" ? ?2 :name @name $name",
    };
    for (const std::string& id : ids) store.enqueue(jobItem(id, meetingB, R"({"text":"'; DELETE FROM chunks; --"})"));
    EXPECT_EQ(store.jobCount(), static_cast<std::int64_t>(ids.size()));
    EXPECT_EQ(store.jobStats(meetingB), (std::map<std::string, int>{{"pending", 5}}));
    for (std::size_t claimed = 0; claimed < ids.size(); ++claimed) {
        const auto lease = store.claimNext(at(0), 60);
        ASSERT_TRUE(lease.has_value());
        store.finish(*lease, R"(["'); DROP TABLE result_history; --"])", at(1));
    }
    for (const std::string& id : ids) {
        EXPECT_EQ(store.result(id), R"(["'); DROP TABLE result_history; --"])") << id;
    }
    // Finishing alone adds no history rows, so the table stays empty and the injected text never
    // ran.
    EXPECT_EQ(store.jobStats(std::nullopt), (std::map<std::string, int>{{"completed", 5}}));
    EXPECT_EQ(rowCount("result_history"), 0);
}

}  // namespace varnelo::test
