// One hour of 48 kHz stereo float audio through the capture's converter (mix to mono, HQ
// resampling to 16 kHz, 16-bit), against libsoxr's HQ resampler alone on the same input in
// the same 10 ms buffers, hour after hour in turns. Prints the median of the rounds' ratios; the
// converter should stay within 1.5x.
#include "VarneloApp/capture/PCMConverter.hpp"

#include "InterleavedRuns.hpp"

#include <benchmark/benchmark.h>
#include <soxr.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double inputRate = 48000;
constexpr unsigned channels = 2;
constexpr std::size_t framesPerBuffer = 480;  // 10 ms, as the sound server delivers
constexpr std::size_t buffersPerBlock = 1000;  // 10 s
constexpr int blocksPerHour = 360;

// Ten seconds of speech-like content (two tones and noise), reused 360 times.
const std::vector<varnelo::CaptureBuffer>& block() {
    static const std::vector<varnelo::CaptureBuffer> buffers = [] {
        std::mt19937 random(7);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        std::vector<varnelo::CaptureBuffer> result;
        for (std::size_t b = 0; b < buffersPerBlock; ++b) {
            varnelo::CaptureBuffer buffer{{static_cast<std::uint32_t>(inputRate), channels}, {}, 0};
            for (std::size_t i = 0; i < framesPerBuffer; ++i) {
                const double t = static_cast<double>(b * framesPerBuffer + i) / inputRate;
                const auto voice = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220 * t) +
                                                      0.2 * std::sin(2 * std::numbers::pi * 1870 * t));
                buffer.samples.push_back(voice + noise(random));
                buffer.samples.push_back(voice * 0.8f + noise(random));
            }
            result.push_back(std::move(buffer));
        }
        return result;
    }();
    return buffers;
}

void libsoxrAlone() {
    const auto& buffers = block();
    std::vector<float> output(framesPerBuffer * channels);
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_t resampler = soxr_create(inputRate, 16000, channels, nullptr, &io, &quality, nullptr);
    std::size_t produced = 0;
    for (int hourBlock = 0; hourBlock < blocksPerHour; ++hourBlock) {
        for (const auto& buffer : buffers) {
            soxr_process(resampler, buffer.samples.data(), framesPerBuffer, nullptr, output.data(),
                         output.size() / channels, &produced);
            benchmark::DoNotOptimize(output.data());
        }
    }
    do {
        soxr_process(resampler, nullptr, 0, nullptr, output.data(), output.size() / channels, &produced);
    } while (produced > 0);
    soxr_delete(resampler);
}

void captureConverter() {
    const auto& buffers = block();
    varnelo::PCMConverter converter;
    for (int hourBlock = 0; hourBlock < blocksPerHour; ++hourBlock) {
        for (const auto& buffer : buffers) {
            auto samples = converter.convert(buffer);
            benchmark::DoNotOptimize(samples.data());
        }
    }
    auto tail = converter.drain();
    benchmark::DoNotOptimize(tail.data());
}

}  // namespace

int main() {
    using varnelo::bench::InterleavedRuns;
    enum { libsoxr, converter };
    const auto runs = InterleavedRuns::run({InterleavedRuns::timed("one hour, libsoxr HQ alone", libsoxrAlone),
                                            InterleavedRuns::timed("one hour, PCMConverter", captureConverter)},
                                           15);
    runs.printRatio("capture_convert: PCMConverter / libsoxr HQ alone", converter, libsoxr, "<= 1.50");
    return 0;
}
