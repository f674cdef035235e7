/*
 * Builds every table once in the constructor: the Hamming window, the FFT twiddles and
 * bit-reversal order, the mel triangles and the cosine basis. `analyze` then reads only these
 * tables, so one object serves any number of frames. For each frame it measures the level,
 * pre-emphasises and windows the samples into a 512-point spectrum, sums the triangle-weighted
 * power per filter, and projects the log energies onto the cosines.
 */
#include "speechlib/CepstralAnalyzer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace varnelo::speech {

namespace {

constexpr double sampleRate = 16000.0;
constexpr double lowestFrequency = 100.0;
constexpr double highestFrequency = 7600.0;
constexpr double preEmphasis = 0.97;
constexpr double smallestPower = 1e-10;

double toMel(double hertz) { return 2595.0 * std::log10(1.0 + hertz / 700.0); }
double fromMel(double mel) { return 700.0 * (std::pow(10.0, mel / 2595.0) - 1.0); }

}  // namespace

CepstralAnalyzer::CepstralAnalyzer() {
    for (std::size_t n = 0; n < frameLength; ++n) {
        // This is a Hamming window: 0.08 at both ends and 1 in the middle.
        window_[n] = 0.54 - 0.46 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / (frameLength - 1));
    }
    for (std::size_t k = 0; k < twiddles_.size(); ++k) {
        // Only the first 256 roots e^(-2πik/512) are stored; each butterfly needs k below half the
        // length.
        twiddles_[k] = std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) / fftLength);
    }
    std::size_t bits = 0;
    // For 512 this gives 9 bits.
    while ((std::size_t{1} << bits) < fftLength) {
        ++bits;
    }
    for (std::size_t index = 0; index < fftLength; ++index) {
        std::size_t reversed = 0;
        for (std::size_t bit = 0; bit < bits; ++bit) {
            // The bit order is mirrored: with 9 bits, index 1 maps to 256 and index 3 maps to 384.
            reversed |= ((index >> bit) & 1U) << (bits - 1 - bit);
        }
        bitReversed_[index] = reversed;
    }
    // Triangles evenly spaced on the mel scale, weighted by the exact frequency of each bin.
    const double lowMel = toMel(lowestFrequency);
    const double highMel = toMel(highestFrequency);
    filters_.resize(filterCount);
    for (std::size_t filter = 0; filter < filterCount; ++filter) {
        // 26 triangles take 27 steps between the edges, so the first left edge sits at 100 Hz and
        // the last right edge at 7600 Hz. Neighbouring triangles share edges.
        const double step = (highMel - lowMel) / (filterCount + 1);
        const double left = fromMel(lowMel + step * static_cast<double>(filter));
        const double centre = fromMel(lowMel + step * static_cast<double>(filter + 1));
        const double right = fromMel(lowMel + step * static_cast<double>(filter + 2));
        for (std::size_t bin = 0; bin < binCount; ++bin) {
            // Bins are 16000/512 = 31.25 Hz apart.
            const double frequency = static_cast<double>(bin) * sampleRate / fftLength;
            // The weight rises from 0 at `left` to 1 at `centre` and falls back to 0 at `right`. A
            // bin outside gives a weight of 0 or below and is skipped. The covered bins are
            // therefore consecutive, which is why `firstBin` plus an index is enough.
            const double weight = std::min((frequency - left) / (centre - left), (right - frequency) / (right - centre));
            if (weight <= 0.0) {
                continue;
            }
            if (filters_[filter].weights.empty()) {
                filters_[filter].firstBin = bin;
            }
            filters_[filter].weights.push_back(weight);
        }
    }
    for (std::size_t k = 0; k < coefficientCount; ++k) {
        for (std::size_t m = 0; m < filterCount; ++m) {
            // This is a DCT-II basis. Starting at k+1 leaves out c0, the overall log level, so
            // only c1 to c12 are computed.
            cosines_[k][m] = std::cos(std::numbers::pi * static_cast<double>(k + 1) * (static_cast<double>(m) + 0.5) /
                                      filterCount);
        }
    }
}

void CepstralAnalyzer::transform(std::array<std::complex<double>, fftLength>& values) const {
    for (std::size_t index = 0; index < fftLength; ++index) {
        // Swapping only when index is below its mirror exchanges each pair exactly once.
        if (index < bitReversed_[index]) {
            std::swap(values[index], values[bitReversed_[index]]);
        }
    }
    for (std::size_t length = 2; length <= fftLength; length *= 2) {
        // Each stage uses every stride-th twiddle: at length 2 the stride is 256 and only twiddle
        // 0 is used; at length 512 all of them are.
        const std::size_t stride = fftLength / length;
        for (std::size_t start = 0; start < fftLength; start += length) {
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> odd = twiddles_[k * stride] * values[start + k + length / 2];
                values[start + k + length / 2] = values[start + k] - odd;
                values[start + k] += odd;
            }
        }
    }
}

CepstralAnalyzer::Frame CepstralAnalyzer::analyze(std::span<const float, frameLength> samples) const {
    Frame frame;
    double power = 0;
    for (const float sample : samples) {
        power += static_cast<double>(sample) * sample;
    }
    // The 1e-12 keeps the log finite: a silent frame gives -120 dB.
    frame.levelDecibels = 10.0 * std::log10(power / frameLength + 1e-12);

    // Zero-initialised, so bins 400 to 511 stay zero as padding.
    std::array<std::complex<double>, fftLength> spectrum{};
    // The first sample is emphasised against itself, so it becomes 0.03 of its value.
    double previous = samples[0];
    for (std::size_t n = 0; n < frameLength; ++n) {
        const double emphasized = samples[n] - preEmphasis * previous;
        previous = samples[n];
        spectrum[n] = emphasized * window_[n];
    }
    transform(spectrum);

    std::array<double, filterCount> logEnergies{};
    for (std::size_t filter = 0; filter < filterCount; ++filter) {
        double energy = 0;
        const Filter& triangle = filters_[filter];
        for (std::size_t index = 0; index < triangle.weights.size(); ++index) {
            energy += triangle.weights[index] * std::norm(spectrum[triangle.firstBin + index]);
        }
        // The floor keeps log(0) out of the coefficients when a band is silent.
        logEnergies[filter] = std::log(std::max(energy, smallestPower));
    }
    for (std::size_t k = 0; k < coefficientCount; ++k) {
        double sum = 0;
        for (std::size_t m = 0; m < filterCount; ++m) {
            sum += cosines_[k][m] * logEnergies[m];
        }
        frame.coefficients[k] = sum;
    }
    return frame;
}

}  // namespace varnelo::speech
