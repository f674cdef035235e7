// Streaming speaker assignment inside this process: how chunks are fed into the library's
// streams and how its intervals become the meeting's "diarization.json".

#include "support/SpeechWorkerFolder.hpp"

#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/MeetingFolder.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "Vocatrix/Engine.hpp"
#include "support/Failures.hpp"
#include "support/FileTree.hpp"

#include <gtest/gtest.h>

#include <tuple>

namespace varnelo::test {

namespace {

using Turns = std::vector<std::tuple<std::string, double, double>>;

// Checks how Engine::diarize feeds a meeting's recorded tracks into diarization streams and what
// it stores as the meeting's DiarizationResult. The helpers read that result back and flatten its
// turns into (speaker, start, end) tuples. They also rebuild the expected "stream_push" trace, in
// which audio goes out in slices of at most 2560 samples, so 160000 samples become 62 slices of
// 2560 and one of 1280. Each test builds an EngineFolder whose third argument is a diar-script
// model text listing segments, then calls diarize, finish or resetDiarization on one Engine in a
// set order.
DiarizationResult storedOf(const SpeechWorkerFolder& folder, const Uuid& meeting) {
    return *TranscriptStorage::readOptional<DiarizationResult>(meetingFolder(folder.root, meeting) /
                                                                DiarizationResult::fileName);
}

Turns turnsOf(const DiarizationResult& result) {
    Turns turns;
    // Keeps the order of result.turns, so comparisons with Turns literals depend on that order.
    for (const SpeakerTurn& turn : result.turns) turns.emplace_back(turn.speakerID, turn.startSeconds, turn.endSeconds);
    return turns;
}

// The pushes of the trace as (samples, silent) pairs.
std::vector<std::pair<std::int64_t, bool>> pushes(const SpeechWorkerFolder& folder) {
    std::vector<std::pair<std::int64_t, bool>> result;
    for (const Json& push : folder.traced("stream_push")) {
        result.emplace_back(push.at("samples").get<std::int64_t>(), push.at("silent").get<bool>());
    }
    return result;
}

// How `samples` are pushed: in slices of at most 2560.
std::vector<std::pair<std::int64_t, bool>> sliced(std::int64_t samples, bool silent) {
    std::vector<std::pair<std::int64_t, bool>> result;
    // Counts down by 2560: 5000 gives slices of 2560 and 2440, 800 gives one slice of 800, and 0
    // or less gives none.
    for (; samples > 0; samples -= 2560) result.emplace_back(std::min<std::int64_t>(samples, 2560), silent);
    return result;
}

template <class T>
std::vector<T> joined(std::initializer_list<std::vector<T>> parts) {
    std::vector<T> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Traced at 16000 Hz: the 2 s gap between 10 and 12 s is 32000 samples, pushed as two silent
// buffers of 16000, and the turn ends at 22. A 0.03 s overlap is 480 samples, so 159520 samples of
// the second chunk are pushed, ending at 19.97. Ending 0.05 s past the limit means 800 more
// samples, which are still fed. Ending 0.06 s past leaves the last 960 samples unpushed, and
// feeding stops at 60.
TEST(StreamingDiarization, FeedsATrackInTimeOrderWithGapsAsSilenceAndOverlapsLeftOut) {
    const struct {
        const char* name;
        std::vector<TrackAudio> pieces;
        double until;
        std::vector<std::pair<std::int64_t, bool>> pushes;
        double fedUntil;
    } cases[] = {
        {"a gap of two seconds is fed as two buffers of silence",
         {{AudioSource::meeting, tone(10), 0}, {AudioSource::meeting, tone(10), 12}}, 30,
         joined({sliced(160000, false), sliced(16000, true), sliced(16000, true), sliced(160000, false)}), 22},
        {"the first 0.03 seconds of an overlapping chunk are left out",
         {{AudioSource::meeting, tone(10), 0}, {AudioSource::meeting, tone(10), 9.97}}, 30,
         joined({sliced(160000, false), sliced(159520, false)}), 19.97},
        {"a chunk ending 0.05 seconds after the end is fed",
         {{AudioSource::microphone, tone(60.05), 0}}, 60,
         joined({sliced(160000, false), sliced(160000, false), sliced(160000, false), sliced(160000, false),
                 sliced(160000, false), sliced(160000, false), sliced(800, false)}), 60.05},
        {"a chunk ending 0.06 seconds after the end waits",
         {{AudioSource::microphone, tone(60.06), 0}}, 60,
         joined({sliced(160000, false), sliced(160000, false), sliced(160000, false), sliced(160000, false),
                 sliced(160000, false), sliced(160000, false)}), 60},
    };
    for (const auto& test : cases) {
        // One segment from 0 to 86400 for speaker 0 yields a single turn over everything fed, so
        // its end shows how far feeding went.
        EngineFolder folder({std::nullopt, std::nullopt, "kind=diar-script\nsegment=0 86400 0\n"});
        const Uuid meeting = Uuid::random();
        folder.recordMeeting(meeting, test.pieces, std::nullopt, false);
        Engine engine(folder.root, folder.models);
        // Without a call to finish, the stored result stays unfinished.
        engine.diarize(meeting, test.until);

        EXPECT_EQ(pushes(folder), test.pushes) << test.name;
        EXPECT_EQ(folder.traced("stream_open").size(), 1u) << test.name << ": a track without audio gets no stream";
        const DiarizationResult result = storedOf(folder, meeting);
        EXPECT_FALSE(result.finished) << test.name;
        ASSERT_EQ(result.turns.size(), 1u) << test.name;
        EXPECT_DOUBLE_EQ(result.turns[0].endSeconds, test.fedUntil) << test.name;
        EXPECT_EQ(result.turns[0].audioSource(), test.pieces[0].source) << test.name;
    }
}

// Traced: -0.2..1.0 for speaker 3 is clipped to 0..1. 2..2 has no length and 3..2.5 ends before it
// starts, so neither appears. The NaN start becomes 0, giving 0..4, and 5..99 is cut to the 10 s
// fed. Microphone speakers get a "mic:" prefix; meeting speakers get none.
TEST(StreamingDiarization, CutsIntervalsToTheFedAudioAndNamesSpeakersPerTrack) {
    EngineFolder folder({std::nullopt, std::nullopt,
                         "kind=diar-script\nsegment=-0.2 1.0 3\nsegment=2 2 1\nsegment=3 2.5 1\n"
                         "segment=nan 4 0\nsegment=5 99 2\n"});
    const Uuid meeting = Uuid::random();
    folder.recordMeeting(meeting, {{AudioSource::microphone, tone(10), 0}, {AudioSource::meeting, tone(10), 0}},
                         std::nullopt, false);
    Engine engine(folder.root, folder.models);
    engine.diarize(meeting, 10);
    engine.finish();

    const DiarizationResult result = storedOf(folder, meeting);
    EXPECT_TRUE(result.finished);
    EXPECT_EQ(turnsOf(result), (Turns{{"mic:3", 0, 1}, {"mic:0", 0, 4}, {"mic:2", 5, 10},
                                      {"3", 0, 1}, {"0", 0, 4}, {"2", 5, 10}}));
    for (const SpeakerTurn& turn : result.turns) {
        EXPECT_EQ(turn.source, turn.speakerID.starts_with("mic:") ? AudioSource::microphone : AudioSource::meeting);
    }
}

// Diarizing another meeting first finishes the open one and keeps its generation, while each new
// run gets a new generation. After resetDiarization, finish writes nothing. Diarizing again opens
// a fresh stream with the same turns, making three streams in all.
TEST(StreamingDiarization, FinishesOneMeetingBeforeTheNextAndStartsAfreshAfterAReset) {
    EngineFolder folder;
    const Uuid first = Uuid::random(), second = Uuid::random();
    folder.recordMeeting(first, {{AudioSource::meeting, tone(10), 0}}, std::nullopt, false);
    folder.recordMeeting(second, {{AudioSource::meeting, tone(10), 0}}, std::nullopt, false);
    Engine engine(folder.root, folder.models);

    engine.diarize(first, 10);
    const DiarizationResult firstRun = storedOf(folder, first);
    EXPECT_FALSE(firstRun.finished);
    engine.diarize(second, 10);
    EXPECT_TRUE(storedOf(folder, first).finished);
    EXPECT_EQ(storedOf(folder, first).generation, firstRun.generation);
    const DiarizationResult secondRun = storedOf(folder, second);
    EXPECT_FALSE(secondRun.finished);
    EXPECT_NE(secondRun.generation, firstRun.generation);

    // A failed job drops the streams: nothing is written, and the next feed starts from 0.
    engine.resetDiarization();
    engine.finish();
    EXPECT_EQ(storedOf(folder, second).generation, secondRun.generation);
    EXPECT_FALSE(storedOf(folder, second).finished);
    engine.diarize(second, 10);
    const DiarizationResult again = storedOf(folder, second);
    EXPECT_NE(again.generation, secondRun.generation);
    EXPECT_EQ(turnsOf(again), turnsOf(secondRun));
    EXPECT_EQ(folder.traced("stream_open").size(), 3u);
}

// A chunk directory copied in from another meeting makes diarize throw invalidData with "Fremder
// Audioabschnitt."
TEST(StreamingDiarization, RefusesAChunkOfAnotherMeetingInTheMeetingsFolder) {
    EngineFolder folder;
    const Uuid meeting = Uuid::random(), other = Uuid::random();
    folder.recordMeeting(meeting, {{AudioSource::meeting, tone(10), 0}}, std::nullopt, false);
    const auto foreign = folder.recordMeeting(other, {{AudioSource::meeting, tone(10), 0}}, std::nullopt, false);
    const auto chunkFolder = folder.chunkStore.chunkDirectory(foreign[0].chunks[0]);
    std::filesystem::copy(chunkFolder, meetingFolder(folder.root, meeting) / chunkFolder.filename());
    Engine engine(folder.root, folder.models);
    EXPECT_EQ(meetingErrorOf(MeetingError::Kind::invalidData, [&] { engine.diarize(meeting, 10); }),
              "Fremder Audioabschnitt.");
}

}  // namespace

}  // namespace varnelo::test
