// The controller driving the real Vocatrix and Brevalor programs on a data folder recorded
// through the core, with stand-in speech models and a tiny scripted chat model. A chunk whose
// audio is a named pipe holds the speech worker inside its job for as long as a test needs.

#include "ControllerSetup.hpp"
#include "support/StalledAudio.hpp"

#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/MeetingTitleArtifact.hpp"
#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "support/FileTree.hpp"
#include "support/TinyChatModel.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <set>
#include <sstream>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

// Each test builds a WorkersSetup, writes the model files, records a meeting whose window lands in
// the job queue, then kicks the InferenceController and checks its status, error, revision and the
// meeting's job stats. Time on the main executor moves only when a test calls main.advance, while
// runUntil and runUntilIdle wait for the real worker processes. startStalledRun returns only once
// the status shows transcription, so a test that needs a busy worker calls it first, and it must
// release or restore the StalledAudio before it ends. childProcesses reads the kernel's per-thread
// child lists to see which worker processes exist at a given moment.
const std::string transcribing = "Audio wird lokal transkribiert …";

// Stand-in speech models and a chat model that answers every prompt with `answer`.
void writeModels(ControllerSetup& setup, const std::string& answer, bool withDiarization = true) {
    // The chat model goes to a scratch file and is read back as bytes, so the scratch directory
    // only has to live until writeModelFiles has its content.
    const TempDirectory scratch;
    TinyChatModel::writeScripted(scratch / "chat.gguf", answer);
    const StandinModels speech = scriptedModels();
    const auto standin = [](const std::string& lines) { return "NEMO-STANDIN 1\n" + lines; };
    // Passing nullopt in the diarization slot leaves that model out;
    // AMissingDiarizationModelStartsNothing relies on this.
    setup.folder.writeModelFiles({standin(*speech.nemotron), standin(*speech.parakeet),
                                  withDiarization ? std::optional(standin(*speech.diarization)) : std::nullopt,
                                  fileContent(scratch / "chat.gguf")});
}

// A controller over the built workers, with leases short enough that an abandoned job is back
// in the queue within a few seconds.
struct WorkersSetup : ControllerSetup {
    WorkersSetup() { useBuiltWorkers(); }
    // A 4-second lease is what the capture test waits out before the interrupted job is picked up
    // again.
    ScopedEnvironmentVariable lease{"VARNELO_WORKER_LEASE_SECONDS", "4"};
    ScopedEnvironmentVariable heartbeat{"VARNELO_WORKER_HEARTBEAT_SECONDS", "0.5"};

    // A meeting of one 12-second track, its window queued.
    TranscriptionWindow recordMeeting(const Uuid& meeting) {
        // One track of tone(12) at offset 0; at(0) takes the first window the recording queued.
        return folder.recordMeeting(meeting, {{AudioSource::meeting, tone(12), 0}}).at(0);
    }
    // Records the meeting with audio that holds the speech worker in its job, starts the worker
    // and returns once it works on that job.
    StalledAudio startStalledRun(const Uuid& meeting) {
        const TranscriptionWindow window = recordMeeting(meeting);
        // The StalledAudio is put in place before kick, so the worker meets the pipe when it opens
        // the chunk's audio.
        StalledAudio stalled(folder.chunkStore.chunkDirectory(window.chunks.front()));
        controller().kick();
        // EXPECT rather than ASSERT: a timeout is reported, but the stalled audio is still
        // returned so the caller can undo it.
        EXPECT_TRUE(runUntil([&] { return controller().status() == transcribing; }));
        return stalled;
    }
};

// The processes this process has started and not yet reaped.
std::set<pid_t> childProcesses() {
    std::set<pid_t> children;
    // Each thread of this process has its own children file, so every task is scanned and the PIDs
    // are merged into one set.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::istringstream list(fileContent(task.path() / "children"));
        // The file holds PIDs separated by spaces; extraction fails at the end of the stream and
        // ends the loop.
        for (pid_t child = 0; list >> child;) children.insert(child);
    }
    return children;
}

