/*
 * Drives InferenceController through ControllerSetup, with FakeWorker scripts placed in the
 * setup's worker folder as the Vocatrix speech program and the Brevalor summary program. Each test
 * provides work: a transcription job, an unfinished diarization, a title candidate or a summary
 * request. It then calls `kick` or `summarize`, runs the manual executor until a condition holds,
 * and checks the status texts, the error text, the revision count, and the worker starts and
 * arguments. The groups cover which work is chosen, failed launches, how a worker's end becomes an
 * error, interruption by a recording, and shutdown.
 */
#include "ControllerSetup.hpp"
#include "support/app/FakeWorker.hpp"

#include "MeetingCore/Date.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>

namespace varnelo::test {
namespace {

using End = FakeWorker::End;

// Texts the controller is expected to publish, shared by several tests below.
const std::string capturing = "Audio wird gesichert. Die lokale KI startet nach Aufnahmeende.";
const std::string modelsMissing = "Sprachmodelle fehlen. Audio bleibt gesichert.";
const std::string titleFailed =
    "Der automatische Meeting-Titel konnte nicht erstellt werden. Du kannst das Meeting selbst umbenennen.";
const std::string runFailed =
    "KI-Verarbeitung wurde unterbrochen. Gesicherte Ergebnisse bleiben erhalten. Erneut "
    "versuchen ist nach Freigabe des Auftrags möglich.";
const std::string genericFailure = "Lokale Verarbeitung fehlgeschlagen.";

// Every worker gets these first. Title runs append the session and --title-only to them.
std::vector<std::string> speechArguments(const ControllerSetup& setup) {
    return {"--protocol", "1", "--root", setup.folder.root.string(), "--models", setup.folder.models.string()};
}

// The first scripted run prints nine lines and then ends. The second waits for a signal, so the
// re-decision after the first run leaves a worker running. The unknown word line produces no
// status.
TEST(WorkDecisionTest, ASpeechRunRelaysItsLinesAsGermanTextsAndLooksForWorkAgain) {
    ControllerSetup setup;
    const FakeWorker vocatrix(
        setup.workers.path(), "Vocatrix",
        {{{FakeWorker::speechLine("loading"), FakeWorker::speechLine("transcribing"),
           FakeWorker::speechLine("diarizing"), FakeWorker::speechLine("saved"), FakeWorker::speechLine("transcribing"),
           FakeWorker::speechLine("saved"), FakeWorker::speechLine("unknownWord"), FakeWorker::speechLine("saved"),
           FakeWorker::speechLine("finished")}},
         {{}, End::waitForSignal}});
    setup.queueJob();
    InferenceController& controller = setup.controller();

    // The decision and the start happen inside `kick`, before any executor task runs.
    controller.kick();
    EXPECT_TRUE(controller.isRunning());
    EXPECT_EQ(controller.summarySession(), std::nullopt);
    EXPECT_EQ(controller.titleSession(), std::nullopt);
    // A second start shows the controller looked for work again after the first run ended.
    ASSERT_TRUE(setup.runUntil([&] { return vocatrix.starts() == 2 && controller.isRunning(); }));

    EXPECT_EQ(vocatrix.arguments(0), speechArguments(setup));
    EXPECT_TRUE(vocatrix.inputEnded(0));
    EXPECT_EQ(setup.statuses, (std::vector<std::string>{
                                  "Sprachmodelle werden geprüft und geladen …",
                                  "Audio wird lokal transkribiert …",
                                  "Stimmen werden lokal zugeordnet …",
                                  "Transkript gespeichert",
                                  "Audio wird lokal transkribiert …",
                                  "Transkript gespeichert",
                                  "Lokale Verarbeitung abgeschlossen",
                                  // The job is still pending (the fake took none), so the worker starts again.
                                  "Sprachmodelle werden geprüft und geladen …",
                              }));
    // Three saved lines, the finished line and the end of the run.
    EXPECT_EQ(controller.revision(), 5);
    EXPECT_EQ(controller.error(), std::nullopt);
}

// The fake worker only waits, so any revision change comes from the monitor timer.
TEST(WorkDecisionTest, TheMonitorRaisesTheRevisionEveryTwoSecondsWhileAWorkerRuns) {
    ControllerSetup setup;
    const FakeWorker vocatrix(setup.workers.path(), "Vocatrix", {{{}, End::waitForSignal}});
    setup.queueJob();
    InferenceController& controller = setup.controller();
    controller.kick();
    ASSERT_TRUE(setup.runUntil([&] { return vocatrix.inputEnded(0); }));

    // Worked timing: 1999 ms gives 0, one more millisecond gives 1, and six more seconds add ticks
    // at 4, 6 and 8 s, giving 4.
    setup.main.advance(std::chrono::milliseconds(1999));
    EXPECT_EQ(controller.revision(), 0);
    setup.main.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(controller.revision(), 1);
    setup.main.advance(std::chrono::seconds(6));
    EXPECT_EQ(controller.revision(), 4);

    // A recording ends the run. The captured revision already includes the end of the run, so the
    // next 10 s must add nothing, showing the monitor stopped with the worker.
    controller.captureChanged(true);
    ASSERT_TRUE(setup.runUntilIdle());
    const std::int64_t afterEnd = controller.revision();
    setup.main.advance(std::chrono::seconds(10));
    EXPECT_EQ(controller.revision(), afterEnd);
}

// No job is queued, so the only work is a title, found by asking the hook.
TEST(WorkDecisionTest, TitleWorkComesOnlyWithoutSpeechWorkAndIsAskedOfTheHook) {
    ControllerSetup setup;
    const Uuid meeting = Uuid::random();
    const FakeWorker brevalor(setup.workers.path(), "Brevalor",
                              {{{FakeWorker::summaryLine("loadingSummary"), FakeWorker::summaryLine("titling"),
                                 FakeWorker::summaryLine("titleFinished")}}});
    setup.titleCandidates = {meeting};
    InferenceController& controller = setup.controller();

    controller.kick();
    // The hook is asked and the meeting marked as attempted during `kick`, before the executor
    // runs.
    EXPECT_EQ(controller.attemptedTitles(), std::set<Uuid>{meeting});
    EXPECT_EQ(controller.titleSession(), meeting);
    EXPECT_EQ(controller.summarySession(), std::nullopt);
    ASSERT_TRUE(setup.runUntilIdle());

    std::vector<std::string> expectedArguments = speechArguments(setup);
    expectedArguments.insert(expectedArguments.end(), {"--session", meeting.text(), "--title-only"});
    EXPECT_EQ(brevalor.arguments(0), expectedArguments);
    EXPECT_EQ(setup.statuses,
              (std::vector<std::string>{"Meeting-Titel wird erstellt …", "Zusammenfassungsmodell wird geladen …",
                                        "Meeting-Titel wird lokal erstellt …", "Meeting-Titel erstellt"}));
    EXPECT_EQ(setup.generatedTitles, std::vector<Uuid>{meeting});
    // After the run the hook is asked again and has no further candidate.
    EXPECT_EQ(setup.titleQuestions, 2);
    EXPECT_EQ(controller.titleSession(), std::nullopt);
    // The meeting stays marked as attempted, so the hook's candidate is not taken up a second
    // time.
    EXPECT_EQ(controller.attemptedTitles(), std::set<Uuid>{meeting});
}

TEST(WorkDecisionTest, MissingModelsHoldTheWorkBack) {
    // Speech work waits for the diarization model and then starts no title run either.
    {
        // Only the third model is missing: the job is there, but no worker starts and the hook is
        // never asked.
        ControllerSetup setup({scriptedModels().nemotron, scriptedModels().parakeet, std::nullopt});
        const FakeWorker vocatrix(setup.workers.path(), "Vocatrix", {});
        setup.queueJob();
        setup.titleCandidates = {Uuid::random()};
        setup.controller().kick();
        EXPECT_EQ(setup.controller().status(), modelsMissing);
        EXPECT_FALSE(setup.controller().isRunning());
        EXPECT_EQ(setup.titleQuestions, 0);
        EXPECT_EQ(vocatrix.starts(), 0);
    }
    // Without the chat model there is no title run, and the status stays as it was.
    {
        ControllerSetup setup;
        // Speech models exist but the chat model does not, and no speech work is queued, so the
        // controller stays ready without asking the hook.
        setup.folder.writeModelFiles({"asr", "asr", "diar", std::nullopt});
        setup.titleCandidates = {Uuid::random()};
        setup.controller().kick();
        EXPECT_EQ(setup.controller().status(), "Lokale Verarbeitung bereit");
        EXPECT_EQ(setup.titleQuestions, 0);
        EXPECT_TRUE(setup.controller().attemptedTitles().empty());
    }
}

TEST(WorkDecisionTest, AnUnfinishedSpeakerAssignmentAloneStartsTheSpeechWorker) {
    ControllerSetup setup;
    const FakeWorker vocatrix(setup.workers.path(), "Vocatrix", {{{}, End::waitForSignal}});
    setup.unfinishedDiarization();
    setup.controller().kick();
    EXPECT_TRUE(setup.controller().isRunning());
    ASSERT_TRUE(setup.runUntil([&] { return vocatrix.starts() == 1; }));
}

TEST(WorkDecisionTest, NothingHappensWhileHeldOffStoppingOrWithoutStorage) {
    ControllerSetup setup;
    const FakeWorker vocatrix(setup.workers.path(), "Vocatrix", {{{}, End::waitForSignal}});
    setup.queueJob();

    // Without a job database, `kick` neither starts a worker nor changes the ready status,
    // although a job is queued.
    InferenceController& withoutStorage = setup.controllerWithoutStorage();
    withoutStorage.kick();
    EXPECT_FALSE(withoutStorage.isRunning());
    EXPECT_EQ(withoutStorage.status(), "Lokale Verarbeitung bereit");

    setup.rebuild();
    InferenceController& controller = setup.controller();
    controller.setMaintenanceActive(true);
    controller.kick();
    EXPECT_FALSE(controller.isRunning());
    // Turning maintenance off starts nothing by itself. The next trigger here is the end of the
    // recording below.
    controller.setMaintenanceActive(false);

    controller.captureChanged(true);
    EXPECT_EQ(controller.status(), capturing);
    EXPECT_FALSE(controller.isRunning());
    controller.captureChanged(false);
    // Ending the recording starts the speech run at once, with its first status already published.
    EXPECT_TRUE(controller.isRunning());
    EXPECT_EQ(controller.status(), "Sprachmodelle werden geprüft und geladen …");

    setup.rebuild();
    InferenceController& stopping = setup.controller();
    // After `shutdown`, a `kick` starts nothing.
    stopping.shutdown();
    stopping.kick();
    EXPECT_FALSE(stopping.isRunning());
}

TEST(WorkDecisionTest, AJobStillLeasedIsLookedAtAgainEveryFiveSecondsUntilItsLeaseEnds) {
    ControllerSetup setup;
    const FakeWorker vocatrix(setup.workers.path(), "Vocatrix", {{{}, End::waitForSignal}});
    setup.queueJob();
    // Claims the queued job for an hour, so the controller finds it leased by someone else.
    const std::optional<JobLease> lease = setup.folder.jobs.claimNext(Date::now(), 3600);
    ASSERT_TRUE(lease.has_value());
    InferenceController& controller = setup.controller();

    controller.kick();
    // A second kick starts nothing either; it only shows the release status.
    controller.kick();
    EXPECT_EQ(controller.status(), "Unterbrochener Auftrag wird freigegeben …");
    EXPECT_FALSE(controller.isRunning());
    // The lease runs out in real time; only the re-check looks again.
    const Date renewed = Date::now();
    // Shortens the lease to 0.1 s, then waits in real time until 0.2 s have passed, so the lease
    // has surely expired before the timer fires.
    setup.folder.jobs.renew(*lease, renewed, 0.1);
    while (Date::now() <= Date(renewed.secondsSinceReferenceDate() + 0.2)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Only the 5 s re-check looks again: at 4999 ms nothing runs, and at 5000 ms the worker
    // starts.
    setup.main.advance(std::chrono::milliseconds(4999));
    EXPECT_FALSE(controller.isRunning());
    setup.main.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(controller.isRunning());
    // The freed job is pending again, and it is the only job in the store.
    EXPECT_EQ(setup.folder.jobs.jobStats(std::nullopt), (std::map<std::string, int>{{"pending", 1}}));
}

TEST(WorkerLaunchTest, AMissingOrNonExecutableWorkerIsReportedAndStartsNothing) {
    enum class Worker { missing, notExecutable, noFolder };
    const std::filesystem::path workingFolder = std::filesystem::current_path();
    for (const Worker worker : {Worker::missing, Worker::notExecutable, Worker::noFolder}) {
        SCOPED_TRACE(static_cast<int>(worker));
        ControllerSetup setup;
        // Missing writes no file. Not executable writes a script without the execute bit. No
        // folder writes a script and makes it executable below.
        if (worker != Worker::missing) std::ofstream(setup.workers / "Vocatrix") << "#!/bin/sh\nexit 0\n";
        // A program folder the system could not tell is never looked up relative to the working folder.
        if (worker == Worker::noFolder) {
            std::filesystem::permissions(setup.workers / "Vocatrix", std::filesystem::perms(0755));
            // With the working folder set to the worker folder and `workerFolder` empty, a
            // relative lookup would find the script. The missing-helper error proves no such
            // lookup happens.
            std::filesystem::current_path(setup.workers.path());
            setup.workerFolder = "";
        }
        setup.queueJob();
        InferenceController& controller = setup.controller();
        controller.kick();
        EXPECT_EQ(controller.error(), "Lokaler KI-Helper fehlt. Bitte die App neu bauen.");
        EXPECT_FALSE(controller.isRunning());
        EXPECT_EQ(controller.summarySession(), std::nullopt);
        EXPECT_EQ(controller.titleSession(), std::nullopt);
        // Restores the working folder for the next case and for later tests. Only EXPECT checks
        // precede it, so it is always reached.
        std::filesystem::current_path(workingFolder);
    }
}

TEST(WorkerLaunchTest, AProgramTheSystemCannotStartRollsTheRunBack) {
    ControllerSetup setup;
    const Uuid meeting = Uuid::random();
    setup.titleCandidates = {meeting};
    // Executable, but neither a binary nor a script with an interpreter line. Starting it fails
    // with ENOEXEC, whose system text ends the error message.
    std::ofstream(setup.workers / "Brevalor") << "kein Programm";
    std::filesystem::permissions(setup.workers / "Brevalor", std::filesystem::perms(0755));
    InferenceController& controller = setup.controller();

    controller.kick();
    EXPECT_EQ(controller.error(), std::string("Der lokale KI-Helper „Brevalor“ konnte nicht gestartet werden: ") +
                                      std::strerror(ENOEXEC));
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(controller.titleSession(), std::nullopt);
    // The title status published before the launch stays, while the title session is rolled back
    // to none.
    EXPECT_EQ(controller.status(), "Meeting-Titel wird erstellt …");
}

TEST(WorkerEndTest, FailuresBecomeErrorTextsAndOnlyTitleRunsLookForWorkAgain) {
    struct Case {
        std::string name;
        bool title;
        FakeWorker::Run run;
        std::string error;
        bool looksAgain;
    };
    const std::vector<Case> cases{
        {"speech run failing with a message",
         false,
         {{FakeWorker::speechLine("loading"), FakeWorker::speechLine("failed", "Modell fehlt.")}, End::exit, 1},
         "Modell fehlt.",
         false},
        {"speech run failing without a message",
         false,
         {{FakeWorker::speechLine("failed")}, End::exit, 1},
         genericFailure,
         false},
        {"speech run ending silently", false, {{}, End::exit, 1}, runFailed, false},
        {"speech run killed by a signal",
         false,
         {{FakeWorker::speechLine("loading")}, End::killItself},
         runFailed,
         false},
        {"job failing, run going on",
         false,
         {{FakeWorker::speechLine("jobFailed", "Fenster kaputt."), FakeWorker::speechLine("finished")}},
         "Fenster kaputt.",
         true},
        {"title run ending silently", true, {{}, End::exit, 1}, titleFailed, true},
        {"title run killed by a signal", true, {{}, End::killItself}, titleFailed, true},
        {"title run failing with a message",
         true,
         {{FakeWorker::summaryLine("failed", "Kein Titel.")}, End::exit, 1},
         "Kein Titel.",
         true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        ControllerSetup setup;
        const Uuid meeting = Uuid::random();
        // Title cases script Brevalor and find work through the hook. Speech cases script Vocatrix
        // and find work through an unfinished diarization.
        const FakeWorker worker(setup.workers.path(), item.title ? "Brevalor" : "Vocatrix", {item.run});
        if (item.title) {
            setup.titleCandidates = {meeting};
        } else {
            setup.unfinishedDiarization();
        }
        InferenceController& controller = setup.controller();
        controller.kick();
        // The next decision would start the speech worker again; without the model it only says so.
        if (!item.title) setup.folder.writeModels({scriptedModels().nemotron, scriptedModels().parakeet, std::nullopt});
        ASSERT_TRUE(setup.runUntilIdle());

        EXPECT_EQ(controller.error(), item.error);
        // The end of the run, and the finished line of the run that went on.
        EXPECT_EQ(controller.revision(), item.looksAgain && !item.title ? 2 : 1);
        if (item.title) {
            // The hook is asked once by `kick` and once after the run. The failed meeting stays
            // attempted and gets no generated title.
            EXPECT_EQ(setup.titleQuestions, 2);
            EXPECT_EQ(controller.attemptedTitles(), std::set<Uuid>{meeting});
            EXPECT_TRUE(setup.generatedTitles.empty());
        } else {
            EXPECT_EQ(controller.status() == modelsMissing, item.looksAgain);
        }
    }
}

TEST(CaptureTest, ARecordingTerminatesTheRunningWorkerWithoutAnError) {
    ControllerSetup setup;
    const FakeWorker vocatrix(setup.workers.path(), "Vocatrix",
                              {{{FakeWorker::speechLine("loading")}, End::waitForSignal}});
    setup.queueJob();
    InferenceController& controller = setup.controller();
    controller.kick();
    ASSERT_TRUE(setup.runUntil(
        [&] { return controller.status() == "Sprachmodelle werden geprüft und geladen …" && vocatrix.inputEnded(0); }));

    // The worker is terminated, but the controller counts as running until the worker's end has
    // been handled on the executor.
    controller.captureChanged(true);
    EXPECT_TRUE(controller.isRunning());
    ASSERT_TRUE(setup.runUntilIdle());
    EXPECT_EQ(controller.error(), std::nullopt);
    EXPECT_EQ(controller.status(), capturing);
    // While the recording lasts, the pending job starts no new worker.
    EXPECT_EQ(vocatrix.starts(), 1);

    controller.captureChanged(false);
    EXPECT_TRUE(controller.isRunning());
    // Ending the recording decides again and starts the speech worker a second time.
    ASSERT_TRUE(setup.runUntil([&] { return vocatrix.starts() == 2; }));
}

TEST(CaptureTest, AnInterruptedTitleRunIsTriedAgain) {
    ControllerSetup setup;
    const Uuid meeting = Uuid::random();
    const FakeWorker brevalor(setup.workers.path(), "Brevalor",
                              {{{FakeWorker::summaryLine("loadingSummary")}, End::waitForSignal}});
    setup.titleCandidates = {meeting};
    InferenceController& controller = setup.controller();
    controller.kick();
    ASSERT_TRUE(setup.runUntil([&] { return brevalor.inputEnded(0); }));

    controller.captureChanged(true);
    ASSERT_TRUE(setup.runUntilIdle());
    EXPECT_EQ(controller.error(), std::nullopt);
    // The interrupted title is no longer marked as attempted, so the hook's candidate can be taken
    // up again.
    EXPECT_TRUE(controller.attemptedTitles().empty());
    EXPECT_TRUE(setup.generatedTitles.empty());
    EXPECT_EQ(controller.status(), capturing);
}

TEST(CaptureTest, AnInterruptedSummaryRunIsNotResumed) {
    ControllerSetup setup;
    const Uuid meeting = setup.createMeeting();
    const FakeWorker brevalor(setup.workers.path(), "Brevalor",
                              {{{FakeWorker::summaryLine("summarizing")}, End::waitForSignal}});
    InferenceController& controller = setup.controller();
    // Starts a summary run directly, without a kick.
    controller.summarize(meeting, "");
    ASSERT_TRUE(setup.runUntil([&] { return brevalor.inputEnded(0); }));

    controller.captureChanged(true);
    ASSERT_TRUE(setup.runUntilIdle());
    controller.captureChanged(false);
    // After the recording ends, the summary is not started again: Brevalor was started once in
    // total.
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(brevalor.starts(), 1);
    EXPECT_EQ(controller.error(), std::nullopt);
}

TEST(ShutdownTest, TerminatesTheWorkerAndSetsNoError) {
    ControllerSetup setup;
    // A second waiting run is scripted, so any restart after shutdown would show as a second
    // start.
    const FakeWorker vocatrix(setup.workers.path(), "Vocatrix", {{{}, End::waitForSignal}, {{}, End::waitForSignal}});
    setup.queueJob();
    InferenceController& controller = setup.controller();
    controller.kick();
    ASSERT_TRUE(setup.runUntil([&] { return vocatrix.inputEnded(0); }));

    controller.shutdown();
    ASSERT_TRUE(setup.runUntilIdle());
    EXPECT_EQ(controller.error(), std::nullopt);
    EXPECT_EQ(vocatrix.starts(), 1);
    const std::int64_t revision = controller.revision();
    // The monitor stopped with the worker, so the revision stays unchanged.
    setup.main.advance(std::chrono::seconds(10));
    EXPECT_EQ(controller.revision(), revision);
}

TEST(ShutdownTest, TheControllerCanGoWhileItsWorkerRuns) {
    ControllerSetup setup;
    const FakeWorker vocatrix(setup.workers.path(), "Vocatrix", {{{}, End::waitForSignal}});
    setup.queueJob();
    setup.controller().kick();
    ASSERT_TRUE(setup.runUntil([&] { return vocatrix.inputEnded(0); }));
    // Destroys the controller while its worker still runs; the test passes if the executor then
    // runs without touching it.
    setup.rebuild();
    // Whatever the worker's threads posted finds the controller gone.
    setup.main.advance(std::chrono::seconds(10));
}

}  // namespace
}  // namespace varnelo::test
