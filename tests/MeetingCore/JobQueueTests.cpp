/*
 * Tests the job queue of SQLiteJobStore through the JobStoreTest fixture: enqueue checks and
 * idempotence, claim order, lease timing at its exact end, leases made stale by recovery or
 * session changes, attempt counting, result and error checks, retry, and claims from several
 * threads at once. Each test calls the public store methods and then reads rows back through raw
 * SQL and the jobColumn and jobRow helpers, so it checks both what a call returns and what it
 * wrote. Errors are compared as message text from meetingFailure, which yields "<no failure>" when
 * the call returns normally.
 */
#include "JobStoreTesting.hpp"

#include "MeetingCore/UnicodeText.hpp"

#include <cmath>
#include <limits>
#include <thread>

namespace varnelo::test {
namespace {

// Message that renew, finish and fail all give when the lease passed in no longer matches the
// stored row.
constexpr const char* staleLease = "Veraltete oder unbekannte Worker-Lease.";
// Lease lengths that must be refused: zero, a negative value, infinity and NaN. NaN is listed on
// its own because it fails every ordered comparison.
const double notPositive[] = {0.0, -1.0, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()};

}  // namespace

// An identical enqueue under an existing id is accepted without adding a row or resetting status,
// even after the job completed. Any difference in payload, meeting or kind under the same id is
// refused, and the row is left unchanged.
TEST_F(JobStoreTest, EnqueueKeepsAnIdenticalJobAndRefusesOtherContentUnderItsId) {
    store.enqueue(jobItem("window", meetingA, R"({"chunks":[1]})"));
    store.enqueue(jobItem("window", meetingA, R"({"chunks":[1]})"));
    EXPECT_EQ(store.jobCount(), 1);

    // Completing the job before re-enqueuing shows that a repeat enqueue does not put a finished
    // job back to pending.
    const JobLease lease = *store.claimNext(at(0), 120);
    store.finish(lease, "{}", at(1));
    store.enqueue(jobItem("window", meetingA, R"({"chunks":[1]})"));
    EXPECT_EQ(jobColumn("window", "status"), "completed");

    const std::string completedRow = jobRow("window");
    WorkItem otherKind = jobItem("window", meetingA, R"({"chunks":[1]})");
    otherKind.kind = "summarize";
    // Payloads are compared as text, not as parsed JSON: the second candidate differs from the
    // stored payload only by one space and is still refused.
    for (const WorkItem& other : {jobItem("window", meetingA, R"({"chunks":[2]})"),
                                  jobItem("window", meetingA, R"({"chunks": [1]})"),
                                  jobItem("window", meetingB, R"({"chunks":[1]})"), otherKind}) {
        EXPECT_EQ(meetingFailure([&] { store.enqueue(other); }), "Auftrags-ID existiert mit einem anderen Inhalt.")
            << other.payloadJSON << " " << other.kind;
    }
    // The whole row is compared, so no refused enqueue touched any column.
    EXPECT_EQ(jobRow("window"), completedRow);
    EXPECT_EQ(jobColumn("window", "payload"), R"({"chunks":[1]})");
}

// Checks which id, kind and payload combinations enqueue accepts. Each refused case must give the
// same message.
TEST_F(JobStoreTest, EnqueueNeedsAnIdAKindAndAPayloadThatIsJson) {
    struct Case {
        std::string id;
        std::string kind;
        std::string payload;
        bool accepted;
    };
    // The " " case shows that id and kind only need to be non-empty, not non-blank. Any single
    // JSON value is accepted, including bare scalars and null, and whitespace around it is
    // allowed. Empty or blank payloads, unterminated objects, two values in a row, single quotes
    // and the last case are refused.
    const std::vector<Case> cases = {
        {"a", "transcribe", "42", true},
        {"b", "transcribe", "null", true},
        {"c", "transcribe", " \n[1, \"zwei\"]\t", true},
        {" ", " ", "\"Text\"", true},
        {"", "transcribe", "{}", false},
        {"e", "", "{}", false},
        {"f", "transcribe", "", false},
        {"g", "transcribe", "   ", false},
        {"h", "transcribe", "{\"a\":1", false},
        {"i", "transcribe", "{} {}", false},
        {"j", "transcribe", "{'a':1}", false},
        {"k", "transcribe", "\"\xC3\x28\"", false},
    };
    for (const Case& c : cases) {
        const WorkItem item{c.id, meetingA, c.kind, c.payload};
        EXPECT_EQ(meetingFailure([&] { store.enqueue(item); }),
                  c.accepted ? "<no failure>" : "Auftrag benötigt ID, Typ und gültige JSON-Eingabe.")
            << "id '" << c.id << "' payload '" << c.payload << "'";
    }
    // Four accepted cases (a, b, c and " ") leave four rows. None of the refused ones added a row.
    EXPECT_EQ(store.jobCount(), 4);
}

// Jobs are claimed oldest created_at first. Ties are broken by comparing ids byte by byte, so "B"
// (0x42) comes before "a" (0x61). Rows that are not pending are never handed out.
TEST_F(JobStoreTest, ClaimTakesTheOldestPendingJobThenTheSmallestIdByBytes) {
    // An empty queue yields nullopt rather than failing.
    EXPECT_EQ(store.claimNext(at(0), 120), std::nullopt);
    for (const char* id : {"b", "a", "B", "c", "running", "completed", "failed"}) store.enqueue(jobItem(id));
    raw.execute("UPDATE jobs SET created_at=1000");
    raw.execute("UPDATE jobs SET created_at=999 WHERE id='c'");
    // This running row's lease ended long ago. It keeps its token "T" at the end, so claimNext
    // does not take over expired leases itself; only recoverExpired does.
    raw.execute("UPDATE jobs SET status='running',lease_token='T',lease_until=1 WHERE id='running'");
    raw.execute("UPDATE jobs SET status='completed',result='{}' WHERE id='completed'");
    raw.execute("UPDATE jobs SET status='failed' WHERE id='failed'");

    std::vector<std::string> order;
    // The loop ends when claimNext returns nullopt, which happens once the four pending jobs are
    // claimed.
    while (const auto lease = store.claimNext(at(0), 120)) {
        // The lease carries the item exactly as it was enqueued, field by field.
        EXPECT_EQ(lease->item, jobItem(lease->item.id));
        EXPECT_EQ(lease->attempt, 1);
        EXPECT_EQ(jobColumn(lease->item.id, "status"), "running");
        // The token stored in the row is the one handed to the holder; later holder calls are
        // checked against it.
        EXPECT_EQ(jobColumn(lease->item.id, "lease_token"), lease->token.text());
        // lease_until is the claim time plus the 120 lease seconds, stored as a real number.
        EXPECT_EQ(jobColumn(lease->item.id, "lease_until"), "1710504120.0");
        order.push_back(lease->item.id);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"c", "B", "a", "b"}));
    EXPECT_EQ(jobColumn("running", "lease_token"), "T");
}

