#pragma once

#include "VarneloApp/capture/AudioFormat.hpp"

#include <cstddef>
#include <vector>

namespace varnelo {

// One piece of captured audio as it travels from the sound server to the sample path:
// interleaved float frames in `format`, and the host time (CLOCK_MONOTONIC seconds) of the
// first frame, taken from the track's sample clock.
struct CaptureBuffer {
    AudioFormat format;
    std::vector<float> samples;
    double hostTime = 0;

    std::size_t frameCount() const { return format.channels == 0 ? 0 : samples.size() / format.channels; }
};

}  // namespace varnelo
