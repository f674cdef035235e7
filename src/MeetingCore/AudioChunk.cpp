/*
 * Holds, checks and codes the metadata of one recorded chunk. The constructor stores every field
 * as given. `validate` enforces the limits, and `track` filters and orders one source's chunks.
 * `toJson` and `fromJson` map the eight fields to keys of the same names, with no range checks on
 * reading.
 */
#include "MeetingCore/AudioChunk.hpp"

#include "MeetingCore/MeetingError.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace varnelo {

AudioChunk::AudioChunk(Uuid chunkID, Uuid session, AudioSource track, std::int64_t position, double start,
                       std::int64_t samples, std::int64_t rate)
    : id(chunkID),
      sessionID(session),
      source(track),
      sequence(position),
      startSeconds(start),
      sampleCount(samples),
      sampleRate(rate) {}

void AudioChunk::validate() const {
    // 960000 samples at 16000 Hz is 60 seconds. `isfinite` is needed because +infinity would pass
    // the `>= 0` test, while NaN fails both tests.
    const bool valid = schemaVersion == currentSchemaVersion && sampleRate == requiredSampleRate && sampleCount >= 1 &&
                       sampleCount <= maximumSampleCount && sequence >= 0 && std::isfinite(startSeconds) &&
                       startSeconds >= 0;
    if (!valid) throw MeetingError::invalidData("Ungültige Audioabschnitt-Metadaten.");
}

std::vector<AudioChunk> AudioChunk::track(const std::vector<AudioChunk>& chunks, AudioSource source) {
    std::vector<AudioChunk> track;
    std::copy_if(chunks.begin(), chunks.end(), std::back_inserter(track),
                 [&](const AudioChunk& chunk) { return chunk.source == source; });
    // Sorts by start time only, not by sequence; stable_sort keeps input order for equal starts,
    // so starts 5.0, 0.0, 5.0 come out 0.0, 5.0, 5.0 with the two 5.0 chunks in their original
    // order.
    std::stable_sort(track.begin(), track.end(),
                     [](const AudioChunk& a, const AudioChunk& b) { return a.startSeconds < b.startSeconds; });
    return track;
}

Json AudioChunk::toJson() const {
    return {{"schemaVersion", schemaVersion}, {"id", encodeJson(id)},
            {"sessionID", encodeJson(sessionID)}, {"source", encodeJson(source)},
            {"sequence", sequence},           {"startSeconds", startSeconds},
            {"sampleCount", sampleCount},     {"sampleRate", sampleRate}};
}

AudioChunk AudioChunk::fromJson(const Json& json) {
    // C++ leaves the evaluation order of these arguments unspecified, so when several keys are
    // missing, which one is reported is not fixed.
    AudioChunk chunk(requireKey<Uuid>(json, "id"), requireKey<Uuid>(json, "sessionID"),
                     requireKey<AudioSource>(json, "source"), requireKey<std::int64_t>(json, "sequence"),
                     requireKey<double>(json, "startSeconds"), requireKey<std::int64_t>(json, "sampleCount"),
                     requireKey<std::int64_t>(json, "sampleRate"));
    // The constructor always sets version 1, so the stored version is put back afterwards;
    // otherwise `validate` could never see a foreign version.
    chunk.schemaVersion = requireKey<std::int64_t>(json, "schemaVersion");
    return chunk;
}

}  // namespace varnelo
