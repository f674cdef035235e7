/*
 * Tests CaptureSamplePath, which takes timed audio buffers from a meeting track and a microphone
 * track, cuts them into chunks of at most 160000 samples, commits them to a durable chunk store
 * and registers them in a SQLite job database. Along the way it reports levels, commits, warnings
 * and failures as capture events to one log. The fixture feeds tone buffers on a manual executor
 * whose clock the test moves, and stamps each buffer with the host time its first frame sounded.
 * Calls follow the order begin, an optional startWatchdog, consume, and seal. A fault-injecting
 * file system and a database trigger show how failed commits and refused registrations are
 * reported and retried.
 */
#include "VarneloApp/capture/CaptureSamplePath.hpp"

#include "MeetingCore/SQLiteConnection.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "MeetingCore/TranscriptStorage.hpp"
#include "VarneloApp/capture/CaptureService.hpp"
#include "VarneloApp/capture/HostTime.hpp"
#include "support/ChunkPrinting.hpp"
#include "support/FaultInjectingFileSystem.hpp"
#include "support/ManualExecutor.hpp"
#include "support/StoreWithSession.hpp"
#include "support/Tone.hpp"
#include "CaptureTesting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace varnelo {
namespace {

using namespace std::chrono_literals;
using test::CaptureEventLog;

// The two tracks differ in rate and channel count, so each must be converted on its own.
constexpr AudioFormat meetingFormat{48000, 2};
constexpr AudioFormat microphoneFormat{44100, 1};
// The same 0.1 s, once as a duration for the clock and once in seconds for stamps.
constexpr auto bufferLength = 100ms;
constexpr double bufferSeconds = 0.1;

AudioFormat formatOf(AudioSource source) {
    return source == AudioSource::meeting ? meetingFormat : microphoneFormat;
}

// A sample path of a recording with both tracks, on a queue whose clock the test moves, over a
// real chunk store and job database.
class SamplePath : public testing::Test {
protected:
    // A store on the meeting's root whose `step`-th file step after its own set-up fails.
    std::unique_ptr<test::FaultInjectingFileSystem> failingFiles(std::size_t step) {
        // A throwaway store on a counting file system measures how many file steps set-up takes,
        // so the returned system fails exactly `step` steps after that.
        test::FaultInjectingFileSystem counting;
        const DurableChunkStore probe(meeting.store.root(), counting);
        return std::make_unique<test::FaultInjectingFileSystem>(counting.stepCount() + step);
    }

    std::shared_ptr<CaptureSamplePath> makePath(const DurableChunkStore& store) {
        // The chunk writers, the clock writer and the path itself all report to the same log.
        return std::make_shared<CaptureSamplePath>(
            queue, CaptureService::chunkWriters(store, database, test::consentedSession(meeting.sessionID), log.handler()),
            CaptureService::clockWriter(store, meeting.sessionID), log.handler());
    }

    // Host seconds of the queue's clock, the time base that consume expects.
    double now() const { return hostSeconds(queue.now()); }

    // One buffer of a tone in the track's own format, `seconds` long.
    static CaptureBuffer tone(AudioSource source, double seconds = bufferSeconds, double frequency = 440,
                              double amplitude = 0.1) {
        const AudioFormat format = formatOf(source);
        // For example, 0.1 s of meeting audio is lround(0.1 × 48000) = 4800 frames, and of
        // microphone audio lround(0.1 × 44100) = 4410.
        const auto frames = static_cast<std::size_t>(std::lround(seconds * format.sampleRate));
        return {format, test::sineFrames(format.sampleRate, frequency, amplitude, frames,
                                         std::vector<float>(format.channels, 1.0f)),
                0};
    }

    // Lets `seconds` pass while the tracks deliver one buffer every 0.1 s, each stamped with
    // the moment its first frame sounded.
    void play(double seconds, std::vector<AudioSource> sources = {AudioSource::microphone, AudioSource::meeting},
              double amplitude = 0.1) {
        // The 1e-9 margin keeps float drift from adding a buffer: ten additions of 0.1 end just
        // under 1.0, which must still stop the loop.
        for (double played = 0; played < seconds - 1e-9; played += bufferSeconds) {
            // The clock moves first, so each buffer is stamped 0.1 s back, at the moment its first
            // frame sounded.
            queue.advance(bufferLength);
            for (const AudioSource source : sources) {
                path->consume(tone(source, bufferSeconds, 440, amplitude), source, now() - bufferSeconds);
            }
        }
    }

