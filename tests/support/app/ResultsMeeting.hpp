#pragma once

#include "support/app/RecorderHarness.hpp"
#include "support/app/RecordingClipboard.hpp"
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/JobLease.hpp"
#include "MeetingCore/MeetingEntry.hpp"
#include "MeetingCore/TranscriptSegment.hpp"
#include "VarneloApp/viewmodel/results/MeetingResults.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace varnelo::test {

// A meeting of two minutes on the meeting track whose two one-minute windows are queued in
// the job database and worked one by one as the speech worker does, with a results pane on it.
// What each window "recognised" is set per test.
struct ResultsMeeting {
    explicit ResultsMeeting(std::string_view state = MeetingEntry::completed, double seconds = 120);

    // The next waiting window: claimed (running), then finished with these segments or failed.
    JobLease claim();
    void complete(const std::vector<TranscriptSegment>& segments);
    void fail();
    // The meeting's speaker assignment stored finished, without speakers.
    void finishSpeakers();
    // Both windows finished with one segment each and the speaker assignment stored finished.
    void completeAll();

    // Makes the view model, then a pane of the meeting, and waits for its first reading.
    MeetingResults& open(bool summary = false);
    // Waits until the pane's reading has ended.
    void settle();

    RecorderHarness harness;
    SeededMeetings seed{harness};
    Uuid meeting = Uuid::random();
    std::vector<AudioChunk> chunks;
    MeetingEntry entry;
    RecordingClipboard clipboard;
    std::shared_ptr<MeetingResults> results;
};

}  // namespace varnelo::test
