#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace varnelo {

// Stamps the buffers of one record stream with host times (CLOCK_MONOTONIC seconds) by
// counting samples, because the sound server delivers in bursts and arrival times jitter.
// The first buffer anchors the clock at its arrival minus its own length; every later buffer
// starts where the previous one ended. Only a real gap moves the anchor: when a buffer's
// arrival says it began more than `gapTolerance` after where the count puts it (the stream
// delivered nothing for a while, or lost data). A clock running ahead is never pulled back,
// so buffers never overlap.
class SampleClock {
public:
    static constexpr double defaultGapTolerance = 0.2;

    explicit SampleClock(double sampleRate, double gapTolerance = defaultGapTolerance);

    // The host time of the first frame of a buffer of `frames` frames whose last frame
    // arrived at `arrivalTime`.
    double place(std::size_t frames, double arrivalTime);

private:
    double sampleRate_;
    double gapTolerance_;
    std::optional<double> anchor_;
    std::uint64_t framesSinceAnchor_ = 0;
};

}  // namespace varnelo