    // Both tracks are selected unless a test says otherwise.
    void begin(AudioInputSelection selection = {true, true}) { path->begin(selection); }

    test::ManualExecutor queue;
    test::StoreWithSession meeting{Uuid::random()};
    SQLiteJobStore database{meeting.folder / "varnelo.sqlite"};
    CaptureEventLog log;
    // Declared after the store, database and log it uses, so those exist first.
    std::shared_ptr<CaptureSamplePath> path = makePath(meeting.store);
};

TEST_F(SamplePath, TracksBecomeContiguousChunksOfAtMostTenSecondsThatAreCommittedRegisteredAndReported) {
    begin();
    path->startWatchdog();
    // 25 s per track yields two full 10 s chunks and a 5 s remainder that the seal commits.
    play(25);
    path->seal();

    for (const AudioSource source : {AudioSource::microphone, AudioSource::meeting}) {
        SCOPED_TRACE(std::string(storedName(source)));
        const auto chunks = log.committed(source);
        ASSERT_EQ(chunks.size(), 3u);
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(chunks[i].sequence, static_cast<std::int64_t>(i));
            EXPECT_EQ(chunks[i].sessionID, meeting.sessionID);
            // 160000 samples are ten seconds at the 16 kHz at which the stored samples are checked
            // below.
            EXPECT_LE(chunks[i].sampleCount, 160000);
            if (i > 0) {
                // The converter's start-up delay shortens a chunk by a few samples; what the
                // window planner treats as a gap or an overlap must not appear.
                EXPECT_NEAR(chunks[i].startSeconds, chunks[i - 1].endSeconds(), 0.05);
            }
            if (i + 1 < chunks.size()) {
                EXPECT_GT(chunks[i].durationSeconds(), 9.8);
            }
        }
        EXPECT_NEAR(chunks.front().startSeconds, 0, 0.05);
        EXPECT_NEAR(chunks.back().endSeconds(), 25, 0.05);
        const auto samples = test::chunkSamples(meeting.store, chunks[1]);
        ASSERT_EQ(samples.size(), static_cast<std::size_t>(chunks[1].sampleCount));
        // The 0.1 amplitude of the tone survives conversion to within 0.01.
        EXPECT_NEAR(test::toneAmplitude(samples, 440, 16000), 0.1, 0.01);
    }
    // Three chunks for each of the two tracks.
    EXPECT_EQ(database.registeredChunkCount(), 6);
    EXPECT_EQ(meeting.store.recover().chunks.size(), 6u);
    EXPECT_TRUE(log.failures().empty());
    EXPECT_TRUE(log.warnings().empty());

    const auto clock = TranscriptStorage::readOptional<RecordingClock>(meeting.sessionFolder() / "capture-clock.json");
    ASSERT_TRUE(clock);
    EXPECT_EQ(clock->timeZoneIdentifier, RecordingClock::currentTimeZoneIdentifier());
    // The clock file records the start in wall time, within a minute of now.
    EXPECT_NEAR(clock->startedAt.unixSeconds(), Date::now().unixSeconds(), 60);
}

TEST_F(SamplePath, BuffersThatMustNotCountAreDroppedWithoutATrace) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        AudioSource source;
        CaptureBuffer buffer;
    };
    const Case cases[] = {
        {"before the begin step", [] {}, AudioSource::meeting, tone(AudioSource::meeting)},
        {"track outside the selection", [&] { begin({false, true}); }, AudioSource::microphone,
         tone(AudioSource::microphone)},
        {"paused", [&] { begin(), path->setPaused(true); }, AudioSource::meeting, tone(AudioSource::meeting)},
        {"paused and muted", [&] { begin(), path->setMuted(true), path->setPaused(true); }, AudioSource::microphone,
         tone(AudioSource::microphone)},
        {"unknown format", [&] { begin(); }, AudioSource::meeting, CaptureBuffer{{}, std::vector<float>(960), 0}},
        {"microphone while muted", [&] { begin(), path->setMuted(true); }, AudioSource::microphone,
         tone(AudioSource::microphone)},
        {"after the seal step", [&] { begin(), path->seal(); }, AudioSource::meeting, tone(AudioSource::meeting)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path = makePath(meeting.store);
        c.prepare();
        log.clear();
        queue.advance(1s);
        // Far off the time base, so a buffer that was not dropped would fail the capture.
        path->consume(c.buffer, c.source, now() + 100);
        // The watchdog starts only after the buffer, so its ticks over the next 600 ms can report
        // nothing but decay.
        path->startWatchdog();
        queue.advance(600ms);
        EXPECT_TRUE(log.all<CaptureEvent::Failed>().empty());
        EXPECT_TRUE(log.committed().empty());
        for (const auto level : log.all<CaptureEvent::Level>()) {
            EXPECT_EQ(level.value, 0) << "only the watchdog's decay may speak";
        }
    }
}

