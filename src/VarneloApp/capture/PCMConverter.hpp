#pragma once

#include "VarneloApp/capture/CaptureBuffer.hpp"

#include <cstdint>
#include <optional>
#include <vector>

struct soxr;

namespace varnelo {

// Turns captured float audio of any rate and channel count into the stored format: signed
// 16-bit, 16,000 Hz, mono. Channels are averaged to mono first, then resampled with libsoxr's
// high quality filter, then rounded to 16 bits with clipping and without dither.
//
// A span of continuous audio fixes its input format with its first buffer; `drain` releases
// the resampler's held-back tail and ends the span. Not thread-safe: the capture queue alone
// uses it. Failures are `MeetingError::invalidData` with a German message.
class PCMConverter {
public:
    static constexpr std::uint32_t outputSampleRate = 16000;

    PCMConverter() = default;
    ~PCMConverter();
    PCMConverter(const PCMConverter&) = delete;
    PCMConverter& operator=(const PCMConverter&) = delete;

    std::vector<std::int16_t> convert(const CaptureBuffer& buffer);
    std::vector<std::int16_t> drain();

    // The format fixed by the current span; absent between spans.
    const std::optional<AudioFormat>& inputFormat() const { return inputFormat_; }

private:
    void startSpan(const AudioFormat& format);
    void mixToMono(const CaptureBuffer& buffer);

    soxr* resampler_ = nullptr;
    std::optional<AudioFormat> inputFormat_;
    std::vector<float> mono_;
    std::vector<float> resampled_;
};

}  // namespace varnelo
