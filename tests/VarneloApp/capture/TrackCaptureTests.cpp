#include "VarneloApp/capture/TrackCapture.hpp"

#include "MeetingCore/MeetingError.hpp"
#include "VarneloApp/capture/HostTime.hpp"
#include "VarneloApp/capture/PCMConverter.hpp"
#include "VarneloApp/capture/PulseConnection.hpp"
#include "VarneloApp/capture/SampleClock.hpp"
#include "VarneloApp/support/SerialQueue.hpp"
#include "support/Failures.hpp"
#include "support/SoundServer.hpp"
#include "support/Tone.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <csignal>
#include <future>
#include <mutex>
#include <thread>

namespace varnelo {
namespace {

using namespace std::chrono_literals;
using test::SoundServer;
using test::toneAmplitude;

// One track recorded through the whole lower capture path: sound server, hand-off to the
// capture queue, mixing on the sample clock, conversion to 16 kHz mono.
class TrackRecording {
public:
    TrackRecording(const SoundServer& server, TrackSource source)
        : connection_(PulseConnection::connect(server.address())),
          capture_(
              connection_, std::move(source), queue_,
              [this](CaptureBuffer buffer) {
                  const auto converted = converter_.convert(buffer);
                  const std::lock_guard lock(mutex_);
                  samples_.insert(samples_.end(), converted.begin(), converted.end());
                  buffers_.push_back({buffer.hostTime, buffer.frameCount(), buffer.format, hostSecondsNow()});
                  changed_.notify_all();
              },
              [this](std::string reason) {
                  const std::lock_guard lock(mutex_);
                  failures_.push_back(std::move(reason));
                  changed_.notify_all();
              }) {}

    ~TrackRecording() { stop(); }

    void start() { capture_.start(); }
    const PulseConnection& connection() const { return *connection_; }

    // Waits until `seconds` more of audio (at 16 kHz) have arrived; false after ten seconds.
    bool record(double seconds) {
        std::unique_lock lock(mutex_);
        const std::size_t wanted = samples_.size() + static_cast<std::size_t>(seconds * 16000);
        return changed_.wait_for(lock, 10s, [&] { return samples_.size() >= wanted; });
    }

    bool waitForFailure() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] { return !failures_.empty(); });
    }

    // Stops and returns everything recorded, the converter's tail included.
    std::vector<std::int16_t> stop() {
        if (!stopped_) {
            stopped_ = true;
            std::promise<void> delivered;
            capture_.stop([&] {
                const auto tail = converter_.drain();
                const std::lock_guard lock(mutex_);
                samples_.insert(samples_.end(), tail.begin(), tail.end());
                delivered.set_value();
            });
            delivered.get_future().wait();
        }
        const std::lock_guard lock(mutex_);
        return samples_;
    }

    std::size_t sampleCount() {
        const std::lock_guard lock(mutex_);
        return samples_.size();
    }

    struct Buffer {
        double hostTime;
        std::size_t frames;
        AudioFormat format;
        double handedOutAt;
    };
    std::vector<Buffer> buffers() {
        const std::lock_guard lock(mutex_);
        return buffers_;
    }
    std::vector<std::string> failures() {
        const std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    SerialQueue queue_{"local.varnelo.capture"};
    std::shared_ptr<PulseConnection> connection_;
    PCMConverter converter_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::int16_t> samples_;
    std::vector<Buffer> buffers_;
    std::vector<std::string> failures_;
    bool stopped_ = false;
    TrackCapture capture_;
};

// The level of a tone over the recording without its first and last 0.3 s.
// A fake player starved by a busy machine leaves stretches of silence, so a tone counts
// as present well below its full level; separation is what the tight bound checks.
constexpr double presentTone = 0.1;
double steadyAmplitude(const std::vector<std::int16_t>& samples, double frequency) {
    if (samples.size() < 16000) return 0;
    return toneAmplitude(std::span(samples).subspan(4800, samples.size() - 9600), frequency, 16000);
}

void waitForSinkInputs(const SoundServer& server, std::size_t count) {
    for (int attempt = 0; attempt < 500; ++attempt) {
        const std::string list = server.pactl({"list", "short", "sink-inputs"});
        if (static_cast<std::size_t>(std::count(list.begin(), list.end(), '\n')) >= count) return;
        std::this_thread::sleep_for(10ms);
    }
    FAIL() << "the fake applications did not start playing";
}

// The index of the sink input that process `pid` plays through.
std::string sinkInputOf(const SoundServer& server, int pid) {
    const std::string list = server.pactl({"list", "sink-inputs"});
    const std::string marker = "application.process.id = \"" + std::to_string(pid) + "\"";
    const std::size_t property = list.find(marker);
    const std::size_t header = list.rfind("Sink Input #", property);
    if (property == std::string::npos || header == std::string::npos) return {};
    const std::size_t number = header + std::string("Sink Input #").size();
    return list.substr(number, list.find('\n', number) - number);
}

