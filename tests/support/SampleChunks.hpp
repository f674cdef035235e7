#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <vector>

// Made-up chunks whose id, timing and samples follow from the session and the sequence number
// alone, so a helper process that commits them and the test that checks the disk agree without
// talking to each other. Header-only: the helper programs link the core library only.
namespace varnelo::test {

// One to ten seconds, varying with the sequence.
inline std::int64_t sampleChunkLength(std::int64_t sequence) {
    return 16000 * (1 + sequence % 10);
}

inline AudioChunk sampleChunk(const Uuid& session, std::int64_t sequence) {
    Uuid::Octets octets = session.octets();
    for (std::size_t index = 0; index < 8; ++index) {
        octets[8 + index] ^= static_cast<std::uint8_t>(static_cast<std::uint64_t>(sequence + 1) >> (8 * index));
    }
    octets[0] ^= 0xA5;  // never the session's own id
    return AudioChunk(Uuid(octets), session, AudioSource::microphone, sequence, 10.0 * static_cast<double>(sequence),
                      sampleChunkLength(sequence), AudioChunk::requiredSampleRate);
}

// A pattern that differs from chunk to chunk and sample to sample, including negative values.
inline std::vector<std::int16_t> samplesOf(const AudioChunk& chunk) {
    std::vector<std::int16_t> samples(static_cast<std::size_t>(chunk.sampleCount));
    for (std::size_t index = 0; index < samples.size(); ++index) {
        const auto value = chunk.sequence * 7919 + static_cast<std::int64_t>(index) * 31;
        samples[index] = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
    }
    return samples;
}

}  // namespace varnelo::test
