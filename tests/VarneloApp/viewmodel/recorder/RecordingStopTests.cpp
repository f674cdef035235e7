/*
 * Tests the stop flow of the recorder view model. After a stop the capture is released. The
 * meeting's library entry is completed with the chunk count and duration the chunk store finds on
 * disk, the event log ends with the stop, and the meeting's windows are queued as jobs. Each test
 * drives a fake capture on the harness's main thread through the shared recording steps and
 * chooses when the capture answers. A failed stop keeps the capture, the active session and the
 * switches, so a later stop can still finish the meeting.
 */
#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "MeetingCore/MeetingError.hpp"
#include "MeetingCore/SQLiteConnection.hpp"
#include "VarneloApp/capture/AudioDeadlineError.hpp"
#include "VarneloApp/capture/CaptureService.hpp"
#include "support/StoreWithSession.hpp"

#include <gtest/gtest.h>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;
namespace steps = RecordingSteps;

constexpr const char* stoppedStatus = "Aufnahme beendet. Gesichertes Audio wird lokal verarbeitet.";
constexpr const char* stopFailedStatus = "Fehler beim Abschluss; gesicherte Abschnitte bleiben erhalten.";

// Opens the data folder's database directly with a 5-second busy timeout and binds the meeting's
// id to the query's one parameter. The single text value comes back as an integer, and a query
// with no value counts as 0.
std::int64_t count(RecorderHarness& harness, const std::string& sql, const Uuid& meeting) {
    SQLiteConnection raw(harness.dataFolder() / "varnelo.sqlite", 5s);
    const std::string session = meeting.text();
    return std::stoll(raw.textValue(sql, {session}).value_or("0"));
}

// Worked numbers: seven microphone chunks start at 0, 10, … 60 and are 10 s each, so that track
// reaches 70. The meeting track has 10 + 2.5 s. That makes 9 chunks and an expected duration of
// 70, the microphone track's end.
TEST(RecordingStop, FinalisesTheMeetingFromWhatIsOnDiskAndHandsItToProcessing) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    FakeRecordingCapture& capture = *harness.capture();
    std::vector<AudioChunk> reported;
    for (int index = 0; index < 7; ++index) reported.push_back(capture.commit(AudioSource::microphone, 10.0 * index, 10));
    reported.push_back(capture.commit(AudioSource::meeting, 0, 10));
    reported.push_back(capture.commit(AudioSource::meeting, 10, 2.5));
    // A crashed recording of another meeting left a chunk that no database knows.
    const Uuid otherMeeting = Uuid::random();
    // The other meeting's chunk goes into the same chunk store as this meeting's but is registered
    // in a separate job database. Only a recovery over the whole store can bring it into the
    // model's database.
    model.store()->createSession(consentedSession(otherMeeting));
    SQLiteJobStore elsewhere(harness.temp / "elsewhere.sqlite");
    FakeRecordingCapture otherCapture(harness.main, [](const CaptureEvent&) {});
    otherCapture.recordInto(*model.store(), elsewhere, otherMeeting);
    otherCapture.commit(AudioSource::microphone, 0, 10);
    // Pausing first means the stop must finish from a paused state, and the log must show the
    // pause before the stop.
    steps::toggle(harness, &RecordingSession::togglePause);
    ASSERT_TRUE(model.recording().isPaused());
    EXPECT_TRUE(steps::stop(harness));

    // A finished stop clears every switch and the capture; the next assertions also require the
    // levels to drop to zero.
    EXPECT_FALSE(model.recording().hasCapture() || model.recording().isRecording() || model.recording().isPaused() ||
                 model.recording().isMuted());
    EXPECT_FALSE(model.recording().isBusy() || model.recording().isStopping());
    EXPECT_FALSE(model.recording().activeSessionID());
    // Consent is withdrawn with each finished recording, which is why the restart below has to
    // confirm it again.
    EXPECT_FALSE(model.newMeeting().consentConfirmed());
    EXPECT_EQ(model.recording().microphoneLevel() + model.recording().meetingLevel(), 0);
    EXPECT_EQ(model.status(), stoppedStatus);
    // Nine is the seven microphone chunks plus the two meeting chunks; the other meeting's chunk
    // is left out.
    EXPECT_EQ(model.recording().savedChunks(), 9) << "the chunks found on disk";
    const MeetingEntry* entry = steps::entry(harness, meeting);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, "completed");
    EXPECT_EQ(entry->chunkCount, 9);
    EXPECT_EQ(entry->duration, 70);
    ASSERT_TRUE(steps::libraryWritten(harness));
    // Once the writer is idle, the file on disk must equal the library the view model shows.
    EXPECT_EQ(MeetingLibrary(harness.dataFolder()).snapshot(), model.libraryState());
    EXPECT_EQ(steps::events(harness, meeting), (std::vector<std::string>{"starting", "started", "paused", "stopped"}));
    // Every window of the meeting is queued, the short last ones included; the other meeting's
    // chunk is registered but neither planned nor counted.
    EXPECT_EQ(count(harness, "SELECT count(*) FROM jobs WHERE session_id=?", meeting), 3);
    EXPECT_EQ(count(harness, "SELECT count(*) FROM jobs WHERE session_id=?", otherMeeting), 0);
    // Ten is this meeting's nine chunks plus the one the other meeting left behind.
    EXPECT_EQ(model.database()->registeredChunkCount(), 10);
    for (const char* track : {"microphone.wav", "meeting.wav"}) {
        EXPECT_TRUE(std::filesystem::exists(steps::meetingFolder(harness, meeting) / "Audio" / track)) << track;
    }
    EXPECT_FALSE(model.warning());
    EXPECT_EQ(model.inference().status(), "Sprachmodelle fehlen. Audio bleibt gesichert.")
        << "the processing controller looked for the new work";
    steps::expectRecovered(harness, reported);
    EXPECT_EQ(model.recording().microphoneSavedUntil(), 70) << "the meters keep what was saved";

    // A second recording after a finished stop needs a new consent, gets a new meeting id, and
    // starts its counters and saved-until meters at zero.
    model.newMeeting().setConsentConfirmed(true);
    ASSERT_TRUE(steps::start(harness));
    EXPECT_EQ(model.recording().savedChunks(), 0) << "the next recording counts afresh";
    EXPECT_EQ(model.recording().microphoneSavedUntil() + model.recording().meetingSavedUntil(), 0);
    EXPECT_NE(model.recording().activeSessionID(), meeting);
}

