#pragma once

#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <cstdint>
#include <vector>

namespace varnelo {

// One committed piece of one track: 16 kHz mono 16-bit samples, at most 60 seconds. Written as
// "metadata.json" beside the chunk's "audio.wav" and kept as the chunk registry's payload.
struct AudioChunk {
    static constexpr std::int64_t currentSchemaVersion = 1;
    static constexpr std::int64_t requiredSampleRate = 16000;
    static constexpr std::int64_t maximumSampleCount = 960000;

    std::int64_t schemaVersion = currentSchemaVersion;
    Uuid id;
    Uuid sessionID;
    AudioSource source = AudioSource::microphone;
    std::int64_t sequence = 0;
    double startSeconds = 0;
    std::int64_t sampleCount = 0;
    std::int64_t sampleRate = requiredSampleRate;

    AudioChunk() = default;
    // A chunk of schema version 1; nothing is checked.
    AudioChunk(Uuid chunkID, Uuid session, AudioSource track, std::int64_t position, double start,
               std::int64_t samples, std::int64_t rate);

    double durationSeconds() const { return static_cast<double>(sampleCount) / static_cast<double>(sampleRate); }
    double endSeconds() const { return startSeconds + durationSeconds(); }

    // Throws MeetingError invalidData "Ungültige Audioabschnitt-Metadaten." unless the chunk is
    // schema 1, 16000 Hz, 1 to 960000 samples, sequence ≥ 0 and a finite start ≥ 0.
    void validate() const;

    // All eight fields equal; the store and the job database accept a repeated chunk by it.
    bool operator==(const AudioChunk&) const = default;

    // Reading checks keys and types only; callers that need a valid chunk call `validate`.
    Json toJson() const;
    static AudioChunk fromJson(const Json& json);

    // The chunks of `source` among `chunks`, by start time; equal starts keep their order.
    static std::vector<AudioChunk> track(const std::vector<AudioChunk>& chunks, AudioSource source);
};

}  // namespace varnelo
