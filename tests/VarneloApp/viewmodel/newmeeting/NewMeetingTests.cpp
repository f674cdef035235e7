/*
 * Exercises the NewMeeting screen model over a RecorderHarness. One part checks when Start is
 * enabled. Another checks how cancelling an audio setup, for a recording start or for the level
 * preview, is announced in order and keeps the preview off until the sources change or are
 * refreshed. A third checks how a stop that was not confirmed leaves a capture behind that the
 * screen offers to finalise again. The harness's fake captures can hold back their answers, and
 * the tests run or advance the main-thread queue to release each step in order.
 */
#include "support/app/RecorderHarness.hpp"
#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/capture/CaptureService.hpp"
#include "VarneloApp/viewmodel/newmeeting/NewMeeting.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

namespace steps = RecordingSteps;
using namespace std::chrono_literals;
using testing::ElementsAre;

// Microphone id meaning "off"; an empty id selects the system default.
constexpr const char* microphoneOff = "local.varnelo.audio-off";

TEST(NewMeeting, StartNeedsConsentAndAtLeastOneInput) {
    RecorderHarness harness;
    auto& model = harness.make();
    NewMeeting screen(model, harness.main);
    // For the application, -1 is the whole system sound and 0 is off; any other value is an
    // application id.
    struct Case {
        bool consent;
        std::int32_t application;
        std::string microphone;
        bool enabled;
    };
    // Start needs consent plus at least one input that is on. Whole system or default microphone
    // each suffice, and an application with the microphone off still has one input; without
    // consent nothing is enabled.
    const Case cases[] = {
        {true, -1, "", true},           {true, 0, "", true},  {true, 4711, microphoneOff, true},
        {true, 0, microphoneOff, false}, {false, -1, "", false}, {false, 0, microphoneOff, false},
    };
    // An empty title does not matter.
    model.newMeeting().setMeetingTitle("");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.application) + " " + c.microphone + (c.consent ? " consent" : ""));
        model.newMeeting().setConsentConfirmed(c.consent);
        model.sources().setSelectedApplication(c.application);
        model.sources().setSelectedMicrophone(c.microphone);
        EXPECT_EQ(screen.startEnabled(), c.enabled);
    }
    // With nothing running, the screen is neither locked nor retrying, and consent can still be
    // changed.
    EXPECT_FALSE(screen.inRetryState());
    EXPECT_FALSE(screen.setupLocked());
    EXPECT_TRUE(screen.consentEnabled());
    EXPECT_FALSE(screen.showsProgress());
}

TEST(NewMeeting, CancellingAStartSuppressesThePreviewCancelsTheStartSwitchesThePreviewOffAndSaysSo) {
    RecorderHarness harness;
    // Recording captures hold their answers, so the start stays pending and can be cancelled.
    harness.capturesAnswerAtOnce = false;
    auto& model = steps::ready(harness);
    ASSERT_TRUE(harness.refreshSources());
    NewMeeting screen(model, harness.main);
    screen.appear();
    // The preview starts only once the main queue has run after appear().
    harness.main.runUntilIdle();
    ASSERT_TRUE(model.preview().isRunning());

    bool ended = false;
    model.recording().start([&] { ended = true; });
    // Exactly one unanswered request means the capture's start is waiting.
    ASSERT_TRUE(harness.runUntil([&] { return harness.capture() && harness.capture()->unanswered() == 1; }));
    SourceSelection& sources = screen.sources();
    EXPECT_TRUE(sources.showsSetupRow());
    // The setup row repeats the view model's status line.
    EXPECT_EQ(sources.setupText(), model.status());
    EXPECT_TRUE(screen.setupLocked());
    EXPECT_TRUE(screen.showsProgress());
    EXPECT_FALSE(screen.consentEnabled());

    // What happens, in order: announced changes as the windows see them, and the start's
    // cancellation as the capture sees it. (A window may have let the preview run again.)
    model.recording().setPreviewSuppressed(false);
    std::vector<std::string> trace;
    // These track the last seen values, so only a real false-to-true change or a new status is
    // recorded.
    bool suppressed = model.recording().previewSuppressed();
    std::string status = model.status();
    std::vector<ChangeObservers::Subscription> watching;
    watching.push_back(model.observe(RecorderChange::recording, [&] {
        if (model.recording().previewSuppressed() && !suppressed) trace.push_back("suppressed");
        suppressed = model.recording().previewSuppressed();
    }));
    watching.push_back(model.observe(RecorderChange::preview, [&] { trace.push_back("preview"); }));
    watching.push_back(model.observe(RecorderChange::messages, [&] {
        if (model.status() != status) trace.push_back("status: " + model.status());
        status = model.status();
    }));
    // The registration object keeps the cancel callback alive for the rest of the test.
    const auto registration = harness.capture()->startCancellation.onCancel([&] { trace.push_back("start cancelled"); });
    sources.cancel();
    // Unsubscribing here keeps later changes out of the trace.
    watching.clear();
    // The windows hear of the suppression, the preview change and the status at once; the
    // capture's cancellation is not among them yet.
    EXPECT_THAT(trace, ElementsAre("suppressed", "preview", "status: Audiovorbereitung abgebrochen."));
    EXPECT_FALSE(model.preview().isEnabled());
    // The start flow gives up on the capture's start on its own time.
    harness.main.runUntilIdle();
    // Only after the main queue runs does the capture see its start cancelled, after the three
    // announced changes.
    EXPECT_THAT(trace, ElementsAre("suppressed", "preview", "status: Audiovorbereitung abgebrochen.", "start cancelled"));

    harness.main.runUntilIdle();
    // Answering the held requests lets the start flow finish, which runs the start's completion
    // callback.
    steps::answerAll(harness, *harness.capture());
    EXPECT_TRUE(ended);
    EXPECT_FALSE(model.recording().isStarting() || model.recording().isBusy() || model.recording().hasCapture());
    EXPECT_FALSE(sources.showsSetupRow());
    EXPECT_EQ(model.errorMessage(), "Aufnahmestart abgebrochen.");
    // The preview stays off until a source changes.
    const std::size_t previews = harness.previewCaptures.size();
    harness.main.runUntilIdle();
    EXPECT_EQ(harness.previewCaptures.size(), previews);
    EXPECT_EQ(sources.previewStatus(), "Vorschau beendet. Mit „Quellen aktualisieren“ erneut starten.");
    // A changed source lifts the suppression, and one new preview capture starts.
    sources.chooseMicrophone(microphoneOff);
    harness.main.runUntilIdle();
    EXPECT_EQ(harness.previewCaptures.size(), previews + 1);
    EXPECT_TRUE(model.preview().isRunning());
    steps::answerPreviews(harness);
}