TEST_F(SamplePath, BufferTimesMustFitTheRecordingClock) {
    struct Case {
        const char* name;
        double offset;  // of the buffer's time from the host clock now, which is 1 s after the begin step
        std::optional<double> storedAt;
    };
    // Worked example: the buffer arrives 1 s after begin, so an offset of -1.03 puts it 0.03 s
    // before the origin, where it is stored at 0, while -1.06 fails; the tolerance therefore lies
    // between 0.03 and 0.06 s.
    const Case cases[] = {
        {"0.03 s before the start counts as the start", -1.03, 0.0},
        {"0.06 s before the start", -1.06, std::nullopt},
        {"just inside ten seconds in the past", -0.999, 0.001},
        {"ten seconds ahead of the clock", 10.0, std::nullopt},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path = makePath(meeting.store);
        log.clear();
        begin({false, true});
        queue.advance(1s);
        path->consume(tone(AudioSource::meeting, 1.0), AudioSource::meeting, now() + c.offset);
        if (c.storedAt) {
            EXPECT_TRUE(log.failures().empty());
            path->seal();
            ASSERT_FALSE(log.committed().empty());
            EXPECT_NEAR(log.committed().front().startSeconds, *c.storedAt, 1e-6);
        } else {
            // A valid buffer after the failure must not add a second failure.
            path->consume(tone(AudioSource::meeting, 1.0), AudioSource::meeting, now() - 1.0);
            EXPECT_EQ(log.failures(), std::vector<std::string>{"Audio-Zeitbasis stimmt nicht mit der Aufnahmezeit überein."})
                << "one failure; the next buffer is dropped";
        }
    }
    // Ten seconds away from the clock fail in the past too: the recording must be that old.
    path = makePath(meeting.store);
    log.clear();
    begin({false, true});
    // After 20 s the buffer's time is 10 s after the origin, so only its distance from now can
    // fail it.
    queue.advance(20s);
    path->consume(tone(AudioSource::meeting), AudioSource::meeting, now() - 10.0);
    EXPECT_EQ(log.failures().size(), 1u);
}