// A lease stays valid up to and including its lease_until. Each holder call works at exactly that
// moment and is refused one millisecond later.
TEST_F(JobStoreTest, ALeaseEndingExactlyNowStillBelongsToItsHolder) {
    struct Case {
        const char* what;
        std::function<void(SQLiteJobStore&, const JobLease&, Date)> call;
        const char* statusAfter;
    };
    // Each case pairs one holder call with the status it should leave behind.
    const std::vector<Case> cases = {
        {"renew", [](SQLiteJobStore& s, const JobLease& l, Date now) { s.renew(l, now, 30); }, "running"},
        {"finish", [](SQLiteJobStore& s, const JobLease& l, Date now) { s.finish(l, "[]", now); }, "completed"},
        {"fail", [](SQLiteJobStore& s, const JobLease& l, Date now) { s.fail(l, "Fehler", now); }, "failed"},
    };
    for (const Case& c : cases) {
        const std::string id = std::string("job-") + c.what;
        // Each case uses its own id so that the three jobs do not affect each other.
        const JobLease lease = enqueueAndClaim(id, 120, at(0));
        // One millisecond late: refused, nothing written.
        const std::string before = jobRow(id);
        EXPECT_EQ(meetingFailure([&] { c.call(store, lease, at(120.001)); }), staleLease) << c.what;
        EXPECT_EQ(jobRow(id), before) << c.what;
        // At the very end of the lease: the holder's call goes through, recovery leaves it alone.
        EXPECT_EQ(store.recoverExpired(at(120)), 0) << c.what;
        EXPECT_EQ(meetingFailure([&] { c.call(store, lease, at(120)); }), "<no failure>") << c.what;
        EXPECT_EQ(jobColumn(id, "status"), c.statusAfter) << c.what;
    }
    // The renewed lease now ends at 150: recovery takes it back only after that.
    EXPECT_EQ(jobColumn("job-renew", "lease_until"), "1710504150.0");
    EXPECT_EQ(store.recoverExpired(at(150)), 0);
    EXPECT_EQ(store.recoverExpired(at(150.001)), 1);
    EXPECT_EQ(jobColumn("job-renew", "status"), "pending");
}

