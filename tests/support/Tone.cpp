/*
 * Makes test sine tones and measures how strong one frequency is in recorded audio. `sineFrames`
 * writes interleaved float frames. Both `toneAmplitude` overloads run the same Goertzel filter and
 * differ only in the scale that maps samples onto -1 to 1.
 */
#include "support/Tone.hpp"

#include <cmath>
#include <numbers>

namespace varnelo::test {

std::vector<float> sineFrames(double sampleRate, double frequency, double amplitude, std::size_t frames,
                              const std::vector<float>& channelSigns, std::size_t firstFrame) {
    std::vector<float> samples;
    samples.reserve(frames * channelSigns.size());
    for (std::size_t i = 0; i < frames; ++i) {
        // Time counts from `firstFrame`, so a tone made in pieces keeps its phase: at 48000 Hz,
        // `firstFrame` 480 starts at 0.01 s.
        const double t = static_cast<double>(firstFrame + i) / sampleRate;
        const auto value = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * t));
        for (const float sign : channelSigns) samples.push_back(sign * value);
    }
    return samples;
}

namespace {

// Goertzel's single-bin DFT, scaled so that a full sine of amplitude A gives A.
template <class Sample>
double goertzel(std::span<const Sample> samples, double frequency, double sampleRate, double scale) {
    // Empty input gives 0 instead of dividing by a size of zero.
    if (samples.empty()) return 0;
    const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / sampleRate);
    double previous = 0;
    double beforePrevious = 0;
    for (const Sample sample : samples) {
        const double current = static_cast<double>(sample) * scale + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
    // A whole number of periods of amplitude A over N samples has a magnitude of A·N/2, so
    // 2·magnitude/N gives back A. The max keeps rounding from making the power negative.
    return 2 * std::sqrt(std::max(power, 0.0)) / static_cast<double>(samples.size());
}

}  // namespace

double toneAmplitude(std::span<const std::int16_t> samples, double frequency, double sampleRate) {
    // An int16 sample of 16384 becomes 0.5 of full scale.
    return goertzel(samples, frequency, sampleRate, 1.0 / 32768.0);
}

double toneAmplitude(std::span<const float> samples, double frequency, double sampleRate) {
    return goertzel(samples, frequency, sampleRate, 1.0);
}

}  // namespace varnelo::test
