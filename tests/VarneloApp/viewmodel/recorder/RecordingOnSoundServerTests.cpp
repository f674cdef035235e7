#include "VarneloApp/viewmodel/recorder/RecordingSteps.hpp"

#include "MeetingCore/AudioArchive.hpp"
#include "VarneloApp/capture/CaptureEnvironment.hpp"
#include "VarneloApp/capture/CaptureService.hpp"
#include "support/SoundServer.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace varnelo::test {
namespace {

using namespace std::chrono_literals;
namespace steps = RecordingSteps;

// The recorder on a private sound server with the real capture: its audio flows in real
// time, so the main thread is run as tasks come; the deadlines' virtual time never moves.
class RecordingOnSoundServer : public testing::Test {
protected:
    RecordingOnSoundServer() {
        harness.recordingCaptures = [this](const DurableChunkStore& store, SQLiteJobStore& database,
                                           const MeetingSession& session, PreviewCapture::EventHandler onEvent) {
            return CaptureService::recording(environment, store, database, session, std::move(onEvent));
        };
        harness.applicationLister = [this](RecorderViewModel::ApplicationsHandler done) {
            CaptureService::applications(environment, std::move(done));
        };
    }
    // Every capture goes before the environment it was made with.
    ~RecordingOnSoundServer() override { harness.release(); }

    // The meeting's chunks on disk.
    std::vector<AudioChunk> recovered(const Uuid& meeting) const {
        std::vector<AudioChunk> chunks;
        for (const AudioChunk& chunk : DurableChunkStore(harness.dataFolder() / "Meetings").recover().chunks) {
            if (chunk.sessionID == meeting) chunks.push_back(chunk);
        }
        return chunks;
    }
    // Runs the main thread until both tracks have saved audio up to `seconds`.
    bool savedUntil(double seconds, std::chrono::seconds limit) {
        auto& model = harness.model();
        return harness.runUntil(
            [&] {
                return model.recording().microphoneSavedUntil() >= seconds &&
                       model.recording().meetingSavedUntil() >= seconds;
            },
            limit);
    }
    // Runs the main thread for a while of real time, as audio keeps coming.
    void keepRunning(std::chrono::milliseconds duration) { harness.runUntil([] { return false; }, duration); }