// Every way a lease can stop matching its row makes renew, finish and fail refuse it without
// writing anything.
TEST_F(JobStoreTest, ALeaseTakenBackOrForeignIsStaleForEveryHolderCall) {
    struct Case {
        const char* what;
        std::function<JobLease(JobLease)> change;
    };
    const std::vector<Case> cases = {
        {"other token",
         [](JobLease lease) {
             // The same job with a different token counts as a foreign lease.
             lease.token = Uuid::random();
             return lease;
         }},
        {"returned after expiry",
         [this](JobLease lease) {
             // A 120-second lease taken at 0 has expired by 121, so recovery returns the job to
             // pending and drops the old token.
             EXPECT_EQ(store.recoverExpired(at(121)), 1);
             return lease;
         }},
        {"restarted meeting",
         [this](JobLease lease) {
             // restartSession is refused while a job of the meeting runs, so the row is first
             // forced to failed with no lease. The restart then makes it pending again.
             raw.execute("UPDATE jobs SET status='failed',lease_token=NULL,lease_until=NULL");
             store.restartSession(meetingA);
             return lease;
         }},
        {"job forgotten",
         [this](JobLease lease) {
             // The row is deleted, so the holder's lease refers to a job that no longer exists.
             store.forgetSession(meetingA);
             return lease;
         }},
        {"another job's lease",
         [](JobLease lease) {
             // Keeps the valid token but points it at another id, so a token is only accepted
             // together with its own job.
             lease.item.id = "elsewhere";
             return lease;
         }},
    };
    for (const Case& c : cases) {
        // Every case reuses the id "job", so the table is cleared first.
        raw.execute("DELETE FROM jobs");
        const JobLease lease = c.change(enqueueAndClaim("job", 120, at(0)));
        const std::string before = jobRow("job");
        EXPECT_EQ(meetingFailure([&] { store.renew(lease, at(1), 120); }), staleLease) << c.what;
        EXPECT_EQ(meetingFailure([&] { store.finish(lease, "{}", at(1)); }), staleLease) << c.what;
        EXPECT_EQ(meetingFailure([&] { store.fail(lease, "x", at(1)); }), staleLease) << c.what;
        EXPECT_EQ(jobRow("job"), before) << c.what;
    }
}

