#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace varnelo {

// Stamps the buffers of one record stream with host times (CLOCK_MONOTONIC seconds) by
// counting samples, because the sound server delivers in bursts and arrival times jitter.
// The first buffer anchors the clock at its arrival minus its own length; every later buffer
// starts where the previous one ended. Only a real gap moves the anchor: the stream delivered
// nothing for a while, so its buffers keep arriving more than `gapTolerance` after where the
// count puts them, for `settleTime` on end. A single late arrival is no proof: after a stall
// of this process or of the sound server, the first piece of the backlog arrives late and the
// rest follows at once, which brings the count level with the arrivals again. The buffers of
// a real gap's first `settleTime` are laid before the gap. A clock running ahead is never
// pulled back, so buffers never overlap.
class SampleClock {
public:
    static constexpr double defaultGapTolerance = 0.2;
    static constexpr double defaultSettleTime = 0.25;

    explicit SampleClock(double sampleRate, double gapTolerance = defaultGapTolerance,
                         double settleTime = defaultSettleTime);

    // The host time of the first frame of a buffer of `frames` frames whose last frame
    // arrived at `arrivalTime`.
    double place(std::size_t frames, double arrivalTime);

private:
    double sampleRate_;
    double gapTolerance_;
    double settleTime_;
    std::optional<double> anchor_;
    std::uint64_t framesSinceAnchor_ = 0;
    // The arrival of the first buffer of an unbroken run of late ones.
    std::optional<double> lateSince_;
};

}  // namespace varnelo
