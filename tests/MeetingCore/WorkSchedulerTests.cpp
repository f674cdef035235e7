/*
 * Tests that WorkScheduler::enqueue turns audio chunks into pending "transcribe" jobs, one per
 * planned window, with the window's JSON as payload and an id the window itself computes. Each
 * test fills the store from JobStoreTest through enqueue, with or without the tail, and reads the
 * jobs table back through jobs(). They check grouping per meeting and track, that repeated calls
 * queue nothing new, that payloads are the same bytes however chunk metadata was written, and that
 * a conflicting payload or a bad group raises a MeetingError while jobs already queued stay.
 */
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/MeetingSession.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/WindowPlanner.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include "JobStoreTesting.hpp"

#include <algorithm>
#include <cstdio>

namespace varnelo::test {
namespace {

// Chunks as capture makes them: lengths from sample counts that are not round, so start
// times are doubles without a short decimal form.
std::vector<AudioChunk> capturedChunks(Uuid session, AudioSource source, int count) {
    std::vector<AudioChunk> chunks;
    std::int64_t samplesBefore = 0;
    for (int index = 0; index < count; ++index) {
        // Each chunk is 160001 to 160003 samples, about 10.0000625 s at 16 kHz, so the second
        // chunk starts at 160001 / 16000 + 0.1 = 10.1000625 s.
        const std::int64_t samples = 160'001 + (index % 3);
        chunks.emplace_back(Uuid::random(), session, source, index, static_cast<double>(samplesBefore) / 16000.0 + 0.1,
                            samples, 16000);
        samplesBefore += samples;
    }
    return chunks;
}

}  // namespace

class WorkSchedulerTest : public JobStoreTest {
protected:
    // id → payload of every job, in id order.
    std::map<std::string, std::string> jobs() {
        std::map<std::string, std::string> found;
        // Every row must be a pending transcribe job; only id and payload are kept, so comparing
        // two results compares exactly what was queued.
        raw.query("SELECT id,payload,session_id,kind,status FROM jobs", {}, [&](const SQLiteConnection::Row& row) {
            EXPECT_EQ(row.text(3), "transcribe");
            EXPECT_EQ(row.text(4), "pending");
            found[row.text(0)] = row.text(1);
        });
        return found;
    }
};

TEST_F(WorkSchedulerTest, EachTrackOfEachMeetingIsPlannedOnItsOwnAndOnlyCompleteWindowsWithoutTheTail) {
    std::vector<AudioChunk> chunks;
    for (const Uuid& meeting : {meetingA, meetingB}) {
        for (const AudioSource source : allCases<AudioSource>()) {
            const auto track = trackChunks(meeting, source, 8);
            chunks.insert(chunks.end(), track.begin(), track.end());
        }
    }
    // Reversed so the test shows enqueue groups and orders the chunks itself instead of relying on
    // the order they arrive in.
    std::reverse(chunks.begin(), chunks.end());

    WorkScheduler::enqueue(chunks, store, false);
    auto scheduled = jobs();
    // Eight chunks per track give four jobs without the tail, each a full window of six chunks;
    // the two chunks left in each track wait.
    EXPECT_EQ(scheduled.size(), 4u);
    for (const auto& [id, payload] : scheduled) {
        const auto window = fromJsonText<TranscriptionWindow>(payload);
        EXPECT_EQ(window.id(), id);
        EXPECT_EQ(window.chunks.size(), 6u);
        EXPECT_EQ(jobColumn(id, "session_id"), window.sessionID.text());
        for (const AudioChunk& chunk : window.chunks) {
            EXPECT_EQ(chunk.sessionID, window.sessionID);
            EXPECT_EQ(chunk.source, window.source);
        }
        // Planning a job's own chunks again, tail included, yields exactly that one window, so
        // each payload is a whole window and not a slice of one.
        EXPECT_EQ(WindowPlanner::plan(window.chunks, 60, true), std::vector<TranscriptionWindow>{window});
    }

    WorkScheduler::enqueue(chunks, store, false);
    EXPECT_EQ(jobs(), scheduled);
    // With the tail, each track's leftover chunks become a window too, raising the count from four
    // to eight.
    WorkScheduler::enqueue(chunks, store, true);
    EXPECT_EQ(store.jobCount(), 8);
    EXPECT_TRUE(std::includes(jobs().begin(), jobs().end(), scheduled.begin(), scheduled.end()));

    WorkScheduler::enqueue({}, store, true);
    EXPECT_EQ(store.jobCount(), 8);
}

TEST_F(WorkSchedulerTest, FiftyNineSecondsWaitForTheTailAndThenBecomeOneJob) {
    std::vector<AudioChunk> chunks;
    // Ten chunks of 5.9 s end at 59 s, short of a 60-second window, so nothing is queued until the
    // tail is asked for.
    for (int index = 0; index < 10; ++index) chunks.push_back(chunkAt(meetingA, AudioSource::meeting, index, 5.9 * index, 5.9));
    WorkScheduler::enqueue(chunks, store, false);
    EXPECT_EQ(store.jobCount(), 0);
    WorkScheduler::enqueue(chunks, store, true);
    const auto scheduled = jobs();
    ASSERT_EQ(scheduled.size(), 1u);
    EXPECT_EQ(fromJsonText<TranscriptionWindow>(scheduled.begin()->second).chunks, chunks);
}

TEST_F(WorkSchedulerTest, ThePayloadIsTheWindowWithSortedKeysAtEveryLevel) {
    const AudioChunk chunk(*Uuid::parse("6F9619FF-8B86-4D01-B42D-00C04FC964FF"), meetingA, AudioSource::microphone, 0,
                           0.1, 48000, 16000);
    // A 3-second chunk (48000 samples at 16000 Hz) never fills a window, so only a call with the
    // tail queues it.
    WorkScheduler::enqueue({chunk}, store, true);
    // The id is the session, the source, the chunk id twice and v1; it holds no times.
    const std::string id = "E621E1F8-C36C-495A-93FC-0C247A3E6E5F:microphone:6F9619FF-8B86-4D01-B42D-00C04FC964FF:"
                           "6F9619FF-8B86-4D01-B42D-00C04FC964FF:v1";
    // The payload is compact JSON with keys in byte order both in the window and in each chunk, so
    // equal windows give equal bytes.
    EXPECT_EQ(jobs(), (std::map<std::string, std::string>{
                          {id, R"({"chunks":[{"id":"6F9619FF-8B86-4D01-B42D-00C04FC964FF","sampleCount":48000,)"
                               R"("sampleRate":16000,"schemaVersion":1,"sequence":0,)"
                               R"("sessionID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","source":"microphone",)"
                               R"("startSeconds":0.1}],"sessionID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F",)"
                               R"("source":"microphone"})"}}));
}

TEST_F(WorkSchedulerTest, ChunksReadBackFromTheirMetadataFilesScheduleTheSameBytes) {
    // Thirteen chunks of about 10 s give two windows without the tail and a third with it.
    const auto recorded = capturedChunks(meetingA, AudioSource::microphone, 13);
    WorkScheduler::enqueue(recorded, store, false);
    const auto scheduled = jobs();
    ASSERT_EQ(scheduled.size(), 2u);

    // However "metadata.json" was written (our writer, another key order, spacing, number
    // forms that read as the same double), the chunk read back schedules the same bytes.
    const std::vector<std::function<std::string(const AudioChunk&)>> writers = {
        [](const AudioChunk& chunk) { return toJsonText(chunk); },
        [](const AudioChunk& chunk) {
            char start[40];
            // %.17e prints enough digits for the double to read back to the very same value, in a
            // form unlike the writer's own.
            std::snprintf(start, sizeof start, "%.17e", chunk.startSeconds);
            std::string text = "{\n  \"startSeconds\" : " + std::string(start) + ",\n";
            text += "  \"unknown\": [1, 2],\n";
            text += "  \"sampleRate\": 16000,\n  \"sampleCount\": " + std::to_string(chunk.sampleCount) + ",\n";
            text += "  \"source\": \"microphone\", \"sequence\": " + std::to_string(chunk.sequence) + ",\n";
            text += "  \"sessionID\": \"" + chunk.sessionID.text() + "\", \"id\": \"" + chunk.id.text() + "\",\n";
            return text + "  \"schemaVersion\": 1\n}\n";
        },
    };
    for (const auto& write : writers) {
        std::vector<AudioChunk> readBack;
        for (const AudioChunk& chunk : recorded) {
            const auto metadata = folder / ("metadata-" + chunk.id.text() + ".json");
            std::filesystem::remove(metadata);
            DurableFiles::writeNewFile(metadata, bytesOf(write(chunk)));
            readBack.push_back(fromJsonText<AudioChunk>(textOf(DurableFiles::readFile(metadata))));
        }
        // The read-back chunks must equal the originals and schedule the same ids and payloads,
        // which is why a start time has to survive the round trip to the last bit.
        EXPECT_EQ(readBack, recorded);
        WorkScheduler::enqueue(readBack, store, false);
        EXPECT_EQ(jobs(), scheduled);
    }

    // A chunk that reads back one step off is another window: the queue says so instead of
    // silently keeping two versions.
    auto drifted = recorded;
    // One representable step toward zero keeps the chunk ids, and so the job id, but changes the
    // payload; enqueue then fails and the queue stays as it was.
    drifted[3].startSeconds = std::nextafter(drifted[3].startSeconds, 0.0);
    EXPECT_EQ(meetingFailure([&] { WorkScheduler::enqueue(drifted, store, false); }),
              "Auftrags-ID existiert mit einem anderen Inhalt.");
    EXPECT_EQ(jobs(), scheduled);

    // As the stop and the launch find them: committed by the chunk store, read back by its
    // recovery, then scheduled with the tail. Only the tail is new.
    const DurableChunkStore chunkStore(folder / "Meetings");
    chunkStore.createSession(MeetingSession(meetingA, "Weekly", "firefox-esr", std::nullopt, true));
    for (const AudioChunk& chunk : recorded) {
        chunkStore.commit(chunk, std::vector<std::int16_t>(static_cast<std::size_t>(chunk.sampleCount)));
    }
    const RecoveryReport report = chunkStore.recover();
    EXPECT_EQ(report.chunks, recorded);
    WorkScheduler::enqueue(report.chunks, store, true);
    auto withTail = jobs();
    EXPECT_EQ(withTail.size(), 3u);
    // Erasing the id of the last window planned with the tail must remove exactly one entry,
    // leaving the two jobs from before.
    EXPECT_EQ(withTail.erase(WindowPlanner::plan(recorded, 60, true).back().id()), 1u);
    EXPECT_EQ(withTail, scheduled);
}

TEST_F(WorkSchedulerTest, AFailingGroupStopsTheCallAndKeepsWhatWasQueuedBefore) {
    auto broken = trackChunks(meetingA, AudioSource::meeting, 7);
    // Chunk 2 appears twice in meeting A's track, which enqueue rejects as a duplicate.
    broken.push_back(broken[2]);
    auto healthy = trackChunks(meetingB, AudioSource::meeting, 12);
    std::vector<AudioChunk> chunks = healthy;
    chunks.insert(chunks.end(), broken.begin(), broken.end());

    EXPECT_EQ(meetingFailure([&] { WorkScheduler::enqueue(chunks, store, true); }),
              "Doppelte Audioabschnitte im Verarbeitungsfenster.");
    EXPECT_EQ(store.jobStats(meetingA), (std::map<std::string, int>{}));
    const auto queuedOfHealthy = store.jobCount();
    // Meeting B's twelve chunks make two windows; whether they were queued depends on whether its
    // group ran before meeting A's, so both zero and two are accepted.
    EXPECT_TRUE(queuedOfHealthy == 0 || queuedOfHealthy == 2) << queuedOfHealthy;
}

}  // namespace varnelo::test