// Each claim raises attempt by one, including reclaims after a lease expired. The note that
// recovery writes stays in last_error while the job runs again, and finish clears it.
TEST_F(JobStoreTest, EveryClaimCountsAndARecoveredJobCarriesItsNoteUntilItEnds) {
    store.enqueue(jobItem("job"));
    for (int claim = 1; claim <= 3; ++claim) {
        // Claims happen at 100, 200 and 300 with 10-second leases.
        const JobLease lease = *store.claimNext(at(100.0 * claim), 10);
        EXPECT_EQ(lease.attempt, claim);
        EXPECT_EQ(jobColumn("job", "last_error"), claim == 1 ? std::nullopt : std::optional<std::string>("Worker-Lease abgelaufen"));
        if (claim == 3) {
            // 305 is inside the third lease (300 to 310), so finish is accepted.
            store.finish(lease, R"({"ok":true})", at(305));
            break;
        }
        // Recovery at exactly the lease end finds nothing; one second later it returns the job.
        EXPECT_EQ(store.recoverExpired(at(100.0 * claim + 10)), 0);
        EXPECT_EQ(store.recoverExpired(at(100.0 * claim + 11)), 1);
        EXPECT_EQ(jobColumn("job", "status"), "pending");
        // After recovery, attempts still equals the number of claims so far.
        EXPECT_EQ(jobColumn("job", "attempts"), std::to_string(claim));
        EXPECT_EQ(jobColumn("job", "lease_token"), std::nullopt);
        EXPECT_EQ(jobColumn("job", "lease_until"), std::nullopt);
    }
    EXPECT_EQ(jobColumn("job", "last_error"), std::nullopt);
    EXPECT_EQ(jobColumn("job", "attempts"), "3");
    EXPECT_EQ(store.result("job"), R"({"ok":true})");
}

// claimNext and renew each refuse every non-positive or non-finite length with their own message
// and leave the row unchanged.
TEST_F(JobStoreTest, LeaseLengthsMustBeFiniteAndPositive) {
    store.enqueue(jobItem("job"));
    for (const double seconds : notPositive) {
        EXPECT_EQ(meetingFailure([&] { store.claimNext(at(0), seconds); }), "Die Lease-Dauer muss positiv sein.")
            << seconds;
    }
    EXPECT_EQ(jobColumn("job", "status"), "pending");
    // A fractional positive length is accepted.
    const JobLease lease = *store.claimNext(at(0), 0.5);
    const std::string before = jobRow("job");
    for (const double seconds : notPositive) {
        EXPECT_EQ(meetingFailure([&] { store.renew(lease, at(0), seconds); }), "Ungültige Lease-Dauer.") << seconds;
    }
    EXPECT_EQ(jobRow("job"), before);
}

// finish checks that the result is JSON before writing. A refused result leaves the job running,
// so the same lease can still finish it.
TEST_F(JobStoreTest, AResultThatIsNoJsonIsRefusedAndTheLeaseStaysValid) {
    const JobLease lease = enqueueAndClaim("job");
    for (const char* bad : {"", "{", "segments", "{\"a\":1}x"}) {
        EXPECT_EQ(meetingFailure([&] { store.finish(lease, bad, at(1)); }), "Das Arbeitsergebnis ist kein gültiges JSON.")
            << bad;
    }
    EXPECT_EQ(jobColumn("job", "status"), "running");
    store.finish(lease, " \"fertig\" ", at(1));
    // The accepted result is stored exactly as given, including the spaces around the JSON value.
    EXPECT_EQ(store.result("job"), " \"fertig\" ");
}

// The error message is cut at 2000 characters as counted by UnicodeText, not at 2000 bytes or code
// points. With 3-byte characters that keeps 6000 bytes, and no character is split.
TEST_F(JobStoreTest, AFailureKeepsTheFirstTwoThousandCharactersOfItsMessage) {
    // "e" with a combining accent: one character of two code points and three bytes.
    std::string message;
    for (int index = 0; index < 2500; ++index) message += "e\xCC\x81";
    const JobLease lease = enqueueAndClaim("job");
    store.fail(lease, message, at(1));
    const auto stored = jobColumn("job", "last_error");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(UnicodeText::characterCount(*stored), 2000u);
    EXPECT_EQ(*stored, message.substr(0, 2000 * 3));
    // fail also clears the lease token.
    EXPECT_EQ(jobColumn("job", "lease_token"), std::nullopt);
}