TEST_F(SamplePath, BufferFailuresStopTheIntakeWithOneFailedEventAndTheSealRetriesTheUnsavedChunk) {
    struct Case {
        const char* name;
        CaptureBuffer second;
        double secondStart;  // recording time of the second buffer; the first covers 0 to 1 s
        std::string failure;
    };
    // The first case keeps the rate but halves the channels; the second starts at 0.5 s, inside
    // the first buffer.
    const Case cases[] = {
        {"format changes within a span", CaptureBuffer{{48000, 1}, std::vector<float>(4800), 0}, 1.0,
         "Audioformat hat gewechselt. Aufnahme stoppen und mit dem neuen Gerät neu starten."},
        {"buffer reaches back into the previous one", tone(AudioSource::meeting), 0.5,
         "Audiobuffer überlappen oder kommen in falscher Reihenfolge."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        path = makePath(meeting.store);
        log.clear();
        begin({false, true});
        // Buffers are stamped relative to the origin, the host time of the begin step.
        const double origin = path->origin();
        queue.advance(2s);
        path->consume(tone(AudioSource::meeting, 1.0), AudioSource::meeting, origin);
        path->consume(c.second, AudioSource::meeting, origin + c.secondStart);
        // A valid buffer that follows the failure is dropped without a second report.
        path->consume(tone(AudioSource::meeting), AudioSource::meeting, origin + 1.0);
        EXPECT_EQ(log.failures(), std::vector<std::string>{c.failure});
        EXPECT_TRUE(log.committed().empty());
        // The seal commits the 1 s from the first buffer that the failure left unsaved.
        path->seal();
        ASSERT_EQ(log.committed().size(), 1u) << "the second pass commits what the first buffer brought";
        EXPECT_NEAR(log.committed().front().durationSeconds(), 1.0, 0.01);
    }
}

TEST_F(SamplePath, FailedDurableCommitIsReportedOnceAndTheSameChunkIsCommittedByTheSeal) {
    // The first step of the first commit fails, as on a disk that hiccups once.
    const auto files = failingFiles(1);
    const DurableChunkStore failingStore(meeting.store.root(), *files);
    path = makePath(failingStore);
    begin({false, true});
    // 10.5 s fills the first 160000-sample chunk, so its commit runs into the failing step.
    play(10.5, {AudioSource::meeting});
    ASSERT_EQ(log.failures().size(), 1u);
    EXPECT_TRUE(files->faultInjected());
    EXPECT_TRUE(log.committed().empty());
    play(1, {AudioSource::meeting});
    EXPECT_EQ(log.failures().size(), 1u) << "later buffers are dropped silently";

    // The seal commits the chunk again under its first id, so recover lists each chunk once.
    path->seal();
    const auto chunks = log.committed();
    ASSERT_GE(chunks.size(), 1u);
    EXPECT_EQ(chunks[0].sampleCount, 160000);
    EXPECT_EQ(meeting.store.recover().chunks, chunks) << "committed once, under the id it was first given";
    // The samples of the failed buffer that the full chunk could not take are lost; the
    // converter's tail goes after them, never back into the chunk committed again.
    for (std::size_t i = 1; i < chunks.size(); ++i) EXPECT_GE(chunks[i].startSeconds, chunks[i - 1].endSeconds());
}

TEST_F(SamplePath, RefusedRegistrationIsAWarningAndTheChunkStillCountsAsSaved) {
    // The trigger aborts every insert into chunks; its message reappears at the end of the
    // warning.
    SQLiteConnection(meeting.folder / "varnelo.sqlite", 5s)
        .execute("CREATE TRIGGER refuse BEFORE INSERT ON chunks BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END;");
    begin({false, true});
    play(10.5, {AudioSource::meeting});
    const auto events = log.events();
    std::vector<std::string> kinds;
    for (const auto& event : events) {
        if (std::holds_alternative<CaptureEvent::Warning>(event.payload)) kinds.push_back("warning");
        if (std::holds_alternative<CaptureEvent::Committed>(event.payload)) kinds.push_back("committed");
    }
    // For the same chunk, the warning comes before the commit event.
    EXPECT_EQ(kinds, (std::vector<std::string>{"warning", "committed"}));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"Audio gesichert, Datenbankeintrag fehlt: Datenträger voll"});
    EXPECT_EQ(database.registeredChunkCount(), 0);
    EXPECT_EQ(meeting.store.recover().chunks, log.committed());
    EXPECT_TRUE(log.failures().empty()) << "the recording goes on";
}

TEST_F(SamplePath, BeginStepFailsWhenTheClockCannotBeWrittenAndTakesNothingIn) {
    // A directory at the clock file's path makes writing the clock fail.
    std::filesystem::create_directory(meeting.sessionFolder() / "capture-clock.json");
    EXPECT_ANY_THROW(begin());
    // Buffers after the failed begin are dropped, so the seal finds nothing to commit.
    play(1);
    path->seal();
    EXPECT_TRUE(log.committed().empty());
    EXPECT_TRUE(log.failures().empty());
}

TEST_F(SamplePath, LevelsFollowTheConvertedAudioAtMostTenTimesASecondAndDecayWhenATrackFallsSilent) {
    begin();
    path->startWatchdog();
    // 20 ms first, so each buffer stamped 0.02 s back starts no earlier than the origin.
    queue.advance(20ms);
    // 0.02 s buffers: five arrive per level interval.
    for (int i = 0; i < 50; ++i) {
        queue.advance(20ms);
        path->consume(tone(AudioSource::meeting, 0.02, 440, 0.1), AudioSource::meeting, now() - 0.02);
    }
    const auto levels = log.levels(AudioSource::meeting);
    ASSERT_FALSE(levels.empty()) << "the first converted buffer speaks at once";
    EXPECT_LE(levels.size(), 10u) << "one second holds at most ten level events";
    EXPECT_GE(levels.size(), 8u);
    // The sine's root mean square times four.
    EXPECT_NEAR(levels.back(), 0.1 / std::sqrt(2.0) * 4, 0.01);
    // The microphone gets no buffers, so it is either never reported or reported only as 0.
    EXPECT_TRUE(log.levels(AudioSource::microphone).empty() || log.levels(AudioSource::microphone).front() == 0);

    log.clear();
    play(1, {AudioSource::meeting}, 0.9);
    // Amplitude 0.9 gives 0.9 / √2 × 4 ≈ 2.5, which is capped to 1.
    EXPECT_EQ(log.levels(AudioSource::meeting).back(), 1.0) << "loud audio is capped at 1";

    log.clear();
    // A second with no buffers; each watchdog tick reports 0.
    queue.advance(1s);
    const auto decay = log.levels(AudioSource::meeting);
    ASSERT_GE(decay.size(), 2u) << "every tick repeats it while the track stays silent";
    for (const double level : decay) EXPECT_EQ(level, 0);
}

