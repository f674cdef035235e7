#pragma once

// A data folder as the app and the speech worker leave it: a meeting with chunks committed by
// the real chunk store, transcription jobs in the real job database completed with speech
// results, and the meeting's JSON files written with the core's writer.

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/Date.hpp"
#include "MeetingCore/DurableChunkStore.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include "support/SampleChunks.hpp"
#include "support/StoreWithSession.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace varnelo::test {

struct RecordedMeeting {
    TempDirectory root;
    DurableChunkStore chunkStore{root / "Meetings"};
    SQLiteJobStore database{root / SQLiteJobStore::fileName};
    Uuid meeting = Uuid::random();

    RecordedMeeting() { chunkStore.createSession(consentedSession(meeting)); }

    std::filesystem::path folder() const { return meetingFolder(root.path(), meeting); }

    // Commits a chunk of `samples` (the sample pattern of SampleChunks by default) and returns it.
    AudioChunk commit(AudioSource source, std::int64_t sequence, double start, std::int64_t sampleCount) {
        const AudioChunk chunk(Uuid::random(), meeting, source, sequence, start, sampleCount, 16'000);
        chunkStore.commit(chunk, samplesOf(chunk));
        return chunk;
    }
    AudioChunk commit(const AudioChunk& chunk, const std::vector<std::int16_t>& samples) {
        chunkStore.commit(chunk, samples);
        return chunk;
    }

    // Queues the track's chunks as one window, runs its job the way the speech worker does
    // (claim, finish with the result made for the window) and gives the job its creation time
    // `createdAt` (Unix seconds), which orders results in the transcript. Returns the job id.
    std::string completeWindow(const std::vector<AudioChunk>& chunks,
                               const std::function<SpeechResult(const TranscriptionWindow&)>& resultFor,
                               double createdAt) {
        WorkScheduler::enqueue(chunks, database, true);
        const auto lease = database.claimNext(Date::now(), 600);
        EXPECT_TRUE(lease.has_value());
        const auto window = fromJsonText<TranscriptionWindow>(lease->item.payloadJSON);
        database.finish(*lease, toJsonText(resultFor(window)), Date::now());
        setCreationTime(lease->item.id, createdAt);
        return lease->item.id;
    }

    // As above with a result of these segments, checked as the speech worker checks it.
    std::string completeWindow(const std::vector<AudioChunk>& chunks, const std::vector<TranscriptSegment>& segments,
                               double createdAt) {
        return completeWindow(
            chunks,
            [&](const TranscriptionWindow& window) {
                SpeechResult result(window.id(), segments, {});
                result.validate(window);
                return result;
            },
            createdAt);
    }

    void setCreationTime(const std::string& jobID, double unixSeconds) {
        SQLiteConnection raw(root / SQLiteJobStore::fileName, std::chrono::milliseconds(5000));
        raw.update("UPDATE jobs SET created_at=? WHERE id=?", {std::to_string(unixSeconds), jobID});
    }

    template <class Record>
    void save(const Record& record, std::string_view fileName) const {
        TranscriptStorage::save(record, folder() / fileName);
    }

    TranscriptDocument load() const { return TranscriptStorage::load(meeting, root.path(), database); }
};

}  // namespace varnelo::test
