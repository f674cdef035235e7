#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace varnelo::speech {

// Samples a caller hands in, checked and made safe for the engines: the rate must be
// 16000 Hz, the count within bounds, and values that are not finite become silence while
// the rest is limited to [-1, 1].
class SampleInput {
public:
    static constexpr std::int32_t sampleRate = 16000;
    static constexpr std::int64_t mostSamples = std::int64_t{sampleRate} * 3600;  // one hour per call

    static std::vector<float> checked(const float* samples, std::int64_t count, std::int32_t rate);
    // True when every sample is exactly zero (for the trace).
    static bool silent(std::span<const float> samples);
};

}  // namespace varnelo::speech
