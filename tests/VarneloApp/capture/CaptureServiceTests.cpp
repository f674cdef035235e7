/*
 * Tests CaptureService end to end against a private sound server, with fake applications playing
 * known tones and the main executor driven by hand. The Recording fixture wires one
 * CaptureEnvironment to the test's ManualExecutor and to a callback that stores each life-cycle
 * line and then calls onLog. await, start and stop pump that executor until the completion fires.
 * Recorded audio is checked through CaptureEventLog, the durable chunk store's recovery and the
 * job database's chunk count. FrozenServer pauses the server process so that start and stop can be
 * tested while a call hangs.
 */
#include "VarneloApp/capture/CaptureService.hpp"

#include "MeetingCore/AudioInputSelection.hpp"
#include "MeetingCore/SQLiteJobStore.hpp"
#include "VarneloApp/capture/AudioDeadline.hpp"
#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/capture/CaptureEnvironment.hpp"
#include "VarneloApp/support/CancellationError.hpp"
#include "support/ChunkPrinting.hpp"
#include "support/Failures.hpp"
#include "support/ManualExecutor.hpp"
#include "support/SoundServer.hpp"
#include "support/StoreWithSession.hpp"
#include "support/Tone.hpp"
#include "CaptureTesting.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <numeric>
#include <thread>

