/*
 * Tests how the recorder view model starts a recording, driven through RecorderHarness with fake
 * captures and a main thread whose virtual time only moves when a test advances it. Each test
 * first brings the model to a startable state with steps::ready, then starts and answers or
 * withholds the fake capture, preview and disk calls to reach one outcome: a running recording, a
 * refusal, a cancellation, a timeout or a failed write. Results are read from the model, from the
 * meeting folders on disk, from "library.json" and from the meeting's event log. Tests that leave
 * preview calls pending answer them with steps::answerPreviews at the end.
 */
#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SpeechConfiguration.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "support/FileTree.hpp"
#include "support/SlowSyncFileSystem.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;
namespace steps = RecordingSteps;

// Exact German texts the view model shows; the tests compare them verbatim, so a change of wording
// in the view model must be made here too. This one is the first status of every start, shown
// while the level preview is switched off.
constexpr const char* stoppingPreview = "Pegelvorschau wird beendet …";
constexpr const char* startingSource = "System-Audioquelle wird gestartet …";
constexpr const char* recordingStatus =
    "Aufnahme läuft. Audio wird lokal in höchstens 10-Sekunden-Abschnitten gesichert.";
constexpr const char* startFailedStatus = "Aufnahme konnte nicht gestartet werden.";
constexpr const char* startCancelled = "Aufnahmestart abgebrochen.";
// Shown when a timed-out or cancelled start leaves sound-server streams open, which also sets
// audioRestartRequired (see the cases of the capture test below).
constexpr const char* restartNeeded =
    "Aufnahmestart abgebrochen oder Zeitlimit erreicht. Bitte App neu öffnen, damit keine ausstehende Audioquelle "
    "weiterläuft.";
constexpr const char* preparationCancelled = "Audiovorbereitung abgebrochen.";
// A microphone selection meaning "no microphone": unlike an empty selection it is stored as the
// session's microphoneID.
constexpr const char* microphoneOff = "local.varnelo.audio-off";

// Every status line the view model shows while `action` runs, in order.
std::vector<std::string> statusLines(RecorderViewModel& model, const std::function<void()>& action) {
    // Consecutive equal statuses are dropped, so a change notification that leaves the status line
    // as it was adds nothing.
    std::vector<std::string> lines;
    // The subscription lives in this frame only, so observation ends on return and the lambda's
    // references to `lines` and `model` never outlive them.
    const auto subscription = model.observe(RecorderChange::messages, [&] {
        if (lines.empty() || lines.back() != model.status()) lines.push_back(model.status());
    });
    action();
    return lines;
}

// The Meetings folder must exist here, since std::filesystem::directory_iterator throws when it
// does not; the order of the folders is unspecified, so callers only count them or use a lone one.
std::vector<std::filesystem::path> meetingFolders(RecorderHarness& harness) {
    std::vector<std::filesystem::path> folders;
    for (const auto& item : std::filesystem::directory_iterator(harness.dataFolder() / "Meetings")) {
        folders.push_back(item.path());
    }
    return folders;
}