// Stopping with nothing recorded answers true at once and leaves both the status and the consent
// as they were.
TEST(RecordingStop, NothingToStopAndAStopThatAlreadyRunsAnswerAtOnce) {
    RecorderHarness harness;
    auto& model = steps::ready(harness);
    model.setStatus("Vorher.");
    EXPECT_TRUE(steps::stop(harness)) << "nothing recorded";
    EXPECT_EQ(model.status(), "Vorher.");
    EXPECT_TRUE(model.newMeeting().consentConfirmed());

    steps::start(harness);
    // With the capture holding its answers, the first stop stays in flight, so the second stop
    // meets a stop that is already running.
    harness.capture()->answerAtOnce = false;
    std::optional<bool> first;
    model.recording().stop([&](bool finalised) { first = finalised; });
    harness.main.runUntilIdle();
    ASSERT_TRUE(model.recording().isStopping() && model.recording().isBusy());
    std::optional<bool> second;
    model.recording().stop([&](bool finalised) { second = finalised; });
    // The second stop is answered false at once, and only one stop call reaches the capture, as
    // the call list below shows.
    EXPECT_EQ(second, false);
    harness.capture()->answer();
    ASSERT_TRUE(harness.runUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first, true);
    EXPECT_EQ(harness.capture()->calls, (std::vector<std::string>{"start -1 -", "stop"}));
}

// A recording that committed no chunks still completes, with zero chunks and zero duration. It
// also raises a warning that the full audio files could not be built.
TEST(RecordingStop, ARecordingWithoutAudioIsCompletedWithAWarningAboutTheFullFiles) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();

    EXPECT_TRUE(steps::stop(harness));

    EXPECT_EQ(model.warning(), "Originalaudio gesichert; vollständige Dateien noch nicht erstellt: Keine "
                               "Audioabschnitte oder Aufnahme länger als 24 Stunden.");
    const MeetingEntry* entry = steps::entry(harness, meeting);
    EXPECT_EQ(entry->state, "completed");
    EXPECT_EQ(entry->chunkCount, 0);
    EXPECT_EQ(entry->duration, 0);
}

