/*
 * Tests the audio retention policy in three areas: reading and writing the days setting in
 * audio-retention.json, deciding whether a meeting's audio is due for removal, and deciding
 * whether a meeting is fully processed. TranscribedMeeting commits seven chunks per requested
 * track and enqueues their transcription windows. It then drains the job queue, finishing every
 * claimed job with a one-segment speech result, so the queue holds only finished jobs. Each
 * fullyProcessed test then adds a diarization file, a failed job, an unplanned chunk or a
 * corrupted result, and checks how the verdict changes.
 */
#include "MeetingCore/AudioRetentionPolicy.hpp"
#include "MeetingCore/DiarizationResult.hpp"
#include "MeetingCore/DurableFiles.hpp"
#include "MeetingCore/JsonCodingError.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/WindowPlanner.hpp"

#include "support/Failures.hpp"
#include "support/FileTree.hpp"
#include "support/RecordedMeeting.hpp"
#include "support/TempDirectory.hpp"

#include <gtest/gtest.h>

#include <string>

namespace varnelo {
namespace {

using test::TempDirectory;

// The invalidData message expected whenever days fall outside 1 to 36500, both when loading and
// when saving.
const std::string daysMessage = "Bitte 1 bis 36500 Tage oder „Nie“ wählen.";
// One fixed meeting id shared by every entry that finished() builds.
const Uuid meeting = *Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
// Seconds per day, used to place endedAt relative to now.
constexpr double day = 86'400;

// Defaults give a completed meeting with 3 chunks, the only shape isDue accepts once old enough;
// cases override state or chunk count to test the other requirements.
MeetingEntry finished(std::string state = "completed", std::int64_t chunks = 3) {
    MeetingEntry entry(MeetingSession(meeting, "Kickoff", "firefox-esr", std::nullopt, true));
    entry.state = std::move(state);
    entry.chunkCount = chunks;
    return entry;
}

// A recorded meeting whose windows the speech worker has transcribed: 0-70 s on the tracks
// asked for, so each track has a full 60-second window and a 10-second tail.
struct TranscribedMeeting {
    // resultVersion goes into every SpeechResult; tests pass 1 to get first-version results, which
    // need no microphone diarization.
    explicit TranscribedMeeting(std::vector<AudioSource> sources, std::int64_t resultVersion = SpeechResult::currentVersion) {
        for (const AudioSource source : sources) {
            std::vector<AudioChunk> track;
            // Sequences 0 to 6 start at 0, 10, …, 60 s, and each chunk holds 160000 samples, so
            // every track covers 0 to 70 s.
            for (std::int64_t sequence = 0; sequence < 7; ++sequence) {
                track.push_back(data.commit(source, sequence, 10.0 * static_cast<double>(sequence), 160'000));
            }
            chunks.insert(chunks.end(), track.begin(), track.end());
            // Each track's chunks are enqueued on their own, after the whole track is built.
            WorkScheduler::enqueue(track, data.database, true);
        }
        // Claims with a 600-second lease until claimNext returns nothing, so every enqueued window
        // job ends finished. Each result has one "Hallo" segment in the window's first second,
        // tagged with the window's source.
        while (const auto lease = data.database.claimNext(Date::now(), 600)) {
            // The job payload is the window as JSON; its id and source label the speech result.
            const auto window = fromJsonText<TranscriptionWindow>(lease->item.payloadJSON);
            const TranscriptSegment said{Uuid::random(), window.startSeconds(), window.startSeconds() + 1,
                                         window.source, std::nullopt, "Hallo"};
            data.database.finish(*lease, toJsonText(SpeechResult(window.id(), {said}, {}, resultVersion)), Date::now());
        }
    }

    // Tests call this with false and then true, and expect the later result to be the one that
    // counts.
    void diarize(bool finished) {
        data.save(DiarizationResult(data.meeting, Uuid::random(), finished, {}), DiarizationResult::fileName);
    }

    // Passes the fixture's own chunk list, so a test can push extra chunks to widen what must be
    // covered.
    bool fullyProcessed() const {
        return AudioRetentionPolicy::fullyProcessed(data.meeting, data.root.path(), data.database, chunks);
    }

    // Owns the temporary root, the meeting id and the job database that the policy reads.
    test::RecordedMeeting data;
    // Every chunk committed for the fixture, in commit order.
    std::vector<AudioChunk> chunks;
};

}  // namespace

// Each case starts from a fresh directory. A missing file, an empty object and a null days value
// all mean keep forever, shown as "nie". Values 0, -1 and 36501 fail with the days message.
TEST(AudioRetentionPolicy, LoadingReadsKeepForeverAndRefusesDaysOutOfRange) {
    const struct {
        std::optional<std::string> file;
        std::string expected;
    } cases[] = {
        {std::nullopt, "nie"},
        {"{}", "nie"},
        {R"({"days":null})", "nie"},
        {R"({"days":1})", "1"},
        {R"({"days":36500})", "36500"},
        {R"({"days":0})", daysMessage},
        {R"({"days":-1})", daysMessage},
        {R"({"days":36501})", daysMessage},
    };
    for (const auto& testCase : cases) {
        // Names the file content, or its absence, in any failure.
        SCOPED_TRACE(testCase.file.value_or("<no file>"));
        const TempDirectory root;
        if (testCase.file) DurableFiles::replaceAtomically(root / "audio-retention.json", bytesOf(*testCase.file));
        // resultOrMeetingError yields the lambda's value or the message of an invalidData
        // MeetingError, so success and refusal compare against one string.
        EXPECT_EQ(test::resultOrMeetingError(MeetingError::Kind::invalidData,
                                             [&] {
                                                 const auto days = AudioRetentionPolicy::load(root.path()).days;
                                                 return days ? std::to_string(*days) : "nie";
                                             }),
                  testCase.expected);
    }
    // A fractional day count fails while decoding, as a JsonCodingError rather than a
    // MeetingError, so it is checked outside the table.
    const TempDirectory root;
    DurableFiles::replaceAtomically(root / "audio-retention.json", bytesOf(R"({"days":1.5})"));
    EXPECT_THROW(AudioRetentionPolicy::load(root.path()), JsonCodingError);
}

TEST(AudioRetentionPolicy, SavingWritesTheDaysOrAnEmptyObjectAndRefusesBadDays) {
    const TempDirectory root;
    // A policy without days saves an empty object, readable and writable by the owner only (0600).
    AudioRetentionPolicy{}.save(root.path());
    EXPECT_EQ(test::fileContent(root / "audio-retention.json"), "{}");
    EXPECT_EQ(test::permissionsOf(root / "audio-retention.json"), 0600u);

    AudioRetentionPolicy{30}.save(root.path());
    EXPECT_EQ(test::fileContent(root / "audio-retention.json"), R"({"days":30})");
    // What was saved loads back equal.
    EXPECT_EQ(AudioRetentionPolicy::load(root.path()), AudioRetentionPolicy{30});

    // Refused days throw before anything is written, so the previous file stays as it was.
    EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData, [&] { AudioRetentionPolicy{0}.save(root.path()); }),
              daysMessage);
    EXPECT_EQ(test::fileContent(root / "audio-retention.json"), R"({"days":30})");
}

TEST(AudioRetentionPolicy, AMeetingIsDueOnlyWhenCompletedWithAudioAndOldEnough) {
    // thirtyDaysAgo = 800000000 − 30 × 86400 = 797408000 seconds.
    const Date now(800'000'000);
    const Date thirtyDaysAgo(800'000'000 - 30 * day);
    // An age of exactly 2592000 s is due, but one second less is not. A due meeting also needs
    // days in range, state "completed", at least one chunk, a known end and an end not after now.
    const struct {
        const char* name;
        AudioRetentionPolicy policy;
        MeetingEntry meeting;
        std::optional<Date> endedAt;
        bool expected;
    } cases[] = {
        {"exactly 30 days", {30}, finished(), thirtyDaysAgo, true},
        {"one second short", {30}, finished(), Date(thirtyDaysAgo.secondsSinceReferenceDate() + 1), false},
        {"long ago", {30}, finished(), Date(0), true},
        {"keep forever", {}, finished(), Date(0), false},
        {"days out of range", {0}, finished(), Date(0), false},
        {"an end in the future", {1}, finished(), Date(now.secondsSinceReferenceDate() + 1), false},
        {"an interrupted meeting", {1}, finished("interrupted"), Date(0), false},
        {"a meeting without chunks", {1}, finished("completed", 0), Date(0), false},
        {"no known end", {1}, finished(), std::nullopt, false},
    };
    for (const auto& testCase : cases) {
        // The case name is printed with any failure.
        EXPECT_EQ(testCase.policy.isDue(testCase.meeting, testCase.endedAt, now), testCase.expected) << testCase.name;
    }
}

TEST(AudioRetentionPolicy, AMeetingIsFullyProcessedWhenEveryWindowHasItsResultAndTheSpeakersAreAssigned) {
    // Both tracks are present, so the meeting track's speech also needs a finished diarization.
    TranscribedMeeting both({AudioSource::microphone, AudioSource::meeting});
    EXPECT_FALSE(both.fullyProcessed()) << "meeting-track speech without a diarization";
    both.diarize(false);
    EXPECT_FALSE(both.fullyProcessed()) << "an unfinished diarization";
    both.diarize(true);
    EXPECT_TRUE(both.fullyProcessed());
    // Another meeting id, given the same folder, database and chunks, is not fully processed.
    EXPECT_FALSE(AudioRetentionPolicy::fullyProcessed(Uuid::random(), both.data.root.path(), both.data.database,
                                                      both.chunks))
        << "a meeting without chunks";

    // Results of the first version ask for no microphone diarization.
    const TranscribedMeeting microphoneOnly({AudioSource::microphone}, 1);
    // Only first-version microphone results are present, so no diarization file is needed.
    EXPECT_TRUE(microphoneOnly.fullyProcessed()) << "the microphone alone needs no diarization";
}

TEST(AudioRetentionPolicy, AMeetingWithWorkLeftIsNotFullyProcessed) {
    {
        TranscribedMeeting failedJob({AudioSource::microphone}, 1);
        // An extra job for the same meeting. Every window job is already finished, so the next
        // claim returns this one, and it is then failed.
        failedJob.data.database.enqueue({"extra", failedJob.data.meeting, "transcribe", "{}"});
        const auto lease = failedJob.data.database.claimNext(Date::now(), 600);
        failedJob.data.database.fail(*lease, "kaputt", Date::now());
        EXPECT_FALSE(failedJob.fullyProcessed()) << "one failed job, although every window has its result";
    }
    {
        // No tracks means no jobs are enqueued. The one chunk committed afterwards has no job at
        // all.
        TranscribedMeeting nothingDone({});
        nothingDone.chunks.push_back(nothingDone.data.commit(AudioSource::microphone, 0, 0, 160'000));
        EXPECT_FALSE(nothingDone.fullyProcessed()) << "no job completed yet";
    }
    {
        TranscribedMeeting unplannedTail({AudioSource::microphone}, 1);
        // Chunk 7 at 70 s extends the track, so the planner needs a window that no job covers.
        unplannedTail.chunks.push_back(unplannedTail.data.commit(AudioSource::microphone, 7, 70, 160'000));
        EXPECT_FALSE(unplannedTail.fullyProcessed()) << "a planned window without its job";
    }
    {
        TranscribedMeeting unreadable({AudioSource::microphone}, 1);
        // The last planned 60-second window. Its id is the job id that the UPDATE below targets.
        const std::string tailWindow = WindowPlanner::plan(unreadable.chunks, 60, true).back().id();
        // Opens the job database directly (5000 ms timeout) to overwrite that job's stored result
        // behind the store's back.
        SQLiteConnection raw(unreadable.data.root / SQLiteJobStore::fileName, std::chrono::milliseconds(5000));
        raw.update("UPDATE jobs SET result='{}' WHERE id=?", {tailWindow});
        // An undecodable result throws from fullyProcessed instead of counting as unprocessed.
        EXPECT_THROW(unreadable.fullyProcessed(), JsonCodingError) << "a stored result that is no speech result";
    }
}

}  // namespace varnelo