// retryFailed puts a failed job back to pending, clears last_error and keeps attempts at 1. Any
// job that is not failed, including a missing id, is refused.
TEST_F(JobStoreTest, OnlyAFailedJobCanBeRetriedAndItKeepsItsCount) {
    const JobLease lease = enqueueAndClaim("failed");
    store.fail(lease, "kaputt", at(1));
    store.retryFailed("failed");
    EXPECT_EQ(jobColumn("failed", "status"), "pending");
    EXPECT_EQ(jobColumn("failed", "last_error"), std::nullopt);
    EXPECT_EQ(jobColumn("failed", "attempts"), "1");

    const JobLease done = *store.claimNext(at(2), 120);
    store.finish(done, "{}", at(3));
    store.enqueue(jobItem("pending"));
    // By now "failed" has completed, so all three ids are refused: a completed job, a pending job
    // and a missing one.
    for (const char* id : {"failed", "pending", "missing"}) {
        EXPECT_EQ(meetingFailure([&] { store.retryFailed(id); }), "Kein fehlgeschlagener Auftrag mit dieser ID.") << id;
    }
    // The refused retry left the completed job's result in place.
    EXPECT_EQ(store.result("failed"), "{}");
}

// claimNext reports a stored session_id that does not parse as a Uuid. It leaves the job pending
// and does not count an attempt.
TEST_F(JobStoreTest, AJobWhoseMeetingIsNoUuidIsReportedAndStaysPending) {
    store.enqueue(jobItem("job"));
    raw.execute("UPDATE jobs SET session_id='keine-uuid'");
    EXPECT_EQ(meetingFailure([&] { store.claimNext(at(0), 120); }), "Ungültige Sitzung im Auftrag.");
    EXPECT_EQ(jobColumn("job", "status"), "pending");
    EXPECT_EQ(jobColumn("job", "attempts"), "0");
    // A meeting id written in lower case by someone else still reads.
    raw.update("UPDATE jobs SET session_id=lower(?)", {meetingA.text()});
    EXPECT_EQ(store.claimNext(at(0), 120)->item.sessionID, meetingA);
}

// Four threads share one store and claim, renew and finish until the queue is empty. No job may
// reach two threads, and all 60 must complete.
TEST_F(JobStoreTest, ThreadsSharingOneStoreEachGetTheirOwnJobs) {
    constexpr int jobs = 60;
    for (int index = 0; index < jobs; ++index) store.enqueue(jobItem("job-" + std::to_string(index)));
    std::vector<std::vector<std::string>> finished(4);
    std::vector<std::string> failures(4);
    {
        // The jthreads join when this block ends, so the vectors are only read after every thread
        // has stopped.
        std::vector<std::jthread> threads;
        for (std::size_t thread = 0; thread < finished.size(); ++thread) {
            threads.emplace_back([&, thread] {
                // Each thread records its own error text, so a failure in one thread shows up as a
                // test failure rather than escaping the thread.
                failures[thread] = meetingFailure([&] {
                    while (const auto lease = store.claimNext(at(0), 120)) {
                        store.renew(*lease, at(1), 120);
                        store.finish(*lease, "{}", at(2));
                        finished[thread].push_back(lease->item.id);
                    }
                });
            });
        }
    }
    std::vector<std::string> all;
    for (std::size_t thread = 0; thread < finished.size(); ++thread) {
        EXPECT_EQ(failures[thread], "<no failure>");
        all.insert(all.end(), finished[thread].begin(), finished[thread].end());
    }
    std::sort(all.begin(), all.end());
    // After sorting, any job finished by two threads would show up as two equal neighbours.
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(all.size(), static_cast<std::size_t>(jobs));
    // jobStats maps status to count, so a single entry means no job is left in any other state.
    EXPECT_EQ(store.jobStats(std::nullopt), (std::map<std::string, int>{{"completed", jobs}}));
}

}  // namespace varnelo::test
