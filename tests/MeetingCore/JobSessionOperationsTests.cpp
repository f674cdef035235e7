/*
 * Tests meeting-wide store operations: restartSession and the result_history archive it fills, the
 * order and content of completedResults, refusing a restart while a job of that meeting runs,
 * retrySession, retireAudio and forgetSession. JobSessionTest adds two helpers that claim the next
 * job, assert its id, and finish or fail it. The order in which a test enqueues jobs therefore
 * decides which job each helper call reaches.
 */
#include "JobStoreTesting.hpp"

namespace varnelo::test {
namespace {

using Stats = std::map<std::string, int>;

}  // namespace

class JobSessionTest : public JobStoreTest {
protected:
    // Claims the oldest pending job, which must be `id`, and completes it with `result`.
    void complete(const std::string& id, const std::string& result) {
        const auto lease = store.claimNext(at(0), 120);
        ASSERT_TRUE(lease.has_value());
        ASSERT_EQ(lease->item.id, id);
        store.finish(*lease, result, at(1));
    }
    // Same as complete, but fails the job with a fixed message.
    void failNext(const std::string& id) {
        const auto lease = store.claimNext(at(0), 120);
        ASSERT_TRUE(lease.has_value());
        ASSERT_EQ(lease->item.id, id);
        store.fail(*lease, "kaputt", at(1));
    }
};

// restartSession moves every job of the meeting to pending and clears result and last_error but
// keeps attempts. It archives the completed results, and completedResults keeps showing them until
// each job completes again.
TEST_F(JobSessionTest, RestartKeepsEarlierResultsReadableUntilTheJobsCompleteAgain) {
    for (const char* id : {"w1", "w2", "w3"}) store.enqueue(jobItem(id));
    complete("w1", R"({"text":"eins"})");
    complete("w2", R"({"text":"zwei"})");
    failNext("w3");
    const std::vector<std::string> first = {R"({"text":"eins"})", R"({"text":"zwei"})"};
    EXPECT_EQ(store.completedResults(meetingA), first);

    store.restartSession(meetingA);
    EXPECT_EQ(store.jobStats(meetingA), (Stats{{"pending", 3}}));
    EXPECT_EQ(rowCount("result_history"), 2);
    // Both archived rows share one created_at, so one restart writes its archive at a single time.
    EXPECT_EQ(raw.textValue("SELECT COUNT(DISTINCT created_at) FROM result_history", {}), "1");
    for (const char* id : {"w1", "w2", "w3"}) {
        EXPECT_EQ(jobColumn(id, "result"), std::nullopt) << id;
        EXPECT_EQ(jobColumn(id, "last_error"), std::nullopt) << id;
        EXPECT_EQ(store.result(id), std::nullopt) << id;
    }
    // The attempt count survives the restart; the next claim of w1 is attempt 2.
    EXPECT_EQ(jobColumn("w1", "attempts"), "1");
    EXPECT_EQ(store.completedResults(meetingA), first);

    // Restarting again before anything completed archives nothing more.
    store.restartSession(meetingA);
    EXPECT_EQ(rowCount("result_history"), 2);
    EXPECT_EQ(store.completedResults(meetingA), first);

    // While the first job runs again its archived result still shows; the claim order is the old one.
    const JobLease rerun = *store.claimNext(at(2), 120);
    EXPECT_EQ(rerun.item.id, "w1");
    EXPECT_EQ(rerun.attempt, 2);
    EXPECT_EQ(store.completedResults(meetingA), first);
    store.finish(rerun, R"({"text":"EINS"})", at(3));
    // w1's new result replaces its archived one, while w2 still shows its archived result.
    EXPECT_EQ(store.completedResults(meetingA), (std::vector<std::string>{R"({"text":"EINS"})", R"({"text":"zwei"})"}));
    complete("w2", R"({"text":"ZWEI"})");
    complete("w3", R"({"text":"DREI"})");
    EXPECT_EQ(store.completedResults(meetingA),
              (std::vector<std::string>{R"({"text":"EINS"})", R"({"text":"ZWEI"})", R"({"text":"DREI"})"}));

    // A second reprocessing archives the new results; the newest archived one is shown.
    store.restartSession(meetingA);
    EXPECT_EQ(store.completedResults(meetingA),
              (std::vector<std::string>{R"({"text":"EINS"})", R"({"text":"ZWEI"})", R"({"text":"DREI"})"}));
}

// completedResults lists one entry per completed job of the meeting, ordered by created_at and
// then id. A job of another kind or another meeting is left out, and a completed job with no
// result gives an empty string.
TEST_F(JobSessionTest, CompletedResultsFollowJobOrderAndOnlyTranscriptionJobs) {
    for (const char* id : {"late", "early-b", "early-a"}) store.enqueue(jobItem(id));
    WorkItem other = jobItem("other-kind");
    other.kind = "summarize";
    store.enqueue(other);
    // early-a and early-b share created_at 10, so their ids decide the order: early-a comes first.
    raw.execute("UPDATE jobs SET created_at=10 WHERE id!='late'");
    raw.execute("UPDATE jobs SET created_at=20 WHERE id='late'");
    // Marks every row completed with its own id, quoted, as the result; this includes the
    // summarize job.
    raw.execute("UPDATE jobs SET status='completed',result='\"'||id||'\"'");
    raw.execute("UPDATE jobs SET result=NULL WHERE id='early-b'");
    // Enqueued after the bulk updates, so it still goes through a real claim and finish.
    store.enqueue(jobItem("other-meeting", meetingB));
    complete("other-meeting", "\"B\"");

    EXPECT_EQ(store.completedResults(meetingA), (std::vector<std::string>{"\"early-a\"", "", "\"late\""}));
    EXPECT_EQ(store.completedResults(meetingB), (std::vector<std::string>{"\"B\""}));
}

// restartSession refuses a meeting with a running job and writes nothing. Once recovery returns
// that job, the restart goes through.
TEST_F(JobSessionTest, RestartIsRefusedWhileAJobOfTheMeetingRuns) {
    store.enqueue(jobItem("a1"));
    store.enqueue(jobItem("b1", meetingB));
    complete("a1", "{}");
    const JobLease running = *store.claimNext(at(0), 120);
    ASSERT_EQ(running.item.id, "b1");

    const std::string before = jobRow("b1");
    EXPECT_EQ(meetingFailure([&] { store.restartSession(meetingB); }),
              "Ein Auftrag ist noch belegt. Bitte nach Ablauf der Sperre erneut versuchen.");
    EXPECT_EQ(jobRow("b1"), before);
    // Once its lease ended and recovery returned it, the restart goes through.
    EXPECT_EQ(store.recoverExpired(at(121)), 1);
    store.restartSession(meetingB);
    // The restart also clears the note that recovery left in last_error.
    EXPECT_EQ(jobColumn("b1", "last_error"), std::nullopt);

    // Another meeting's running job does not stop a restart; meetings without jobs are no error.
    store.restartSession(meetingA);
    EXPECT_EQ(jobColumn("a1", "status"), "pending");
    // A meeting with no jobs: restart and retry both do nothing and report no error.
    const Uuid empty = Uuid::random();
    store.restartSession(empty);
    store.retrySession(empty);
    EXPECT_EQ(store.jobStats(empty), Stats{});
    // Only a1's result was archived; b1 never completed, so it had nothing to archive.
    EXPECT_EQ(rowCount("result_history"), 1);
}

// retrySession resets only failed jobs of the given meeting; attempts stay as they were. Completed
// jobs and other meetings are left alone.
TEST_F(JobSessionTest, RetrySendsOnlyTheMeetingsFailedJobsBack) {
    for (const char* id : {"a-failed", "a-done"}) store.enqueue(jobItem(id));
    store.enqueue(jobItem("b-failed", meetingB));
    failNext("a-failed");
    complete("a-done", "{}");
    failNext("b-failed");

    store.retrySession(meetingA);
    EXPECT_EQ(jobColumn("a-failed", "status"), "pending");
    EXPECT_EQ(jobColumn("a-failed", "last_error"), std::nullopt);
    EXPECT_EQ(jobColumn("a-failed", "attempts"), "1");
    EXPECT_EQ(store.result("a-done"), "{}");
    EXPECT_EQ(jobColumn("b-failed", "status"), "failed");
    EXPECT_EQ(store.jobStats(std::nullopt), (Stats{{"pending", 1}, {"completed", 1}, {"failed", 1}}));
    EXPECT_EQ(store.jobStats(meetingB), (Stats{{"failed", 1}}));
}

// retireAudio marks every unfinished job of the meeting as failed, whether failed, running or
// pending, and drops their leases. It deletes the meeting's chunks. Completed jobs, their results
// and other meetings' rows are kept.
TEST_F(JobSessionTest, RetiringAudioFailsUnfinishedJobsAndDropsOnlyThatMeetingsChunks) {
    for (const char* id : {"done", "failed", "running", "pending"}) store.enqueue(jobItem(id));
    store.enqueue(jobItem("b-pending", meetingB));
    complete("done", R"({"text":"bleibt"})");
    failNext("failed");
    const JobLease holder = *store.claimNext(at(0), 120);
    ASSERT_EQ(holder.item.id, "running");
    for (int index = 0; index < 3; ++index) store.registerChunk(chunkAt(meetingA, AudioSource::meeting, index, 10.0 * index));
    const AudioChunk kept = chunkAt(meetingB, AudioSource::microphone, 0, 0);
    store.registerChunk(kept);

    store.retireAudio(meetingA);
    EXPECT_EQ(jobColumn("done", "status"), "completed");
    EXPECT_EQ(store.result("done"), R"({"text":"bleibt"})");
    for (const char* id : {"failed", "running", "pending"}) {
        EXPECT_EQ(jobColumn(id, "status"), "failed") << id;
        EXPECT_EQ(jobColumn(id, "last_error"), "Audio bewusst entfernt") << id;
        EXPECT_EQ(jobColumn(id, "lease_token"), std::nullopt) << id;
    }
    // The running job's lease was cleared, so its holder can no longer finish it.
    EXPECT_EQ(meetingFailure([&] { store.finish(holder, "{}", at(1)); }), "Veraltete oder unbekannte Worker-Lease.");
    EXPECT_EQ(jobColumn("b-pending", "status"), "pending");
    EXPECT_EQ(store.registeredChunkCount(), 1);
    EXPECT_EQ(raw.textValue("SELECT id FROM chunks", {}), kept.id.text());
    EXPECT_EQ(store.completedResults(meetingA), (std::vector<std::string>{R"({"text":"bleibt"})"}));
}

// forgetSession deletes the meeting's jobs, archived results and chunks, and leaves every row of
// other meetings.
TEST_F(JobSessionTest, ForgettingAMeetingDeletesAllItsRowsAndNoOthers) {
    store.enqueue(jobItem("a1", meetingA));
    store.enqueue(jobItem("b1", meetingB));
    complete("a1", "{}");
    complete("b1", "{}");
    for (const Uuid& meeting : {meetingA, meetingB}) {
        // Restarting both meetings gives each one an archive row and leaves both jobs pending.
        // That makes the deletion visible in every table.
        store.restartSession(meeting);
        store.registerChunk(chunkAt(meeting, AudioSource::meeting, 0, 0));
    }
    store.forgetSession(meetingA);
    EXPECT_EQ(store.jobStats(meetingA), Stats{});
    EXPECT_EQ(store.jobStats(std::nullopt), (Stats{{"pending", 1}}));
    EXPECT_EQ(raw.textValue("SELECT group_concat(job_id) FROM result_history", {}), "b1");
    EXPECT_EQ(store.registeredChunkCount(), 1);
    // b1 is pending after its restart, so its archived result is what is shown.
    EXPECT_EQ(store.completedResults(meetingB), (std::vector<std::string>{"{}"}));
}

}  // namespace varnelo::test