// Two starts: a padded title is trimmed and kept, while a blank one is stored as "Neues Meeting"
// with an automatic title pending; an empty microphone selection is stored as no microphone and
// the off ID is stored as given.
TEST(RecordingStart, TurnsTheNewMeetingIntoARecordingSessionEntryAndRunningCapture) {
    struct Case {
        const char* title;
        std::string microphone;
        std::string storedTitle;
        bool automaticTitle;
        std::optional<std::string> storedMicrophone;
    };
    const Case cases[] = {
        {"  Wochenrunde \n", "", "Wochenrunde", false, std::nullopt},
        {" \n\t", microphoneOff, "Neues Meeting", true, std::string(microphoneOff)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        RecorderHarness harness;
        auto& model = steps::ready(harness);
        model.newMeeting().setMeetingTitle(c.title);
        model.sources().setSelectedMicrophone(c.microphone);
        MeetingMetadata details;
        details.participants = {"Anna", "Ben"};
        details.transcriptionPhrases = std::vector<std::string>{"Varnelo", "Acme"};
        model.newMeeting().setNewMeetingMetadata(details);

        // An ASSERT inside the lambda only returns from the lambda; the failure is still recorded
        // for the test.
        const auto lines = statusLines(model, [&] { ASSERT_TRUE(steps::start(harness)); });

        // The start shows exactly these three statuses in this order, with no repeat and nothing
        // in between.
        EXPECT_EQ(lines, (std::vector<std::string>{stoppingPreview, startingSource, recordingStatus}));
        ASSERT_TRUE(model.recording().activeSessionID());
        const Uuid meeting = *model.recording().activeSessionID();
        EXPECT_TRUE(model.recording().isRecording());
        EXPECT_FALSE(model.recording().isPaused() || model.recording().isMuted() || model.recording().isBusy() ||
                     model.recording().isStarting());
        EXPECT_TRUE(model.recording().previewSuppressed())
            << "the preview stays off until the new-meeting screen lets it run";
        EXPECT_TRUE(model.recording().hasCapture());
        // The fake capture logs its start arguments; an empty microphone selection appears as "-".
        EXPECT_EQ(harness.capture()->calls,
                  std::vector<std::string>{"start -1 " + (c.microphone.empty() ? std::string("-") : c.microphone)});
        // The title and the consent stay on the new-meeting screen, but the details are moved into
        // the started meeting and cleared.
        EXPECT_EQ(model.newMeeting().newMeetingMetadata(), MeetingMetadata()) << "details go with the meeting";
        EXPECT_EQ(model.newMeeting().meetingTitle(), c.title);
        EXPECT_TRUE(model.newMeeting().consentConfirmed());
        EXPECT_EQ(model.inference().status(), "Audio wird gesichert. Die lokale KI startet nach Aufnahmeende.");

        // Dereferenced without a check: the session manifest must already be in the meeting's
        // folder once the start ends.
        const auto session =
            *TranscriptStorage::readOptional<MeetingSession>(steps::meetingFolder(harness, meeting) / "session.json");
        EXPECT_EQ(session.title, c.storedTitle);
        EXPECT_EQ(session.applicationBundleID, "local.varnelo.system-output");
        EXPECT_EQ(session.microphoneID, c.storedMicrophone);
        EXPECT_TRUE(session.consentConfirmed);
        const auto speech = SpeechConfiguration::forSession(meeting, harness.dataFolder());
        EXPECT_EQ(speech.phrases, (std::vector<std::string>{"Varnelo", "Acme"}));
        // The phrases are stored per session, next to the meeting, and not in the inference
        // settings.
        EXPECT_TRUE(model.inference().speechConfiguration().phrases.empty()) << "the library's settings stay as they are";

        ASSERT_FALSE(model.libraryState().meetings.empty());
        const MeetingEntry& entry = model.libraryState().meetings.front();
        EXPECT_EQ(entry.id, meeting);
        EXPECT_EQ(entry.title, c.storedTitle);
        EXPECT_EQ(entry.state, "recording");
        EXPECT_EQ(entry.automaticTitlePending, c.automaticTitle);
        EXPECT_EQ(entry.metadata->participants, details.participants);
        ASSERT_TRUE(steps::libraryWritten(harness));
        // Reads "library.json" afresh, so the file and the model's library state must match entry
        // for entry.
        EXPECT_EQ(MeetingLibrary(harness.dataFolder()).snapshot(), model.libraryState()) << "the file holds what is shown";
        EXPECT_EQ(steps::events(harness, meeting), (std::vector<std::string>{"starting", "started"}));
    }
}

// Without consent the start ends synchronously; with consent but an application ID that no listed
// source has, it ends without status, error, capture or meeting folder.
TEST(RecordingStart, RefusesWithoutChangingAnythingWhenItCannotStartAndEndsSilentlyForAVanishedSource) {
    RecorderHarness harness;
    auto& model = harness.make();
    bool ended = false;
    model.recording().start([&] { ended = true; });
    EXPECT_TRUE(ended) << "without consent the start ends at once";
    EXPECT_FALSE(model.recording().previewSuppressed());
    EXPECT_FALSE(model.recording().isBusy());
    EXPECT_TRUE(harness.captures.empty());

    model.newMeeting().setConsentConfirmed(true);
    // No such application is listed in the ready harness, so the selection points at nothing.
    model.sources().setSelectedApplication(4711);  // not in the list any more
    model.setStatus("Vorher.");
    ASSERT_TRUE(steps::start(harness));
    EXPECT_EQ(model.status(), "Vorher.");
    EXPECT_FALSE(model.errorMessage());
    EXPECT_FALSE(model.recording().isBusy() || model.recording().isStarting());
    EXPECT_TRUE(model.recording().previewSuppressed());
    EXPECT_TRUE(harness.captures.empty());
    EXPECT_TRUE(meetingFolders(harness).empty());
}

// Captures here wait for an explicit answer, so the first start stays in flight while a second
// start and a waiter are added.
TEST(RecordingStart, ASecondStartWhileOneRunsIsRefusedAndEveryWaiterHearsTheEnd) {
    RecorderHarness harness;
    harness.capturesAnswerAtOnce = false;
    auto& model = steps::ready(harness);
    int ended = 0;
    model.recording().start([&] { ++ended; });
    // One unanswered call on the fake capture means the first start is now waiting for the
    // capture's start.
    ASSERT_TRUE(harness.runUntil([&] { return harness.capture() && harness.capture()->unanswered() == 1; }));
    EXPECT_TRUE(model.recording().isStarting() && model.recording().isBusy());
    EXPECT_FALSE(model.recording().canStart());
    model.recording().start([&] { ++ended; });
    EXPECT_EQ(ended, 1) << "the second start ends at once";
    EXPECT_EQ(harness.captures.size(), 1u);
    bool waited = false;
    // Registered while the start is running, so it is only called when that start ends.
    model.recording().whenStartEnded([&] { waited = true; });

    harness.capture()->answer();
    ASSERT_TRUE(harness.runUntil([&] { return waited; }));
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(model.recording().isStarting());
    EXPECT_TRUE(model.recording().isRecording());
    // With no start running, the waiter is called synchronously, before whenStartEnded returns.
    model.recording().whenStartEnded([&] { ended = 10; });
    EXPECT_EQ(ended, 10) << "no start runs: at once";
}

// The preview's own start never answers, so switching it off before recording cannot finish; the
// start gives up, creates nothing, and both recording and preview stay refused.
TEST(RecordingStart, APreviewThatDoesNotGoOffLeavesNoMeetingAndRefusesRecordingUntilTheAppIsReopened) {
    RecorderHarness harness;
    harness.previewCapturesAnswerAtOnce = false;
    auto& model = steps::ready(harness);
    // A preview whose start never answers: switching it off waits for that start, then for
    // its stop, each up to the preview's own limit.
    model.preview().configure(true, CaptureApplication::systemOutputID, "");
    bool ended = false;
    model.recording().start([&] { ended = true; });
    // Virtual time only; no preview call is answered in between.
    harness.main.advance(12s);

    EXPECT_TRUE(ended);
    EXPECT_EQ(model.errorMessage(), "Die Pegelvorschau konnte nicht beendet werden. Bitte App neu öffnen.");
    EXPECT_EQ(model.status(), stoppingPreview);
    EXPECT_TRUE(model.recording().audioRestartRequired());
    EXPECT_FALSE(model.preview().isEnabled());
    EXPECT_TRUE(meetingFolders(harness).empty());
    EXPECT_TRUE(model.libraryState().meetings.empty());
    EXPECT_TRUE(harness.captures.empty());
    EXPECT_FALSE(model.recording().canStart());
    EXPECT_FALSE(model.recording().canPreview());
    // Answers the preview calls still pending before the harness is destroyed.
    steps::answerPreviews(harness);
}

// Here the preview's stops do answer, so the preview itself ends in the restart-required state and
// its error text becomes the model's error.
TEST(RecordingStart, APreviewThatNeedsARestartEndsTheStartWithItsOwnMessage) {
    RecorderHarness harness;
    harness.previewCapturesAnswerAtOnce = false;
    auto& model = steps::ready(harness);
    model.preview().configure(true, CaptureApplication::systemOutputID, "");
    bool ended = false;
    model.recording().start([&] { ended = true; });
    // The preview gives up on its start after its limit; its stops answer.
    harness.main.advance(10s);
    steps::answerPreviews(harness);

    ASSERT_TRUE(ended);
    ASSERT_TRUE(model.preview().requiresRestart());
    EXPECT_EQ(model.errorMessage(), model.preview().error());
    // The recording's own flag stays off; what blocks further starts is the preview's state.
    EXPECT_FALSE(model.recording().audioRestartRequired()) << "the preview itself refuses from now on";
    EXPECT_EQ(model.status(), stoppingPreview);
    EXPECT_TRUE(meetingFolders(harness).empty());
    EXPECT_FALSE(model.recording().canStart());
}

// The cancellation comes one virtual second into switching the preview off, well before any of its
// limits.
TEST(RecordingStart, CancellingWhileThePreviewGoesOffLeavesNoMeetingBehind) {
    RecorderHarness harness;
    harness.previewCapturesAnswerAtOnce = false;
    auto& model = steps::ready(harness);
    model.preview().configure(true, CaptureApplication::systemOutputID, "");
    bool ended = false;
    model.recording().start([&] { ended = true; });
    harness.main.advance(1s);
    ASSERT_FALSE(ended);

    model.recording().cancelStart();
    harness.main.runUntilIdle();

    EXPECT_TRUE(ended);
    EXPECT_EQ(model.errorMessage(), startCancelled);
    EXPECT_EQ(model.status(), preparationCancelled);
    EXPECT_TRUE(model.recording().previewSuppressed());
    EXPECT_FALSE(model.preview().isEnabled());
    EXPECT_FALSE(model.recording().audioRestartRequired());
    EXPECT_FALSE(model.recording().isBusy() || model.recording().isStarting());
    EXPECT_TRUE(meetingFolders(harness).empty());
    EXPECT_TRUE(model.libraryState().meetings.empty());
    steps::answerPreviews(harness);
}

// The first case is refused before anything is written; the second only fails once the meeting's
// folder and manifest exist, so one folder and a startFailed event remain.
TEST(RecordingStart, FailuresBeforeTheEntryExistsKeepWhatWasWrittenAndNameTheReason) {
    const std::string badPhrase = "Ein Begriff darf maximal 100 Zeichen und keine Steuerzeichen enthalten.";
    const std::string badDetails = "Meeting-Angaben sind zu lang oder ungültig.";
    struct Case {
        const char* name;
        MeetingMetadata details;
        std::string message;
        std::size_t folders;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"a phrase with a control character", MeetingMetadata{{}, {}, std::vector<std::string>{"Ac\tme"}}, badPhrase, 0,
         {}},
        {"a blank participant", MeetingMetadata{{" "}, {}, std::nullopt}, badDetails, 1,
         {"startFailed: " + badDetails}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderHarness harness;
        auto& model = steps::ready(harness);
        model.newMeeting().setNewMeetingMetadata(c.details);
        ASSERT_TRUE(steps::start(harness));

        EXPECT_EQ(model.errorMessage(), c.message);
        EXPECT_EQ(model.status(), startFailedStatus);
        EXPECT_FALSE(model.recording().activeSessionID());
        EXPECT_FALSE(model.recording().isRecording() || model.recording().isBusy() || model.recording().hasCapture());
        EXPECT_TRUE(model.libraryState().meetings.empty());
        EXPECT_TRUE(harness.captures.empty());
        const auto folders = meetingFolders(harness);
        ASSERT_EQ(folders.size(), c.folders);
        // Without a folder there is nothing more on disk to check for this case.
        if (folders.empty()) continue;
        // The meeting's folder stays with its manifest; launch recovery files it in the library.
        EXPECT_TRUE(std::filesystem::exists(folders[0] / "session.json"));
        EXPECT_TRUE(std::filesystem::exists(folders[0] / "speech-configuration.json"));
        // Each meeting's folder is named after its UUID, so the folder name gives the ID for the
        // event log.
        EXPECT_EQ(steps::events(harness, *Uuid::parse(folders[0].filename().string())), c.events);
        EXPECT_EQ(model.newMeeting().newMeetingMetadata(), c.details) << "the details stay for the next attempt";
    }
}

// What "library.json" holds of the meeting, read as the next launch would read it.
std::optional<MeetingEntry> storedEntry(const RecorderHarness& harness, const Uuid& meeting) {
    // A fresh MeetingLibrary reads the file, so this shows what is on disk, not what the model
    // holds.
    const MeetingLibrary library(harness.dataFolder());
    const MeetingEntry* entry = library.snapshot().meeting(meeting);
    return entry ? std::optional(*entry) : std::nullopt;
}

// The disk hangs while the new meeting's entry is written: the window goes on and shows the
// meeting and the start under way, but no source is opened for a meeting the file does not
// hold yet. Once the disk is back the start records, or, when it was cancelled meanwhile (as
// a quit does), ends without a capture and the meeting is marked failed.
TEST(RecordingStart, WaitsForItsEntryOnAHangingDiskWithoutHoldingUpTheWindow) {
    // Each pass builds its own disk and harness, so the cancelled pass starts from nothing the
    // first pass left.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled while the disk hangs" : "the disk comes back");
        SlowSyncFileSystem disk;
        RecorderHarness harness;
        harness.libraryFiles = &disk;
        auto& model = steps::ready(harness);
        // From here on, syncs of the library file block until release().
        disk.hold();
        bool ended = false;
        model.recording().start([&] { ended = true; });
        const auto shown = [&] {
            const auto& active = model.recording().activeSessionID();
            return active && steps::entry(harness, *active);
        };
        // The entry is already in the model's library while its write is still held.
        ASSERT_TRUE(harness.runUntil(shown)) << "the window shows the new meeting at once";
        const Uuid meeting = *model.recording().activeSessionID();
        bool ran = false;
        // A task posted now runs to completion, which shows the held write does not block the main
        // thread.
        harness.main.post([&] { ran = true; });
        harness.main.runUntilIdle();

        EXPECT_TRUE(ran) << "the main thread keeps running its tasks";
        EXPECT_FALSE(ended);
        EXPECT_TRUE(model.recording().isStarting() && model.recording().isBusy());
        EXPECT_FALSE(model.recording().canStart());
        EXPECT_EQ(steps::entry(harness, meeting)->state, "starting");
        EXPECT_FALSE(storedEntry(harness, meeting)) << "the disk has not taken it yet";
        EXPECT_TRUE(harness.captures.empty()) << "no source is opened before the entry is in the file";
        EXPECT_EQ(model.status(), stoppingPreview);
        bool secondEnded = false;
        // Refused even though the first start waits on the disk.
        model.recording().start([&] { secondEnded = true; });
        EXPECT_TRUE(secondEnded) << "a second start ends at once";
        // The cancel is given before the disk comes back, so the start only learns of it once the
        // entry's write has finished.
        if (cancel) model.recording().cancelStart();

        // Lets the held write finish; the start then either opens its capture or, when cancelled,
        // marks the meeting failed and writes the library again.
        disk.release();
        ASSERT_TRUE(harness.runUntil([&] { return ended; }));
        ASSERT_TRUE(steps::libraryWritten(harness));
        EXPECT_FALSE(model.recording().isStarting() || model.recording().isBusy());
        ASSERT_TRUE(storedEntry(harness, meeting));
        if (cancel) {
            EXPECT_TRUE(harness.captures.empty());
            EXPECT_FALSE(model.recording().isRecording() || model.recording().activeSessionID());
            EXPECT_EQ(model.errorMessage(), startCancelled);
            EXPECT_EQ(model.status(), startFailedStatus);
            EXPECT_EQ(storedEntry(harness, meeting)->state, "failed");
            EXPECT_EQ(steps::events(harness, meeting),
                      (std::vector<std::string>{"starting", std::string("startFailed: ") + startCancelled}));
        } else {
            EXPECT_EQ(harness.captures.size(), 1u);
            EXPECT_TRUE(model.recording().isRecording());
            EXPECT_EQ(model.status(), recordingStatus);
            EXPECT_EQ(storedEntry(harness, meeting)->state, "recording");
            EXPECT_EQ(steps::events(harness, meeting), (std::vector<std::string>{"starting", "started"}));
        }
    }
}