TEST_F(SamplePath, WatchdogCommitsAPartialChunkOnceItStartedTenSecondsAgo) {
    begin({false, true});
    path->startWatchdog();
    play(3, {AudioSource::meeting});
    // 3 s of audio, then 6.5 s without buffers: the chunk began 9.5 s ago.
    queue.advance(6500ms);
    EXPECT_TRUE(log.committed().empty()) << "the chunk started 9.5 s ago";
    // 0.75 s more crosses ten seconds since the chunk started, and the next tick commits the 3 s
    // it holds.
    queue.advance(750ms);
    const auto chunks = log.committed();
    ASSERT_EQ(chunks.size(), 1u);
    EXPECT_NEAR(chunks[0].durationSeconds(), 3, 0.05);
    EXPECT_TRUE(log.failures().empty());
}

TEST_F(SamplePath, SilentMicrophoneIsWarnedAboutOnceUntilMuteOrPauseResetsTheWatch) {
    const std::string warning = "Seit mehr als 8 Sekunden keine Mikrofon-Audiodaten. Gerät und Berechtigungen prüfen.";
    begin();
    path->startWatchdog();
    // Microphone buffers of an unknown format are dropped and are no sign of life.
    for (int i = 0; i < 21; ++i) {
        // 21 × 0.4 s = 8.4 s without a usable buffer, past the 8 s limit.
        queue.advance(400ms);
        path->consume(CaptureBuffer{{}, std::vector<float>(100), 0}, AudioSource::microphone, now());
    }
    EXPECT_EQ(log.warnings(), std::vector<std::string>{warning});
    queue.advance(20s);
    EXPECT_EQ(log.warnings().size(), 1u) << "not repeated";

    path->setMuted(true);
    queue.advance(20s);
    EXPECT_EQ(log.warnings().size(), 1u) << "a muted microphone is meant to be silent";
    path->setMuted(false);
    // 7 s after unmuting is under the limit; the next 2 s pass 8 s and bring the warning again.
    queue.advance(7s);
    EXPECT_EQ(log.warnings().size(), 1u);
    queue.advance(2s);
    EXPECT_EQ(log.warnings().size(), 2u) << "unmuting starts the watch again";

    // Pausing and resuming restart the watch as well; 9 s of real buffers then keep the microphone
    // alive.
    path->setPaused(true);
    path->setPaused(false);
    play(9, {AudioSource::microphone});
    EXPECT_EQ(log.warnings().size(), 2u) << "a microphone that delivers is not warned about";
}

TEST_F(SamplePath, PauseClosesBothSpansAndResumedAudioStartsNewChunksAfterTheGap) {
    begin();
    play(3);
    log.clear();
    // Pausing sets both levels to 0 and commits each open span.
    path->setPaused(true);
    EXPECT_EQ(log.levels(AudioSource::microphone), std::vector<double>{0});
    EXPECT_EQ(log.levels(AudioSource::meeting), std::vector<double>{0});
    EXPECT_EQ(log.committed().size(), 2u) << "each track's span is committed";

    log.clear();
    path->setPaused(true);
    EXPECT_TRUE(log.events().empty()) << "pausing a paused capture changes nothing";
    play(2);
    EXPECT_TRUE(log.events().empty()) << "audio while paused is dropped";

    path->setPaused(false);
    // Resumed after 3 s played and 2 s dropped, so each new chunk starts at 5 s with sequence 1.
    play(1);
    path->seal();
    for (const AudioSource source : {AudioSource::microphone, AudioSource::meeting}) {
        const auto chunks = log.committed(source);
        ASSERT_EQ(chunks.size(), 1u);
        EXPECT_NEAR(chunks[0].startSeconds, 5.0, 0.05) << "the paused seconds stay a gap";
        EXPECT_EQ(chunks[0].sequence, 1);
    }
}

