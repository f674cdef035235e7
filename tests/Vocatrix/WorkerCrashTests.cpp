// Workers killed in the middle of a job, and jobs whose lease runs out under them. A chunk whose
// "audio.wav" is a named pipe holds the worker inside its job until the test lets it go on (or
// kills it), so the moment of the kill never depends on timing.

#include "support/SpeechWorkerFolder.hpp"
#include "support/StalledAudio.hpp"

#include "MeetingCore/Date.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "support/FileTree.hpp"
#include "support/TestPrograms.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace varnelo::test {

namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// Lease lengths short enough that an abandoned job returns to the queue within seconds, yet
// long enough that a renewal held up by a busy machine still comes in time.
const ChildProcess::Environment shortLeases{{"VARNELO_WORKER_LEASE_SECONDS", "2"},
                                            {"VARNELO_WORKER_HEARTBEAT_SECONDS", "0.25"}};
constexpr auto leaseRunsOut = 2200ms;

struct StalledMeeting {
    explicit StalledMeeting(SpeechWorkerFolder& folder)
        : window(folder.recordMeeting(meeting, {{AudioSource::meeting, tone(5), 0}}).at(0)),
          audio(folder.chunkStore.chunkDirectory(window.chunks.front())) {}
    Uuid meeting = Uuid::random();
    TranscriptionWindow window;
    StalledAudio audio;
};

std::string jobColumn(const SpeechWorkerFolder& folder, const std::string& id, const std::string& column) {
    SQLiteConnection raw(folder.root / SQLiteJobStore::fileName, 5000ms);
    return raw.textValue("SELECT " + column + " FROM jobs WHERE id=?", {id}).value_or("<null>");
}

// Starts a worker, waits until it works on its job, and kills it there.
void killInTheMiddle(const SpeechWorkerFolder& folder) {
    const TempDirectory outputs;
    ChildProcess worker = folder.start(outputs / "output", ChildProcess::Input::pipe, shortLeases);
    waitForOutput(outputs / "output", "transcribing");
    // Long enough for renewals: only the kill ends the lease.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(exitStatus(worker.stop(SIGKILL, 5s)), 128 + SIGKILL);
}

WorkerRun runToEnd(const SpeechWorkerFolder& folder) {
    const TempDirectory outputs;
    ChildProcess worker = folder.start(outputs / "output", ChildProcess::Input::nullDevice, shortLeases);
    const int status = exitStatus(worker.wait());
    return {status, statusLines(outputs / "output")};
}

TEST(WorkerCrash, AJobOfAKilledWorkerIsDoneByTheNextOneAfterItsLeaseEnded) {
    SpeechWorkerFolder folder;
    StalledMeeting stalled(folder);
    const std::string id = stalled.window.id();

    killInTheMiddle(folder);
    EXPECT_EQ(jobColumn(folder, id, "status"), "running");
    stalled.audio.restore();

    std::this_thread::sleep_for(leaseRunsOut);
    const WorkerRun next = runToEnd(folder);
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.lines, (Lines{"loading", "transcribing", "diarizing", "saved", "finished"}));
    EXPECT_EQ(jobColumn(folder, id, "status"), "completed");
    EXPECT_EQ(jobColumn(folder, id, "attempts"), "2");
    EXPECT_EQ(folder.resultOf(stalled.window).words.size(), 3u);
}

TEST(WorkerCrash, AJobThatTakesTheWorkerDownEveryTimeFailsAtItsFourthClaim) {
    SpeechWorkerFolder folder;
    StalledMeeting stalled(folder);
    const auto healthy = folder.recordMeeting(Uuid::random(), {{AudioSource::meeting, tone(5), 0}});

    for (int claim = 1; claim <= 3; ++claim) {
        killInTheMiddle(folder);
        EXPECT_EQ(jobColumn(folder, stalled.window.id(), "attempts"), std::to_string(claim));
        std::this_thread::sleep_for(leaseRunsOut);
    }
    const WorkerRun fourth = runToEnd(folder);

    EXPECT_EQ(fourth.status, 0);
    EXPECT_EQ(fourth.lines, (Lines{"loading", "jobFailed: Auftrag wurde mehrfach abgebrochen.", "transcribing",
                                   "diarizing", "saved", "finished"}));
    EXPECT_EQ(jobColumn(folder, stalled.window.id(), "status"), "failed");
    EXPECT_EQ(jobColumn(folder, stalled.window.id(), "last_error"), "Auftrag wurde mehrfach abgebrochen.");
    EXPECT_EQ(folder.resultOf(healthy.at(0)).words.size(), 3u);
}

TEST(WorkerCrash, ALeaseReturnedToTheQueueMeanwhileFailsTheStoringButNotTheJob) {
    SpeechWorkerFolder folder;
    StalledMeeting stalled(folder);
    const std::string id = stalled.window.id();
    const TempDirectory outputs;
    // No renewal comes before the lease ends.
    ChildProcess worker = folder.start(outputs / "output", ChildProcess::Input::nullDevice,
                                       {{"VARNELO_WORKER_LEASE_SECONDS", "2"}, {"VARNELO_WORKER_HEARTBEAT_SECONDS", "600"}});
    waitForOutput(outputs / "output", "transcribing");
    std::this_thread::sleep_for(leaseRunsOut);
    // The app returns the expired lease while the worker still works on the job.
    EXPECT_EQ(folder.jobs.recoverExpired(Date::now()), 1);
    stalled.audio.release();

    EXPECT_EQ(exitStatus(worker.wait()), 0);
    // The job was pending again, so the same worker took it once more and stored it.
    EXPECT_EQ(statusLines(outputs / "output"),
              (Lines{"loading", "transcribing", "diarizing", "jobFailed: Veraltete oder unbekannte Worker-Lease.",
                     "transcribing", "diarizing", "saved", "finished"}));
    EXPECT_EQ(jobColumn(folder, id, "status"), "completed");
    EXPECT_EQ(jobColumn(folder, id, "attempts"), "2");
}

}  // namespace

}  // namespace varnelo::test