class TwoApplicationsPlaying : public testing::Test {
protected:
    void SetUp() override {
        test::writeToneFile(server.folder() / "440.raw", 440, 30);
        test::writeToneFile(server.folder() / "1000.raw", 1000, 30);
        browser.emplace(server.play("firefox", "Firefox", server.folder() / "440.raw"));
        meeting.emplace(server.play("zoom", "Zoom Meeting", server.folder() / "1000.raw"));
        waitForSinkInputs(server, 2);
    }

    SoundServer server;
    std::optional<test::ChildProcess> browser;
    std::optional<test::ChildProcess> meeting;
};

TEST_F(TwoApplicationsPlaying, ApplicationTrackHoldsOnlyThatApplicationsSound) {
    TrackRecording recording(server, TrackSource::application(browser->pid()));
    recording.start();
    ASSERT_TRUE(recording.record(1.5));
    const auto samples = recording.stop();
    EXPECT_GT(steadyAmplitude(samples, 440), presentTone);
    EXPECT_LT(steadyAmplitude(samples, 1000), 0.005);
    EXPECT_TRUE(recording.failures().empty());
}

TEST_F(TwoApplicationsPlaying, SystemTrackHoldsEveryApplicationsSound) {
    TrackRecording recording(server, TrackSource::systemOutput());
    recording.start();
    ASSERT_TRUE(recording.record(1.5));
    const auto samples = recording.stop();
    EXPECT_GT(steadyAmplitude(samples, 440), presentTone);
    EXPECT_GT(steadyAmplitude(samples, 1000), presentTone);
}

TEST_F(TwoApplicationsPlaying, BuffersCarryContiguousHostTimesCloseToTheClock) {
    TrackRecording recording(server, TrackSource::application(browser->pid()));
    const double started = hostSecondsNow();
    recording.start();
    ASSERT_TRUE(recording.record(1.0));
    recording.stop();
    const auto buffers = recording.buffers();
    ASSERT_GT(buffers.size(), 10u);
    EXPECT_EQ(buffers.front().format, (AudioFormat{48000, 2}));
    EXPECT_GT(buffers.front().hostTime, started - 0.5);
    for (std::size_t i = 1; i < buffers.size(); ++i) {
        const auto& previous = buffers[i - 1];
        ASSERT_NEAR(buffers[i].hostTime, previous.hostTime + static_cast<double>(previous.frames) / 48000, 1e-6)
            << "buffer " << i << " does not follow its predecessor on the sample clock";
        // The clock is anchored at the first arrival and never pulled back, so a late first
        // delivery on a busy machine may put every start a little after its true moment.
        ASSERT_LT(buffers[i].hostTime, buffers[i].handedOutAt + SampleClock::defaultGapTolerance)
            << "a buffer cannot start after it was handed out";
        // A busy machine may hold the capture queue back for a while; the sample path refuses
        // buffers ten seconds off the clock.
        ASSERT_GT(buffers[i].hostTime, buffers[i].handedOutAt - 5.0);
    }
}

