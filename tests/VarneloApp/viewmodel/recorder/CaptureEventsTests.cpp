/*
 * Drives the recorder view model with events from a fake capture and checks what reaches the
 * model, the event log, the library and the job queue. Each test builds a RecorderHarness and
 * usually starts a recording through RecordingSteps. It then emits or commits through
 * harness.capture() and runs harness.main so queued work lands before the checks. The tests cover
 * level meters, warnings, chunk counting and window planning, a failed planning pass, and capture
 * failures both during a recording and while a start is still unanswered. steps::expectRecovered
 * closes the tests where saved audio must outlive a failure.
 */
#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "MeetingCore/WindowPlanner.hpp"
#include "MeetingCore/WorkItem.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;
namespace steps = RecordingSteps;

TEST(CaptureEvents, LevelsAndWarningsReachTheMetersAndTheEventLog) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    int meterChanges = 0;
    int libraryChanges = 0;
    // Two counters let the test tell a meter update apart from a library rebuild.
    const auto meters = model.observe(RecorderChange::meters, [&] { ++meterChanges; });
    const auto library = model.observe(RecorderChange::library, [&] { ++libraryChanges; });

    harness.capture()->emit(CaptureEvent::level(AudioSource::microphone, 0.25));
    harness.capture()->emit(CaptureEvent::level(AudioSource::meeting, 0.75));
    // The second 0.75 for the meeting track repeats the current value, so only two of the three
    // level events change a meter, and meterChanges ends at 2.
    harness.capture()->emit(CaptureEvent::level(AudioSource::meeting, 0.75));
    harness.capture()->emit(CaptureEvent::warning("Seit 10 Sekunden kommt kein Mikrofonsignal an."));
    // The checks below rely on the main queue having run idle, so every emitted event has been
    // handled.
    harness.main.runUntilIdle();

    EXPECT_EQ(model.recording().microphoneLevel(), 0.25);
    EXPECT_EQ(model.recording().meetingLevel(), 0.75);
    EXPECT_EQ(meterChanges, 2) << "an unchanged level notifies nobody";
    EXPECT_EQ(libraryChanges, 0) << "a level never rebuilds the library list";
    EXPECT_EQ(model.warning(), "Seit 10 Sekunden kommt kein Mikrofonsignal an.");
    EXPECT_TRUE(model.recording().isRecording());
    // The warning is logged after the start events with a "warning: " prefix, while level events
    // leave no entry in the log.
    EXPECT_EQ(steps::events(harness, meeting),
              (std::vector<std::string>{"starting", "started", "warning: Seit 10 Sekunden kommt kein Mikrofonsignal an."}));
}

TEST(CaptureEvents, CommittedChunksAreCountedOnceShownAsSavedAndPlannedIntoWindows) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    FakeRecordingCapture& capture = *harness.capture();
    std::vector<AudioChunk> committed;
    // Builds ten-second chunks. The microphone gets chunks from 0 to 50 seconds. The meeting track
    // gets chunks from 0 to 60, and its last one is only 4 seconds long, so that track ends at 64.
    for (int index = 0; index < 7; ++index) {
        // The microphone was muted from 60 to 70 seconds.
        if (index != 6) committed.push_back(capture.commit(AudioSource::microphone, 10.0 * index, 10));
        committed.push_back(capture.commit(AudioSource::meeting, 10.0 * index, index == 6 ? 4 : 10));
    }
    // The microphone resumes at 70, which moves its saved end to 80 and brings the vector to 14
    // chunks.
    committed.push_back(capture.commit(AudioSource::microphone, 70, 10));
    // committed[3] is the meeting chunk starting at 10 seconds. Emitting it again checks that a
    // repeated report does not raise the count.
    capture.emit(CaptureEvent::committed(committed[3]));  // reported twice
    // Reported late: it ends before what its track has saved already.
    committed.push_back(capture.commit(AudioSource::microphone, 60, 5));
    // windowIDs with false plans the windows expected in the queue. The test then waits until the
    // meeting's jobs are exactly those ids.
    const auto planned = steps::windowIDs(committed, false);
    ASSERT_EQ(planned.size(), 3u) << "a minute of each track, and the microphone's minute cut short by the mute";
    ASSERT_TRUE(harness.runUntil([&] { return steps::jobIDs(harness, meeting) == planned; }));
    harness.main.runUntilIdle();

    // 15 is every distinct chunk: 6 + 7 + 1 before the late one, plus the late microphone chunk at
    // 60. The repeated report of committed[3] adds nothing.
    EXPECT_EQ(model.recording().savedChunks(), 15);
    // The late chunk ends at 65, behind the 80 already saved, so the microphone's saved end does
    // not move back.
    EXPECT_EQ(model.recording().microphoneSavedUntil(), 80);
    EXPECT_EQ(model.recording().meetingSavedUntil(), 64);
    const MeetingEntry* entry = steps::entry(harness, meeting);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->chunkCount, 15);
    EXPECT_EQ(entry->duration, 80) << "the later end of either track";
    ASSERT_TRUE(steps::libraryWritten(harness));
    // library.json read back from disk must give the same state the model holds in memory.
    EXPECT_EQ(MeetingLibrary(harness.dataFolder()).snapshot(), model.libraryState());
    EXPECT_FALSE(model.warning());
}