TEST(NewMeeting, CancellingThePreviewsPreparationKeepsItOffUntilTheSourcesAreRefreshed) {
    RecorderHarness harness;
    // Preview captures hold their answers, so the setup row stays visible and can be cancelled.
    harness.previewCapturesAnswerAtOnce = false;
    auto& model = harness.make();
    ASSERT_TRUE(harness.refreshSources());
    NewMeeting screen(model, harness.main);
    screen.appear();
    harness.main.runUntilIdle();
    SourceSelection& sources = screen.sources();
    ASSERT_TRUE(sources.showsSetupRow());
    EXPECT_EQ(sources.setupText(), "Audioquelle wird vorbereitet …");
    EXPECT_FALSE(sources.pickersEnabled());

    sources.cancel();
    EXPECT_EQ(model.status(), "Audiovorbereitung abgebrochen.");
    EXPECT_TRUE(model.recording().previewSuppressed());
    // Releasing the held answers lets the cancelled preview finish its transition to off.
    steps::answerPreviews(harness);
    EXPECT_FALSE(model.preview().isTransitioning());
    EXPECT_FALSE(sources.showsSetupRow());
    EXPECT_EQ(sources.previewStatus(), "Vorschau beendet. Mit „Quellen aktualisieren“ erneut starten.");

    harness.previewCapturesAnswerAtOnce = true;
    const std::size_t previews = harness.previewCaptures.size();
    // Refreshing the sources lifts the suppression, and exactly one preview capture follows.
    ASSERT_TRUE(harness.refreshSources());
    harness.main.runUntilIdle();
    EXPECT_EQ(harness.previewCaptures.size(), previews + 1);
    EXPECT_TRUE(model.preview().isRunning());
}

TEST(NewMeeting, AFinalisationThatDidNotCompleteCanBeRetriedFromTheScreen) {
    RecorderHarness harness;
    steps::recording(harness);
    auto& model = harness.model();
    NewMeeting screen(model, harness.main);
    EXPECT_TRUE(screen.setupLocked());
    EXPECT_FALSE(screen.inRetryState());
    EXPECT_FALSE(screen.consentEnabled());

    FakeRecordingCapture& capture = *harness.capture();
    capture.answerAtOnce = false;
    // The stop is left unanswered, then time moves 5 s on before it fails with a deadline error;
    // the capture is kept.
    model.recording().stop();
    harness.main.advance(5s);
    capture.answer(std::make_exception_ptr(AudioDeadlineError(CaptureService::stopNotConfirmed)));
    harness.main.runUntilIdle();
    ASSERT_TRUE(model.recording().hasCapture());
    EXPECT_TRUE(screen.inRetryState());
    EXPECT_TRUE(screen.setupLocked());
    EXPECT_TRUE(screen.consentEnabled()) << "a retry alone does not lock the consent";
    // A capture awaiting finalisation blocks a new start.
    EXPECT_FALSE(screen.startEnabled());

    capture.answerAtOnce = true;
    // With answers now immediate, the retry is expected to finish the capture and free the screen.
    screen.retryFinalisation();
    ASSERT_TRUE(harness.runUntil([&] { return !model.recording().hasCapture() && !model.recording().isBusy(); }));
    EXPECT_FALSE(screen.inRetryState());
    EXPECT_FALSE(screen.setupLocked());
}

}  // namespace
}  // namespace varnelo::test