namespace varnelo {
namespace {

using namespace std::chrono_literals;
using test::CaptureEventLog;
using test::SoundServer;

// Passed as the microphone to record without a microphone track; std::nullopt, as the tests below
// use it, records a microphone track.
const std::string microphoneOff(AudioInputSelection::disabledID);
// Given to withAudioDeadline in the hang test, which expects the deadline error to carry exactly
// this text.
const std::string recorderStartMessage = "Die Audioquelle antwortet nicht. Bitte Quelle und Berechtigungen prüfen.";
// A tone counts as present well below its full level: a fake player starved by a busy
// machine leaves stretches of silence. Separation is what the tight bound checks.
constexpr double presentTone = 0.1;
// Twenty times below presentTone (0.1 / 0.005), so a tone that leaks cannot pass as either present
// or absent.
constexpr double absentTone = 0.005;

// The amplitude of a tone in each second of one track's chunks, joined in order. Seconds, not
// the whole track: a player starved by a busy machine breaks the tone's phase now and then.
std::vector<double> secondsAmplitudes(const DurableChunkStore& store, const std::vector<AudioChunk>& chunks,
                                      double frequency) {
    // Samples are joined across chunk boundaries first, so one second may span two chunks.
    std::vector<std::int16_t> samples;
    for (const AudioChunk& chunk : chunks) {
        const auto piece = test::chunkSamples(store, chunk);
        samples.insert(samples.end(), piece.begin(), piece.end());
    }
    std::vector<double> amplitudes;
    // Only whole 16000-sample windows count, and a trailing partial window is dropped; 40000
    // samples give windows at 0 and 16000, and the last 8000 are skipped.
    for (std::size_t offset = 0; offset + 16000 <= samples.size(); offset += 16000) {
        amplitudes.push_back(test::toneAmplitude(std::span(samples).subspan(offset, 16000), frequency, 16000));
    }
    return amplitudes;
}
double meanOf(const std::vector<double>& values) {
    // With no full second the result is 0, which is below any present bound and below any absent
    // bound.
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}
double loudestOf(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

// Level events of a track that heard something (the watchdog reports silence as 0).
std::size_t soundingLevels(const CaptureEventLog& events, AudioSource source) {
    const auto levels = events.levels(source);
    // Only strictly positive levels count, because the watchdog reports silence as exactly 0.
    return static_cast<std::size_t>(std::count_if(levels.begin(), levels.end(), [](double level) { return level > 0; }));
}

// Consecutive chunks of one track follow each other without a gap or an overlap that the
// transcription windows would see (0.05 s).
void expectContiguous(const std::vector<AudioChunk>& chunks) {
    for (std::size_t i = 1; i < chunks.size(); ++i) {
        // Sequence numbers must step by exactly one, and each start must lie within 0.05 s of the
        // previous chunk's end.
        EXPECT_EQ(chunks[i].sequence, chunks[i - 1].sequence + 1);
        EXPECT_NEAR(chunks[i].startSeconds, chunks[i - 1].endSeconds(), 0.05) << "between chunks " << i - 1 << " and " << i;
    }
}

// A meeting's capture on a private sound server, with the main executor in the test's hands.
class Recording : public testing::Test {
protected:
    // Each call makes a fresh service over the same environment, store, database and session, so
    // all services in one test write into the same log.
    std::shared_ptr<CaptureService> makeService() {
        return CaptureService::recording(environment, meeting.store, database, session, log.handler());
    }

    // Runs an operation that finishes on the main executor; its error, if any.
    std::exception_ptr await(const std::function<void(Completion)>& operation, std::chrono::seconds limit = 30s) {
        // If the limit passes first, the expectation fails and the returned pointer stays empty,
        // as for a success.
        bool finished = false;
        std::exception_ptr error;
        operation([&](std::exception_ptr e) {
            finished = true;
            error = e;
        });
        EXPECT_TRUE(main.runUntil([&] { return finished; }, limit)) << "the operation never finished";
        return error;
    }
    std::exception_ptr start(CaptureService& service, std::int32_t application, std::optional<std::string> microphone) {
        // The empty braces pass a default cancellation token, so nothing but the service itself
        // ends the start.
        return await([&](Completion done) { service.start(application, microphone, {}, done); });
    }
    std::exception_ptr stop(CaptureService& service) {
        return await([&](Completion done) { service.stop({}, done); });
    }

    // Polls every 20 ms for up to 250 attempts, about 5 s, because streams appear and vanish on
    // the server asynchronously.
    bool waitForRecordStreams(std::size_t count) const {
        for (int attempt = 0; attempt < 250; ++attempt) {
            if (test::recordStreams(server) == count) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    // Plays a tone file in the server's format as a fake application.
    test::ChildProcess application(const std::string& binary, const std::string& name, double frequency,
                                   double seconds) {
        // The tone file is written into the server's folder under the binary's name, so each fake
        // application needs its own binary name.
        const auto file = server.folder() / (binary + ".raw");
        test::writeToneFile(file, frequency, seconds);
        return server.play(binary, name, file);
    }
    void waitForPlayers(std::size_t count) {
        for (int attempt = 0; attempt < 500; ++attempt) {
            // Each line of the short sink-input list is one playing client, so counting newlines
            // counts players; waiting allows 500 × 10 ms, about 5 s.
            const std::string list = server.pactl({"list", "short", "sink-inputs"});
            if (static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) >= count) return;
            std::this_thread::sleep_for(10ms);
        }
        // FAIL() returns only from this helper, so the calling test goes on and reports its own
        // failures too.
        FAIL() << "the fake applications did not start playing";
    }

    // Records until both tracks' committed chunks reach `seconds` of recording time.
    bool recordUntil(double seconds, std::vector<AudioSource> sources, std::chrono::seconds limit) {
        // The predicate is checked again as events arrive; a source with no committed chunk keeps
        // the wait going.
        return log.waitFor(
            [&](const CaptureEventLog& events) {
                for (const AudioSource source : sources) {
                    const auto chunks = events.committed(source);
                    if (chunks.empty() || chunks.back().endSeconds() < seconds) return false;
                }
                return true;
            },
            limit);
    }

    // main and server are declared before environment, which takes both at construction, because
    // members initialize in declaration order.
    test::ManualExecutor main;
    std::vector<std::string> lifecycle;
    SoundServer server;
    // Runs on the main executor right after each life-cycle line is logged.
    std::function<void(std::string_view line)> onLog;
    // The callback runs on the main executor, so lifecycle and onLog need no locking against the
    // test body.
    CaptureEnvironment environment{main, server.address(), [this](std::string_view line) {
                                       lifecycle.emplace_back(line);
                                       if (onLog) onLog(line);
                                   }};
    test::StoreWithSession meeting{Uuid::random()};
    // Built from meeting's session id, so meeting must be declared before it.
    MeetingSession session = test::consentedSession(meeting.sessionID);
    // The job database lives in the meeting folder; tests compare its registered chunk count with
    // what the store recovers.
    SQLiteJobStore database{meeting.folder / "varnelo.sqlite"};
    CaptureEventLog log;
};

TEST_F(Recording, OneApplicationAndTheMicrophoneBecomeTwoTracksOfDurableChunksOverAMinute) {
    // Both applications play for 75 s, longer than the 60 s recorded; only the browser's process
    // id is selected, so 1000 Hz must stay out.
    auto browser = application("firefox", "Firefox", 440, 75);
    auto meetingApp = application("zoom", "Zoom Meeting", 1000, 75);
    waitForPlayers(2);
    // The 500 Hz and 1500 Hz tones are played later into the microphone input sink, so only the
    // microphone track should hear them.
    test::writeToneSequenceWave(server.folder() / "speech.wav", 44100, 1, {500, 1500}, 1.0);

    const auto service = makeService();
    ASSERT_EQ(test::messageOf<std::exception>(start(*service, browser.pid(), std::nullopt)), test::noFailure);
    // With a microphone requested, its authorization check comes first and the separate microphone
    // starts after the native stream.
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"Checking microphone authorization", "Checking system audio authorization",
                                                   "Waiting for shareable audio sources", "Starting native audio stream",
                                                   "Starting separate microphone", "Native audio start completed"}));
    EXPECT_TRUE(std::filesystem::exists(meeting.sessionFolder() / "capture-clock.json"));
    server.playWave(server.folder() / "speech.wav", SoundServer::microphoneInputSink);
    // 60 s of recording on both tracks, with 150 s of wall time allowed for a slow machine.
    ASSERT_TRUE(recordUntil(60, {AudioSource::microphone, AudioSource::meeting}, 150s));
    ASSERT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);

