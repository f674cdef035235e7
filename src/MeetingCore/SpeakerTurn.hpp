#pragma once

#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/JsonCoding.hpp"

#include <optional>
#include <string>

namespace varnelo {

// One interval in which the diarization heard one speaker. Nothing is checked here.
struct SpeakerTurn {
    std::string speakerID;
    // Absent in turns that name no track; such turns belong to the meeting track.
    std::optional<AudioSource> source;
    double startSeconds = 0;
    double endSeconds = 0;

    // The source comes last here although it is the second stored field.
    SpeakerTurn(std::string speaker, double start, double end, std::optional<AudioSource> track)
        : speakerID(std::move(speaker)), source(track), startSeconds(start), endSeconds(end) {}

    AudioSource audioSource() const { return source.value_or(AudioSource::meeting); }

    Json toJson() const;
    static SpeakerTurn fromJson(const Json& json);
};

}  // namespace varnelo
