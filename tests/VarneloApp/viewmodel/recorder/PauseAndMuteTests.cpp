/*
 * Tests pausing and muting a running recording through the recorder view model's recording
 * session. Each switch goes to the fake capture first, then to the meeting's library entry, its
 * event log and the status line. RecordingSteps drives the harness into a recording and toggles
 * the switches. The fake capture records each call it gets and answers either at once or when the
 * test tells it to. The tests check that switches never wait for a held disk, are refused when no
 * recording runs, while another switch is applied or during a stop, and change nothing when the
 * capture refuses them.
 */
#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "support/SlowSyncFileSystem.hpp"

#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

namespace steps = RecordingSteps;

// The status shown while paused; muting keeps it, and resuming replaces it with the running
// status.
constexpr const char* pausedStatus = "Pausiert: Beide Spuren werden verworfen, nicht gespeichert.";
constexpr const char* resumedStatus = "Aufnahme läuft.";

TEST(PauseAndMute, PauseAndMuteSwitchTheCaptureThenTheEntryTheLogAndTheStatus) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();

    // toggle takes a member function pointer, so one helper drives both switches.
    steps::toggle(harness, &RecordingSession::togglePause);
    EXPECT_TRUE(model.recording().isPaused());
    EXPECT_EQ(steps::entry(harness, meeting)->state, "paused");
    EXPECT_EQ(model.status(), pausedStatus);
    steps::toggle(harness, &RecordingSession::toggleMute);
    EXPECT_TRUE(model.recording().isMuted());
    EXPECT_EQ(model.status(), pausedStatus) << "muting leaves the status";
    steps::toggle(harness, &RecordingSession::togglePause);
    EXPECT_FALSE(model.recording().isPaused());
    EXPECT_TRUE(model.recording().isMuted()) << "resuming keeps the microphone muted";
    EXPECT_EQ(steps::entry(harness, meeting)->state, "recording");
    EXPECT_EQ(model.status(), resumedStatus);
    steps::toggle(harness, &RecordingSession::toggleMute);
    EXPECT_FALSE(model.recording().isMuted());
    EXPECT_FALSE(model.recording().isBusy());

    // One start, then one call per switch, in the order the switches were made.
    EXPECT_EQ(harness.capture()->calls,
              (std::vector<std::string>{"start -1 -", "pause 1", "mute 1", "pause 0", "mute 0"}));
    // The start adds the starting and started events, and each switch adds one event in call
    // order.
    EXPECT_EQ(steps::events(harness, meeting),
              (std::vector<std::string>{"starting", "started", "paused", "muted", "resumed", "unmuted"}));
}

// The disk hangs: every switch still ends and shows at once, and the meeting's log gets the
// four events in their order once the disk is back.
TEST(PauseAndMute, SwitchesNeverWaitForAHangingDiskAndTheirEventsFollowInOrder) {
    SlowSyncFileSystem disk;
    RecorderHarness harness;
    // Library and log writes go through the slow disk, so hold() can stall them.
    harness.libraryFiles = &disk;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    // The start's writes finish first, so the held disk only keeps back the switches' appends.
    ASSERT_TRUE(steps::libraryWritten(harness));

    disk.hold();
    steps::toggle(harness, &RecordingSession::togglePause);
    steps::toggle(harness, &RecordingSession::toggleMute);
    EXPECT_TRUE(model.recording().isPaused() && model.recording().isMuted());
    steps::toggle(harness, &RecordingSession::togglePause);
    steps::toggle(harness, &RecordingSession::toggleMute);
    EXPECT_FALSE(model.recording().isPaused() || model.recording().isMuted());
    EXPECT_EQ(model.status(), resumedStatus);
    EXPECT_TRUE(model.isWritingLibrary()) << "a quit waits for the appends too";
    // While the disk is held, only the two start events are on disk.
    EXPECT_EQ(MeetingLibrary::events(steps::meetingFolder(harness, meeting)).size(), 2u) << "the disk took nothing yet";

    disk.release();
    // After the release, the four held events follow in the order the switches were made.
    EXPECT_EQ(steps::events(harness, meeting),
              (std::vector<std::string>{"starting", "started", "paused", "muted", "resumed", "unmuted"}));
    EXPECT_FALSE(model.warning()) << *model.warning();
}

