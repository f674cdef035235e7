/*
 * Exercises AudioPreviewController with a fake capture whose start and stop succeed, fail or hang
 * as the fixture's behaviour says. All completions, events and timeouts run on a manual executor,
 * so each test decides when queued work runs and how far the clock moves. The fixture's factory
 * records every capture the controller makes in `made`, which lets tests count starts and stops
 * per capture. `configure` and `send` run the executor until idle after each call, so the
 * controller has taken in whatever was posted before the test checks. A last test repeats the
 * level and switching checks against real captures on a private sound server.
 */
#include "VarneloApp/capture/AudioPreviewController.hpp"

#include "MeetingCore/AudioInputSelection.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/capture/CaptureEnvironment.hpp"
#include "support/ManualExecutor.hpp"
#include "support/SoundServer.hpp"
#include "CaptureTesting.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace varnelo {
namespace {

using namespace std::chrono_literals;

// Microphone id that selects no microphone; it is passed as the third argument of configure.
const std::string microphoneOff(AudioInputSelection::disabledID);
// Seconds the controller waits for a start or stop; the tests advance the clock by 10 s to reach
// it.
constexpr double timeout = 10;

// A preview capture whose start and stop answer as the test has set up.
struct FakeCapture : PreviewCapture {
    // For start, succeed and fail post their completion to the main executor, while hang parks it
    // so it runs only through finishStart; a hanging stop posts nothing at all.
    enum class Answer { succeed, fail, hang };
    // Copied into each capture when it is made, so changing the fixture's behaviour later affects
    // only captures made afterwards.
    struct Behaviour {
        Answer start = Answer::succeed;
        Answer stop = Answer::succeed;
        // A start holds audio resources before it answers.
        bool holdsWhileStarting = false;
    };

    FakeCapture(Executor& mainExecutor, EventHandler handler, Behaviour behaviourOfThis)
        : main(mainExecutor), onEvent(std::move(handler)), behaviour(behaviourOfThis) {}

    // The two hang cases below differ only in this value, and only the one where it is true is
    // expected to lock the preview.
    bool hasActiveCapture() const override { return active; }
    // The text the tests expect as the error when a start hangs before it holds a stream.
    std::string startupHint() const override { return "Die Audioquelle konnte nicht gestartet werden."; }

    void start(std::int32_t application, std::optional<std::string> microphone, CancellationToken,
               Completion done) override {
        // Kept so tests can check the application and that an empty microphone id arrives as
        // nullopt.
        startedWith = {application, microphone};
        // A start that holds resources counts as active before it answers; a plain hang stays
        // inactive.
        active = behaviour.holdsWhileStarting;
        switch (behaviour.start) {
            case Answer::succeed:
                active = true;
                // Posted rather than called, so the controller sees the answer only when the
                // executor runs.
                return main.post([done] { done(nullptr); });
            case Answer::fail:
                return main.post([done] {
                    done(std::make_exception_ptr(MeetingError::invalidData("Das ausgewählte Mikrofon ist nicht verfügbar.")));
                });
            case Answer::hang:
                // Parked: until finishStart runs, the controller's timeout or a cancel is the only
                // way out of this start.
                pendingStart = std::move(done);
                return;
        }
    }
    void stop(CancellationToken, Completion done) override {
        // Counted before the hang check, so a stop that never answers still counts as one stop.
        ++stops;
        // A hanging stop leaves `active` true and posts no completion.
        if (behaviour.stop == Answer::hang) return;
        active = false;
        main.post([done] { done(nullptr); });
    }

    // Lets a start that hung finish now.
    void finishStart() {
        // Marks the capture running as a successful start does, then posts the parked completion
        // and leaves pendingStart empty.
        active = true;
        main.post([done = std::exchange(pendingStart, nullptr)] { done(nullptr); });
    }

    Executor& main;
    EventHandler onEvent;
    Behaviour behaviour;
    bool active = false;
    std::optional<std::pair<std::int32_t, std::optional<std::string>>> startedWith;
    int stops = 0;
    Completion pendingStart;
};

class Preview : public testing::Test {
protected:
    // A controller whose captures behave as `behaviour` says at the time each is made.
    std::shared_ptr<AudioPreviewController> makeController() {
        // Cleared so `made` lists only the captures of the controller returned here.
        made.clear();
        return AudioPreviewController::make(main, timeout, [this](PreviewCapture::EventHandler onEvent) {
            // `behaviour` is copied at this moment, so a capture keeps the answers that were set
            // before it was made.
            made.push_back(std::make_shared<FakeCapture>(main, std::move(onEvent), behaviour));
            // The fixture keeps its own pointer so tests can inspect and drive each capture after
            // the controller owns it.
            return std::shared_ptr<PreviewCapture>(made.back());
        });
    }