TEST(ProcessingWithWorkersTest, PendingJobsAreTranscribedAndThenTheMeetingGetsItsTitle) {
    WorkersSetup setup;
    writeModels(setup, R"({"title":"Budgetrunde"})");
    const Uuid meeting = Uuid::random();
    setup.titleCandidates = {meeting};
    StalledAudio stalled = setup.startStalledRun(meeting);
    InferenceController& controller = setup.controller();
    // The worker waits inside its job: only the monitor moves the revision.
    const std::int64_t before = controller.revision();
    // Four seconds on the hand-driven main clock; the expected +2 pins how often the monitor fires
    // in that span, so changing its period changes this number.
    setup.main.advance(4s);
    EXPECT_EQ(controller.revision(), before + 2);
    EXPECT_TRUE(controller.isRunning());
    // No title is asked for while transcription is still under way.
    EXPECT_EQ(setup.titleQuestions, 0);

    // Releasing the pipe lets the worker read the audio and finish its job.
    stalled.release();
    ASSERT_TRUE(setup.runUntil([&] { return !setup.generatedTitles.empty() && !controller.isRunning(); }));
    // The order matters: transcription, voice assignment and saving finish before the title run
    // for the candidate meeting, which loads the summary model.
    EXPECT_EQ(setup.statuses, (std::vector<std::string>{
                                  "Sprachmodelle werden geprüft und geladen …",
                                  transcribing,
                                  "Stimmen werden lokal zugeordnet …",
                                  "Transkript gespeichert",
                                  "Lokale Verarbeitung abgeschlossen",
                                  "Meeting-Titel wird erstellt …",
                                  "Zusammenfassungsmodell wird geladen …",
                                  "Meeting-Titel wird lokal erstellt …",
                                  "Meeting-Titel erstellt",
                              }));
    EXPECT_EQ(controller.error(), std::nullopt);
    // The meeting has exactly one job, and it is completed.
    EXPECT_EQ(setup.folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"completed", 1}}));
    EXPECT_EQ(setup.generatedTitles, std::vector<Uuid>{meeting});
    EXPECT_EQ(controller.attemptedTitles(), std::set<Uuid>{meeting});
    const auto title = TranscriptStorage::readOptional<MeetingTitleArtifact>(meetingFolder(setup.folder.root, meeting) /
                                                                               "automatic-title.json");
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(title->title(), "Budgetrunde");
}

TEST(ProcessingWithWorkersTest, ARecordingStopsTheWorkerAndTheLeasedJobIsDoneAfterItsLeaseRunsOut) {
    WorkersSetup setup;
    writeModels(setup, R"({"title":"Budgetrunde"})");
    const Uuid meeting = Uuid::random();
    StalledAudio stalled = setup.startStalledRun(meeting);
    InferenceController& controller = setup.controller();

    // A capture starting while the worker holds the job stops the worker, but the job stays
    // leased, so the store still counts it as running.
    controller.captureChanged(true);
    ASSERT_TRUE(setup.runUntilIdle());
    EXPECT_EQ(controller.error(), std::nullopt);
    EXPECT_EQ(controller.status(), "Audio wird gesichert. Die lokale KI startet nach Aufnahmeende.");
    EXPECT_EQ(setup.folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"running", 1}}));
    stalled.restore();

    controller.captureChanged(false);
    // Right after the capture ends nothing runs; the controller waits for the lease to lapse.
    EXPECT_EQ(controller.status(), "Unterbrochener Auftrag wird freigegeben …");
    EXPECT_FALSE(controller.isRunning());
    // Every five seconds the controller looks again; once the lease has run out the job is
    // back in the queue and the speech worker starts over.
    ASSERT_TRUE(setup.runUntil([&] {
        // The clock moves by recheckDelay only while nothing runs, so the loop advances time just
        // until the interrupted job has been picked up again.
        if (!controller.isRunning()) setup.main.advance(InferenceController::recheckDelay);
        return controller.isRunning();
    }));
    // The second run, after the recheck, completes the same job.
    ASSERT_TRUE(setup.runUntil([&] { return controller.status() == "Lokale Verarbeitung abgeschlossen"; }));
    ASSERT_TRUE(setup.runUntilIdle());
    EXPECT_EQ(setup.folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"completed", 1}}));
    EXPECT_EQ(controller.error(), std::nullopt);
}

