#pragma once

#include <cstdint>

namespace varnelo::speech {

// One stretch of a stream in which one speaker talks, in seconds from the stream's first sample.
struct SpeakerInterval {
    double startSeconds = 0;
    double endSeconds = 0;
    std::int32_t speaker = 0;
};

}  // namespace varnelo::speech
