/*
 * Converts captured float buffers into 16 kHz mono 16-bit samples. convert averages each buffer's
 * channels into mono_, resamples them through the span's soxr resampler into resampled_, and
 * rounds the result. The first buffer of a span creates the resampler and fixes the format. drain
 * flushes the held-back tail and deletes the resampler, so the next convert opens a new span.
 */
#include "VarneloApp/capture/PCMConverter.hpp"

#include "MeetingCore/MeetingError.hpp"

#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace varnelo {

namespace {

// Room for what the resampler may still hold back from earlier buffers.
constexpr std::size_t extraOutputFrames = 256;
// Drain takes at most 1024 frames per pass and throws if the tail has not ended after 16 passes,
// rather than looping without end.
constexpr std::size_t drainFramesPerPass = 1024;
constexpr int drainPassLimit = 16;

std::int16_t toInt16(float sample) {
    // Scaling is by 32768: 0.5 gives 16384, and 1.0 gives 32768, which is clipped to 32767. -1.0
    // stays -32768, and anything beyond ±1 is clipped.
    const float scaled = std::nearbyint(sample * 32768.0f);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
}

void appendInt16(std::vector<std::int16_t>& target, const float* samples, std::size_t count) {
    target.reserve(target.size() + count);
    for (std::size_t i = 0; i < count; ++i) target.push_back(toInt16(samples[i]));
}

}  // namespace

PCMConverter::~PCMConverter() { soxr_delete(resampler_); }

std::vector<std::int16_t> PCMConverter::convert(const CaptureBuffer& buffer) {
    if (!buffer.format.isKnown()) throw MeetingError::invalidData("Audioformat fehlt.");
    // A buffer whose format differs from the span's first throws, because the resampler was
    // created for that rate.
    if (inputFormat_ && *inputFormat_ != buffer.format) {
        throw MeetingError::invalidData(
            "Audioformat hat gewechselt. Aufnahme stoppen und mit dem neuen Gerät neu starten.");
    }
    if (!inputFormat_) startSpan(buffer.format);
    // Samples are interleaved, so their count must be whole frames: 7 samples of a stereo buffer
    // throw.
    if (buffer.samples.size() % buffer.format.channels != 0) {
        throw MeetingError::invalidData("Audiobuffer konnte nicht gelesen werden.");
    }

    mixToMono(buffer);
    const std::size_t frames = mono_.size();
    // Room is the rounded-up rate-ratio share plus the held-back allowance: 480 frames at 48 kHz
    // give ceil(480 × 16000 / 48000) = 160, so 416 frames.
    const auto capacity = static_cast<std::size_t>(
        std::ceil(static_cast<double>(frames) * outputSampleRate / buffer.format.sampleRate));
    resampled_.resize(capacity + extraOutputFrames);
    // A null input pointer would tell soxr that the input has ended, so an empty buffer
    // still passes a real (if unread) address.
    const float emptyInput = 0;
    const float* input = frames == 0 ? &emptyInput : mono_.data();
    std::size_t produced = 0;
    if (soxr_process(resampler_, input, frames, nullptr, resampled_.data(), resampled_.size(), &produced) !=
        nullptr) {
        throw MeetingError::invalidData("Audiokonvertierung fehlgeschlagen.");
    }
    std::vector<std::int16_t> samples;
    appendInt16(samples, resampled_.data(), produced);
    return samples;
}

std::vector<std::int16_t> PCMConverter::drain() {
    std::vector<std::int16_t> samples;
    // Without a span nothing is held back, so the result is empty and no state changes.
    if (!resampler_) return samples;
    resampled_.resize(drainFramesPerPass);
    for (int pass = 0;; ++pass) {
        if (pass == drainPassLimit) {
            throw MeetingError::invalidData("Audio-Konverter liefert unerwartet viele Restdaten.");
        }
        std::size_t produced = 0;
        // A null input tells soxr the input has ended, so each pass returns more of the tail until
        // a pass yields nothing.
        if (soxr_process(resampler_, nullptr, 0, nullptr, resampled_.data(), resampled_.size(), &produced) !=
            nullptr) {
            throw MeetingError::invalidData("Konverter konnte nicht abgeschlossen werden.");
        }
        appendInt16(samples, resampled_.data(), produced);
        if (produced == 0) break;
    }
    // Clearing the resampler and the format ends the span, so the next convert may take a new
    // format.
    soxr_delete(resampler_);
    resampler_ = nullptr;
    inputFormat_.reset();
    return samples;
}

void PCMConverter::startSpan(const AudioFormat& format) {
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t error = nullptr;
    // One channel suffices because mixToMono runs before resampling.
    soxr_t resampler = soxr_create(format.sampleRate, outputSampleRate, 1, &error, &io, &quality, nullptr);
    if (error != nullptr || resampler == nullptr) {
        soxr_delete(resampler);
        throw MeetingError::invalidData("Audioformat kann nicht nach 16-kHz-Mono konvertiert werden.");
    }
    resampler_ = resampler;
    inputFormat_ = format;
}

void PCMConverter::mixToMono(const CaptureBuffer& buffer) {
    const std::size_t channels = buffer.format.channels;
    const std::size_t frames = buffer.samples.size() / channels;
    mono_.resize(frames);
    if (channels == 1) {
        std::copy(buffer.samples.begin(), buffer.samples.end(), mono_.begin());
        return;
    }
    // Channels are averaged, not summed: stereo 0.5 and 0.3 give 0.4, which keeps the mix within
    // the inputs' range.
    const float scale = 1.0f / static_cast<float>(channels);
    const float* frame = buffer.samples.data();
    for (std::size_t i = 0; i < frames; ++i, frame += channels) {
        float sum = 0;
        for (std::size_t c = 0; c < channels; ++c) sum += frame[c];
        mono_[i] = sum * scale;
    }
}

}  // namespace varnelo