    SoundServer server;
    RecorderHarness harness;
    CaptureEnvironment environment{harness.main, server.address(), [](std::string_view) {}};
};

std::vector<double> gaps(const std::vector<AudioChunk>& chunks, AudioSource source) {
    std::vector<double> found;
    double end = -1;
    for (const AudioChunk& chunk : chunks) {
        if (chunk.source != source) continue;
        if (end >= 0 && chunk.startSeconds - end > 0.05) found.push_back(chunk.startSeconds - end);
        end = chunk.endSeconds();
    }
    return found;
}

double trackEnd(const std::vector<AudioChunk>& chunks, AudioSource source) {
    double end = 0;
    for (const AudioChunk& chunk : chunks) {
        if (chunk.source == source) end = std::max(end, chunk.endSeconds());
    }
    return end;
}

TEST_F(RecordingOnSoundServer, AnApplicationAndTheMicrophoneAreRecordedPausedMutedStoppedAndFinalised) {
    writeToneFile(server.folder() / "browser.raw", 440, 170);
    writeToneFile(server.folder() / "voice.raw", 700, 170);
    auto browser = server.play("firefox", "Firefox", server.folder() / "browser.raw");
    auto voice = server.play("voice", "Stimme", server.folder() / "voice.raw", SoundServer::microphoneInputSink);

    auto& model = steps::ready(harness);
    const auto browserListed = [&] {
        const auto& listed = model.sources().applications();
        return std::any_of(listed.begin(), listed.end(),
                           [&](const CaptureApplication& application) { return application.id == browser.pid(); });
    };
    // The player registers with the sound server a moment after it was started.
    for (int attempt = 0; attempt < 100 && !browserListed(); ++attempt) {
        ASSERT_TRUE(harness.refreshSources());
        if (!browserListed()) keepRunning(100ms);
    }
    ASSERT_TRUE(browserListed());
    model.sources().setSelectedApplication(browser.pid());
    ASSERT_TRUE(steps::start(harness));
    ASSERT_TRUE(model.recording().isRecording()) << model.errorMessage().value_or("");
    const Uuid meeting = *model.recording().activeSessionID();

    ASSERT_TRUE(savedUntil(130, 240s));
    // The complete minutes of each track are queued while the recording runs: two of each once
    // both tracks are past two minutes (on a busy machine one track's chunks can lag the other's).
    ASSERT_TRUE(harness.runUntil(
        [&] {
            const auto queued = steps::jobIDs(harness, meeting);
            return queued.size() == 4 && queued == steps::windowIDs(recovered(meeting), false);
        },
        40s))
        << "queued " << steps::jobIDs(harness, meeting).size() << " windows";

    steps::toggle(harness, &RecordingSession::togglePause);
    ASSERT_TRUE(model.recording().isPaused());
    keepRunning(2s);
    steps::toggle(harness, &RecordingSession::togglePause);
    ASSERT_FALSE(model.recording().isPaused());
    const double resumedAt = model.recording().meetingSavedUntil();
    ASSERT_TRUE(harness.runUntil([&] { return model.recording().meetingSavedUntil() > resumedAt + 5; }, 30s));
    steps::toggle(harness, &RecordingSession::toggleMute);
    ASSERT_TRUE(model.recording().isMuted());
    // Two more chunks of the meeting track: at least ten seconds without the microphone.
    const double mutedAt = model.recording().meetingSavedUntil();
    ASSERT_TRUE(harness.runUntil([&] { return model.recording().meetingSavedUntil() > mutedAt + 15; }, 40s));

    ASSERT_TRUE(steps::stop(harness));

    const std::vector<AudioChunk> chunks = recovered(meeting);
    double end = 0;
    for (const AudioChunk& chunk : chunks) end = std::max(end, chunk.endSeconds());
    const MeetingEntry* entry = steps::entry(harness, meeting);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->state, "completed");
    EXPECT_EQ(entry->chunkCount, static_cast<std::int64_t>(chunks.size()));
    EXPECT_EQ(entry->duration, end);
    EXPECT_EQ(model.recording().savedChunks(), entry->chunkCount);
    EXPECT_GT(end, 140);
    EXPECT_EQ(steps::events(harness, meeting),
              (std::vector<std::string>{"starting", "started", "paused", "resumed", "muted", "stopped"}));
    // Nothing was taken in while paused (both tracks), nor by the microphone once it was muted.
    EXPECT_EQ(gaps(chunks, AudioSource::meeting).size(), 1u);
    EXPECT_EQ(gaps(chunks, AudioSource::microphone).size(), 1u);
    EXPECT_LT(trackEnd(chunks, AudioSource::microphone), trackEnd(chunks, AudioSource::meeting) - 5);
    // The stop queued the short last window of each track as well.
    EXPECT_EQ(steps::jobIDs(harness, meeting), steps::windowIDs(chunks, true));
    // Both full audio files run to the end of the latest chunk of either track.
    const auto frames = static_cast<std::uintmax_t>(std::llround(end * AudioChunk::requiredSampleRate));
    for (const char* track : {"microphone.wav", "meeting.wav"}) {
        const auto file = steps::meetingFolder(harness, meeting) / "Audio" / track;
        ASSERT_TRUE(std::filesystem::exists(file)) << track;
        EXPECT_EQ(std::filesystem::file_size(file), 44 + 2 * frames) << track;
    }
    EXPECT_EQ(model.status(), "Aufnahme beendet. Gesichertes Audio wird lokal verarbeitet.");
    EXPECT_FALSE(model.warning());
    EXPECT_FALSE(model.errorMessage());
}

}  // namespace
}  // namespace varnelo::test
