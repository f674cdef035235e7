/*
 * Writes meetings to disk and into the job database in the state the core would have left them, so
 * app tests start from a realistic data folder. `record` and `commit` lay down audio chunks with
 * rising sequence numbers, and `transcribe` works every queued window to a stored result. `enter`
 * and `logEvent` add the library entry and session events. All of it goes to the harness's data
 * folder and must happen before the view model reads that folder.
 */
#include "support/app/SeededMeetings.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/MeetingLibrary.hpp"
#include "MeetingCore/SessionEvent.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/WorkScheduler.hpp"
#include "support/SampleChunks.hpp"
#include "support/StoreWithSession.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace varnelo::test {

SeededMeetings::SeededMeetings(const RecorderHarness& owner)
    : resultVersion(SpeechResult::currentVersion),
      harness(owner),
      root(owner.dataFolder()),
      store(root / "Meetings"),
      database(root / SQLiteJobStore::fileName) {}

std::filesystem::path SeededMeetings::folder(const Uuid& meeting) const { return meetingFolder(root, meeting); }

std::vector<AudioChunk> SeededMeetings::record(const Uuid& meeting, const std::vector<AudioSource>& tracks,
                                               double seconds, double start) {
    // Every chunk below is committed under this session, so the session is created first.
    store.createSession(consentedSession(meeting));
    std::vector<AudioChunk> chunks;
    for (const AudioSource source : tracks) {
        // Example: 25 seconds gives offsets 0, 10 and 20 with lengths 10, 10 and 5; each track
        // gets its own run, so two tracks of 25 s make six chunks.
        for (double offset = 0; offset < seconds; offset += 10) {
            chunks.push_back(commit(meeting, source, start + offset, std::min(10.0, seconds - offset)));
        }
    }
    return chunks;
}

AudioChunk SeededMeetings::commit(const Uuid& meeting, AudioSource source, double start, double seconds) {
    // The length is rounded to a whole number of samples, so a fractional length such as 0.05 s
    // still gives an integer count.
    const auto samples = static_cast<std::int64_t>(std::llround(seconds * AudioChunk::requiredSampleRate));
    // `nextSequence_` is shared by every meeting and track of this seed, so sequence numbers never
    // repeat within one `SeededMeetings`.
    const AudioChunk chunk(Uuid::random(), meeting, source, nextSequence_++, start, samples,
                           AudioChunk::requiredSampleRate);
    store.commit(chunk, samplesOf(chunk));
    // The chunk is registered only after its samples are committed, so the database names only
    // chunks that are on disk.
    database.registerChunk(chunk);
    return chunk;
}

std::vector<TranscriptSegment> SeededMeetings::greeting(const TranscriptionWindow& window) {
    return {{Uuid::random(), window.startSeconds(), window.startSeconds() + 1, window.source, std::nullopt,
             "Guten Morgen zusammen"}};
}

void SeededMeetings::transcribe(const Uuid& meeting, const std::vector<AudioChunk>& chunks,
                                const Recognised& recognised) {
    WorkScheduler::enqueue(chunks, database, true);
    // Claims until `claimNext` gives nothing, so jobs left waiting by earlier calls are worked
    // here too, with the same recogniser.
    while (const auto lease = database.claimNext(Date::now(), 600)) {
        const auto window = fromJsonText<TranscriptionWindow>(lease->item.payloadJSON);
        // Stamped with `resultVersion`, not always the current version.
        const SpeechResult result(window.id(), recognised(window), {}, resultVersion);
        result.validate(window);
        database.finish(*lease, toJsonText(result), Date::now());
    }
    // Written after every job is done; it records the speaker assignment as finished, with no
    // turns.
    TranscriptStorage::save(DiarizationResult(meeting, Uuid::random(), true, {}),
                            folder(meeting) / DiarizationResult::fileName);
}

void SeededMeetings::enter(const MeetingEntry& entry) const {
    harness.seedLibrary([&](LibrarySnapshot& snapshot) { snapshot.meetings.push_back(entry); });
}

MeetingEntry SeededMeetings::entryOf(const Uuid& meeting, std::string_view state,
                                     const std::vector<AudioChunk>& chunks) {
    MeetingEntry entry(consentedSession(meeting));
    entry.state = state;
    for (const AudioChunk& chunk : chunks) {
        // Chunks of other sessions are skipped, so a list that mixes meetings can be passed.
        if (chunk.sessionID != meeting) continue;
        ++entry.chunkCount;
        // The duration is the latest chunk end, not a sum: chunks ending at 10, 20 and 25 s give
        // 25.
        entry.duration = std::max(entry.duration, chunk.endSeconds());
    }
    return entry;
}

void SeededMeetings::logEvent(const Uuid& meeting, std::string_view kind, Date date) const {
    // The event is built as JSON and decoded by `SessionEvent::fromJson`, so it goes through the
    // same decoding as a logged event; the date is stored as seconds since the reference date.
    const Json event = {{"id", Uuid::random().text()}, {"date", date.secondsSinceReferenceDate()}, {"kind", std::string(kind)}};
    MeetingLibrary::appendEvent(SessionEvent::fromJson(event), folder(meeting));
}

}  // namespace varnelo::test
