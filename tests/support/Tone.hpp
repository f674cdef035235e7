#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace varnelo::test {

// Interleaved float frames of a sine tone, the same on every channel unless `channelSigns`
// flips some of them (for instance {1, -1} for a stereo pair that cancels out in mono).
std::vector<float> sineFrames(double sampleRate, double frequency, double amplitude, std::size_t frames,
                              const std::vector<float>& channelSigns = {1.0f}, std::size_t firstFrame = 0);

// The amplitude (0 to 1 of full scale) of one frequency in 16-bit mono audio.
double toneAmplitude(std::span<const std::int16_t> samples, double frequency, double sampleRate);

// The same for float samples in the range -1 to 1.
double toneAmplitude(std::span<const float> samples, double frequency, double sampleRate);

}  // namespace varnelo::test