// The capture fails the stop with the deadline error. The meeting is left interrupted and keeps
// its capture, so the unchanged second stop can still finalise it.
TEST(RecordingStop, AStopTheSystemDoesNotConfirmKeepsTheCaptureAndASecondStopFinishesIt) {
    const std::string notConfirmed = CaptureService::stopNotConfirmed;
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    FakeRecordingCapture& capture = *harness.capture();
    const AudioChunk saved = capture.commit(AudioSource::microphone, 0, 10);
    // The meeting is muted so the test can see that a failed stop keeps that switch and a finished
    // stop clears it.
    steps::toggle(harness, &RecordingSession::toggleMute);
    harness.main.runUntilIdle();
    capture.answerAtOnce = false;
    model.setStatus("Vorher.");
    std::optional<bool> result;
    model.recording().stop([&](bool finalised) { result = finalised; });
    harness.main.advance(5s);
    // The error sent back to the view model carries the capture service's not-confirmed text,
    // which then shows up in the error message and in the event detail.
    capture.answer(std::make_exception_ptr(AudioDeadlineError(notConfirmed)));
    harness.main.runUntilIdle();

    EXPECT_EQ(result, false);
    EXPECT_EQ(model.errorMessage(), "Aufnahme gestoppt, Abschluss bitte prüfen: " + notConfirmed);
    EXPECT_EQ(model.status(), stopFailedStatus);
    EXPECT_TRUE(model.recording().hasCapture());
    EXPECT_EQ(model.recording().activeSessionID(), meeting);
    EXPECT_TRUE(model.recording().isMuted()) << "a failed stop leaves the switches";
    EXPECT_FALSE(model.recording().isRecording() || model.recording().isBusy() || model.recording().isStopping());
    EXPECT_TRUE(model.newMeeting().consentConfirmed());
    // Starting stays impossible while the old capture is still held, even though consent is still
    // given.
    EXPECT_FALSE(model.recording().canStart());
    EXPECT_EQ(steps::entry(harness, meeting)->state, "interrupted");
    EXPECT_EQ(steps::events(harness, meeting).back(), "stopFailed: " + notConfirmed);
    EXPECT_EQ(count(harness, "SELECT count(*) FROM jobs WHERE session_id=?", meeting), 0)
        << "nothing is finalised after a failed stop";

    capture.answerAtOnce = true;
    // The retry goes through the normal stop, and its one committed chunk shows up as the entry's
    // chunk count.
    EXPECT_TRUE(steps::stop(harness));
    EXPECT_EQ(capture.calls.back(), "stop");
    EXPECT_FALSE(model.recording().hasCapture() || model.recording().isMuted());
    EXPECT_EQ(model.errorMessage(), "Aufnahme gestoppt, Abschluss bitte prüfen: " + notConfirmed)
        << "the earlier failure stays until something replaces it";
    EXPECT_EQ(steps::entry(harness, meeting)->state, "completed");
    EXPECT_EQ(steps::entry(harness, meeting)->chunkCount, 1);
    EXPECT_EQ(steps::events(harness, meeting),
              (std::vector<std::string>{"starting", "started", "muted", "stopFailed: " + notConfirmed, "stopped"}));
    steps::expectRecovered(harness, {saved});
}

// Blocking the library path makes finalisation fail after the capture has stopped. That failure
// counts as a failed stop, but the chunk is still counted, because recovery ran first.
TEST(RecordingStop, AFinalisationThatCannotUpdateTheLibraryIsAFailedStop) {
    RecorderHarness harness;
    const Uuid meeting = steps::recording(harness);
    auto& model = harness.model();
    const AudioChunk saved = harness.capture()->commit(AudioSource::meeting, 0, 10);
    // The main thread is drained and the writer waited on first, so the earlier library writes
    // have finished before the path is blocked. The failure then belongs to the finalisation
    // alone.
    harness.main.runUntilIdle();
    ASSERT_TRUE(steps::libraryWritten(harness));
    // The library file's folder entry turns into a folder: every write of the library fails.
    std::filesystem::remove(harness.dataFolder() / "library.json");
    std::filesystem::create_directories(harness.dataFolder() / "library.json" / "blockiert");

    EXPECT_FALSE(steps::stop(harness));

    EXPECT_TRUE(model.errorMessage()->starts_with("Aufnahme gestoppt, Abschluss bitte prüfen: "));
    EXPECT_EQ(model.status(), stopFailedStatus);
    EXPECT_TRUE(model.recording().hasCapture());
    EXPECT_EQ(model.recording().savedChunks(), 1) << "what recovery found";
    // Twelve characters is the length of "stopFailed: ", so only the event's kind and separator
    // are compared, not the error text.
    EXPECT_EQ(steps::events(harness, meeting).back().substr(0, 12), "stopFailed: ");
    steps::expectRecovered(harness, {saved});
}

}  // namespace
}  // namespace varnelo::test