    const auto meetingChunks = log.committed(AudioSource::meeting);
    const auto microphoneChunks = log.committed(AudioSource::microphone);
    for (const auto* chunks : {&meetingChunks, &microphoneChunks}) {
        expectContiguous(*chunks);
        // A player that a busy machine starves at first starts its track a little later.
        EXPECT_LT(chunks->front().startSeconds, 5.0);
        // Each chunk holds at most 160000 samples, which is 10 s at 16000 per second, so 60 s
        // needs at least 6 chunks.
        EXPECT_GE(chunks->size(), 6u);
        for (const AudioChunk& chunk : *chunks) EXPECT_LE(chunk.sampleCount, 160000);
    }
    // The mean over all seconds is required for the selected application, but for the unselected
    // one not even its loudest second may reach the absent bound.
    EXPECT_GT(meanOf(secondsAmplitudes(meeting.store, meetingChunks, 440)), presentTone);
    EXPECT_LT(loudestOf(secondsAmplitudes(meeting.store, meetingChunks, 1000)), absentTone)
        << "the other application is never heard";
    for (const double frequency : {500.0, 1500.0}) {
        // The two tones play in turn, so each only has to show up in its loudest second, not on
        // average.
        EXPECT_GT(loudestOf(secondsAmplitudes(meeting.store, microphoneChunks, frequency)), presentTone)
            << frequency << " Hz from the microphone";
    }
    // 1000 Hz lies far from both of the microphone's tones, so a cut-off tone does not leak into it.
    EXPECT_LT(loudestOf(secondsAmplitudes(meeting.store, microphoneChunks, 1000)), absentTone)
        << "what the applications play is not in the microphone track";

    // Recovery reads the store from disk, so this checks that every chunk the log reported as
    // committed was durably written and registered.
    const auto recovered = meeting.store.recover();
    EXPECT_EQ(recovered.chunks.size(), meetingChunks.size() + microphoneChunks.size());
    EXPECT_TRUE(recovered.problems.empty());
    EXPECT_EQ(database.registeredChunkCount(), static_cast<std::int64_t>(recovered.chunks.size()));
    EXPECT_TRUE(log.failures().empty());
    EXPECT_TRUE(log.warnings().empty());
}

TEST_F(Recording, WholeSystemTrackHoldsEveryApplicationsSound) {
    auto browser = application("firefox", "Firefox", 440, 20);
    auto meetingApp = application("zoom", "Zoom Meeting", 1000, 20);
    waitForPlayers(2);
    // Set before the service is made, which takes the session when constructed.
    session.microphoneID = microphoneOff;
    const auto service = makeService();
    // The whole-system id records all output into the meeting track, so both applications' tones
    // must be present there.
    ASSERT_EQ(test::messageOf<std::exception>(start(*service, CaptureApplication::systemOutputID, microphoneOff)),
              test::noFailure);
    // Fifteen sounding level events on the meeting track are enough recording before the stop.
    ASSERT_TRUE(log.waitFor([](const CaptureEventLog& events) { return soundingLevels(events, AudioSource::meeting) >= 15; },
                            20s));
    ASSERT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);

    const auto chunks = log.committed(AudioSource::meeting);
    ASSERT_FALSE(chunks.empty());
    EXPECT_GT(meanOf(secondsAmplitudes(meeting.store, chunks, 440)), presentTone);
    EXPECT_GT(meanOf(secondsAmplitudes(meeting.store, chunks, 1000)), presentTone);
    EXPECT_TRUE(log.committed(AudioSource::microphone).empty());
    // Without a microphone the first check is the system audio one, unlike the first test, where
    // the microphone check comes first.
    EXPECT_EQ(lifecycle.front(), "Checking system audio authorization") << "no microphone, no microphone check";
}

