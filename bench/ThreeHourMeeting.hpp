/*
 * Builds one long meeting's data folder for the benchmarks. All chunks of both tracks are first
 * queued as transcription windows in the job store. The store is then drained by claiming each
 * window and finishing it with a synthetic speech result. Finally a diarization file and an edits
 * file are written into the meeting's folder. `load` rebuilds the transcript from those files and
 * the database on each call, and `recorded` gives the single shared instance, built on its first
 * call.
 */
#pragma once

// A long meeting on a real data folder, made once per benchmark program: three hours of both
// tracks transcribed in 360 one-minute windows (about 6,000 segments and 40,000 words) with
// 3,000 speaker turns, names and corrections. Both tracks speak throughout, so their segments
// interleave and nearly every segment heads a speaker block of its own: the pane's worst case.

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/SpeechResult.hpp"
#include "MeetingCore/TranscriptEdits.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "MeetingCore/TranscriptionWindow.hpp"
#include "MeetingCore/WorkScheduler.hpp"

#include "support/TempDirectory.hpp"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace varnelo::bench {

// 1,080 chunks of 10 seconds give the 10,800 seconds below.
inline constexpr int chunksPerTrack = 1'080;  // three hours of 10-second chunks
inline constexpr double meetingSeconds = 10'800;
// Each turn lasts 10,800 / 1,500 = 7.2 seconds.
inline constexpr int turnsPerTrack = 1'500;
// Every sixtieth segment gets corrected text.
inline constexpr int correctionEvery = 60;  // segments

// Fixed ids, so the chunks, the diarization and the edits' speaker generation all refer to the
// same meeting and generation.
inline const Uuid meeting = *Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD2");
inline const Uuid generation = *Uuid::parse("7D444840-9DC0-11D1-B245-5FFDCE74FAD3");

inline constexpr std::array vocabulary = {"wir",    "sollten", "das",   "Budget",   "für",       "nächste", "Quartal",
                                   "noch",   "einmal",  "prüfen", "bevor",   "Entscheidung", "fällt",  "Müller",
                                   "meinte", "Termin",  "passt", "übernimmt", "Protokoll", "gerne"};

// For each audio source there are 1,080 chunks numbered from 0, starting 10 seconds apart, each
// 160,000 samples at 16,000 per second.
inline std::vector<AudioChunk> recordingChunks() {
    std::vector<AudioChunk> chunks;
    for (const AudioSource source : allCases<AudioSource>()) {
        for (int index = 0; index < chunksPerTrack; ++index) {
            chunks.emplace_back(Uuid::random(), meeting, source, index, 10.0 * index, 160'000, 16'000);
        }
    }
    return chunks;
}

// 16 or 17 segments of 6 or 7 words across the window, as the speech worker forms them.
inline SpeechResult resultFor(const TranscriptionWindow& window, int windowIndex) {
    // Every third window gets 16 segments and the others get 17.
    const int segmentCount = windowIndex % 3 == 0 ? 16 : 17;
    // Segments split the window evenly: a 60-second window with 16 segments gives 3.75 seconds
    // each.
    const double length = (window.endSeconds() - window.startSeconds()) / segmentCount;
    std::vector<TranscriptSegment> segments;
    std::vector<TranscriptWord> words;
    // Starting at the window's index makes neighbouring windows begin at different vocabulary
    // words; the counter then runs on across segments.
    std::size_t word = static_cast<std::size_t>(windowIndex);
    for (int index = 0; index < segmentCount; ++index) {
        const double start = window.startSeconds() + index * length;
        const int wordCount = index % 3 == 0 ? 6 : 7;
        // Each segment leaves its last 0.2 seconds silent, and the words share the rest evenly.
        const double wordLength = (length - 0.2) / wordCount;
        std::string text;
        for (int inSegment = 0; inSegment < wordCount; ++inSegment, ++word) {
            const std::string spoken = vocabulary[word % vocabulary.size()];
            text += (text.empty() ? "" : " ") + spoken;
            words.push_back({spoken, start + inSegment * wordLength, start + (inSegment + 1) * wordLength});
        }
        segments.push_back({Uuid::random(), start, start + length - 0.2, window.source, std::nullopt, text + "."});
    }
    return SpeechResult(window.id(), std::move(segments), std::move(words));
}

// Alternating speakers, one turn after the other on each track.
inline DiarizationResult diarization() {
    std::vector<SpeakerTurn> turns;
    const double length = meetingSeconds / turnsPerTrack;
    for (int index = 0; index < turnsPerTrack; ++index) {
        // On the meeting track the speakers "0" to "3" take turns; on the microphone "mic:0" and
        // "mic:1" alternate. Both tracks use the same time spans, so they speak at once
        // throughout.
        turns.emplace_back(std::to_string(index % 4), index * length, (index + 1) * length, AudioSource::meeting);
        turns.emplace_back("mic:" + std::to_string(index % 2), index * length, (index + 1) * length,
                           AudioSource::microphone);
    }
    return DiarizationResult(meeting, generation, true, std::move(turns));
}

// The data folder, made once for all benchmarks.
struct RecordedMeeting {
    // Must stay declared before `database`, whose initializer builds its path from `root`.
    test::TempDirectory root;
    SQLiteJobStore database{root / SQLiteJobStore::fileName};
    std::vector<std::string> results;

    RecordedMeeting() {
        // The loop claims until the queue is empty. `index` counts claimed windows so that
        // `resultFor` varies their segment and word patterns.
        WorkScheduler::enqueue(recordingChunks(), database, true);
        for (int index = 0;; ++index) {
            const auto lease = database.claimNext(Date::now(), 600);
            if (!lease) break;
            const auto window = fromJsonText<TranscriptionWindow>(lease->item.payloadJSON);
            database.finish(*lease, toJsonText(resultFor(window, index)), Date::now());
        }
        results = database.completedResults(meeting);

        // The meeting's folder is Meetings/<meeting id> under the root.
        const std::filesystem::path folder = root / "Meetings" / meeting.text();
        std::filesystem::create_directories(folder);
        TranscriptStorage::save(diarization(), folder / DiarizationResult::fileName);
        // Loaded before the edits exist, so the corrected segment ids come from the stored
        // results.
        const TranscriptDocument unnamed = TranscriptStorage::load(meeting, root.path(), database);
        TranscriptEdits edits;
        // Corrects segments 0, 60, 120 and so on.
        for (std::size_t index = 0; index < unnamed.segments.size(); index += correctionEvery) {
            edits.correctedText[unnamed.segments[index].id.text()] = "Korrigiert: " + unnamed.segments[index].text;
        }
        // Speakers "3" and "mic:1" stay unnamed.
        edits.speakerNames = {{"0", "Anna"}, {"1", "Bernd"}, {"2", "Clara"}, {"mic:0", "Ich"}};
        edits.speakerGeneration = generation;
        TranscriptStorage::save(edits, folder / TranscriptEdits::fileName);
    }

    TranscriptDocument load() const { return TranscriptStorage::load(meeting, root.path(), database); }
};

// The function-local static builds the folder and its database only on the first call; later calls
// return the same instance.
inline const RecordedMeeting& recorded() {
    static const auto data = std::make_unique<RecordedMeeting>();
    return *data;
}

}  // namespace varnelo::bench
