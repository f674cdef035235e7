#pragma once

#include <cstdint>

namespace varnelo {

// The shape of captured audio: interleaved 32-bit float frames (the sound server converts
// whatever the device has into floats for us), at `sampleRate` frames per second with
// `channels` samples per frame. A rate or channel count of zero means the format is unknown.
struct AudioFormat {
    std::uint32_t sampleRate = 0;
    std::uint32_t channels = 0;

    bool isKnown() const { return sampleRate > 0 && channels > 0; }
    bool operator==(const AudioFormat&) const = default;
};

}  // namespace varnelo
