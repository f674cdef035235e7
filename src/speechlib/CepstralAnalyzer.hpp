#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace varnelo::speech {

// Loudness and the shape of the spectrum of one 25 ms frame of 16 kHz audio: the frame's level
// in dB (full scale = 0 dB) and the mel-cepstral coefficients c1 to c12, which describe the
// voice rather than the words and are what tells speakers apart.
class CepstralAnalyzer {
public:
    static constexpr std::size_t frameLength = 400;  // 25 ms
    static constexpr std::size_t coefficientCount = 12;

    struct Frame {
        double levelDecibels = 0;
        std::array<double, coefficientCount> coefficients{};
    };

    CepstralAnalyzer();

    Frame analyze(std::span<const float, frameLength> samples) const;

private:
    static constexpr std::size_t fftLength = 512;
    static constexpr std::size_t filterCount = 26;
    static constexpr std::size_t binCount = fftLength / 2 + 1;

    void transform(std::array<std::complex<double>, fftLength>& values) const;

    std::array<double, frameLength> window_{};
    std::array<std::complex<double>, fftLength / 2> twiddles_{};
    std::array<std::size_t, fftLength> bitReversed_{};
    // Each triangle's weights over the bins it covers, from `firstBin` on.
    struct Filter {
        std::size_t firstBin = 0;
        std::vector<double> weights;
    };
    std::vector<Filter> filters_;
    std::array<std::array<double, filterCount>, coefficientCount> cosines_{};
};

}  // namespace varnelo::speech
