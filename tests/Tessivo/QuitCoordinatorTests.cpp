/*
 * Tests the coordinator that decides how the app quits. It can quit at once (QuitReply::now),
 * refuse (cancel), or reply later and deliver one asynchronous answer to a callback once the
 * recorder's work is done. The Quitting fixture builds a recorder with fake capture, attaches the
 * coordinator and records each answer in order. harness.runUntil drives the main executor until a
 * condition holds. When the fake capture is told not to answer at once, it holds its calls, so the
 * test can look at the steps in between and answer them with success or a chosen error.
 */
#include "VarneloApp/viewmodel/QuitCoordinator.hpp"

#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "VarneloApp/viewmodel/RecorderViewModel.hpp"

#include "RecorderHarness.hpp"
#include "ScriptedQuitQuestions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace varnelo {
namespace {

// A recorder with fakes at its ports, the quit coordinator over it, and every answer it gave.
struct Quitting {
    // make() runs first so that shared() has a recorder to hand to the coordinator.
    Quitting() {
        harness.make();
        coordinator.attach(harness.shared());
    }

    RecorderViewModel& model() { return harness.model(); }

    QuitReply request() {
        // Answers are appended in the order they arrive, so {false, true} means a refusal followed
        // by a quit.
        return coordinator.request([this](bool quit) { answers.push_back(quit); });
    }
    bool finish() {
        // Returns whether the coordinator stopped finishing before runUntil gave up.
        return harness.runUntil([this] { return !coordinator.isFinishing(); });
    }
    void record() {
        model().setConsentConfirmed(true);
        model().start();
        // Waits until the recording is up and no longer busy, so a quit request sees a settled
        // recording.
        ASSERT_TRUE(harness.runUntil([this] { return model().isRecording() && !model().isBusy(); }));
    }
    std::size_t stops() const {
        const auto& calls = harness.capture()->calls;
        // Counts the "stop" entries in the fake capture's call log; the count runs across retries.
        return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), "stop"));
    }

    test::RecorderHarness harness;
    test::ScriptedQuitQuestions questions;
    // Members are built in declaration order, so harness and questions already exist when this
    // initializer uses them.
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
    // This coordinator is never attached to a recorder.
    QuitCoordinator early(quitting.harness.main, questions);
    // FAIL inside the callback proves that a "now" reply never calls it.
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
    EXPECT_FALSE(quitting.model().isRecording());
    EXPECT_FALSE(quitting.model().hasCapture());
    EXPECT_EQ(quitting.questions.asked, 0);
    // Quitting also leaves the preview switched off.
    EXPECT_FALSE(quitting.model().preview().isEnabled());
}

TEST(QuitCoordinator, AFailedStopAsksAndGoingBackKeepsTheCaptureForTheNextTry) {
    Quitting quitting;
    quitting.record();
    test::FakeRecordingCapture& capture = *quitting.harness.capture();
    // The fake now holds its stop call, so the test can answer it with an error.
    capture.answerAtOnce = false;

    EXPECT_EQ(quitting.request(), QuitReply::later);
    ASSERT_TRUE(quitting.harness.runUntil([&] { return capture.unanswered() == 1; }));
    // A deadline error makes the stop fail, and the coordinator turns that failure into a
    // question.
    capture.answer(std::make_exception_ptr(AudioDeadlineError("Das System hat das Beenden nicht bestätigt.")));
    ASSERT_TRUE(quitting.harness.runUntil([&] { return quitting.questions.pending.size() == 1; }));
    EXPECT_TRUE(quitting.answers.empty());
    // The scripted question's waiting callback is answered at once; the check on the next line
    // shows the "false" answer reaches the requester right away.
    quitting.questions.pending.front()(false);  // "Zurück zur App"
    EXPECT_EQ(quitting.answers, std::vector<bool>{false});
    EXPECT_TRUE(quitting.model().hasCapture());

    // The next quit tries the stop again; "App trotzdem beenden" after a second failure quits.
    quitting.questions.quitAnyway = true;
    EXPECT_EQ(quitting.request(), QuitReply::later);
    ASSERT_TRUE(quitting.harness.runUntil([&] { return capture.unanswered() == 1; }));
    capture.answer(std::make_exception_ptr(AudioDeadlineError("Das System hat das Beenden nicht bestätigt.")));
    ASSERT_TRUE(quitting.finish());
    EXPECT_EQ(quitting.answers, (std::vector<bool>{false, true}));
    // One question per failed stop: two failures, two questions.
    EXPECT_EQ(quitting.questions.asked, 2);
    EXPECT_EQ(quitting.stops(), 2u);
}