    // Carries a request out as far as it goes without the test's help.
    std::shared_ptr<TaskHandle> configure(bool enabled, std::int32_t application, const std::string& microphone) {
        auto transition = controller->configure(enabled, application, microphone);
        // Runs posted completions so an immediate start or stop has finished when this returns; a
        // hanging one stays pending.
        main.runUntilIdle();
        return transition;
    }
    // Sends an event from the capture's queue; it reaches the controller on the main executor.
    void send(const FakeCapture& capture, const CaptureEvent& event) {
        // Calls the handler directly, as the capture's queue would; the executor run afterwards
        // lets the controller handle it before the caller checks.
        capture.onEvent(event);
        main.runUntilIdle();
    }

    test::ManualExecutor main;
    std::vector<std::shared_ptr<FakeCapture>> made;
    FakeCapture::Behaviour behaviour;
    // Declared last because it uses main, made and behaviour, which are declared above and so are
    // initialised first.
    std::shared_ptr<AudioPreviewController> controller = makeController();
};

TEST_F(Preview, RunsForASelectionAndRestartsForEveryRequestEvenAnUnchangedOne) {
    const auto first = configure(true, 4242, "");
    EXPECT_TRUE(first->isFinished());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->startedWith, (std::pair<std::int32_t, std::optional<std::string>>{4242, std::nullopt}))
        << "an empty microphone id means the default microphone";
    EXPECT_TRUE(controller->isEnabled());
    EXPECT_TRUE(controller->isRunning());
    EXPECT_FALSE(controller->isTransitioning());

    // An unchanged selection is not skipped: the first capture gets a stop and a second capture is
    // made.
    configure(true, 4242, "");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->stops, 1);
    EXPECT_TRUE(controller->isRunning());

    // No input at all: the preview stops and nothing starts.
    configure(true, 0, microphoneOff);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->stops, 1);
    EXPECT_FALSE(controller->isEnabled());
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->isTransitioning());
    EXPECT_FALSE(controller->error());
}

TEST_F(Preview, QuickSecondRequestWaitsAndTheFirstStopsItsOwnLateCapture) {
    // The start hangs, so the first transition is still open when the second request arrives.
    behaviour.start = FakeCapture::Answer::hang;
    const auto first = configure(true, -1, "");
    behaviour.start = FakeCapture::Answer::succeed;
    // Sent while the first start is still parked.
    const auto second = configure(true, 4242, microphoneOff);
    ASSERT_EQ(made.size(), 1u) << "the second request waits for the first transition";

    // Finishing the late start lets the first transition complete and stop its capture; only then
    // does the queued second request make a capture.
    made[0]->finishStart();
    main.runUntilIdle();
    EXPECT_TRUE(first->isFinished());
    EXPECT_EQ(made[0]->stops, 1) << "the superseded transition stops the capture it started";
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[1]->startedWith->first, 4242);
    EXPECT_TRUE(second->isFinished());
    EXPECT_TRUE(controller->isRunning());
    EXPECT_FALSE(controller->isTransitioning());
}

