#include "VarneloApp/viewmodel/shell/QuitCoordinator.hpp"

#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/viewmodel/recorder/RecorderViewModel.hpp"

#include "support/app/RecorderHarness.hpp"
#include "VarneloApp/viewmodel/shell/ScriptedQuitQuestions.hpp"
#include "support/SlowSyncFileSystem.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnelo {
namespace {

// A recorder with fakes at its ports, the quit coordinator over it, and every answer it gave.
struct Quitting {
    // `libraryFiles`: what "library.json" is written through; the real file system when null.
    explicit Quitting(FileSystem* libraryFiles = nullptr) {
        harness.libraryFiles = libraryFiles;
        harness.make();
        coordinator.attach(harness.shared());
    }

    RecorderViewModel& model() { return harness.model(); }

    QuitReply request() {
        return coordinator.request([this](bool quit) { answers.push_back(quit); });
    }
    bool finish() {
        return harness.runUntil([this] { return !coordinator.isFinishing(); });
    }
    void record() {
        model().newMeeting().setConsentConfirmed(true);
        model().recording().start();
        ASSERT_TRUE(
            harness.runUntil([this] { return model().recording().isRecording() && !model().recording().isBusy(); }));
    }
    std::size_t stops() const {
        const auto& calls = harness.capture()->calls;
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "stop"));
    }

    test::RecorderHarness harness;
    test::ScriptedQuitQuestions questions;
    QuitCoordinator coordinator{harness.main, questions};
    std::vector<bool> answers;
};

TEST(QuitCoordinator, NothingToFinishQuitsAtOnceWithoutAQuestion) {
    Quitting quitting;
    EXPECT_EQ(quitting.request(), QuitReply::now);
    quitting.harness.main.runUntilIdle();
    EXPECT_TRUE(quitting.answers.empty());
    EXPECT_EQ(quitting.harness.dialogs.unsavedDetailsQuestions, 0);

    // Before the main window handed the recorder over, there is nothing to wait for.
    test::ScriptedQuitQuestions questions;
    QuitCoordinator early(quitting.harness.main, questions);
    EXPECT_EQ(early.request([](bool) { FAIL(); }), QuitReply::now);
}

TEST(QuitCoordinator, ARecordingIsStoppedAndSealedBeforeTheOneAnswer) {
    Quitting quitting;
    quitting.record();
    EXPECT_EQ(quitting.request(), QuitReply::later);
    // Answered later, never inside the request.
    EXPECT_TRUE(quitting.answers.empty());
    // A second request while the first is finishing changes nothing and is never answered.
    EXPECT_EQ(quitting.coordinator.request([](bool) { FAIL(); }), QuitReply::later);
    ASSERT_TRUE(quitting.finish());
    EXPECT_EQ(quitting.answers, std::vector<bool>{true});
    EXPECT_EQ(quitting.stops(), 1u);
    EXPECT_FALSE(quitting.model().recording().isRecording());
    EXPECT_FALSE(quitting.model().recording().hasCapture());
    EXPECT_EQ(quitting.questions.asked, 0);
    EXPECT_FALSE(quitting.model().preview().isEnabled());
}

// What "library.json" says of the meeting, read as the next launch would read it.
MeetingEntry storedEntry(const test::RecorderHarness& harness, const Uuid& meeting) {
    const MeetingLibrary library(harness.dataFolder());
    const MeetingEntry* entry = library.snapshot().meeting(meeting);
    return entry != nullptr ? *entry : MeetingEntry{};
}

