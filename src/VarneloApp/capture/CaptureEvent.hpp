#pragma once

#include "MeetingCore/AudioChunk.hpp"
#include "MeetingCore/AudioSource.hpp"

#include <string>
#include <utility>
#include <variant>

namespace varnelo {

// What a capture reports to its owner, always through the owner's one callback on the
// capture queue.
struct CaptureEvent {
    // The current loudness of a track, 0 to 1; 0 when the track has fallen silent or a span
    // has ended.
    struct Level {
        AudioSource source;
        double value;
    };
    // The chunk is durable on disk and, unless a warning said otherwise just before, registered
    // in the job database.
    struct Committed {
        AudioChunk chunk;
    };
    // Something is wrong, but the recording goes on (German text).
    struct Warning {
        std::string text;
    };
    // The capture has stopped taking audio; the owner must stop the recording (German text).
    struct Failed {
        std::string text;
    };

    std::variant<Level, Committed, Warning, Failed> payload;

    static CaptureEvent level(AudioSource source, double value) { return {Level{source, value}}; }
    static CaptureEvent committed(AudioChunk chunk) { return {Committed{std::move(chunk)}}; }
    static CaptureEvent warning(std::string text) { return {Warning{std::move(text)}}; }
    static CaptureEvent failed(std::string text) { return {Failed{std::move(text)}}; }
};

}  // namespace varnelo