TEST_F(SamplePath, MuteClosesOnlyTheMicrophoneSpan) {
    begin();
    play(2);
    log.clear();
    // Muting affects only the microphone: its level drops to 0 and its span alone is committed.
    path->setMuted(true);
    EXPECT_EQ(log.levels(AudioSource::microphone), std::vector<double>{0});
    EXPECT_TRUE(log.levels(AudioSource::meeting).empty());
    ASSERT_EQ(log.committed().size(), 1u);
    EXPECT_EQ(log.committed().front().source, AudioSource::microphone);

    play(2);
    path->setMuted(false);
    play(2);
    path->seal();
    const auto meetingChunks = log.committed(AudioSource::meeting);
    ASSERT_EQ(meetingChunks.size(), 1u) << "meeting audio ran on in one span";
    // 2 + 2 + 2 s of meeting audio in one chunk; the microphone's second chunk starts at 4 s,
    // after the 2 s it was muted.
    EXPECT_NEAR(meetingChunks[0].durationSeconds(), 6, 0.05);
    const auto microphoneChunks = log.committed(AudioSource::microphone);
    ASSERT_EQ(microphoneChunks.size(), 2u);
    EXPECT_NEAR(microphoneChunks[1].startSeconds, 4, 0.05);
}

TEST_F(SamplePath, SealClosesBothTracksWhenTheFirstFailsAndReportsThatFailure) {
    // Nothing has been committed before the seal, so the microphone's commit is the first.
    const auto files = failingFiles(1);
    const DurableChunkStore failingStore(meeting.store.root(), *files);
    path = makePath(failingStore);
    begin();
    play(2);
    // The microphone's failing commit is thrown, yet the meeting track is still committed and its
    // level set to 0.
    EXPECT_ANY_THROW(path->seal());
    EXPECT_EQ(log.committed(AudioSource::meeting).size(), 1u);
    EXPECT_TRUE(log.committed(AudioSource::microphone).empty());
    EXPECT_EQ(log.levels(AudioSource::meeting).back(), 0);

    // A second seal commits the chunk that failed.
    path->seal();
    ASSERT_EQ(log.committed(AudioSource::microphone).size(), 1u) << "a later seal retries the pending chunk";
    EXPECT_EQ(meeting.store.recover().chunks.size(), 2u);
}

TEST_F(SamplePath, TrackFailuresFromTheSoundServer) {
    begin();
    path->microphoneFailed("Mikrofonaufnahme wurde unterbrochen. Gerät prüfen und Aufnahme neu starten.");
    path->microphoneFailed("Die Verbindung zum Soundserver ist abgebrochen.");
    // The stopped stream's text is reported behind a fixed prefix.
    path->streamStopped("Die Verbindung zum Soundserver ist abgebrochen.");
    EXPECT_EQ(log.failures(),
              (std::vector<std::string>{"Mikrofonaufnahme wurde unterbrochen. Gerät prüfen und Aufnahme neu starten.",
                                        "Audioquelle wurde unterbrochen: Die Verbindung zum Soundserver ist abgebrochen."}))
        << "only the microphone's first failure counts; the meeting stream's end is always reported";
}

TEST_F(SamplePath, WithoutWritersAudioIsOnlyMetered) {
    // No writers and no clock writer: the path still meters levels but writes no chunks and no
    // clock file.
    path = std::make_shared<CaptureSamplePath>(queue, CaptureSamplePath::Writers{}, nullptr, log.handler());
    begin();
    // 12 s would fill a whole chunk if there were writers.
    play(12);
    path->seal();
    EXPECT_TRUE(log.committed().empty());
    EXPECT_FALSE(log.levels(AudioSource::meeting).empty());
    EXPECT_EQ(log.levels(AudioSource::meeting).back(), 0);
    EXPECT_EQ(log.levels(AudioSource::microphone).back(), 0);
    EXPECT_FALSE(std::filesystem::exists(meeting.sessionFolder() / "capture-clock.json"));
}

}  // namespace
}  // namespace varnelo
