#include "VarneloApp/capture/TrackMixer.hpp"

#include <gtest/gtest.h>

#include <numeric>

namespace varnelo {
namespace {

constexpr AudioFormat stereo{48000, 2};
constexpr std::size_t frames = 960;  // 20 ms
constexpr double length = 0.02;

std::vector<float> constant(float value, std::size_t frameCount = frames) {
    return std::vector<float>(frameCount * stereo.channels, value);
}

// Everything the mixer handed out, as one timeline.
struct Output {
    std::vector<CaptureBuffer> buffers;

    TrackMixer::Output sink() {
        return [this](CaptureBuffer buffer) { buffers.push_back(std::move(buffer)); };
    }
    std::vector<float> samples() const {
        std::vector<float> all;
        for (const auto& b : buffers) all.insert(all.end(), b.samples.begin(), b.samples.end());
        return all;
    }
    std::size_t frameCount() const { return samples().size() / stereo.channels; }
    // Host times must follow from the frame counts, except where the timeline jumped.
    void expectContiguous() const {
        for (std::size_t i = 1; i < buffers.size(); ++i) {
            EXPECT_NEAR(buffers[i].hostTime,
                        buffers[i - 1].hostTime + static_cast<double>(buffers[i - 1].frameCount()) / stereo.sampleRate,
                        1e-9)
                << "buffer " << i;
        }
    }
};

TEST(TrackMixer, SingleStreamPassesThroughAtOnceOnItsSampleClock) {
    Output output;
    TrackMixer mixer(stereo, output.sink());
    std::vector<float> expected;
    for (int k = 0; k < 50; ++k) {
        std::vector<float> samples(frames * 2);
        std::iota(samples.begin(), samples.end(), static_cast<float>(k * frames * 2));
        expected.insert(expected.end(), samples.begin(), samples.end());
        // Arrivals jitter by up to 30 ms.
        mixer.add(7, samples, 100.0 + (k + 1) * length + (k % 3) * 0.015);
        EXPECT_EQ(output.frameCount(), (k + 1) * frames) << "nothing is held back with one stream";
    }
    EXPECT_EQ(output.samples(), expected);
    EXPECT_NEAR(output.buffers.front().hostTime, 100.0, 1e-9);
    output.expectContiguous();
}

// Two streams of one application deliver 20 buffers each; the second one's buffers arrive
// `secondDelay` seconds after the first one's. Returns the mixed track after a flush.
Output mixTwoStreams(double secondDelay) {
    Output output;
    TrackMixer mixer(stereo, output.sink());
    mixer.join(1);
    mixer.join(2);
    for (int k = 0; k < 20; ++k) {
        const double due = 10.0 + (k + 1) * length;
        mixer.add(1, constant(0.25f), due + 0.004);
        EXPECT_LT(output.frameCount(), static_cast<std::size_t>(k + 1) * frames) << "waits for the second stream";
        mixer.add(2, constant(0.5f), due + 0.004 + secondDelay);
    }
    mixer.flush();
    output.expectContiguous();
    return output;
}

TEST(TrackMixer, StreamsOfOneApplicationAddUpOnTheSameGrid) {
    const auto samples = mixTwoStreams(0).samples();
    ASSERT_EQ(samples.size(), 20 * frames * 2);
    for (const float s : samples) ASSERT_FLOAT_EQ(s, 0.75f);
}

TEST(TrackMixer, StreamsWithDifferentDelaysStayWithinTheirArrivalJitter) {
    // The second stream's sound is placed up to its 7 ms delay later, never dropped, and the
    // track stays one continuous timeline.
    const Output output = mixTwoStreams(0.007);
    const std::size_t offset = 336;  // 7 ms at 48 kHz
    EXPECT_EQ(output.frameCount(), 20 * frames + offset);
    const auto samples = output.samples();
    const double total = std::accumulate(samples.begin(), samples.end(), 0.0);
    EXPECT_NEAR(total, 20 * frames * 2 * 0.75, 1e-3) << "every sample of both streams is in the mix";
}

TEST(TrackMixer, QuietStreamHoldsOthersBackOnlyUpToTheSkewLimit) {
    Output output;
    TrackMixer mixer(stereo, output.sink(), 0.1);
    mixer.join(1);
    mixer.join(2);
    mixer.add(1, constant(0.25f), 10.02);
    mixer.add(2, constant(0.5f), 10.02);
    // Stream 2 pauses (a paused video in another tab); stream 1 goes on.
    for (int k = 1; k < 30; ++k) mixer.add(1, constant(0.25f), 10.02 + (k + 1) * length);
    const auto samples = output.samples();
    EXPECT_GE(output.frameCount(), 25 * frames) << "at most 100 ms may wait for the quiet stream";
    EXPECT_FLOAT_EQ(samples.front(), 0.75f);
    EXPECT_FLOAT_EQ(samples.back(), 0.25f);

    // The stream ends: nothing waits for it any more.
    mixer.remove(2);
    EXPECT_EQ(output.frameCount(), 30 * frames);
    output.expectContiguous();
}

TEST(TrackMixer, RealGapJumpsTheTimelineInsteadOfFillingIt) {
    Output output;
    TrackMixer mixer(stereo, output.sink());
    for (int k = 0; k < 5; ++k) mixer.add(1, constant(0.5f), 50.0 + (k + 1) * length);
    // The sound stops for three seconds (the sink went idle), then goes on. The stream's
    // clock knows it for a gap once its buffers have kept arriving late for a moment.
    for (int k = 0; k < 30; ++k) mixer.add(1, constant(0.5f), 53.1 + (k + 1) * length);
    mixer.flush();
    EXPECT_EQ(output.frameCount(), 35 * frames) << "no silence is made up for the gap";
    std::size_t jumps = 0;
    for (std::size_t i = 1; i < output.buffers.size(); ++i) {
        const double end = output.buffers[i - 1].hostTime + static_cast<double>(output.buffers[i - 1].frameCount()) / 48000;
        if (output.buffers[i].hostTime > end + 1e-6) ++jumps;
    }
    EXPECT_EQ(jumps, 1u);
    const auto& last = output.buffers.back();
    EXPECT_NEAR(last.hostTime + static_cast<double>(last.frameCount()) / 48000, 53.1 + 30 * length, 1e-6)
        << "after the gap the track lies at its true time again";
}

TEST(TrackMixer, StreamThatStartsLaterJoinsAtItsArrivalTime) {
    Output output;
    TrackMixer mixer(stereo, output.sink());
    for (int k = 0; k < 10; ++k) {
        const double due = 20.0 + (k + 1) * length;
        // A second stream of the application appears 100 ms in.
        if (k == 5) mixer.join(2);
        mixer.add(1, constant(0.25f), due);
        if (k >= 5) mixer.add(2, constant(0.5f), due);
    }
    mixer.flush();
    const auto samples = output.samples();
    ASSERT_EQ(samples.size(), 10 * frames * 2);
    EXPECT_FLOAT_EQ(samples[(5 * frames - 1) * 2], 0.25f);
    EXPECT_FLOAT_EQ(samples[5 * frames * 2], 0.75f);
    output.expectContiguous();
}

}  // namespace
}  // namespace varnelo