TEST_F(TwoApplicationsPlaying, StallOfTheServerOrOfOurSoundThreadLeavesNoGap) {
    struct Case {
        const char* name;
        std::function<void(const TrackRecording&)> stall;
    };
    const Case cases[] = {
        {"the sound server stops for half a second",
         [&](const TrackRecording&) {
             ::kill(server.pid(), SIGSTOP);
             std::this_thread::sleep_for(500ms);
             ::kill(server.pid(), SIGCONT);
         }},
        {"our sound-server thread is held up for half a second",
         [](const TrackRecording& recording) {
             const PulseConnection::Lock lock(recording.connection());
             std::this_thread::sleep_for(500ms);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackRecording recording(server, TrackSource::application(browser->pid()));
        recording.start();
        ASSERT_TRUE(recording.record(0.5));
        c.stall(recording);
        ASSERT_TRUE(recording.record(0.5));
        recording.stop();
        // The held-back audio arrives in one burst afterwards; nothing of it was lost.
        const auto buffers = recording.buffers();
        for (std::size_t i = 1; i < buffers.size(); ++i) {
            const auto& previous = buffers[i - 1];
            ASSERT_NEAR(buffers[i].hostTime, previous.hostTime + static_cast<double>(previous.frames) / 48000, 1e-6)
                << "buffer " << i << " leaves a gap";
        }
    }
}

TEST_F(TwoApplicationsPlaying, ApplicationStreamThatMovesToAnotherOutputIsFollowed) {
    TrackRecording recording(server, TrackSource::application(browser->pid()));
    recording.start();
    ASSERT_TRUE(recording.record(0.5));
    // The user sends the browser to another output (headphones): the sink input's monitor
    // stream ends and the track must go on from the new sink.
    server.pactl({"move-sink-input", sinkInputOf(server, browser->pid()), SoundServer::microphoneInputSink});
    ASSERT_TRUE(recording.record(1.5));
    const auto samples = recording.stop();
    // The new stream starts a moment after the move, and a busy machine may starve the
    // player for a while: the browser's tone must be there, not necessarily all the time.
    const std::vector<std::int16_t> afterMove(samples.end() - 16000, samples.end());
    EXPECT_GT(toneAmplitude(afterMove, 440, 16000), 0.15);
    EXPECT_LT(toneAmplitude(afterMove, 1000, 16000), 0.005);
    EXPECT_TRUE(recording.failures().empty());
}

TEST_F(TwoApplicationsPlaying, ApplicationThatStopsPlayingLeavesTheTrackQuietWithoutFailure) {
    TrackRecording recording(server, TrackSource::application(browser->pid()));
    recording.start();
    ASSERT_TRUE(recording.record(0.5));
    browser.reset();  // the browser quits
    const std::size_t atQuit = recording.sampleCount();
    std::this_thread::sleep_for(3s);
    const std::size_t afterQuit = recording.stop().size();
    EXPECT_TRUE(recording.failures().empty());
    // What was on its way when the browser quit still arrives; the three seconds after it are
    // not made up.
    EXPECT_LT(afterQuit - atQuit, 16000u * 3 / 2) << "nothing is made up for the time after the application ended";
}

TEST(TrackCapture, StartFailsInGermanWhenTheSourceIsMissing) {
    struct Case {
        TrackSource source;
        std::string message;
    };
    const Case cases[] = {
        {TrackSource::application(999999), "Die ausgewählte Anwendung ist nicht mehr verfügbar. Quellen neu laden."},
        {TrackSource::application(0), "Die ausgewählte Anwendung ist nicht mehr verfügbar. Quellen neu laden."},
        {TrackSource::microphone("kein-mikrofon"), "Das ausgewählte Mikrofon ist nicht verfügbar."},
        {TrackSource::microphone(std::string(SoundServer::outputSink)), "Das ausgewählte Mikrofon ist nicht verfügbar."},
    };
    SoundServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        TrackRecording recording(server, c.source);
        EXPECT_EQ(test::failureOf<MeetingError>([&] { recording.start(); }), c.message);
    }
}

// Which of two tones sounds in each 50 ms of the recording: 'a', 'b', or '-' for neither.
std::string toneSequence(const std::vector<std::int16_t>& samples, double a, double b) {
    std::string sequence;
    constexpr std::size_t window = 800;
    for (std::size_t offset = 0; offset + window <= samples.size(); offset += window) {
        const std::span<const std::int16_t> piece(samples.data() + offset, window);
        const double levelA = toneAmplitude(piece, a, 16000);
        const double levelB = toneAmplitude(piece, b, 16000);
        sequence += levelA > 0.2 && levelB < 0.05 ? 'a' : levelB > 0.2 && levelA < 0.05 ? 'b' : '-';
    }
    return sequence;
}

TEST(TrackCapture, VirtualMicrophoneDeliversTheWaveFilePlayedIntoIt) {
    SoundServer server;
    // 0.6 s of 500 Hz, then 0.6 s of 1500 Hz, as 44.1 kHz mono like the microphone itself.
    test::writeToneSequenceWave(server.folder() / "speech.wav", 44100, 1, {500, 1500}, 0.6);
    for (const std::optional<std::string>& id : {std::optional<std::string>(), std::optional<std::string>(SoundServer::microphoneSource)}) {
        SCOPED_TRACE(id.value_or("default source"));
        TrackRecording recording(server, TrackSource::microphone(id));
        recording.start();
        server.playWave(server.folder() / "speech.wav", SoundServer::microphoneInputSink);
        ASSERT_TRUE(recording.record(0.3));
        const auto samples = recording.stop();

        const std::string sequence = toneSequence(samples, 500, 1500);
        const std::size_t lastA = sequence.rfind('a');
        const std::size_t firstB = sequence.find('b');
        ASSERT_NE(lastA, std::string::npos) << sequence;
        ASSERT_NE(firstB, std::string::npos) << sequence;
        EXPECT_LT(lastA, firstB) << "the tones arrive in the file's order: " << sequence;
        // Each tone lasts 0.6 s: 12 windows, give or take the windows at its edges. A player
        // starved by a busy machine may stretch a tone with silence, never lengthen the tone.
        for (const char tone : {'a', 'b'}) {
            const auto windows = std::count(sequence.begin(), sequence.end(), tone);
            EXPECT_GE(windows, 8) << sequence;
            EXPECT_LE(windows, 13) << sequence;
        }
        EXPECT_EQ(recording.buffers().front().format, (AudioFormat{44100, 1})) << "the microphone's own format";
    }
}

TEST(TrackCapture, SoundServerThatDiesFailsTheTrackOnceAndStopStillReturns) {
    SoundServer server;
    TrackRecording recording(server, TrackSource::systemOutput());
    recording.start();
    ASSERT_TRUE(recording.record(0.2));
    server.kill();
    ASSERT_TRUE(recording.waitForFailure());
    recording.stop();
    EXPECT_EQ(recording.failures(), std::vector<std::string>{"Die Verbindung zum Soundserver ist abgebrochen."});
}

}  // namespace
}  // namespace varnelo