TEST(PauseAndMute, SwitchesAreRefusedWithoutARecordingWhileBusyAndWithoutAMicrophone) {
    RecorderHarness harness;
    // Ready but not recording: the switches do nothing and no capture is created.
    auto& model = steps::ready(harness);
    steps::toggle(harness, &RecordingSession::togglePause);
    steps::toggle(harness, &RecordingSession::toggleMute);
    EXPECT_FALSE(model.recording().isPaused() || model.recording().isMuted());
    EXPECT_TRUE(harness.captures.empty());

    // With this microphone selection the recording has no microphone track.
    model.sources().setSelectedMicrophone("local.varnelo.audio-off");
    ASSERT_TRUE(steps::start(harness));
    steps::toggle(harness, &RecordingSession::toggleMute);
    EXPECT_FALSE(model.recording().isMuted()) << "no microphone track to mute";

    // The capture now answers only when told, so the first pause stays in progress.
    harness.capture()->answerAtOnce = false;
    bool first = false;
    bool second = false;
    // The second switch arrives while the first is still being applied. It is refused and its
    // callback runs at once, while the first callback waits for the capture's answer.
    model.recording().togglePause([&] { first = true; });
    model.recording().togglePause([&] { second = true; });
    EXPECT_TRUE(second) << "a switch while another is applied ends at once";
    EXPECT_FALSE(first);
    harness.capture()->answer();
    harness.main.runUntilIdle();
    EXPECT_TRUE(first);
    EXPECT_TRUE(model.recording().isPaused());
    // The refused second pause never reached the capture.
    EXPECT_EQ(harness.capture()->calls, (std::vector<std::string>{"start -1 local.varnelo.audio-off", "pause 1"}));
}

TEST(PauseAndMute, ACaptureThatRefusesTheSwitchLeavesFlagsEntryAndLogAsTheyWere) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    model.setStatus("Vorher.");
    // Each switch waits until the test answers it with an error.
    harness.capture()->answerAtOnce = false;
    for (const auto toggle : {&RecordingSession::togglePause, &RecordingSession::toggleMute}) {
        bool ended = false;
        (model.recording().*toggle)([&] { ended = true; });
        // A storage error refuses the switch, and the model shows the error's message.
        harness.capture()->answer(std::make_exception_ptr(MeetingError::storage("Abschnitt konnte nicht gesichert werden.")));
        harness.main.runUntilIdle();
        EXPECT_TRUE(ended);
    }

    EXPECT_EQ(model.errorMessage(), "Abschnitt konnte nicht gesichert werden.");
    // Both refusals leave the flags off and clear busy; the status, the entry state and the log
    // keep their earlier values.
    EXPECT_FALSE(model.recording().isPaused() || model.recording().isMuted() || model.recording().isBusy());
    EXPECT_EQ(model.status(), "Vorher.");
    EXPECT_EQ(steps::entry(harness, meeting)->state, "recording");
    EXPECT_EQ(steps::events(harness, meeting), (std::vector<std::string>{"starting", "started"}));
}

// The stop a capture failure starts may overlap a switch that was still being applied; when
// that switch ends it clears the shared busy flag, and nothing but `stopping` keeps the next
// switch away from a capture that is being stopped and finalised.
TEST(PauseAndMute, SwitchesAreRefusedWhileAStopRunsEvenOnceTheBusyFlagWasCleared) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    FakeRecordingCapture& capture = *harness.capture();
    // One chunk is committed and handled before the failure, so the finalised recording has one
    // chunk to recover.
    const AudioChunk saved = capture.commit(AudioSource::microphone, 0, 10);
    harness.main.runUntilIdle();
    capture.answerAtOnce = false;
    // The pause is left unanswered, so it is still being applied when the failure comes.
    model.recording().togglePause();
    // A capture failure starts a stop while the pause is still in flight.
    capture.emit(CaptureEvent::failed("Die Audioquelle wurde beendet."));
    harness.main.runUntilIdle();
    ASSERT_EQ(capture.calls.back(), "stop");
    ASSERT_TRUE(model.recording().isStopping());

    capture.answer();  // the pause
    harness.main.runUntilIdle();
    EXPECT_FALSE(model.recording().isBusy()) << "the pause cleared the shared flag";
    EXPECT_TRUE(model.recording().isStopping());
    steps::toggle(harness, &RecordingSession::togglePause);
    steps::toggle(harness, &RecordingSession::toggleMute);
    // Neither switch made after the pause ended reached the capture.
    EXPECT_EQ(capture.calls, (std::vector<std::string>{"start -1 -", "pause 1", "stop"}));

    capture.answer();  // the stop
    ASSERT_TRUE(harness.runUntil([&] { return !model.recording().isStopping(); }));
    EXPECT_FALSE(model.recording().hasCapture());
    EXPECT_FALSE(model.recording().isPaused());
    EXPECT_EQ(steps::entry(harness, meeting)->state, "completed");
    // Finalising keeps the one chunk committed before the failure.
    EXPECT_EQ(steps::entry(harness, meeting)->chunkCount, 1);
    steps::expectRecovered(harness, {saved});
}

}  // namespace
}  // namespace varnelo::test