// The entry's write fails: the start ends as any failed start after the meeting's folder
// exists, with the file system's reason, and neither the window nor the file keeps a meeting
// whose entry was reported as not stored. The folder stays for launch recovery.
TEST(RecordingStart, AnEntryThatCannotBeWrittenEndsTheStartBeforeAnySourceIsOpened) {
    // The library file goes through the test file system, so its next sync can be made to fail.
    SlowSyncFileSystem disk;
    RecorderHarness harness;
    harness.libraryFiles = &disk;
    auto& model = steps::ready(harness);
    disk.failNextSync();
    ASSERT_TRUE(steps::start(harness));
    ASSERT_TRUE(steps::libraryWritten(harness));

    // The error message names the full path of the library file, followed by the file system's
    // reason.
    const std::string library = (harness.dataFolder() / "library.json").string();
    const std::string message = model.errorMessage().value_or("");
    EXPECT_THAT(message, ::testing::StartsWith("Die Datei „" + library + "“ konnte nicht gespeichert werden: "));
    EXPECT_EQ(model.status(), startFailedStatus);
    EXPECT_TRUE(harness.captures.empty());
    EXPECT_FALSE(model.recording().activeSessionID());
    EXPECT_FALSE(model.recording().isRecording() || model.recording().isBusy() || model.recording().isStarting());
    // A failed entry write leaves no capture and no session, so a new start is allowed at once.
    EXPECT_TRUE(model.recording().canStart());
    EXPECT_TRUE(model.libraryState().meetings.empty());
    EXPECT_TRUE(MeetingLibrary(harness.dataFolder()).snapshot().meetings.empty());
    const auto folders = meetingFolders(harness);
    ASSERT_EQ(folders.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(folders[0] / "session.json"));
    // The event log holds only the failure, with the same text as the error message, and no
    // "starting" event.
    EXPECT_EQ(steps::events(harness, *Uuid::parse(folders[0].filename().string())),
              std::vector<std::string>{"startFailed: " + message});
}

