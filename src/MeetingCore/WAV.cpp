/*
 * Writes and checks the single WAV layout used for chunk audio. encode lays down the 44-byte
 * header field by field through putText and putLittleEndian and then appends the samples' raw
 * bytes. validate recomputes each header field encode writes from the expected sample count and
 * compares them through readLittleEndian and hasText, so any difference in a header byte or in the
 * total length is rejected.
 */
#include "MeetingCore/WAV.hpp"

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/MeetingError.hpp"

#include <bit>
#include <string_view>

namespace varnelo::WAV {
namespace {

constexpr std::uint32_t formatBlockLength = 16;
constexpr std::uint16_t pcmFormat = 1;
constexpr std::uint16_t channelCount = 1;
constexpr std::uint16_t bytesPerFrame = 2;
constexpr std::uint16_t bitsPerSample = 16;
// 16000 samples per second times 2 bytes per frame gives 32000.
constexpr std::uint32_t bytesPerSecond = static_cast<std::uint32_t>(sampleRate) * bytesPerFrame;

void putText(Bytes& bytes, std::string_view text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// Writes the low `length` bytes of value, least significant first; e.g. 0x00010002 with length 4
// gives 02 00 01 00.
void putLittleEndian(Bytes& bytes, std::uint32_t value, std::size_t length) {
    for (std::size_t index = 0; index < length; ++index) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
    }
}

// Only called after the size check, so every read lies inside the header.
std::uint32_t readLittleEndian(ByteView bytes, std::size_t offset, std::size_t length) {
    std::uint32_t value = 0;
    for (std::size_t index = 0; index < length; ++index) {
        value |= static_cast<std::uint32_t>(bytes[offset + index]) << (8 * index);
    }
    return value;
}

bool hasText(ByteView bytes, std::size_t offset, std::string_view text) {
    return textOf(bytes.subspan(offset, text.size())) == text;
}

bool isExactFile(ByteView bytes, std::int64_t expectedSampleCount) {
    // A count below 1 never matches, as encode refuses an empty sample list.
    if (expectedSampleCount < 1) return false;
    // Done in 64 bits so that doubling a large expected count cannot wrap before it is compared
    // with the real size.
    const std::uint64_t dataLength = 2 * static_cast<std::uint64_t>(expectedSampleCount);
    // The size is settled before any field is read, so every read up to offset 44 lies inside the
    // bytes.
    if (bytes.size() < headerSize || bytes.size() - headerSize != dataLength) return false;
    // The RIFF length is the file size minus its first 8 bytes; e.g. one sample makes a 46-byte
    // file whose field holds 38.
    return hasText(bytes, 0, "RIFF") && hasText(bytes, 8, "WAVEfmt ") && hasText(bytes, 36, "data") &&
           readLittleEndian(bytes, 4, 4) == bytes.size() - 8 && readLittleEndian(bytes, 16, 4) == formatBlockLength &&
           readLittleEndian(bytes, 20, 2) == pcmFormat && readLittleEndian(bytes, 22, 2) == channelCount &&
           readLittleEndian(bytes, 24, 4) == sampleRate && readLittleEndian(bytes, 28, 4) == bytesPerSecond &&
           readLittleEndian(bytes, 32, 2) == bytesPerFrame && readLittleEndian(bytes, 34, 2) == bitsPerSample &&
           readLittleEndian(bytes, 40, 4) == dataLength;
}

}  // namespace

Bytes encode(std::span<const std::int16_t> samples) {
    if (samples.empty() || samples.size() > static_cast<std::size_t>(AudioChunk::maximumSampleCount)) {
        throw MeetingError::invalidData("Ein WAV-Abschnitt muss 1 bis 960.000 Samples enthalten.");
    }
    const auto dataLength = static_cast<std::uint32_t>(2 * samples.size());
    Bytes bytes;
    bytes.reserve(headerSize + dataLength);
    putText(bytes, "RIFF");
    // 36 is the header length after the RIFF tag and this field, so one sample gives 38 here.
    putLittleEndian(bytes, 36 + dataLength, 4);
    putText(bytes, "WAVEfmt ");
    putLittleEndian(bytes, formatBlockLength, 4);
    putLittleEndian(bytes, pcmFormat, 2);
    putLittleEndian(bytes, channelCount, 2);
    putLittleEndian(bytes, static_cast<std::uint32_t>(sampleRate), 4);
    putLittleEndian(bytes, bytesPerSecond, 4);
    putLittleEndian(bytes, bytesPerFrame, 2);
    putLittleEndian(bytes, bitsPerSample, 2);
    putText(bytes, "data");
    putLittleEndian(bytes, dataLength, 4);
    // The samples are copied in one piece (byte-wise appends cost milliseconds per 10-second
    // chunk on the recording path); the file's little-endian order is the machine's own.
    static_assert(std::endian::native == std::endian::little);
    const auto* raw = reinterpret_cast<const std::uint8_t*>(samples.data());
    bytes.insert(bytes.end(), raw, raw + dataLength);
    return bytes;
}

void validate(ByteView bytes, std::int64_t expectedSampleCount) {
    if (!isExactFile(bytes, expectedSampleCount)) {
        throw MeetingError::invalidData("WAV-Datei ist beschädigt oder hat ein unerwartetes Format.");
    }
}

}  // namespace varnelo::WAV