// The disk hangs while 30 chunks are committed: the window shows each one at once, the file
// gets all of them once the disk comes back (and, when the first write fails, the warning
// says so and the next write carries what the failed one held). A quit then waits for the
// library to be in the file before it answers.
TEST(QuitCoordinator, AQuitWaitsForTheLibraryWritesASlowDiskHoldsBack) {
    for (const bool firstWriteFails : {false, true}) {
        SCOPED_TRACE(firstWriteFails ? "the first held write fails" : "every write succeeds");
        test::SlowSyncFileSystem disk;
        Quitting quitting(&disk);
        quitting.record();
        RecorderViewModel& model = quitting.model();
        test::RecorderHarness& harness = quitting.harness;
        const Uuid meeting = model.recording().activeSessionID().value_or(Uuid());
        ASSERT_TRUE(harness.runUntil([&] { return !model.isWritingLibrary(); }));

        disk.hold();
        if (firstWriteFails) disk.failNextSync();
        const int syncsBefore = disk.syncCount();
        for (int index = 0; index < 30; ++index) {
            harness.capture()->commit(AudioSource::meeting, 10.0 * index, 10);
            harness.main.runUntilIdle();
            ASSERT_EQ(model.libraryState().meeting(meeting)->chunkCount, index + 1) << "shown in the same turn";
        }
        EXPECT_EQ(storedEntry(harness, meeting).chunkCount, 0) << "the disk has not taken anything yet";
        EXPECT_TRUE(model.isWritingLibrary());
        disk.release();
        ASSERT_TRUE(harness.runUntil([&] { return !model.isWritingLibrary(); }));
        EXPECT_LT(disk.syncCount() - syncsBefore, 30) << "changes made during a write are written together";
        EXPECT_EQ(storedEntry(harness, meeting).chunkCount, 30);
        EXPECT_EQ(storedEntry(harness, meeting).duration, 300);
        if (firstWriteFails) {
            const std::string library = (harness.dataFolder() / "library.json").string();
            EXPECT_THAT(model.warning().value_or(""),
                        ::testing::StartsWith("Die Datei „" + library + "“ konnte nicht gespeichert werden: "));
        } else {
            EXPECT_FALSE(model.warning()) << *model.warning();
        }

        // The stop's last library change waits on the hanging disk: no answer until it is written.
        disk.hold();
        const int syncsBeforeQuit = disk.syncCount();
        EXPECT_EQ(quitting.request(), QuitReply::later);
        ASSERT_TRUE(harness.runUntil([&] { return disk.syncCount() > syncsBeforeQuit; }));
        harness.main.runUntilIdle();
        EXPECT_TRUE(quitting.answers.empty());
        disk.release();
        ASSERT_TRUE(quitting.finish());
        EXPECT_EQ(quitting.answers, std::vector<bool>{true});
        EXPECT_FALSE(model.isWritingLibrary());
        const MeetingEntry stored = storedEntry(harness, meeting);
        EXPECT_EQ(stored.state, "completed");
        EXPECT_EQ(stored.chunkCount, 30);
        EXPECT_EQ(stored.duration, 300);
    }
}

TEST(QuitCoordinator, AFailedStopAsksAndGoingBackKeepsTheCaptureForTheNextTry) {
    Quitting quitting;
    quitting.record();
    test::FakeRecordingCapture& capture = *quitting.harness.capture();
    capture.answerAtOnce = false;

    EXPECT_EQ(quitting.request(), QuitReply::later);
    ASSERT_TRUE(quitting.harness.runUntil([&] { return capture.unanswered() == 1; }));
    capture.answer(std::make_exception_ptr(AudioDeadlineError("Das System hat das Beenden nicht bestätigt.")));
    ASSERT_TRUE(quitting.harness.runUntil([&] { return quitting.questions.pending.size() == 1; }));
    EXPECT_TRUE(quitting.answers.empty());
    quitting.questions.pending.front()(false);  // "Zurück zur App"
    EXPECT_EQ(quitting.answers, std::vector<bool>{false});
    EXPECT_TRUE(quitting.model().recording().hasCapture());

    // The next quit tries the stop again; "App trotzdem beenden" after a second failure quits.
    quitting.questions.quitAnyway = true;
    EXPECT_EQ(quitting.request(), QuitReply::later);
    ASSERT_TRUE(quitting.harness.runUntil([&] { return capture.unanswered() == 1; }));
    capture.answer(std::make_exception_ptr(AudioDeadlineError("Das System hat das Beenden nicht bestätigt.")));
    ASSERT_TRUE(quitting.finish());
    EXPECT_EQ(quitting.answers, (std::vector<bool>{false, true}));
    EXPECT_EQ(quitting.questions.asked, 2);
    EXPECT_EQ(quitting.stops(), 2u);
}

TEST(QuitCoordinator, QuittingWhileARecordingStartsCancelsTheStartAndThenStops) {
    Quitting quitting;
    quitting.harness.capturesAnswerAtOnce = false;
    quitting.model().newMeeting().setConsentConfirmed(true);
    quitting.model().recording().start();
    ASSERT_TRUE(quitting.harness.runUntil([&] {
        return quitting.harness.capture() != nullptr && quitting.harness.capture()->unanswered() == 1;
    }));
    ASSERT_TRUE(quitting.model().recording().isStarting());

    EXPECT_EQ(quitting.request(), QuitReply::later);
    ASSERT_TRUE(quitting.harness.runUntil([&] { return quitting.harness.capture()->startCancellation.isCancelled(); }));
    EXPECT_EQ(quitting.model().status(), "Audiovorbereitung abgebrochen.");
    EXPECT_TRUE(quitting.model().recording().previewSuppressed());
    EXPECT_TRUE(quitting.answers.empty());
    // The capture gives up its start as the real one does, and stops whatever it had begun.
    test::FakeRecordingCapture& capture = *quitting.harness.capture();
    capture.answerAtOnce = true;
    capture.answer(std::make_exception_ptr(CancellationError()));
    while (capture.unanswered() > 0) capture.answer();
    ASSERT_TRUE(quitting.finish());
    EXPECT_EQ(quitting.answers, std::vector<bool>{true});
    EXPECT_FALSE(quitting.model().recording().isStarting());
    EXPECT_FALSE(quitting.model().recording().isRecording());
    EXPECT_FALSE(quitting.model().recording().hasCapture());
    EXPECT_EQ(quitting.questions.asked, 0);
}

