// The controller driving the real Vocatrix and Brevalor programs on a data folder recorded
// through the core, with stand-in speech models and a tiny scripted chat model. A chunk whose
// audio is a named pipe holds the speech worker inside its job for as long as a test needs.

#include "ControllerSetup.hpp"
#include "Vocatrix/StalledAudio.hpp"

#include "MeetingCore/MeetingFolder.hpp"
#include "support/FileTree.hpp"
#include "support/TinyChatModel.hpp"

#include <gtest/gtest.h>

#include <signal.h>

#include <set>
#include <sstream>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;

const std::string transcribing = "Audio wird lokal transkribiert …";

// Stand-in speech models and a chat model that answers every prompt with `answer`.
void writeModels(ControllerSetup& setup, const std::string& answer, bool withDiarization = true) {
    const TempDirectory scratch;
    TinyChatModel::writeScripted(scratch / "chat.gguf", answer);
    const StandinModels speech = scriptedModels();
    const auto standin = [](const std::string& lines) { return "NEMO-STANDIN 1\n" + lines; };
    setup.folder.writeModelFiles({standin(*speech.nemotron), standin(*speech.parakeet),
                                  withDiarization ? std::optional(standin(*speech.diarization)) : std::nullopt,
                                  fileContent(scratch / "chat.gguf")});
}

// A controller over the built workers, with leases short enough that an abandoned job is back
// in the queue within a few seconds.
struct WorkersSetup : ControllerSetup {
    WorkersSetup() { useBuiltWorkers(); }
    ScopedEnvironmentVariable lease{"VARNELO_WORKER_LEASE_SECONDS", "4"};
    ScopedEnvironmentVariable heartbeat{"VARNELO_WORKER_HEARTBEAT_SECONDS", "0.5"};

    // A meeting of one 12-second track, its window queued.
    TranscriptionWindow recordMeeting(const Uuid& meeting) {
        return folder.recordMeeting(meeting, {{AudioSource::meeting, tone(12), 0}}).at(0);
    }
    std::filesystem::path chunkFolder(const TranscriptionWindow& window) const {
        return folder.chunkStore.chunkDirectory(window.chunks.front());
    }
};

// The processes this process has started and not yet reaped.
std::set<pid_t> childProcesses() {
    std::set<pid_t> children;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::istringstream list(fileContent(task.path() / "children"));
        for (pid_t child = 0; list >> child;) children.insert(child);
    }
    return children;
}

TEST(ProcessingWithWorkersTest, ARecordingStopsTheWorkerAndTheLeasedJobIsDoneAfterItsLeaseRunsOut) {
    WorkersSetup setup;
    writeModels(setup, R"({"title":"Budgetrunde"})");
    const Uuid meeting = Uuid::random();
    const TranscriptionWindow window = setup.recordMeeting(meeting);
    StalledAudio stalled(setup.chunkFolder(window));
    InferenceController& controller = setup.controller();
    controller.kick();
    ASSERT_TRUE(setup.runUntil([&] { return controller.status() == transcribing; }));

    controller.captureChanged(true);
    ASSERT_TRUE(setup.runUntilIdle());
    EXPECT_EQ(controller.error(), std::nullopt);
    EXPECT_EQ(controller.status(), "Audio wird gesichert. Die lokale KI startet nach Aufnahmeende.");
    EXPECT_EQ(setup.folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"running", 1}}));
    stalled.restore();

    controller.captureChanged(false);
    EXPECT_EQ(controller.status(), "Unterbrochener Auftrag wird freigegeben …");
    EXPECT_FALSE(controller.isRunning());
    // Every five seconds the controller looks again; once the lease has run out the job is
    // back in the queue and the speech worker starts over.
    ASSERT_TRUE(setup.runUntil([&] {
        if (!controller.isRunning()) setup.main.advance(InferenceController::recheckDelay);
        return controller.isRunning();
    }));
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
    EXPECT_EQ(controller.status(), "Sprachmodelle fehlen. Audio bleibt gesichert.");
    EXPECT_FALSE(controller.isRunning());
    EXPECT_TRUE(childProcesses().empty());
    EXPECT_EQ(setup.titleQuestions, 0);
    EXPECT_EQ(setup.folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"pending", 1}}));
}

TEST(ProcessingWithWorkersTest, AWorkerKilledByASignalCountsAsFailed) {
    WorkersSetup setup;
    writeModels(setup, R"({"title":"Budgetrunde"})");
    const TranscriptionWindow window = setup.recordMeeting(Uuid::random());
    StalledAudio stalled(setup.chunkFolder(window));
    InferenceController& controller = setup.controller();
    controller.kick();
    ASSERT_TRUE(setup.runUntil([&] { return controller.status() == transcribing; }));
    const std::set<pid_t> children = childProcesses();
    ASSERT_EQ(children.size(), 1U);

    ::kill(*children.begin(), SIGKILL);
    ASSERT_TRUE(setup.runUntilIdle());
    EXPECT_EQ(controller.error(), "KI-Verarbeitung wurde unterbrochen. Gesicherte Ergebnisse bleiben erhalten. "
                                  "Erneut versuchen ist nach Freigabe des Auftrags möglich.");
    EXPECT_EQ(controller.status(), transcribing);
    stalled.restore();
}

}  // namespace
}  // namespace varnelo::test
