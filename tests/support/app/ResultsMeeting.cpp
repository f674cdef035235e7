/*
 * Builds a results-pane test meeting from seeded audio, then works its queued transcription jobs
 * by hand. The constructor records the audio, queues its windows and enters the library entry.
 * `claim`, `complete` and `fail` take one waiting job at a time through the job database. `open`
 * makes the view model last, so it reads whatever the test has finished by then.
 */
#include "support/app/ResultsMeeting.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include <gtest/gtest.h>

namespace varnelo::test {

ResultsMeeting::ResultsMeeting(std::string_view state, double seconds) {
    chunks = seed.record(meeting, {AudioSource::meeting}, seconds);
    // The windows are only queued here; none is claimed, so each test decides how far the work
    // gets.
    WorkScheduler::enqueue(chunks, seed.database, true);
    entry = SeededMeetings::entryOf(meeting, state, chunks);
    seed.enter(entry);
}

JobLease ResultsMeeting::claim() {
    auto lease = seed.database.claimNext(Date::now(), 600);
    EXPECT_TRUE(lease.has_value());
    return *lease;
}

void ResultsMeeting::complete(const std::vector<TranscriptSegment>& segments) {
    const JobLease lease = claim();
    const auto window = fromJsonText<TranscriptionWindow>(lease.item.payloadJSON);
    const SpeechResult result(window.id(), segments, {});
    // The segments are checked against the claimed window before the result is stored, as
    // `SeededMeetings::transcribe` does.
    result.validate(window);
    seed.database.finish(lease, toJsonText(result), Date::now());
}

void ResultsMeeting::fail() { seed.database.fail(claim(), "Erkennung fehlgeschlagen.", Date::now()); }

void ResultsMeeting::completeAll() {
    // The segments sit at 1–3 s and 61–63 s, one inside each one-minute window of the default
    // two-minute meeting.
    complete({{Uuid::random(), 1, 3, AudioSource::meeting, std::nullopt, "Guten Morgen zusammen."}});
    complete({{Uuid::random(), 61, 63, AudioSource::meeting, std::nullopt, "Bis morgen."}});
    finishSpeakers();
}

void ResultsMeeting::finishSpeakers() {
    TranscriptStorage::save(DiarizationResult(meeting, Uuid::random(), true, {}),
                            seed.folder(meeting) / DiarizationResult::fileName);
}

MeetingResults& ResultsMeeting::open(bool summary) {
    RecorderViewModel& model = harness.make();
    // The meeting is looked up in the library the view model has just read, so the entry seeded in
    // the constructor must already be there.
    results = MeetingResults::make(model, harness.main, clipboard, *model.libraryState().meeting(meeting), summary);
    results->appear();
    settle();
    return *results;
}

void ResultsMeeting::settle() {
    // The result of runUntil is checked, so a reading that never ends fails the test instead of
    // passing unnoticed.
    EXPECT_TRUE(harness.runUntil([this] { return !results->isReading(); }));
}

}  // namespace varnelo::test
