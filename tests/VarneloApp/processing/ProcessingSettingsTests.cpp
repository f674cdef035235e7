/*
 * Checks the processing settings and summary requests of InferenceController, built by
 * ControllerSetup over a temporary meeting folder with fake worker programs. Speech and summary
 * defaults are saved as owner-only JSON files in the root folder, validated on saving and on
 * reading, and read again by a rebuilt controller. summarize writes a request file for the meeting
 * and starts the summary worker only when the chat model and the meeting folder exist and no
 * worker, recording or maintenance is active. retry sends failed jobs back to pending unless the
 * meeting's audio was removed.
 */
#include "ControllerSetup.hpp"
#include "support/app/FakeWorker.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/SummaryInstructions.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "support/Failures.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace varnelo::test {
namespace {

// One message covers both limits, 3,000 characters for the base prompt and 1,500 for the meeting
// hint, and it is raised when either is exceeded.
const std::string promptTooLong =
    "Der Grund-Prompt darf höchstens 3.000 Zeichen und der Meeting-Hinweis höchstens 1.500 Zeichen enthalten.";

std::filesystem::path requestFile(const ControllerSetup& setup, const Uuid& meeting) {
    // Where summarize puts one meeting's request, under the setup's root folder.
    return SummaryInstructions::requestURL(meeting, setup.folder.root);
}

TEST(ProcessingSettingsTest, StartsWithTheBuiltInDefaultsWhenNoFilesExist) {
    ControllerSetup setup;
    InferenceController& controller = setup.controller();
    // Without settings files the controller uses Nemotron, German, no terms and strength 2.0, plus
    // the built-in base prompt and an empty meeting hint.
    EXPECT_EQ(controller.speechConfiguration(), (SpeechConfiguration{SpeechModel::nemotron, "de-DE", {}, 2.0f}));
    EXPECT_EQ(controller.summaryInstructions(),
              (SummaryInstructions{std::string(SummaryInstructions::defaultBasePrompt), ""}));
    EXPECT_EQ(controller.error(), std::nullopt);
    EXPECT_EQ(controller.status(), "Lokale Verarbeitung bereit");
    EXPECT_EQ(controller.revision(), 0);
    EXPECT_FALSE(controller.isRunning());
}

TEST(ProcessingSettingsTest, SavedSpeechDefaultsArePrivateValidatedAndReadByTheNextController) {
    ControllerSetup setup;
    // Terms are trimmed, empty ones dropped, and a second term that differs only in case is
    // removed, leaving a single "Varnelo".
    setup.controller().saveSpeechConfiguration({SpeechModel::parakeet, "auto", {" Varnelo ", "varnelo", ""}, 2.5f});

    const SpeechConfiguration expected{SpeechModel::parakeet, "auto", {"Varnelo"}, 2.5f};
    EXPECT_EQ(setup.controller().speechConfiguration(), expected);
    const std::filesystem::path file = setup.folder.root / "speech-defaults.json";
    // Only the owner may read and write the saved file.
    EXPECT_EQ(permissionsOf(file), 0600U);
    // A rebuilt controller reads the file again, so the saved values outlast the first controller.
    setup.rebuild();
    EXPECT_EQ(setup.controller().speechConfiguration(), expected);
    EXPECT_EQ(setup.controller().error(), std::nullopt);
}

TEST(ProcessingSettingsTest, AnInvalidSpeechConfigurationIsThrownAndChangesNothing) {
    ControllerSetup setup;
    InferenceController& controller = setup.controller();
    controller.saveSpeechConfiguration({SpeechModel::parakeet, "auto", {}, 1.5f});
    const std::string stored = fileContent(setup.folder.root / "speech-defaults.json");

    const SpeechConfiguration english{SpeechModel::nemotron, "en-US", {}, 2.0f};
    // English is refused as invalid data. The message asks for German or automatic, strength 1 to
    // 3 and at most 100 terms.
    EXPECT_EQ(meetingErrorOf(MeetingError::Kind::invalidData, [&] { controller.saveSpeechConfiguration(english); }),
              "Bitte Deutsch oder Automatisch, Stärke 1–3 und höchstens 100 Begriffe wählen.");
    EXPECT_EQ(controller.speechConfiguration(), (SpeechConfiguration{SpeechModel::parakeet, "auto", {}, 1.5f}));
    // The refusal leaves the stored file exactly as it was.
    EXPECT_EQ(fileContent(setup.folder.root / "speech-defaults.json"), stored);
}

TEST(ProcessingSettingsTest, UnreadableDefaultsLeaveTheBuiltInOnesAndSayWhy) {
    ControllerSetup setup;
    // With unparsable JSON the controller falls back to the initial defaults and reports the
    // reason in error().
    std::ofstream(setup.folder.root / "speech-defaults.json") << "{kaputt";
    InferenceController& speechBroken = setup.controller();
    EXPECT_EQ(speechBroken.speechConfiguration(), SpeechConfiguration::initialDefaults());
    ASSERT_TRUE(speechBroken.error().has_value());
    EXPECT_TRUE(speechBroken.error()->starts_with("Spracheinstellungen konnten nicht geladen werden: "));

    // A stored base prompt over the limit is refused on reading as well; its message wins.
    std::ofstream(setup.folder.root / "summary-defaults.json")
        << Json{{"basePrompt", std::string(3001, 'x')}, {"meetingPrompt", ""}}.dump();
    setup.rebuild();
    InferenceController& bothBroken = setup.controller();
    // The over-limit stored prompt is not used, and the built-in one stays in place.
    EXPECT_EQ(bothBroken.summaryInstructions().basePrompt, SummaryInstructions::defaultBasePrompt);
    EXPECT_EQ(bothBroken.error(), "Zusammenfassungs-Einstellungen konnten nicht geladen werden: " + promptTooLong);
}

TEST(ProcessingSettingsTest, BasePromptIsStoredUpToItsLimitWithAnEmptyMeetingHint) {
    ControllerSetup setup;
    InferenceController& controller = setup.controller();
    const std::filesystem::path file = setup.folder.root / "summary-defaults.json";

    // At 3,001 characters, one over the limit, the prompt is refused before anything is written,
    // so no file exists afterwards.
    EXPECT_EQ(meetingErrorOf(MeetingError::Kind::invalidData,
                             [&] { controller.saveSummaryBasePrompt(std::string(3001, 'a')); }),
              promptTooLong);
    EXPECT_FALSE(std::filesystem::exists(file));

    controller.saveSummaryBasePrompt(std::string(3000, 'a'));
    EXPECT_EQ(controller.summaryInstructions(), (SummaryInstructions{std::string(3000, 'a'), ""}));
    // The meeting hint is stored as an empty string beside the base prompt.
    EXPECT_EQ(Json::parse(fileContent(file)), (Json{{"basePrompt", std::string(3000, 'a')}, {"meetingPrompt", ""}}));
    EXPECT_EQ(permissionsOf(file), 0600U);
}

TEST(ProcessingSettingsTest, BasePromptNeedsLocalStorage) {
    ControllerSetup setup;
    // A controller without local storage refuses to save the prompt and writes nothing.
    InferenceController& controller = setup.controllerWithoutStorage();
    EXPECT_EQ(meetingErrorOf(MeetingError::Kind::storage, [&] { controller.saveSummaryBasePrompt("Kurz."); }),
              "Lokaler Speicher ist nicht verfügbar.");
    EXPECT_FALSE(std::filesystem::exists(setup.folder.root / "summary-defaults.json"));
}

TEST(SummaryRequestTest, AnOverlongPromptIsRefusedWithTheCoreMessageAndStartsNothing) {
    ControllerSetup setup;
    // A worker with no output lines, enough for summarize to start it.
    const FakeWorker brevalor(setup.workers.path(), "Brevalor", {});
    const Uuid meeting = setup.createMeeting();
    InferenceController& controller = setup.controller();

    // At 1,501 characters the hint is one over its limit: the error is set, no request file is
    // written and nothing starts.
    controller.summarize(meeting, std::string(1501, 'h'));
    EXPECT_EQ(controller.error(), promptTooLong);
    EXPECT_FALSE(std::filesystem::exists(requestFile(setup, meeting)));
    EXPECT_FALSE(controller.isRunning());

    // At 1,500 characters the hint is accepted, the earlier error is cleared and the worker
    // starts.
    controller.summarize(meeting, std::string(1500, 'h'));
    EXPECT_EQ(controller.error(), std::nullopt);
    EXPECT_TRUE(controller.isRunning());
}

TEST(SummaryRequestTest, AValidRequestIsWrittenWithTheBasePromptOfThatMomentAndStartsTheSummaryWorker) {
    ControllerSetup setup;
    const FakeWorker brevalor(setup.workers.path(), "Brevalor",
                              {{{FakeWorker::summaryLine("loadingSummary"), FakeWorker::summaryLine("summarizing"),
                                 FakeWorker::summaryLine("summaryFinished")}}});
    const Uuid meeting = setup.createMeeting();
    InferenceController& controller = setup.controller();
    controller.saveSummaryBasePrompt("Nur Entscheidungen.");

    // The hint is stored without its leading spaces and trailing newline.
    controller.summarize(meeting, "  Fokus auf das Budget.\n");
    EXPECT_EQ(controller.status(), "Zusammenfassung wird vorbereitet …");
    EXPECT_EQ(controller.summarySession(), meeting);
    EXPECT_EQ(controller.titleSession(), std::nullopt);
    // Changing the base prompt after the request leaves the written request untouched, so it still
    // holds "Nur Entscheidungen.".
    controller.saveSummaryBasePrompt("Alles.");
    EXPECT_EQ(TranscriptStorage::readOptional<SummaryInstructions>(requestFile(setup, meeting)),
              (SummaryInstructions{"Nur Entscheidungen.", "Fokus auf das Budget."}));
    EXPECT_EQ(permissionsOf(requestFile(setup, meeting)), 0600U);

    ASSERT_TRUE(setup.runUntilIdle());
    // The worker receives protocol 1, the root and models folders, and the meeting's id as its
    // session.
    EXPECT_EQ(brevalor.arguments(0),
              (std::vector<std::string>{"--protocol", "1", "--root", setup.folder.root.string(), "--models",
                                        setup.folder.models.string(), "--session", meeting.text()}));
    EXPECT_EQ(controller.status(), "Lokale Verarbeitung abgeschlossen");
    // After the finished line the summary session is cleared and the status reports completion.
    EXPECT_EQ(controller.summarySession(), std::nullopt);
    EXPECT_EQ(controller.error(), std::nullopt);
}

TEST(SummaryRequestTest, IsRefusedWhenTheChatModelOrTheMeetingFolderIsMissing) {
    ControllerSetup setup;
    const FakeWorker brevalor(setup.workers.path(), "Brevalor", {});
    const Uuid meeting = setup.createMeeting();
    // The fourth entry is absent, so the chat model file is missing.
    setup.folder.writeModelFiles({"asr", "asr", "diar", std::nullopt});
    InferenceController& controller = setup.controller();

    controller.summarize(meeting, "");
    // The missing chat model is reported before any request file is written.
    EXPECT_EQ(controller.error(), "Das Zusammenfassungsmodell fehlt.");
    EXPECT_FALSE(std::filesystem::exists(requestFile(setup, meeting)));

    setup.folder.writeModelFiles({"asr", "asr", "diar", "chat"});
    const Uuid gone = Uuid::random();
    // A random id names no meeting folder, so summarize fails with some other message and the
    // worker never starts.
    controller.summarize(gone, "");
    ASSERT_TRUE(controller.error().has_value());
    EXPECT_NE(controller.error(), "Das Zusammenfassungsmodell fehlt.");
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(brevalor.starts(), 0);
}

TEST(SummaryRequestTest, DoesNothingWhileAWorkerRunsOrARecordingIsActive) {
    ControllerSetup setup;
    // A speech worker that keeps running until signalled, so the controller stays busy.
    const FakeWorker vocatrix(setup.workers.path(), "Vocatrix", {{{}, FakeWorker::End::waitForSignal}});
    const FakeWorker brevalor(setup.workers.path(), "Brevalor", {{{FakeWorker::summaryLine("summaryFinished")}}});
    setup.queueJob();
    const Uuid meeting = setup.createMeeting();
    InferenceController& controller = setup.controller();
    controller.kick();
    ASSERT_TRUE(controller.isRunning());

    // While a worker runs, the request is dropped silently: no error and no file.
    controller.summarize(meeting, "Hinweis");
    EXPECT_EQ(controller.error(), std::nullopt);
    EXPECT_FALSE(std::filesystem::exists(requestFile(setup, meeting)));
    EXPECT_EQ(controller.summarySession(), std::nullopt);

    // An active recording also blocks the request.
    controller.captureChanged(true);
    ASSERT_TRUE(setup.runUntilIdle());
    controller.summarize(meeting, "Hinweis");
    EXPECT_FALSE(std::filesystem::exists(requestFile(setup, meeting)));

    // Maintenance blocks it too, even after the recording has ended.
    controller.setMaintenanceActive(true);
    controller.captureChanged(false);
    controller.summarize(meeting, "Hinweis");
    EXPECT_FALSE(std::filesystem::exists(requestFile(setup, meeting)));
    controller.setMaintenanceActive(false);

    // With no worker, recording or maintenance active, the request file is written and the summary
    // session is set.
    controller.summarize(meeting, "Hinweis");
    EXPECT_TRUE(std::filesystem::exists(requestFile(setup, meeting)));
    EXPECT_EQ(controller.summarySession(), meeting);
}

TEST(RetryTest, SendsFailedJobsBackClearsTheErrorAndRaisesTheRevisionOnce) {
    ControllerSetup setup;
    setup.folder.writeModels({scriptedModels().nemotron, scriptedModels().parakeet, std::nullopt});
    const Uuid meeting = setup.queueJob();
    // The job is claimed and then failed, so retry has a failed job to send back.
    const auto lease = setup.folder.jobs.claimNext(Date::now(), 60);
    ASSERT_TRUE(lease.has_value());
    setup.folder.jobs.fail(*lease, "Kaputt", Date::now());
    InferenceController& controller = setup.controller();
    // An overlong hint leaves an error in place before the retry.
    controller.summarize(meeting, std::string(1501, 'x'));
    ASSERT_TRUE(controller.error().has_value());

    controller.retry(meeting);
    EXPECT_EQ(setup.folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"pending", 1}}));
    EXPECT_EQ(controller.error(), std::nullopt);
    // The revision rises exactly once for the retry.
    EXPECT_EQ(controller.revision(), 1);
    // The diarization model is missing, so the work waits.
    EXPECT_EQ(controller.status(), "Sprachmodelle fehlen. Audio bleibt gesichert.");
}

TEST(RetryTest, LeavesAMeetingWhoseAudioWasRemovedAlone) {
    ControllerSetup setup;
    const Uuid meeting = setup.queueJob();
    const auto lease = setup.folder.jobs.claimNext(Date::now(), 60);
    setup.folder.jobs.fail(*lease, "Kaputt", Date::now());
    // The removed marker in the meeting folder records that the audio is gone.
    std::ofstream(meetingFolder(setup.folder.root, meeting) / AudioArchive::removedMarkerName) << "{}";
    InferenceController& controller = setup.controller();

    controller.retry(meeting);
    // The job stays failed and the revision does not change, so retry did nothing.
    EXPECT_EQ(setup.folder.jobs.jobStats(meeting), (std::map<std::string, int>{{"failed", 1}}));
    EXPECT_EQ(controller.revision(), 0);
}

}  // namespace
}  // namespace varnelo::test