TEST_F(Recording, StartsThatCannotRecordFailInGermanAndLeaveNoStreamBehind) {
    const std::string applicationGone = "Die ausgewählte Anwendung ist nicht mehr verfügbar. Quellen neu laden.";
    const std::string microphoneMissing = "Das ausgewählte Mikrofon ist nicht verfügbar.";
    struct Case {
        const char* name;
        std::int32_t application;
        std::optional<std::string> microphone;
        std::string message;
        bool opened;  // the capture was opened (and its clock written) before the failure
    };
    // The first three cases fail before the capture is opened; the two with an unknown microphone
    // fail after, so the clock file is written.
    const Case cases[] = {
        {"no input at all", 0, microphoneOff, CaptureService::noInput, false},
        {"application that has quit", 999999, microphoneOff, applicationGone, false},
        {"negative id other than the whole system", -7, microphoneOff, applicationGone, false},
        {"unknown microphone after the meeting sound started", -1, "kein-mikrofon", microphoneMissing, true},
        {"unknown microphone alone", 0, "kein-mikrofon", microphoneMissing, true},
    };
    const auto clockFile = meeting.sessionFolder() / "capture-clock.json";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the clock before each case makes the existence check see only that case's
        // write.
        std::filesystem::remove(clockFile);
        const auto service = makeService();
        // The start error is rethrown inside the lambda so that meetingErrorOf can check its kind
        // is invalidData and return its message.
        EXPECT_EQ(test::meetingErrorOf(MeetingError::Kind::invalidData,
                                       [&] {
                                           if (const auto error = start(*service, c.application, c.microphone)) {
                                               std::rethrow_exception(error);
                                           }
                                       }),
                  c.message);
        EXPECT_FALSE(service->hasActiveCapture());
        EXPECT_EQ(std::filesystem::exists(clockFile), c.opened);
        // Any stream a failed start opened must be gone within the poll's 5 s.
        EXPECT_TRUE(waitForRecordStreams(0)) << "a stream that started was stopped again";
    }
    // Failed starts report through their completion only, never as capture failures in the log.
    EXPECT_TRUE(log.failures().empty());
}

