#pragma once

#include "MeetingCore/AudioSource.hpp"
#include "MeetingCore/TranscriptSegment.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace varnelo {

// Who speaks a segment, as blocks and colours tell speakers apart: the track and the
// diarization speaker. The same speaker ID on the two tracks is two speakers; the segments
// without a speaker form one speaker per track.
struct TranscriptSpeakerKey {
    AudioSource source = AudioSource::microphone;
    std::optional<std::string> speakerID;

    static TranscriptSpeakerKey of(const TranscriptSegment& segment) { return {segment.source, segment.speakerID}; }

    bool operator==(const TranscriptSpeakerKey&) const = default;
};

}  // namespace varnelo

template <>
struct std::hash<varnelo::TranscriptSpeakerKey> {
    std::size_t operator()(const varnelo::TranscriptSpeakerKey& key) const noexcept {
        const std::size_t speaker = key.speakerID ? std::hash<std::string>{}(*key.speakerID) : 0x9e3779b9u;
        return speaker * 2 + static_cast<std::size_t>(key.source);
    }
};