TEST_F(Preview, StartsThatFailOrHangAreReportedAndLockThePreviewOnlyWhenAudioMayStillRun) {
    struct Case {
        const char* name;
        FakeCapture::Answer start;
        bool holdsWhileStarting;
        std::string error;
        bool locked;
    };
    // Only the third case, whose hung start already holds a stream, expects the lock and its
    // restart message.
    const Case cases[] = {
        {"fails", FakeCapture::Answer::fail, false, "Das ausgewählte Mikrofon ist nicht verfügbar.", false},
        {"hangs before any stream exists", FakeCapture::Answer::hang, false,
         "Die Audioquelle konnte nicht gestartet werden.", false},
        {"hangs with a stream", FakeCapture::Answer::hang, true,
         "Audio-Vorbereitung wurde unterbrochen. Bitte App neu öffnen, bevor du eine Aufnahme startest.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before makeController so the new controller's captures answer this way.
        behaviour = {c.start, FakeCapture::Answer::succeed, c.holdsWhileStarting};
        controller = makeController();
        const auto transition = configure(true, -1, "");
        // Ten seconds reach the controller's timeout and end the hanging starts.
        main.advance(10s);
        EXPECT_TRUE(transition->isFinished());
        EXPECT_EQ(controller->error(), c.error);
        EXPECT_EQ(controller->requiresRestart(), c.locked);
        EXPECT_FALSE(controller->isEnabled());
        EXPECT_FALSE(controller->isRunning());
        EXPECT_FALSE(controller->isTransitioning());
        EXPECT_EQ(made.back()->stops, 1) << "whatever the start left is stopped";

        // Another try starts a capture again, unless the preview is locked.
        const std::size_t before = made.size();
        // A retry: an unlocked preview makes a new capture, a locked one makes none and keeps its
        // message.
        configure(true, -1, "");
        main.advance(10s);
        EXPECT_EQ(made.size(), before + (c.locked ? 0 : 1));
        if (c.locked) {
            EXPECT_FALSE(controller->isEnabled());
            EXPECT_EQ(controller->error(), c.error) << "the lock's text stays";
        }
    }
}

TEST_F(Preview, CancelDuringAStartThatHoldsAStreamLocksThePreview) {
    behaviour = {FakeCapture::Answer::hang, FakeCapture::Answer::succeed, true};
    controller = makeController();
    configure(true, -1, "");
    // Cancelled while the start is parked and no time passes, so the lock here comes from the
    // cancel alone.
    controller->cancel();
    main.runUntilIdle();
    EXPECT_TRUE(controller->requiresRestart());
    EXPECT_EQ(controller->error(),
              "Audio-Vorbereitung wurde unterbrochen. Bitte App neu öffnen, bevor du eine Aufnahme startest.");
    EXPECT_FALSE(controller->isEnabled());
    EXPECT_FALSE(controller->isTransitioning());
    // The capture still receives one stop.
    EXPECT_EQ(made[0]->stops, 1);
}

TEST_F(Preview, HangingStopOrTransitionLocksThePreview) {
    behaviour.stop = FakeCapture::Answer::hang;
    controller = makeController();
    configure(true, -1, "");
    // Disabling asks the running capture to stop, and that stop hangs.
    configure(false, -1, "");
    // Only the timeout ends the hanging stop.
    main.advance(10s);
    EXPECT_EQ(controller->error(), "Audiovorschau konnte nicht beendet werden. Bitte App neu öffnen.");
    EXPECT_TRUE(controller->requiresRestart());
    EXPECT_FALSE(controller->isEnabled());

    // A transition that takes longer than the timeout holds up the next request: a start
    // that hangs, then a stop that hangs, take twice the timeout.
    main.advance(1min);
    // Both start and stop hang, and the capture holds nothing while it starts.
    behaviour = {FakeCapture::Answer::hang, FakeCapture::Answer::hang, false};
    controller = makeController();
    configure(true, -1, "");
    // Queued behind the first transition, whose start hangs.
    configure(true, -1, "");
    // One timeout in, the message already says the preview does not respond, and the queued
    // request has made no capture.
    main.advance(10s);
    EXPECT_EQ(controller->error(), "Audiovorschau reagiert nicht. Bitte App neu öffnen.");
    EXPECT_TRUE(controller->requiresRestart());
    EXPECT_EQ(made.size(), 1u) << "a locked preview starts nothing";
}

TEST_F(Preview, EventsCountOnlyForTheLatestRequestAndItsTracks) {
    // Whole system output with no microphone: only the meeting level may rise.
    configure(true, -1, microphoneOff);
    ASSERT_EQ(made.size(), 1u);
    send(*made[0], CaptureEvent::level(AudioSource::meeting, 0.5));
    send(*made[0], CaptureEvent::level(AudioSource::microphone, 0.7));
    EXPECT_EQ(controller->meetingLevel(), 0.5);
    EXPECT_EQ(controller->microphoneLevel(), 0) << "the microphone is not part of this preview";

    // Microphone only, with application 0 and the default microphone; the first capture is now
    // superseded.
    configure(true, 0, "");
    ASSERT_EQ(made.size(), 2u);
    // A failure from the old capture must leave the error empty.
    send(*made[0], CaptureEvent::failed("Audioquelle wurde unterbrochen: alt"));
    EXPECT_FALSE(controller->error()) << "a superseded capture is not heard";
    send(*made[1], CaptureEvent::level(AudioSource::microphone, 0.25));
    EXPECT_EQ(controller->microphoneLevel(), 0.25);
    // A warning sets the error text but leaves the preview running.
    send(*made[1], CaptureEvent::warning("Seit mehr als 8 Sekunden keine Mikrofon-Audiodaten."));
    EXPECT_EQ(controller->error(), "Seit mehr als 8 Sekunden keine Mikrofon-Audiodaten.");
    EXPECT_TRUE(controller->isRunning());

    // A failure from the current capture ends the preview: it is stopped and disabled, and the
    // microphone level falls back to 0.
    send(*made[1], CaptureEvent::failed("Die Verbindung zum Soundserver ist abgebrochen."));
    EXPECT_EQ(controller->error(), "Die Verbindung zum Soundserver ist abgebrochen.");
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->isEnabled());
    EXPECT_EQ(made[1]->stops, 1);
    EXPECT_EQ(controller->microphoneLevel(), 0);
}

