#pragma once

#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/JsonCoding.hpp"
#include "MeetingCore/Uuid.hpp"

#include <optional>
#include <string>

namespace varnelo {

// One recognised stretch of speech on one track. Its id is chosen once by the speech worker and
// never changes: corrections and summary evidence refer to it. Built as TranscriptSegment{id,
// startSeconds, endSeconds, source, speakerID, text}; nothing is checked here.
struct TranscriptSegment {
    Uuid id;
    double startSeconds = 0;
    double endSeconds = 0;
    AudioSource source = AudioSource::microphone;
    // "mic:" and a number on the microphone track, the number alone on the meeting track.
    std::optional<std::string> speakerID;
    std::string text;

    Json toJson() const;
    static TranscriptSegment fromJson(const Json& json);
};

}  // namespace varnelo