TEST_F(Recording, PauseAndMuteLeaveGapsWhereNoAudioWasTakenAndStopCommitsTheRest) {
    // Sound on both sinks keeps them running with a short latency: an idle null sink hands out
    // its first audio only after a couple of seconds.
    auto player = application("player", "Musik", 440, 30);
    // The voice plays into the microphone sink at 700 Hz, so both tracks hear sound and start with
    // a short latency.
    test::writeToneFile(server.folder() / "voice.raw", 700, 30);
    auto voice = server.play("voice", "Stimme", server.folder() / "voice.raw", SoundServer::microphoneInputSink);
    waitForPlayers(2);
    const auto service = makeService();
    ASSERT_EQ(test::messageOf<std::exception>(start(*service, CaptureApplication::systemOutputID, std::nullopt)),
              test::noFailure);
    ASSERT_TRUE(log.waitFor(
        [](const CaptureEventLog& events) {
            return soundingLevels(events, AudioSource::microphone) > 0 && soundingLevels(events, AudioSource::meeting) > 0;
        },
        20s));
    // A second start during a recording is refused with alreadyRecording and leaves the running
    // one alone.
    EXPECT_EQ(test::messageOf<MeetingError>(start(*service, 0, std::nullopt)), CaptureService::alreadyRecording);
    // Each change is followed by 1.5 s of wall time, so each state leaves a gap well above the 0.5
    // s the checks below need.
    const auto phase = [&](const std::function<void(Completion)>& change) {
        ASSERT_EQ(test::messageOf<std::exception>(await(change)), test::noFailure);
        std::this_thread::sleep_for(1500ms);
    };
    std::this_thread::sleep_for(1500ms);
    // Cleared so the levels checked after the pause start from the pause itself.
    log.clear();
    phase([&](Completion done) { service->setPaused(true, done); });
    // Nothing is taken in while paused, so each track's last level is the pause's own 0.
    EXPECT_EQ(log.levels(AudioSource::microphone).back(), 0);
    EXPECT_EQ(log.levels(AudioSource::meeting).back(), 0);
    phase([&](Completion done) { service->setPaused(false, done); });
    phase([&](Completion done) { service->setMuted(true, done); });
    phase([&](Completion done) { service->setMuted(false, done); });
    // Cleared so only the stop's three lines are compared.
    lifecycle.clear();
    ASSERT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);
    EXPECT_EQ(lifecycle, (std::vector<std::string>{"Stopping audio and sealing buffered spans",
                                                   "Buffered spans sealed; waiting for native stop",
                                                   "Native audio stop completed"}));
    EXPECT_FALSE(service->hasActiveCapture());
    EXPECT_TRUE(waitForRecordStreams(0));

    // Where a track took no audio, its chunks leave a gap; everywhere else they join up.
    const auto gaps = [](const std::vector<AudioChunk>& chunks) {
        std::vector<double> found;
        for (std::size_t i = 1; i < chunks.size(); ++i) {
            const double gap = chunks[i].startSeconds - chunks[i - 1].endSeconds();
            EXPECT_GT(gap, -0.05) << "chunks never overlap";
            if (gap > 0.05) found.push_back(gap);
        }
        return found;
    };
    const auto meetingGaps = gaps(log.committed(AudioSource::meeting));
    // Muting affects only the microphone, so the meeting track shows the pause's gap alone, while
    // the microphone shows both.
    ASSERT_EQ(meetingGaps.size(), 1u) << "paused once";
    EXPECT_GT(meetingGaps[0], 0.5);
    const auto microphoneGaps = gaps(log.committed(AudioSource::microphone));
    ASSERT_EQ(microphoneGaps.size(), 2u) << "paused once, muted once";
    for (const double gap : microphoneGaps) EXPECT_GT(gap, 0.5);
    EXPECT_TRUE(log.failures().empty());
}

// The sound server stops answering (SIGSTOP) until it is thawed.
class FrozenServer {
public:
    // SIGSTOP halts the server process until SIGCONT, so every client call to it hangs without an
    // error.
    explicit FrozenServer(const SoundServer& server) : pid_(server.pid()) { ::kill(pid_, SIGSTOP); }
    // Thawing in the destructor resumes the server even when a fatal assertion leaves the scope
    // early.
    ~FrozenServer() { thaw(); }
    FrozenServer(const FrozenServer&) = delete;
    FrozenServer& operator=(const FrozenServer&) = delete;
    // frozen_ makes thaw send SIGCONT at most once, whether it is called by hand or from the
    // destructor.
    void thaw() {
        if (frozen_) ::kill(pid_, SIGCONT);
        frozen_ = false;
    }

private:
    pid_t pid_;
    bool frozen_ = true;
};

