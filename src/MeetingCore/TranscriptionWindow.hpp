#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <string>
#include <vector>

namespace varnelo {

// Consecutive chunks of one track of one meeting that are transcribed together. Its JSON is
// the payload of a transcription job, and its id is that job's id.
struct TranscriptionWindow {
    Uuid sessionID;
    AudioSource source = AudioSource::microphone;
    // In ascending start time; a window made by WindowPlanner holds at least one.
    std::vector<AudioChunk> chunks;

    // "<session>:<track>:<first chunk>:<last chunk>:v1" with upper-case UUIDs. A window read
    // from JSON may hold no chunks: then `id`, `startSeconds` and `endSeconds` throw
    // MeetingError invalidData instead of inventing a value.
    std::string id() const;
    double startSeconds() const;
    double endSeconds() const;

    bool operator==(const TranscriptionWindow&) const = default;

    // Reading checks keys and types only; plan the chunks again before relying on them.
    Json toJson() const;
    static TranscriptionWindow fromJson(const Json& json);

private:
    const AudioChunk& firstChunk() const;
    const AudioChunk& lastChunk() const;
};

}  // namespace varnelo
