/*
 * Validates rate, count and pointer in that order, then copies the caller's samples into an owned
 * vector so engines only ever see finite values in [-1, 1]; silent() is a separate exact-zero test
 * used when building the trace's push event.
 */
#include "speechlib/SampleInput.hpp"

#include "speechlib/SpeechLibraryError.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace varnelo::speech {

std::vector<float> SampleInput::checked(const float* samples, std::int64_t count, std::int32_t rate) {
    if (rate != sampleRate) {
        throw SpeechLibraryError(NEMO_SPEECH_ERROR_UNSUPPORTED,
                                 "Die Abtastrate " + std::to_string(rate) +
                                     " Hz wird nicht unterstützt; die Sprachbibliothek braucht 16000 Hz.");
    }
    // The limit is 16000 × 3600 = 57,600,000 samples; a negative count fails here too.
    if (count < 0 || count > mostSamples) {
        throw SpeechLibraryError::invalidArgument("Die Zahl der Samples muss zwischen 0 und " +
                                                  std::to_string(mostSamples) + " liegen.");
    }
    if (count > 0 && samples == nullptr) {
        throw SpeechLibraryError::invalidArgument("Die Samples fehlen.");
    }
    // A count of 0 returns before the copy, so a null pointer with zero samples is accepted.
    if (count == 0) {
        return {};
    }
    std::vector<float> safe(samples, samples + count);
    for (float& sample : safe) {
        // Example: NaN or infinity becomes 0.0, 1.7 becomes 1.0, -3.0 becomes -1.0, and 0.25 stays
        // as it is.
        sample = std::isfinite(sample) ? std::clamp(sample, -1.0f, 1.0f) : 0.0f;
    }
    return safe;
}

bool SampleInput::silent(std::span<const float> samples) {
    return std::all_of(samples.begin(), samples.end(), [](float sample) { return sample == 0.0f; });
}

}  // namespace varnelo::speech