// Each case ends a start that is waiting on its capture: by the 15-second limit, by cancelling, or
// by the capture's own refusal; the recorder stops the capture, and only where the capture's
// streams were open does a restart become required.
TEST(RecordingStart, ACaptureThatDoesNotStartOrIsCancelledIsStoppedAndItsMeetingMarkedFailed) {
    struct Case {
        const char* name;
        bool sourcesOpen;                           // the capture's sound-server streams exist
        bool cancel;                                // cancelled by the menu, else the 15 seconds pass
        std::exception_ptr refusal;                 // the capture's own answer instead
        std::string message;
        bool restartRequired;
    };
    // The capture's refusal; its own text becomes the error message unchanged.
    const auto refused = std::make_exception_ptr(MeetingError::invalidData("Das ausgewählte Mikrofon ist nicht verfügbar."));
    const std::string hint = "Die Audioquelle konnte nicht gestartet werden. Bitte die App neu öffnen und das "
                             "ausgewählte Gerät prüfen.";
    const Case cases[] = {
        {"15 seconds pass while nothing is open", false, false, nullptr, hint, false},
        {"15 seconds pass with open streams", true, false, nullptr, restartNeeded, true},
        {"cancelled while nothing is open", false, true, nullptr, startCancelled, false},
        {"cancelled with open streams", true, true, nullptr, restartNeeded, true},
        {"the capture refuses", false, false, refused, "Das ausgewählte Mikrofon ist nicht verfügbar.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecorderHarness harness;
        harness.capturesAnswerAtOnce = false;
        auto& model = steps::ready(harness);
        bool ended = false;
        model.recording().start([&] { ended = true; });
        ASSERT_TRUE(harness.runUntil([&] { return harness.capture() && harness.capture()->unanswered() == 1; }));
        FakeRecordingCapture& capture = *harness.capture();
        // `active` tells the recorder whether the capture's sound-server streams exist; `hint` is
        // the capture's text for a start that timed out with nothing open.
        capture.active = c.sourcesOpen;
        capture.hint = hint;
        const Uuid meeting = *model.recording().activeSessionID();
        // A chunk saved before the start fails; it has to survive and be found by recovery
        // afterwards.
        const AudioChunk early = capture.commit(AudioSource::meeting, 0, 2);
        harness.main.runUntilIdle();

        if (c.refusal) {
            capture.answer(c.refusal);
        } else if (c.cancel) {
            model.recording().cancelStart();
            harness.main.runUntilIdle();
            EXPECT_TRUE(capture.startCancellation.isCancelled()) << "the capture was asked to give up";
        } else {
            // Moves virtual time to the start's 15-second limit without answering the capture.
            harness.main.advance(15s);
        }
        harness.main.runUntilIdle();
        // Every case ends with a stop call to the capture, whatever ended the start.
        ASSERT_EQ(capture.calls.back(), "stop");
        capture.active = false;
        // Streams closed first, then every pending call is answered, so the stop completes.
        steps::answerAll(harness, capture);

        EXPECT_TRUE(ended);
        EXPECT_EQ(model.errorMessage(), c.message);
        EXPECT_EQ(model.status(), startFailedStatus);
        EXPECT_EQ(model.recording().audioRestartRequired(), c.restartRequired);
        EXPECT_FALSE(model.recording().hasCapture());
        EXPECT_FALSE(model.recording().activeSessionID());
        EXPECT_FALSE(model.recording().isRecording() || model.recording().isBusy() || model.recording().isStarting());
        ASSERT_TRUE(steps::entry(harness, meeting));
        EXPECT_EQ(steps::entry(harness, meeting)->state, "failed");
        EXPECT_EQ(steps::events(harness, meeting), (std::vector<std::string>{"starting", "startFailed: " + c.message}));
        steps::expectRecovered(harness, {early});
        // Starting is allowed again exactly when no restart is required.
        EXPECT_EQ(model.recording().canStart(), !c.restartRequired);
    }
}

// The capture refuses its start and then fails its stop by a deadline; the recorder keeps the
// capture and the session, shows a retry warning, and refuses new starts until a later stop
// succeeds.
TEST(RecordingStart, ACaptureThatCannotEvenBeStoppedIsKeptForALaterStop) {
    RecorderHarness harness;
    harness.capturesAnswerAtOnce = false;
    auto& model = steps::ready(harness);
    model.recording().start();
    ASSERT_TRUE(harness.runUntil([&] { return harness.capture() && harness.capture()->unanswered() == 1; }));
    FakeRecordingCapture& capture = *harness.capture();
    const Uuid meeting = *model.recording().activeSessionID();
    // This answer goes to the capture's start.
    capture.answer(std::make_exception_ptr(MeetingError::invalidData("Das ausgewählte Mikrofon ist nicht verfügbar.")));
    harness.main.runUntilIdle();
    // This answer goes to the stop that the failed start issued.
    capture.answer(std::make_exception_ptr(AudioDeadlineError("Das System hat das Beenden der Audioquelle nicht bestätigt.")));
    harness.main.runUntilIdle();

    EXPECT_EQ(model.warning(), "Audioabschluss erneut versuchen: Das System hat das Beenden der Audioquelle nicht bestätigt.");
    EXPECT_EQ(model.errorMessage(), "Das ausgewählte Mikrofon ist nicht verfügbar.");
    EXPECT_TRUE(model.recording().hasCapture());
    EXPECT_EQ(model.recording().activeSessionID(), meeting);
    EXPECT_FALSE(model.recording().isRecording() || model.recording().isBusy());
    EXPECT_FALSE(model.recording().canStart()) << "a capture is still held";

    // From now on the capture answers each call at once, so the manual stop completes and releases
    // the capture and the session.
    capture.answerAtOnce = true;
    EXPECT_TRUE(steps::stop(harness));
    EXPECT_FALSE(model.recording().hasCapture());
    EXPECT_FALSE(model.recording().activeSessionID());
    EXPECT_FALSE(model.newMeeting().consentConfirmed()) << "the next meeting needs a fresh confirmation";
}

}  // namespace
}  // namespace varnelo::test