TEST(CaptureEvents, APlanningPassThatFailsSaysSoAndTheChunkStaysSaved) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    FakeRecordingCapture& capture = *harness.capture();
    std::vector<AudioChunk> chunks;
    // nextChunk only prepares the six chunks, so the conflicting job can be put in place before
    // any planning runs.
    for (int index = 0; index < 6; ++index) chunks.push_back(capture.nextChunk(AudioSource::microphone, 10.0 * index, 10));
    // Another job holds the first window's id with other content.
    const TranscriptionWindow first = WindowPlanner::plan(chunks, WorkScheduler::windowSeconds, false).at(0);
    // This item has the first window's id but an empty payload, so the later planning pass meets
    // an existing id with different content.
    model.database()->enqueue(WorkItem{first.id(), meeting, "transcribe", "{}"});
    for (const AudioChunk& chunk : chunks) capture.commit(chunk);
    // The failed planning shows only as a warning. The counts below show that saving went on
    // regardless.
    ASSERT_TRUE(harness.runUntil([&] { return model.warning().has_value(); }));

    EXPECT_EQ(model.warning(), "Audio gesichert, Verarbeitung wartet: Auftrags-ID existiert mit einem anderen Inhalt.");
    EXPECT_EQ(model.recording().savedChunks(), 6);
    EXPECT_EQ(steps::entry(harness, meeting)->chunkCount, 6);
    steps::expectRecovered(harness, chunks);
}

TEST(CaptureEvents, AFailureWhileRecordingStopsTheRecordingAndStaysOnScreen) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    // This one meeting chunk is saved before the failure, so the checks can see that the entry
    // keeps it after the stop.
    const AudioChunk saved = harness.capture()->commit(AudioSource::meeting, 0, 10);
    harness.main.runUntilIdle();

    // A failure during a recording logs an interruption followed by a regular stop, which leaves
    // the entry completed rather than failed.
    harness.capture()->emit(CaptureEvent::failed("Die Audioquelle wurde beendet."));
    ASSERT_TRUE(harness.runUntil([&] { return !model.recording().hasCapture() && !model.recording().isBusy(); }));

    EXPECT_EQ(model.errorMessage(), "Die Audioquelle wurde beendet.");
    EXPECT_FALSE(model.recording().isRecording());
    EXPECT_EQ(steps::entry(harness, meeting)->state, "completed");
    EXPECT_EQ(steps::entry(harness, meeting)->chunkCount, 1);
    EXPECT_EQ(steps::events(harness, meeting),
              (std::vector<std::string>{"starting", "started", "interrupted: Die Audioquelle wurde beendet.", "stopped"}));
    steps::expectRecovered(harness, {saved});

    // With no recording left, a second failure still replaces the error message but leaves the
    // status set by the stop.
    harness.capture()->emit(CaptureEvent::failed("Noch einmal."));
    harness.main.runUntilIdle();
    EXPECT_EQ(model.errorMessage(), "Noch einmal.") << "without a recording the failure still shows";
    EXPECT_EQ(model.status(), "Aufnahme beendet. Gesichertes Audio wird lokal verarbeitet.");
}

TEST(CaptureEvents, AFailureWhileStartingCancelsTheStartAndShowsTheFailureAsWarning) {
    RecorderHarness harness;
    // Captures that don't answer at once keep the start pending, so the failure can arrive while
    // the start is still in progress.
    harness.capturesAnswerAtOnce = false;
    auto& model = steps::ready(harness);
    bool ended = false;
    model.recording().start([&] { ended = true; });
    ASSERT_TRUE(harness.runUntil([&] { return harness.capture() && harness.capture()->unanswered() == 1; }));
    const Uuid meeting = *model.recording().activeSessionID();
    FakeRecordingCapture& capture = *harness.capture();
    const AudioChunk saved = capture.commit(AudioSource::microphone, 0, 3);
    capture.emit(CaptureEvent::failed("Das Mikrofon wurde getrennt."));
    harness.main.runUntilIdle();
    // The failure must make the view model ask the capture to stop before the pending calls are
    // answered.
    ASSERT_EQ(capture.calls.back(), "stop");
    // Answering every outstanding call lets the cancelled start finish and run its completion
    // handler.
    steps::answerAll(harness, capture);

    EXPECT_TRUE(ended);
    EXPECT_EQ(model.warning(), "Das Mikrofon wurde getrennt.");
    // The failure text becomes the warning, while the error message reports the cancelled start.
    EXPECT_EQ(model.errorMessage(), "Aufnahmestart abgebrochen.");
    EXPECT_EQ(model.status(), "Aufnahme konnte nicht gestartet werden.");
    EXPECT_EQ(steps::entry(harness, meeting)->state, "failed");
    EXPECT_EQ(steps::entry(harness, meeting)->chunkCount, 1);
    EXPECT_EQ(steps::events(harness, meeting),
              (std::vector<std::string>{"starting", "startFailed: Aufnahmestart abgebrochen."}))
        << "the failure itself is no event of its own";
    // The 3-second chunk saved before the failure stays counted and recoverable, even though the
    // entry ends as failed.
    steps::expectRecovered(harness, {saved});
}

}  // namespace
}  // namespace varnelo::test
