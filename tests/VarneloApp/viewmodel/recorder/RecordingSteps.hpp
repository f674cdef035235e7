#pragma once

#include "support/app/RecorderHarness.hpp"
#include "support/app/RecorderViewModelProbe.hpp"

#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "MeetingCore/WindowPlanner.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// Steps the recording tests share: starting and stopping on the harness's main thread, and
// reading back what the data folder holds afterwards.
namespace varnelo::test::RecordingSteps {

// A view model ready to record (consent given, the whole system and the default microphone).
inline RecorderViewModel& ready(RecorderHarness& harness) {
    auto& model = harness.make();
    model.newMeeting().setConsentConfirmed(true);
    return model;
}

// Starts and runs the main thread until the start flow has ended (the fake capture answers
// at once unless the test said otherwise).
inline bool start(RecorderHarness& harness) {
    bool ended = false;
    harness.model().recording().start([&ended] { ended = true; });
    return harness.runUntil([&ended] { return ended; });
}

// A started recording on a fake capture that answers at once; its meeting id.
inline Uuid recording(RecorderHarness& harness) {
    auto& model = ready(harness);
    EXPECT_TRUE(start(harness));
    EXPECT_TRUE(model.recording().isRecording()) << model.errorMessage().value_or("");
    return model.recording().activeSessionID().value_or(Uuid());
}

// Stops and runs the main thread until the stop has ended; its result.
inline bool stop(RecorderHarness& harness) {
    std::optional<bool> result;
    harness.model().recording().stop([&result](bool finalised) { result = finalised; });
    EXPECT_TRUE(harness.runUntil([&result] { return result.has_value(); }));
    return result.value_or(false);
}

// Runs the main thread until every library change the view model accepted is in the file.
inline bool libraryWritten(RecorderHarness& harness) {
    return harness.runUntil([&harness] { return !harness.model().isWritingLibrary(); });
}

// Pauses, resumes, mutes or unmutes, and runs the main thread until the switch has ended.
inline void toggle(RecorderHarness& harness, void (RecordingSession::*change)(RecordingSession::Done)) {
    bool ended = false;
    (harness.model().recording().*change)([&ended] { ended = true; });
    EXPECT_TRUE(harness.runUntil([&ended] { return ended; }));
}

// Answers every call the capture still waits on, oldest first (a start the view model gave up
// on included), with success.
inline void answerAll(RecorderHarness& harness, FakeRecordingCapture& capture) {
    while (capture.answer()) harness.main.runUntilIdle();
}

// Answers what the level preview's captures still wait on, so that nothing the preview started
// is left hanging when the test ends.
inline void answerPreviews(RecorderHarness& harness) {
    for (const auto& capture : harness.previewCaptures) answerAll(harness, *capture);
    // A start the preview held goes on through the disk (the meeting's folder, its entry) to
    // its capture, or ends.
    EXPECT_TRUE(harness.runUntil([&harness] {
        return !harness.model().recording().isStarting() || harness.model().recording().hasCapture();
    }));
}

inline const MeetingEntry* entry(RecorderHarness& harness, const Uuid& meeting) {
    return harness.model().libraryState().meeting(meeting);
}

inline std::filesystem::path meetingFolder(RecorderHarness& harness, const Uuid& meeting) {
    return harness.dataFolder() / "Meetings" / meeting.text();
}

// The meeting's event log as "kind" or "kind: detail", oldest first, once the appends the view
// model handed to the library's writer are done.
inline std::vector<std::string> events(RecorderHarness& harness, const Uuid& meeting) {
    EXPECT_TRUE(harness.runUntil([&harness] { return RecorderViewModelProbe::writerIdle(harness.model()); }));
    std::vector<std::string> lines;
    for (const SessionEvent& event : MeetingLibrary::events(meetingFolder(harness, meeting))) {
        lines.push_back(event.detail() ? event.kind() + ": " + *event.detail() : event.kind());
    }
    return lines;
}

// Every chunk a capture reported is still on disk and found by recovery.
inline void expectRecovered(RecorderHarness& harness, const std::vector<AudioChunk>& reported) {
    const RecoveryReport report = DurableChunkStore(harness.dataFolder() / "Meetings").recover();
    std::set<Uuid> found;
    for (const AudioChunk& chunk : report.chunks) found.insert(chunk.id);
    for (const AudioChunk& chunk : reported) EXPECT_TRUE(found.contains(chunk.id)) << "chunk " << chunk.id.text();
    EXPECT_TRUE(report.problems.empty());
}

// The ids of the meeting's queued jobs, sorted.
inline std::vector<std::string> jobIDs(RecorderHarness& harness, const Uuid& meeting) {
    SQLiteConnection raw(harness.dataFolder() / "varnelo.sqlite", std::chrono::seconds(5));
    const std::string session = meeting.text();
    std::vector<std::string> ids;
    raw.query("SELECT id FROM jobs WHERE session_id=? ORDER BY id", {session},
              [&](const SQLiteConnection::Row& row) { ids.push_back(row.text(0)); });
    return ids;
}

// The ids of the windows the planner makes of these chunks, per track, sorted as `jobIDs`.
inline std::vector<std::string> windowIDs(const std::vector<AudioChunk>& chunks, bool flushTail) {
    std::vector<std::string> ids;
    for (const AudioSource source : {AudioSource::microphone, AudioSource::meeting}) {
        std::vector<AudioChunk> track;
        std::copy_if(chunks.begin(), chunks.end(), std::back_inserter(track),
                     [&](const AudioChunk& chunk) { return chunk.source == source; });
        for (const TranscriptionWindow& window : WindowPlanner::plan(track, WorkScheduler::windowSeconds, flushTail)) {
            ids.push_back(window.id());
        }
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace varnelo::test::RecordingSteps