TEST_F(Recording, StartThatHangsShowsTheStageItWaitsInAndItsSourcesAreStoppedOnceTheServerAnswers) {
    struct Case {
        const char* name;
        std::int32_t application;
        std::optional<std::string> microphone;
        const char* hint;
        bool holdsSources;
    };
    // Application 4242 with no microphone hangs while looking up the application and holds no
    // source; application 0 with a microphone hangs while starting the microphone it already made.
    const Case cases[] = {
        {"looking up the application", 4242, microphoneOff, CaptureService::systemAudioHint, false},
        {"starting the microphone", 0, std::nullopt, CaptureService::startingSourcesHint, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto service = makeService();
        FrozenServer frozen(server);
        std::optional<std::exception_ptr> started;
        // The recorder's own deadline around the start.
        withAudioDeadline(
            main, 15, recorderStartMessage, {},
            [&](CancellationToken cancellation, Completion done) {
                service->start(c.application, c.microphone, std::move(cancellation), std::move(done));
            },
            [&](std::exception_ptr error) { started = error; });
        // Running all posted work first lets the start reach its hanging call before time is
        // advanced.
        main.runUntilIdle();
        main.advance(15s);
        ASSERT_TRUE(started);
        EXPECT_EQ(test::messageOf<AudioDeadlineError>(*started), recorderStartMessage);
        EXPECT_EQ(service->startupHint(), c.hint);
        EXPECT_EQ(service->hasActiveCapture(), c.holdsSources);

        // A stop seals at once; stopping the sources waits behind the hanging call.
        std::optional<std::exception_ptr> stopped;
        // With the server still frozen, the stop seals buffered spans at once and then waits for a
        // native stop that cannot answer.
        service->stop({}, [&](std::exception_ptr error) { stopped = error; });
        ASSERT_TRUE(main.runUntil([&] { return stopped || lifecycle.back() == "Buffered spans sealed; waiting for native stop"; }, 10s));
        // Advancing 5 s expires the stop's wait; a case with sources then fails with
        // stopNotConfirmed and keeps them held for a later stop.
        main.advance(5s);
        ASSERT_TRUE(stopped);
        if (c.holdsSources) {
            EXPECT_EQ(test::messageOf<AudioDeadlineError>(*stopped), CaptureService::stopNotConfirmed);
            EXPECT_TRUE(service->hasActiveCapture());
        } else {
            EXPECT_FALSE(*stopped) << "nothing was started, so nothing has to be stopped";
        }

        // Once the server answers again, a second stop completes and every record stream
        // disappears.
        frozen.thaw();
        EXPECT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);
        EXPECT_FALSE(service->hasActiveCapture());
        EXPECT_TRUE(waitForRecordStreams(0));
    }
}

TEST_F(Recording, StopDuringTheStartsLookupWinsAndTheStartMakesNoSource) {
    // An idle client registers with the server without playing, giving a process id to look up.
    auto browser = server.idleClient("firefox", "Firefox");
    std::optional<std::vector<CaptureApplication>> listed;
    const auto listsBrowser = [&] {
        return listed && std::any_of(listed->begin(), listed->end(),
                                     [&](const CaptureApplication& entry) { return entry.id == browser.pid(); });
    };
    // The idle player registers with the sound server a moment after it was started; on a busy
    // machine that can take longer than many quick lookups, so they are spread over a while.
    const auto giveUpAt = std::chrono::steady_clock::now() + 30s;
    // Repeated lookups for up to 30 s of wall time, each waiting at most 10 s for its result;
    // between misses main is pumped 100 ms, since the predicate is never true.
    while (!listsBrowser() && std::chrono::steady_clock::now() < giveUpAt) {
        listed.reset();
        CaptureService::applications(environment, [&](std::vector<CaptureApplication> list, std::exception_ptr) {
            listed = std::move(list);
        });
        main.runUntil([&] { return listed.has_value(); }, 10s);
        if (!listsBrowser()) main.runUntil([] { return false; }, 100ms);
    }
    ASSERT_TRUE(listsBrowser());

    const auto service = makeService();
    FrozenServer frozen(server);
    std::optional<std::exception_ptr> started;
    // The server is frozen, so this start hangs in its application lookup.
    service->start(browser.pid(), microphoneOff, {}, [&](std::exception_ptr error) { started = error; });
    main.runUntilIdle();
    // The stop succeeds without the server, since the start has made no source yet.
    EXPECT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);
    frozen.thaw();
    // After the thaw the lookup returns, and the start must end in CancellationError without a
    // clock file or a record stream.
    ASSERT_TRUE(main.runUntil([&] { return started.has_value(); }, 20s));
    EXPECT_EQ(test::messageOf<CancellationError>(*started), CancellationError().what());
    EXPECT_FALSE(service->hasActiveCapture());
    EXPECT_FALSE(std::filesystem::exists(meeting.sessionFolder() / "capture-clock.json"));
    EXPECT_EQ(test::recordStreams(server), 0u);
}

