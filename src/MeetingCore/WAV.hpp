#pragma once

#include "MeetingCore/Bytes.hpp"

#include <cstdint>
#include <span>

// The one file layout of chunk audio: a 44-byte RIFF header for 16 kHz mono signed 16-bit
// PCM, then the samples little-endian; nothing else is ever written or accepted.
namespace varnelo::WAV {

inline constexpr std::int64_t sampleRate = 16000;
inline constexpr std::size_t headerSize = 44;

// Throws MeetingError invalidData "Ein WAV-Abschnitt muss 1 bis 960.000 Samples enthalten."
// for no samples or more than 960000.
Bytes encode(std::span<const std::int16_t> samples);

// Accepts exactly the bytes `encode` produces for `expectedSampleCount` samples (the samples
// themselves are not examined); otherwise throws MeetingError invalidData
// "WAV-Datei ist beschädigt oder hat ein unerwartetes Format.".
void validate(ByteView bytes, std::int64_t expectedSampleCount);

}  // namespace varnelo::WAV