// The level preview over real captures on a private sound server.
TEST(PreviewOnTheSoundServer, ShowsLevelsOfTheChosenSourcesAndSwitchesWithoutLeavingStreamsBehind) {
    test::SoundServer server;
    // Two 30 s tones at different pitches, one played as an application and one into the
    // microphone input sink, so both meters can rise.
    test::writeToneFile(server.folder() / "music.raw", 440, 30);
    test::writeToneFile(server.folder() / "voice.raw", 700, 30);
    auto browser = server.play("firefox", "Firefox", server.folder() / "music.raw");
    auto voice = server.play("voice", "Stimme", server.folder() / "voice.raw", test::SoundServer::microphoneInputSink);
    test::ManualExecutor main;
    // The handler given here ignores the text it receives.
    CaptureEnvironment environment(main, server.address(), [](std::string_view) {});
    const auto controller =
        AudioPreviewController::make(main, timeout, AudioPreviewController::serviceCaptures(environment));
    // Polls every 10 ms for up to 20 s until no transition runs, the server has `streams` record
    // streams and `done` holds.
    const auto settle = [&](std::size_t streams, const std::function<bool()>& done) {
        return main.runUntil(
            [&] {
                std::this_thread::sleep_for(10ms);
                // Counting the server's record streams checks that a switch leaves no old stream
                // behind.
                return !controller->isTransitioning() && test::recordStreams(server) == streams && done();
            },
            20s);
    };

    // The browser may take a moment to be known to the server as a client.
    for (int attempt = 0; attempt < 100 && !controller->isRunning(); ++attempt) {
        const auto transition = controller->configure(true, browser.pid(), "");
        // Each attempt waits for its transition to end before isRunning is checked again.
        main.runUntil([&] { return transition->isFinished(); }, 20s);
    }
    ASSERT_TRUE(controller->isRunning()) << controller->error().value_or("");
    // The application plus the default microphone give two record streams.
    EXPECT_TRUE(settle(2, [&] { return controller->meetingLevel() > 0.1 && controller->microphoneLevel() > 0.1; }));

    // System output with no microphone leaves one stream.
    controller->configure(true, -1, microphoneOff);
    EXPECT_TRUE(settle(1, [&] { return controller->meetingLevel() > 0.1; })) << "only the meeting stream remains";
    EXPECT_EQ(controller->microphoneLevel(), 0);

    // Microphone only, so the meeting level must fall to 0.
    controller->configure(true, 0, "");
    EXPECT_TRUE(settle(1, [&] { return controller->microphoneLevel() > 0.1; }));
    EXPECT_EQ(controller->meetingLevel(), 0);

    // Disabled: no stream may remain and no error or lock may be left.
    controller->configure(false, -1, "");
    EXPECT_TRUE(settle(0, [] { return true; }));
    EXPECT_FALSE(controller->isRunning());
    EXPECT_FALSE(controller->error());
    EXPECT_FALSE(controller->requiresRestart());
}

}  // namespace
}  // namespace varnelo