TEST_F(Recording, SoundServerKilledMidRecordingFailsTheCaptureAndEveryCommittedChunkSurvives) {
    auto browser = application("firefox", "Firefox", 440, 40);
    waitForPlayers(1);
    const auto service = makeService();
    ASSERT_EQ(test::messageOf<std::exception>(start(*service, browser.pid(), std::nullopt)), test::noFailure);
    ASSERT_TRUE(recordUntil(5, {AudioSource::microphone, AudioSource::meeting}, 60s));
    std::this_thread::sleep_for(1s);

    // Killing the server mid-recording must turn into a capture failure in the log, not a hang.
    server.kill();
    ASSERT_TRUE(log.waitFor([](const CaptureEventLog& events) { return !events.failures().empty(); }, 20s));
    const std::string connectionLost = "Die Verbindung zum Soundserver ist abgebrochen.";
    for (const std::string& failure : log.failures()) {
        // Either text is accepted, with or without the interruption prefix.
        EXPECT_TRUE(failure == connectionLost || failure == "Audioquelle wurde unterbrochen: " + connectionLost)
            << failure;
    }
    // The stop still succeeds after the connection loss.
    ASSERT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);

    const auto committed = log.committed();
    const auto recovered = meeting.store.recover();
    EXPECT_TRUE(recovered.problems.empty());
    EXPECT_TRUE(recovered.incompleteDirectories.empty());
    ASSERT_EQ(recovered.chunks.size(), committed.size());
    // Each chunk the log committed must be recovered with exactly its recorded sample count, and
    // no directory may be left incomplete.
    for (const AudioChunk& chunk : committed) {
        EXPECT_NE(std::find(recovered.chunks.begin(), recovered.chunks.end(), chunk), recovered.chunks.end());
        EXPECT_EQ(test::chunkSamples(meeting.store, chunk).size(), static_cast<std::size_t>(chunk.sampleCount));
    }
    EXPECT_EQ(database.registeredChunkCount(), static_cast<std::int64_t>(committed.size()));
    expectContiguous(log.committed(AudioSource::microphone));
}

TEST_F(Recording, StopOfAServiceThatNeverStartedClosesBothTracksAndSucceedsAgain) {
    const auto service = makeService();
    // Two rounds show that stopping a never-started service can be repeated; each gives both
    // tracks one closing level of 0 and three life-cycle lines.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        log.clear();
        lifecycle.clear();
        EXPECT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);
        EXPECT_EQ(log.levels(AudioSource::microphone), std::vector<double>{0});
        EXPECT_EQ(log.levels(AudioSource::meeting), std::vector<double>{0});
        EXPECT_EQ(lifecycle.size(), 3u);
    }
}

TEST_F(Recording, ClockThatCannotBeWrittenFailsTheStartAndItsMicrophoneWaitsForAStop) {
    // A directory at the clock file's path makes writing the clock fail.
    std::filesystem::create_directory(meeting.sessionFolder() / "capture-clock.json");
    const auto service = makeService();
    EXPECT_NE(test::messageOf<std::exception>(start(*service, 0, std::nullopt)), test::noFailure);
    // After the failed start the made microphone is still held, so a new start is refused until a
    // stop releases it.
    EXPECT_TRUE(service->hasActiveCapture()) << "the microphone made for the start is held, never started";
    EXPECT_EQ(test::messageOf<MeetingError>(start(*service, 0, std::nullopt)), CaptureService::alreadyRecording);
    EXPECT_EQ(test::recordStreams(server), 0u);

    // The stop releases the held microphone, and no chunk was ever committed.
    ASSERT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);
    EXPECT_FALSE(service->hasActiveCapture());
    EXPECT_TRUE(log.committed().empty());
}

TEST_F(Recording, StartRightAfterTheStopOfAnIdleServiceKeepsItsMicrophone) {
    const auto service = makeService();
    // The start comes in while the stop still waits for its (empty) stopping to be confirmed.
    std::optional<std::exception_ptr> started;
    bool startSent = false;
    // Fires once, on the line logged after sealing, and posts the start so it runs while the stop
    // still waits for its native stop.
    onLog = [&](std::string_view line) {
        if (startSent || line != "Buffered spans sealed; waiting for native stop") return;
        startSent = true;
        main.post([&] { service->start(0, std::nullopt, {}, [&](std::exception_ptr error) { started = error; }); });
    };
    EXPECT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);
    ASSERT_TRUE(main.runUntil([&] { return started.has_value(); }, 20s));
    EXPECT_EQ(test::messageOf<std::exception>(*started), test::noFailure);
    // The stop releases only what it stopped itself, so the microphone made by the later start
    // stays active, and one record stream appears.
    EXPECT_TRUE(service->hasActiveCapture()) << "the stop only forgets the sources it stopped itself";
    EXPECT_TRUE(waitForRecordStreams(1));

    ASSERT_EQ(test::messageOf<std::exception>(stop(*service)), test::noFailure);
    // A final stop ends that stream too, within the poll's 5 s.
    EXPECT_TRUE(waitForRecordStreams(0)) << "no microphone is left recording unseen";
}

}  // namespace
}  // namespace varnelo