TEST(ProcessingWithWorkersTest, AMissingDiarizationModelStartsNothing) {
    WorkersSetup setup;
    writeModels(setup, R"({"title":"Budgetrunde"})", false);
    const Uuid meeting = Uuid::random();
    setup.recordMeeting(meeting);
    setup.titleCandidates = {meeting};
    InferenceController& controller = setup.controller();

    controller.kick();
    // Checked straight after kick, without waiting: the missing diarization model is noticed at
    // once, no process is started, and the job stays pending.
    EXPECT_EQ(controller.status(), "Sprachmodelle fehlen. Audio bleibt gesichert.");
    EXPECT_FALSE(controller.isRunning());
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_EQ(setup.titleQuestions, 0);
    EXPECT_EQ(setup.folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"pending", 1}}));
}

TEST(ProcessingWithWorkersTest, AWorkerKilledByASignalCountsAsFailed) {
    WorkersSetup setup;
    writeModels(setup, R"({"title":"Budgetrunde"})");
    StalledAudio stalled = setup.startStalledRun(Uuid::random());
    InferenceController& controller = setup.controller();
    const std::set<pid_t> children = childProcesses();
    // Exactly one child exists: the speech worker, caught while it waits in its job.
    ASSERT_EQ(children.size(), 1U);

    ::kill(*children.begin(), SIGKILL);
    ASSERT_TRUE(setup.runUntilIdle());
    EXPECT_EQ(controller.error(), "KI-Verarbeitung wurde unterbrochen. Gesicherte Ergebnisse bleiben erhalten. "
                                  "Erneut versuchen ist nach Freigabe des Auftrags möglich.");
    // The status keeps its last value; the interruption shows only in the error.
    EXPECT_EQ(controller.status(), transcribing);
    stalled.restore();
}

TEST(ProcessingWithWorkersTest, ASummaryRequestRunsTheSummaryWorkerForThatMeeting) {
    WorkersSetup setup;
    writeModels(setup, R"({"overview":[],"decisions":[],"tasks":[],"openQuestions":[]})");
    const Uuid meeting = Uuid::random();
    setup.recordMeeting(meeting);
    InferenceController& controller = setup.controller();
    controller.kick();
    ASSERT_TRUE(setup.runUntilIdle());
    ASSERT_EQ(controller.status(), "Lokale Verarbeitung abgeschlossen");
    const std::filesystem::path request = SummaryInstructions::requestURL(meeting, setup.folder.root);

    // 1501 characters is one over the meeting-hint limit named in the message; the request is
    // rejected before any request file is written or any worker is started.
    controller.summarize(meeting, std::string(1501, 'x'));
    EXPECT_EQ(controller.error(), "Der Grund-Prompt darf höchstens 3.000 Zeichen und der Meeting-Hinweis höchstens "
                                  "1.500 Zeichen enthalten.");
    EXPECT_FALSE(std::filesystem::exists(request));
    EXPECT_FALSE(controller.isRunning());

    // Cleared so that the list checked below holds only the statuses of the summary run.
    setup.statuses.clear();
    controller.summarize(meeting, "Nur das Budget.");
    EXPECT_EQ(controller.summarySession(), meeting);
    EXPECT_EQ(controller.error(), std::nullopt);
    ASSERT_TRUE(setup.runUntilIdle());
    // The stored request pairs the default base prompt with the hint exactly as given.
    EXPECT_EQ(TranscriptStorage::readOptional<SummaryInstructions>(request),
              (SummaryInstructions{std::string(SummaryInstructions::defaultBasePrompt), "Nur das Budget."}));
    EXPECT_EQ(setup.statuses, (std::vector<std::string>{"Zusammenfassung wird vorbereitet …",
                                                        "Zusammenfassungsmodell wird geladen …",
                                                        "Zusammenfassung entsteht lokal …",
                                                        "Lokale Verarbeitung abgeschlossen"}));
    EXPECT_EQ(controller.error(), std::nullopt);
    EXPECT_TRUE(std::filesystem::exists(meetingFolder(setup.folder.root, meeting) / "summary.json"));
}

}  // namespace
}  // namespace varnelo::test