// The start waits for its meeting's entry on a hanging disk when the quit comes: the quit
// cancels it, no source is opened afterwards, and the one answer comes once the file holds the
// meeting as failed.
TEST(QuitCoordinator, QuittingWhileTheStartWaitsForAHangingDiskOpensNoSource) {
    test::SlowSyncFileSystem disk;
    Quitting quitting(&disk);
    test::RecorderHarness& harness = quitting.harness;
    quitting.model().newMeeting().setConsentConfirmed(true);
    disk.hold();
    quitting.model().recording().start();
    const auto& active = quitting.model().recording().activeSessionID();
    ASSERT_TRUE(harness.runUntil([&] { return active && quitting.model().libraryState().meeting(*active); }));
    const Uuid meeting = *active;

    EXPECT_EQ(quitting.request(), QuitReply::later);
    harness.main.runUntilIdle();
    EXPECT_TRUE(quitting.answers.empty());
    EXPECT_TRUE(quitting.model().recording().isStarting());
    disk.release();
    ASSERT_TRUE(quitting.finish());
    EXPECT_EQ(quitting.answers, std::vector<bool>{true});
    EXPECT_TRUE(harness.captures.empty());
    EXPECT_FALSE(quitting.model().isWritingLibrary());
    EXPECT_EQ(storedEntry(harness, meeting).state, "failed");
}

TEST(QuitCoordinator, UnsavedDetailsAreAskedFirstAndCancellingKeepsTheRecording) {
    Quitting quitting;
    quitting.record();
    const Uuid meeting = *quitting.model().recording().activeSessionID();
    quitting.model().drafts().setNoteDraft(meeting, "Noch nicht gespeichert");
    quitting.harness.dialogs.unsavedDetailsAnswer = RecorderDialogs::UnsavedDetailsAnswer::cancel;

    EXPECT_EQ(quitting.request(), QuitReply::later);
    ASSERT_TRUE(quitting.finish());
    EXPECT_EQ(quitting.answers, std::vector<bool>{false});
    EXPECT_EQ(quitting.harness.dialogs.unsavedDetailsQuestions, 1);
    EXPECT_TRUE(quitting.model().recording().isRecording());
    EXPECT_EQ(quitting.stops(), 0u);
}

TEST(QuitCoordinator, WhileAStopIsFinishedTheQuitIsRefusedWithoutAQuestion) {
    Quitting quitting;
    quitting.record();
    quitting.model().drafts().setNoteDraft(*quitting.model().recording().activeSessionID(), "Noch nicht gespeichert");
    quitting.model().recording().stop();
    ASSERT_TRUE(quitting.model().recording().isStopping());
    EXPECT_EQ(quitting.request(), QuitReply::cancel);
    quitting.harness.runUntil(
        [&] { return !quitting.model().recording().isStopping() && !quitting.model().recording().isBusy(); });
    EXPECT_TRUE(quitting.answers.empty());
    EXPECT_EQ(quitting.harness.dialogs.unsavedDetailsQuestions, 0);
}

TEST(QuitCoordinator, AnInsistingRequestRefusedWhileBusyIsMadeAgainOnceTheRecorderIsIdle) {
    Quitting quitting;
    quitting.record();
    quitting.model().recording().stop();
    EXPECT_EQ(quitting.coordinator.insist([&](bool quit) { quitting.answers.push_back(quit); }), QuitReply::cancel);
    // A second signal while the first waits changes nothing.
    EXPECT_EQ(quitting.coordinator.insist([](bool) { FAIL(); }), QuitReply::cancel);
    ASSERT_TRUE(quitting.harness.runUntil([&] { return !quitting.answers.empty(); }));
    EXPECT_EQ(quitting.answers, std::vector<bool>{true});
    EXPECT_FALSE(quitting.model().recording().isBusy());
    EXPECT_EQ(quitting.stops(), 1u);
}

TEST(QuitCoordinator, ARunningPreviewIsSwitchedOffAndThenTheAppQuitsWithoutAQuestion) {
    Quitting quitting;
    AudioPreviewController& preview = quitting.model().preview();
    preview.configure(true, -1, "");
    ASSERT_TRUE(quitting.harness.runUntil([&] { return preview.isRunning() && !preview.isTransitioning(); }));

    EXPECT_EQ(quitting.request(), QuitReply::later);
    ASSERT_TRUE(quitting.finish());
    EXPECT_EQ(quitting.answers, std::vector<bool>{true});
    EXPECT_FALSE(preview.isEnabled());
    EXPECT_FALSE(preview.isRunning());
    EXPECT_EQ(quitting.questions.asked, 0);
}

}  // namespace
}  // namespace varnelo