TEST(QuitCoordinator, QuittingWhileARecordingStartsCancelsTheStartAndThenStops) {
    Quitting quitting;
    // The start call stays open, so the model is still starting when the quit request comes.
    quitting.harness.capturesAnswerAtOnce = false;
    quitting.model().setConsentConfirmed(true);
    quitting.model().start();
    ASSERT_TRUE(quitting.harness.runUntil([&] {
        return quitting.harness.capture() != nullptr && quitting.harness.capture()->unanswered() == 1;
    }));
    ASSERT_TRUE(quitting.model().isStarting());

    EXPECT_EQ(quitting.request(), QuitReply::later);
    // The request works by cancelling the start's cancellation token.
    ASSERT_TRUE(quitting.harness.runUntil([&] { return quitting.harness.capture()->startCancellation.isCancelled(); }));
    EXPECT_EQ(quitting.model().status(), "Audiovorbereitung abgebrochen.");
    EXPECT_TRUE(quitting.model().previewSuppressed());
    EXPECT_TRUE(quitting.answers.empty());
    // The capture gives up its start as the real one does, and stops whatever it had begun.
    test::FakeRecordingCapture& capture = *quitting.harness.capture();
    capture.answerAtOnce = true;
    // Ends the start with a CancellationError; the loop below then answers the remaining calls,
    // including the stop, successfully.
    capture.answer(std::make_exception_ptr(CancellationError()));
    while (capture.unanswered() > 0) capture.answer();
    ASSERT_TRUE(quitting.finish());
    EXPECT_EQ(quitting.answers, std::vector<bool>{true});
    EXPECT_FALSE(quitting.model().isStarting());
    EXPECT_FALSE(quitting.model().isRecording());
    EXPECT_FALSE(quitting.model().hasCapture());
    EXPECT_EQ(quitting.questions.asked, 0);
}

TEST(QuitCoordinator, UnsavedDetailsAreAskedFirstAndCancellingKeepsTheRecording) {
    Quitting quitting;
    quitting.record();
    const Uuid meeting = *quitting.model().activeSessionID();
    quitting.model().setNoteDraft(meeting, "Noch nicht gespeichert");
    // Unsaved details come from the note draft above, and the scripted cancel answer refuses the
    // quit.
    quitting.harness.dialogs.unsavedDetailsAnswer = RecorderDialogs::UnsavedDetailsAnswer::cancel;

    EXPECT_EQ(quitting.request(), QuitReply::later);
    ASSERT_TRUE(quitting.finish());
    // The refusal comes back as a single "false", the recording keeps running and no stop is sent.
    EXPECT_EQ(quitting.answers, std::vector<bool>{false});
    EXPECT_EQ(quitting.harness.dialogs.unsavedDetailsQuestions, 1);
    EXPECT_TRUE(quitting.model().isRecording());
    EXPECT_EQ(quitting.stops(), 0u);
}

TEST(QuitCoordinator, WhileAStopIsFinishedTheQuitIsRefusedWithoutAQuestion) {
    Quitting quitting;
    quitting.record();
    quitting.model().setNoteDraft(*quitting.model().activeSessionID(), "Noch nicht gespeichert");
    quitting.model().stop();
    ASSERT_TRUE(quitting.model().isStopping());
    // A stop already under way refuses the quit with cancel, never calls back and asks nothing,
    // even with a draft pending.
    EXPECT_EQ(quitting.request(), QuitReply::cancel);
    quitting.harness.runUntil([&] { return !quitting.model().isStopping() && !quitting.model().isBusy(); });
    EXPECT_TRUE(quitting.answers.empty());
    EXPECT_EQ(quitting.harness.dialogs.unsavedDetailsQuestions, 0);
}

TEST(QuitCoordinator, AnInsistingRequestRefusedWhileBusyIsMadeAgainOnceTheRecorderIsIdle) {
    Quitting quitting;
    quitting.record();
    quitting.model().stop();
    // insist replies cancel while the recorder is busy but keeps the callback, and makes the
    // request again once the recorder is idle, which here ends in "true".
    EXPECT_EQ(quitting.coordinator.insist([&](bool quit) { quitting.answers.push_back(quit); }), QuitReply::cancel);
    // A second signal while the first waits changes nothing.
    EXPECT_EQ(quitting.coordinator.insist([](bool) { FAIL(); }), QuitReply::cancel);
    ASSERT_TRUE(quitting.harness.runUntil([&] { return !quitting.answers.empty(); }));
    EXPECT_EQ(quitting.answers, std::vector<bool>{true});
    EXPECT_FALSE(quitting.model().isBusy());
    EXPECT_EQ(quitting.stops(), 1u);
}

TEST(QuitCoordinator, ARunningPreviewIsSwitchedOffAndThenTheAppQuitsWithoutAQuestion) {
    Quitting quitting;
    AudioPreviewController& preview = quitting.model().preview();
    preview.configure(true, -1, "");
    ASSERT_TRUE(quitting.harness.runUntil([&] { return preview.isRunning() && !preview.isTransitioning(); }));

    // A running preview alone is enough for "later" rather than "now".
    EXPECT_EQ(quitting.request(), QuitReply::later);
    ASSERT_TRUE(quitting.finish());
    EXPECT_EQ(quitting.answers, std::vector<bool>{true});
    EXPECT_FALSE(preview.isEnabled());
    EXPECT_FALSE(preview.isRunning());
    EXPECT_EQ(quitting.questions.asked, 0);
}

}  // namespace
}  // namespace varnelo
